// Fuzzes the image server's CSV files: the text is read as the server reads it and as
// "load_csv" reads it, written back and read again; then processed as a dropped file with a
// stand-in renderer. Whatever the text says (OUTPUTNAME among it), every file written lies in
// the destination folder, and the CSV ends up in "processed" or "failed" (or, after success
// with DELETECSV, gone).
#include "costume/costume.h"
#include "program/imageserver.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzzutil.h"

namespace {

uint8_t* render(Costume*, const ImageServerParams* p) {
    fuzz::check(p->width >= 1 && p->width <= kImageServerMaxSide && p->height >= 1 && p->height <= kImageServerMaxSide);
    // Large pictures fail the file, as a renderer that cannot make them would.
    if (int64_t(p->width) * p->height > 512 * 512) return nullptr;
    return static_cast<uint8_t*>(std::calloc(size_t(p->width) * size_t(p->height), 4));
}

bool inside(const std::filesystem::path& folder, const std::filesystem::path& file) {
    const std::string f = folder.string() + "/", p = file.string();
    return p.compare(0, f.size(), f) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    namespace fs = std::filesystem;
    const fs::path root = fuzz::tempPath("fuzz_image_server_csv");
    fs::remove_all(root);
    fs::create_directories(root / "src");
    fs::create_directories(root / "dst");
    const std::string csv = (root / "src" / "Veraviri.csv").string();
    { std::ofstream(csv, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size)); }

    static ImageServerTextPool pool;
    Costume* costume = costume_Create(kImageServerParts);
    ImageServerParams params;
    imageServerParseParams(&pool, costume, &params, csv.c_str());
    fuzz::check(params.width >= 1 && params.width <= kImageServerMaxSide);
    fuzz::check(params.height >= 1 && params.height <= kImageServerMaxSide);
    const std::string name = params.outputName;
    fuzz::check(name.find('/') == std::string::npos && name.find('\\') == std::string::npos && name != ".." &&
                name != ".");
    costume_Destroy(costume);

    costume = costume_Create(kImageServerParts);
    if (imageServerParseParams(nullptr, costume, nullptr, csv.c_str()) > 0) {
        const std::string first = imageServerCsvText(costume);
        const std::string again = (root / "again.csv").string();
        fuzz::check(imageServerWriteCsv(costume, again.c_str()) == 1);
        Costume* reread = costume_Create(kImageServerParts);
        imageServerParseParams(nullptr, reread, nullptr, again.c_str());
        costume_Destroy(reread);
        (void)first;
    }
    costume_Destroy(costume);

    imageServerSetRenderer(&render);
    if (imageServerStart((root / "src").c_str(), (root / "dst").c_str())) {
        for (int i = 0; i < kImageServerStartFrame; ++i) imageServerRun();
        imageServerStop();
    }
    imageServerSetRenderer(nullptr);
    fuzz::check(!fs::exists(csv));
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        const fs::path p = e.path();
        fuzz::check(inside(root / "dst", p) || inside(root / "src" / "processed", p) ||
                    inside(root / "src" / "failed", p) || p == root / "again.csv");
    }
    fs::remove_all(root);
    return 0;
}
