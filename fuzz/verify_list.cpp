// Fuzzes the reader of the installed-file list ("client.chksum") with arbitrary text.
#include "app/verifylist.h"
#include "fuzzutil.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Hands chksumParse the raw bytes and their length, with no terminator added. The error text must
// be empty exactly when the read is Ok; a refused list ends the run there, and an accepted one has
// its version, entry count and entries checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ChksumList list;
    std::string error;
    ChksumRead read = chksumParse(reinterpret_cast<const char*>(data), size, &list, &error);
    fuzz::check(read == ChksumRead::Ok ? error.empty() : !error.empty());
    if (read != ChksumRead::Ok) return 0;
    fuzz::check(list.version == kChksumVersion);
    fuzz::check(list.entries.size() <= std::size_t(kChksumMaxEntries));
    for (const ChksumEntry& entry : list.entries) {
        // Every accepted path stays inside the client's folder.
        fuzz::check(!entry.path.empty() && entry.path[0] != '/');
        fuzz::check(entry.path.find(':') == std::string::npos && entry.path.find('\\') == std::string::npos);
        // Only a whole ".." component fails: "a/../b" and "a/.." do, "..a/b" does not. The length
        // test keeps size() - 3 from wrapping.
        fuzz::check(entry.path != ".." && entry.path.rfind("../", 0) != 0 &&
                    entry.path.find("/../") == std::string::npos &&
                    (entry.path.size() < 3 || entry.path.compare(entry.path.size() - 3, 3, "/..") != 0));
        fuzz::check(entry.size >= 0);
    }
    return 0;
}
