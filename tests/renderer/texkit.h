// Builds ".texture" files and DDS payloads byte by byte, independently of the client's writer,
// so that tests (and the fuzz seeds they write) can make sound and damaged files alike.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace textest {

using Bytes = std::vector<uint8_t>;

inline void put32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
inline void add32(Bytes& b, uint32_t v) { put32(b, b.size(), v); }

// A DDS pixel format: flags, FourCC, bit count and the four masks.
struct PixelFormat {
    uint32_t flags, fourCC, bits, red, green, blue, alpha;
};
inline constexpr uint32_t kFourDxt1 = 0x31545844, kFourDxt3 = 0x33545844, kFourDxt5 = 0x35545844;
inline PixelFormat dxt(uint32_t fourCC) { return {0x4, fourCC, 0, 0, 0, 0, 0}; }
inline PixelFormat rgba8888() { return {0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000}; }
inline PixelFormat argb1555() { return {0x41, 0, 16, 0x7C00, 0x3E0, 0x1F, 0x8000}; }
inline PixelFormat argb4444() { return {0x41, 0, 16, 0xF00, 0xF0, 0xF, 0xF000}; }
inline PixelFormat rgb888() { return {0x40, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0}; }
inline PixelFormat rgb565() { return {0x40, 0, 16, 0xF800, 0x7E0, 0x1F, 0}; }

// "DDS ", a 124-byte header and the data.
inline Bytes ddsPayload(const PixelFormat& pf, int width, int height, int mipCount, const Bytes& data) {
    Bytes b = {'D', 'D', 'S', ' '};
    b.resize(4 + 124, 0);
    put32(b, 4 + 0, 124);
    put32(b, 4 + 8, uint32_t(height));
    put32(b, 4 + 12, uint32_t(width));
    put32(b, 4 + 24, uint32_t(mipCount));
    put32(b, 4 + 72, 32);
    put32(b, 4 + 76, pf.flags);
    put32(b, 4 + 80, pf.fourCC);
    put32(b, 4 + 84, pf.bits);
    put32(b, 4 + 88, pf.red);
    put32(b, 4 + 92, pf.green);
    put32(b, 4 + 96, pf.blue);
    put32(b, 4 + 100, pf.alpha);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// The 32-byte header's fields; headerSize and fileSize of -1 are computed.
struct Header {
    int32_t headerSize = -1;
    int32_t fileSize = -1;
    int32_t width = 4, height = 4;
    uint32_t flags = 0;
    uint8_t alpha = 0;
    bool tx2 = true;
};

// Header, name (with its terminator unless cut), small image and payload.
inline Bytes textureFile(const Header& h, const std::string& name, const Bytes& smallImage, const Bytes& payload,
                         bool terminateName = true) {
    Bytes block(name.begin(), name.end());
    if (terminateName) block.push_back(0);
    block.insert(block.end(), smallImage.begin(), smallImage.end());
    Bytes b;
    put32(b, 0, uint32_t(h.headerSize >= 0 ? h.headerSize : int32_t(32 + block.size())));
    put32(b, 4, uint32_t(h.fileSize >= 0 ? h.fileSize : int32_t(payload.size())));
    put32(b, 8, uint32_t(h.width));
    put32(b, 12, uint32_t(h.height));
    put32(b, 16, h.flags);
    put32(b, 20, 0);
    put32(b, 24, 0);
    b.resize(32);
    b[28] = h.alpha;
    if (h.tx2) b[29] = 'T', b[30] = 'X', b[31] = '2';
    b.insert(b.end(), block.begin(), block.end());
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// The small image block: offset, width, height, format and the pixel bytes.
inline Bytes smallImage(int width, int height, uint32_t format, const Bytes& pixels, int offset = 16) {
    Bytes b;
    put32(b, 0, uint32_t(offset));
    put32(b, 4, uint32_t(width));
    put32(b, 8, uint32_t(height));
    put32(b, 12, format);
    b.resize(size_t(offset > 16 ? offset : 16), 0);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// Bytes 0, 1, 2, ... of the given count, so that every level of a chain can be told apart.
inline Bytes counting(size_t count, uint8_t start = 0) {
    Bytes b(count);
    for (size_t i = 0; i < count; ++i) b[i] = uint8_t(start + i * 7);
    return b;
}

// A JPEG stream of RGB rows: pixel(x, y, rgb) fills each pixel.
inline Bytes jpegStream(int width, int height, int quality, const std::function<void(int, int, uint8_t*)>& pixel) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    Bytes row(size_t(width) * 3);
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < width; ++x) pixel(x, int(c.next_scanline), &row[size_t(x) * 3]);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

// One flat colour, so that compression keeps the values close.
inline Bytes flatJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    return jpegStream(width, height, 100, [&](int, int, uint8_t* p) { p[0] = r, p[1] = g, p[2] = b; });
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// An uncompressed ".texture" of B, G, R, A bytes under texture_library/<folder>/, with alpha.
inline void writeLibraryTexture(const std::string& folder, const std::string& name, const Bytes& bgra, int w, int h) {
    Header header;
    header.width = w;
    header.height = h;
    header.alpha = 1;
    const Bytes file = textureFile(header, folder + "/" + name, {}, ddsPayload(rgba8888(), w, h, 1, bgra));
    const std::string path = "texture_library/" + folder + "/" + name + ".texture";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    writeFile(path, file);
}

}  // namespace textest
