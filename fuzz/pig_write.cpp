// Fuzzes the pig archive writer by round trip: arbitrary lists of entries (names, bytes, packing
// flags, header-data kinds) are written and read back through the pig reader, which must accept
// the archive and give every entry back byte for byte, in name order, back to back.
#include "file/pig.h"
#include "file/pigwriter.h"
#include "fuzzutil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kExtensions[] = {"", ".txt", ".geo", ".anm", ".bgeo", ".lm2", ".texture", ".ogg"};
constexpr size_t kMaxEntries = 32;

struct Input {
    const uint8_t* at;
    size_t left;
    uint8_t byte() {
        if (!left) return 0;
        --left;
        return *at++;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    static const std::string file =
        (fuzz::tempPath("vtr_fuzz_pig_write.pigg")).string();
    static const std::string path = "/" + file;   // the file layer's form of an absolute disk path
    Input in{data, size};
    std::vector<std::string> names, contents;
    std::vector<NewPigEntry> entries;
    while (in.left && entries.size() < kMaxEntries) {
        uint8_t flags = in.byte();
        std::string name(in.byte() % 16, 'a');
        for (char& c : name) c = static_cast<char>(in.byte() | 1);   // no zero inside a name
        const char* ext = kExtensions[(flags >> 2) % std::size(kExtensions)];
        name += ext;
        size_t length = in.byte() | size_t(in.byte() & 0x0F) << 8;
        std::string bytes;
        while (bytes.size() < length && in.left) bytes.push_back(static_cast<char>(in.byte()));
        // Header sizes beyond the limit end the program by design; keep the declared size in range.
        if (bytes.size() >= 4) {
            bool big = std::strcmp(ext, ".bgeo") == 0;
            bytes[big ? 0 : 3] = 0;
            bytes[big ? 1 : 2] = static_cast<char>(bytes[big ? 1 : 2] & 0x0F);
        }
        names.push_back(name);
        contents.push_back(bytes);
        NewPigEntry e{};
        e.timestamp = static_cast<uint32_t>(entries.size());   // which input it was, after sorting
        e.size = static_cast<uint32_t>(bytes.size());
        e.data = static_cast<uint8_t*>(std::malloc(bytes.size() + 1));
        std::memcpy(e.data, bytes.data(), bytes.size());
        e.flags = flags & (kNewPigEntryDontPack | kNewPigEntryKeepPacked);
        entries.push_back(e);
    }
    for (size_t i = 0; i < entries.size(); ++i) entries[i].name = names[i].c_str();

    fuzz::check(pigWriteArchive(entries.data(), static_cast<int>(entries.size()), path.c_str()) == 1);
    PigFile* pig = PigFileCreate();
    PigArchiveError error{};
    fuzz::check(PigFileReadChecked(pig, path.c_str(), &error) == 0);
    fuzz::check(PigFileGetNumFiles(pig) == static_cast<int>(entries.size()));
    uint64_t offset = PigFileGetHeadSize(pig);
    std::vector<uint8_t> buffer;
    for (int i = 0; i < PigFileGetNumFiles(pig); ++i) {
        const PigFileHeader* h = &pig->fileHeaders[i];
        fuzz::check(std::strcmp(PigFileGetFileName(pig, i), entries[i].name) == 0);
        fuzz::check(h->timestamp < contents.size());
        const std::string& original = contents[h->timestamp];
        fuzz::check(h->size == original.size() && h->offset == offset);
        offset += h->packSize ? h->packSize : h->size;
        buffer.assign(original.size() + 1, 0);
        fuzz::check(pigReadEntryByHeader(pig, h, buffer.data(), 0, h->size, false) == h->size);
        fuzz::check(std::memcmp(buffer.data(), original.data(), original.size()) == 0);
        uint32_t length = 0;
        const uint8_t* block = PigFileGetHeaderData(pig, i, &length);
        fuzz::check(!block || (length <= original.size() && std::memcmp(block, original.data(), length) == 0));
    }
    fuzz::check(PigFileVerifyChecksums(pig));
    PigFileDestroy(pig);
    std::free(pig);
    for (NewPigEntry& e : entries) std::free(e.data);
    return 0;
}
