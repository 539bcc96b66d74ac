// Builds pig archives in memory for tests and benchmarks: stored or zlib-packed entries, with
// or without a header-data block, laid out as the archive writer lays them out.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vtrtest {

struct PigFixtureEntry {
    std::string name;
    std::string data;
    bool packed = false;
    int headerDataLength = -1;   // bytes of the entry's start kept as its header data; -1 none
    uint32_t timestamp = 1000;
};

inline void pigPut32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}
inline void pigPut16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v));
    out.push_back(static_cast<char>(v >> 8));
}

inline std::string pigZlib(const std::string& data) {
    uLongf length = compressBound(data.size());
    std::string out(length, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &length, reinterpret_cast<const Bytef*>(data.data()),
             data.size());
    out.resize(length);
    return out;
}

// The whole archive. The fields of each 48-byte header sit at fixed offsets, so tests damage
// them in place: header i starts at 16 + 48 x i.
inline std::string buildPig(const std::vector<PigFixtureEntry>& entries) {
    std::vector<std::string> stored;
    std::string names, blocks;
    int blockCount = 0;
    for (const auto& e : entries) {
        stored.push_back(e.packed ? pigZlib(e.data) : e.data);
        pigPut32(names, static_cast<uint32_t>(e.name.size() + 1));
        names += e.name;
        names.push_back('\0');
        if (e.headerDataLength >= 0) {
            pigPut32(blocks, static_cast<uint32_t>(e.headerDataLength));
            blocks += e.data.substr(0, e.headerDataLength);
            ++blockCount;
        }
    }
    uint32_t count = static_cast<uint32_t>(entries.size());
    uint32_t dataStart = 16 + 48 * count + 12 + static_cast<uint32_t>(names.size()) + 12 +
                         static_cast<uint32_t>(blocks.size());
    std::string out;
    pigPut32(out, 0x123);
    pigPut16(out, 2);
    pigPut16(out, 2);
    pigPut16(out, 16);
    pigPut16(out, 48);
    pigPut32(out, count);
    uint32_t offset = dataStart;
    int block = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const auto& e = entries[i];
        pigPut32(out, 0x3456);
        pigPut32(out, i);
        pigPut32(out, static_cast<uint32_t>(e.data.size()));
        pigPut32(out, e.timestamp);
        pigPut32(out, offset);
        pigPut32(out, 0);
        pigPut32(out, e.headerDataLength >= 0 ? static_cast<uint32_t>(block++) : 0xFFFFFFFFu);
        for (int w = 0; w < 4; ++w) pigPut32(out, 0);
        pigPut32(out, e.packed ? static_cast<uint32_t>(stored[i].size()) : 0);
        offset += static_cast<uint32_t>(stored[i].size());
    }
    pigPut32(out, 0x6789);
    pigPut32(out, count);
    pigPut32(out, static_cast<uint32_t>(names.size()));
    out += names;
    pigPut32(out, 0x9ABC);
    pigPut32(out, static_cast<uint32_t>(blockCount));
    pigPut32(out, static_cast<uint32_t>(blocks.size()));
    out += blocks;
    for (const auto& s : stored) out += s;
    return out;
}

}  // namespace vtrtest
