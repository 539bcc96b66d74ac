// Fuzzes the opening of a bin file, which every data set, map and library cache goes through:
// the magic, the layout checksum, the version and the source-file section of any bytes, from
// a file of the game folder. A file is opened only with its whole header, and a list read from
// it holds only the entries that were there.
#include "core/arrayold.h"
#include "core/simplebuf.h"
#include "datasetfuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Input: a flag byte (bit 0 the caller trusts the layout, bit 1 the source files are listed
// rather than skipped, bits 2-7 the low bits of the checksum the caller expects), then the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size < 1 || size > 65536) return 0;
    static const fuzz::ScratchGame game("bin-header");
    fuzz::ScratchGame::Visit visit(game);
    const uint8_t flags = in[0];
    game.put("bin/fuzz.bin", in + 1, size - 1);
    const std::string path = game.diskPath("bin/fuzz.bin");
    SimpleBuf* buffer = SerializeReadOpen(path.c_str(), uint32_t(flags >> 2), (flags & 1) != 0);
    if (!buffer) return 0;
    // What was opened held at least the magic, the checksum and the version.
    fuzz::check(size - 1 >= kBinFileMagicSize + 4 + 2 + std::strlen(kBinFileVersion));
    FileList list = nullptr;
    if (flags & 2) fileListCreate(&list);
    const bool read = ParserReadFileList((flags & 2) ? &list : nullptr, buffer);
    fuzz::check(buffer->position <= buffer->size);
    if (list) {
        // Each entry took at least its length word, a character and its time.
        fuzz::check(size_t(fileListSize(&list)) * 8 <= size);
        (void)read;
        fileListDestroy(&list);
    }
    SimpleBufClose(buffer);
    return 0;
}
