// Fuzzes the texture library over one ".texture" file in a scratch library whose header is sound
// enough to be listed (its name matches its file, its size is in range) while its flags, alpha,
// stated payload size and payload come from the input: the scan, loads at once and as RAW
// copies, draw-time binds, the take-over's upload and the frees that follow.
#include "renderer/texfile.h"
#include "renderer/texlib.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "fuzzutil.h"
#include "texglfuzz.h"

namespace {

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = fuzz::tempPath("texture_library_fuzz");
        std::filesystem::create_directories(d / "texture_library" / "Fuzz");
        std::filesystem::current_path(d);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8 || size > (1 << 18)) return 0;
    fuzz::setUpTextureFuzz();
    (void)scratch();
    // Control bytes: sides (1 to 1024), header flags, alpha, a payload size change and the use.
    const int width = 1 + ((data[0] | (data[1] << 8)) & 1023);
    const int height = 1 + ((data[2] | (data[3] << 8)) & 1023);
    const uint32_t flags = uint32_t(data[4]) | (uint32_t(data[5] & 0x90) << 8);
    const uint8_t alpha = data[6] & 1;
    const int sizeChange = int(int8_t(data[7]));
    const uint32_t use = data[6] >> 1;
    const std::string name = "Fuzz/Veraviri";
    std::vector<uint8_t> file(32, 0);
    file.insert(file.end(), name.begin(), name.end());
    file.push_back(0);
    const size_t header = file.size();
    file.insert(file.end(), data + 8, data + size);
    put32(file, 0, uint32_t(header));
    put32(file, 4, uint32_t(int64_t(size - 8) + sizeChange));
    put32(file, 8, uint32_t(width));
    put32(file, 12, uint32_t(height));
    put32(file, 16, flags);
    file[28] = alpha;
    file[29] = 'T', file[30] = 'X', file[31] = '2';
    {
        std::ofstream out("texture_library/Fuzz/Veraviri.texture", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }

    texLoadHeaders();
    BasicTexture* t = texLoadByName("Veraviri", kTexLoadNowFromMain, use);
    fuzz::check(t != nullptr);
    if (t->load_state[0] == kTexLoaded) texDemandLoad(t);
    BasicTexture* raw = texLoadRaw("Veraviri", kTexLoadNowFromMain, use);
    if (raw && raw->raw_info) fuzz::check(raw->raw_info->size >= 0 && raw->raw_info->data);
    texUnlockRaw(raw);
    texProcessFinishedLoads();
    texFreeAll();
    fuzz::check(texGlTotalBytes() == 0);
    texLibraryResetForTests();
    return 0;
}
