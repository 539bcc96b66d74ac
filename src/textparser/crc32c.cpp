// CRC-32C of bytes, and the checksum of file paths that ignores letter case and slash direction
// (the keys of power and character data).
#include "textparser/crc32c.h"

#include <array>

namespace {

constexpr uint32_t kPolynomial = 0x82F63B78u;

constexpr std::array<uint32_t, 256> makeTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ kPolynomial : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> kTable = makeTable();

inline uint32_t step(uint32_t crc, unsigned char byte) { return kTable[(crc ^ byte) & 0xFF] ^ (crc >> 8); }

}  // namespace

uint32_t crc32cUpdate(int length, const void* bytes) {
    uint32_t crc = 0;
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (int i = 0; p && i < length; ++i) crc = step(crc, p[i]);
    return crc;
}

uint32_t fileNameCrc(const char* path) {
    if (!path || !*path) return 0;
    uint32_t crc = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
        unsigned char c = *p;
        if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
        if (c == '\\') c = '/';
        crc = step(crc, c);
    }
    return crc;
}
