// Fuzzes the ".texture" header reader on its own, as the start-up scan takes each file: the input
// is the file, read from disk by path into a fresh record. Whatever the header claims, a refused
// file is only reported, and an accepted one has a name, a payload position past the header and
// a small image no larger than its block.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzzutil.h"
#include "renderer/texfile.h"
#include "renderer/texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)fuzz::kQuietRun;
    if (size > 4096) return 0;
    // A header with a non-positive size or an alpha byte above 1 ends the program on purpose (the
    // texture tool may still be writing the file): such headers are left out here.
    if (size >= size_t(kTexHeaderBytes)) {
        TexFileHeader header{};
        texHeaderDecode(data, &header);
        if (header.width <= 0 || header.height <= 0 || header.alpha > 1) return 0;
    }
    static const std::string path = [] {
        static std::string made = fuzz::tempPath("texture-header.texture").string();
        std::atexit([] { std::remove(made.c_str()); });
        return made;
    }();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    BasicTexture t{};
    const int refused = texReadHeader(("/" + path).c_str(), &t);
    if (!refused) {
        fuzz::check(t.name != nullptr);
        fuzz::check(t.file_pos > kTexHeaderBytes && t.file_pos <= kTexHeaderBytes + kTexMaxHeaderSize);
        fuzz::check(t.mip_cache_size >= 0 && t.mip_cache_size < kTexMaxHeaderSize);
    }
    std::free(t.mip_cache);
    texNameTableResetForTests();
    return 0;
}
