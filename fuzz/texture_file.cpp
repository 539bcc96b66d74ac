// Fuzzes the ".texture" reader over an in-memory file (texture files come from archives and data
// folders): the header's name block and small image, the DDS payload under every reduction
// level, and the upload block the payload becomes, run through the render thread's upload.
#include "file/file.h"
#include "renderer/texfile.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzzutil.h"
#include "texglfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > (1 << 20)) return 0;
    fuzz::setUpTextureFuzz();
    // The first byte picks the reduction and how the payload is kept.
    const uint8_t control = data[0];
    texSetReductionLevels(control & 7, (control >> 3) & 7);
    const bool keepWhole = control & 0x40, character = control & 0x80;
    std::vector<uint8_t> file(data + 1, data + size);

    TexFileHeader header{};
    if (file.size() < size_t(kTexHeaderBytes)) return 0;
    texHeaderDecode(file.data(), &header);
    TexNameBlock names;
    // The stored size is any int32: the block's size is taken only once it is known to be one.
    const int64_t blockSize = int64_t(header.header_size) - kTexHeaderBytes;
    if (blockSize > 0 && blockSize <= kTexMaxHeaderSize && size_t(header.header_size) <= file.size() &&
        texNameBlockParse(&header, file.data() + kTexHeaderBytes, int(blockSize), &names)) {
        fuzz::check(names.nameLength < blockSize);
        if (names.smallImage) fuzz::check(names.name + names.nameLength + 1 == reinterpret_cast<const char*>(names.smallImage));
    }

    FILE* stream = fmemopen(file.data(), file.size(), "rb");
    if (!stream) return 0;
    FileWrapper* f = fileWrapStream(stream);
    if (header.header_size >= kTexHeaderBytes && x_fseek(f, header.header_size, SEEK_SET) == 0) {
        TexData out{};
        if (texReadDdsPayload(header.file_size, f, &out, keepWhole, character)) {
            fuzz::check(out.data && out.size >= 0 && out.width > 0 && out.height > 0);
            if (!keepWhole) {
                // Every level the record claims is in its bytes.
                fuzz::check(texChainBytes(out.format, out.width, out.height, out.mip_count > 1 ? out.mip_count : 1) <= out.size);
                const RtTexImageParams p{uint16_t(out.width), uint16_t(out.height), 0, 0,
                                         uint32_t(kTexUpChain | texUploadLevelFlags(out.mip_count) | (control & 0x3F)), 7,
                                         0, out.format, kGlRgba8};
                rdrQueueTexImage(p, out.data, size_t(out.size));
            }
            texDataFree(&out);
        }
    }
    std::fclose(stream);
    return 0;
}
