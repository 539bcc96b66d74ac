// Hog archives for tests: made in a scratch folder (the working directory while it lives),
// opened without ending the program on damage, patched byte by byte, and compared by content.
#pragma once

#include "file/hog.h"
#include "file/pig.h"
#include "net/crypt.h"
#include "support/lockfolder.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace vtrtest {

struct HogFixtureFile {
    std::string name;
    std::string content;
    uint32_t timestamp = 1000;
    bool pack = false;
};

inline uint8_t* hogCopyBytes(const std::string& s) {
    auto* p = static_cast<uint8_t*>(std::malloc(s.size() ? s.size() : 1));
    if (!s.empty()) std::memcpy(p, s.data(), s.size());
    return p;
}

// n bytes of numbered text lines, different for each seed.
inline std::string hogText(size_t n, char seed, const char* line) {
    std::string s;
    while (s.size() < n) s += std::string(line) + seed + std::to_string(s.size()) + "\n";
    s.resize(n);
    return s;
}

// Writes a new archive of the files at path; true on success.
inline bool hogMake(const std::string& path, const std::vector<HogFixtureFile>& files) {
    std::vector<NewPigEntry> entries(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        NewPigEntry& e = entries[i];
        e = {};
        e.name = files[i].name.c_str();
        e.timestamp = files[i].timestamp;
        e.data = hogCopyBytes(files[i].content);
        e.size = static_cast<uint32_t>(files[i].content.size());
        e.flags = files[i].pack ? 0 : kNewPigEntryDontPack;
    }
    int ok = hogFileCreateFromEntries(entries.data(), static_cast<int>(entries.size()), path.c_str());
    for (NewPigEntry& e : entries) std::free(e.data);
    return ok == 1;
}

// An open archive, or null with the code and message in error.
inline HogFile* hogOpen(const std::string& path, HogOpenError* error = nullptr) {
    HogOpenError local{};
    HogFile* hog = hogFileAlloc();
    if (hogFileReadChecked(hog, path.c_str(), error ? error : &local) != 0) {
        hogFileDestroy(hog);
        return nullptr;
    }
    return hog;
}

struct HogEntryState {
    std::string content;
    uint32_t timestamp;
    uint32_t checksum;   // as recorded
    bool operator==(const HogEntryState& o) const {
        return content == o.content && timestamp == o.timestamp && checksum == o.checksum;
    }
};
using HogState = std::map<std::string, HogEntryState>;
inline void PrintTo(const HogEntryState& e, std::ostream* os) {
    *os << "{" << e.content.size() << " bytes \"" << e.content.substr(0, 12) << "\", t" << e.timestamp << ", #"
        << std::hex << e.checksum << std::dec << "}";
}

// The checksum of an entry written from a pig entry: 0 when empty, as the pig writer's digest
// of nothing is (data added without a digest records the MD5 of the empty string instead).
inline uint32_t hogMd5Word(const std::string& s) {
    if (s.empty()) return 0;
    uint8_t d[kCryptMD5Bytes];
    cryptMD5Init();
    if (!s.empty()) cryptMD5Update(s.data(), s.size());
    cryptMD5Final(d);
    return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
}

// Every file but the name list, read without the fatal paths: a file that cannot be read
// shows as "<unreadable>".
inline HogState hogStateOf(HogFile* hog) {
    HogState state;
    for (int i = 0; i < hogFileGetNumFiles(hog); ++i) {
        if (hogFileIsSpecialFile(hog, i)) continue;
        const char* name = hogFileGetFileName(hog, i);
        if (!name) continue;
        std::string key = name;
        uint32_t size = hogFileGetLogicalSize(hog, i);
        std::string content(size, '\0');
        if (size && hogFileReadEntry(hog, i, content.data(), 0, size) != size) content = "<unreadable>";
        state[key] = {content, hogFileGetFileTimestamp(hog, i), hogFileGetFileChecksum(hog, i)};
    }
    return state;
}

inline std::string hogReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void hogWriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline uint32_t hogGet32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}
inline void hogPut32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}
inline void hogPut16(std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v);
    b[at + 1] = static_cast<char>(v >> 8);
}
inline void hogPut64(std::string& b, size_t at, uint64_t v) {
    hogPut32(b, at, static_cast<uint32_t>(v));
    hogPut32(b, at + 4, static_cast<uint32_t>(v >> 32));
}

// Positions in an archive's bytes as laid out by its header.
struct HogLayout {
    uint32_t opJournal, dlJournal, fileList, fileListSize, eaList, eaListSize;
    explicit HogLayout(const std::string& b) {
        opJournal = static_cast<uint16_t>(hogGet32(b, 4) >> 16);
        dlJournal = static_cast<uint16_t>(hogGet32(b, 20));
        fileListSize = hogGet32(b, 8);
        eaListSize = hogGet32(b, 12);
        fileList = 24 + opJournal + dlJournal;
        eaList = fileList + fileListSize;
    }
    size_t record(int index) const { return fileList + 32u * static_cast<uint32_t>(index); }
    size_t ea(uint32_t id) const { return eaList + 16u * id; }
};

// A scratch folder that is the working directory, with its own lock folder.
struct HogScratch {
    HogScratch() { (void)kLockRuntimeIsolated; }
    TempDir dir;
    ScopedCwd cwd{dir.path()};
    // The archive as the game names it (a disk path relative to the working directory) and as
    // the test reads its bytes.
    std::string path(const std::string& name = "test.hogg") const { return "./" + name; }
    std::string disk(const std::string& name = "test.hogg") const { return dir.file(name); }
};

}  // namespace vtrtest
