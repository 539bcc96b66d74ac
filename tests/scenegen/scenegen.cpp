// Writes the sample scene into the folder given (tests/data/scene in the source tree).
#include "scenedesc.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

bool put(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    auto bytes = [](const textest::Bytes& b) { return std::string(b.begin(), b.end()); };
    bool ok = put(root / scene::kGeoPath, vtrtest::geoWriteFile(scene::geometry()));
    ok = put(root / "texture_library/scene/Veraviri_grass.texture", bytes(scene::grass())) && ok;
    ok = put(root / "texture_library/scene/Veraviri_crate.texture", bytes(scene::crate())) && ok;
    ok = put(root / scene::kTrickPath, scene::trickText()) && ok;
    if (!ok) {
        std::fprintf(stderr, "could not write the scene under %s\n", argv[1]);
        return 1;
    }
    return 0;
}
