// Binary-cache and shared-block names of definition files.
#include "character/defnames.h"

#include <cstdio>
#include <cstring>

#include "textparser/parserload.h"

// Turns a definition path into the names the shared loader needs. loadDefsShared derives the cache
// name first, builds the block name from it, and passes both with the path to the parser.
const char* makeBinName(const char* path) {
    static char s_name[kDefBinNameSize];
    if (!path) path = "";
    const char* base = std::strrchr(path, '/');
    if (!base) base = std::strrchr(path, '\\');
    base = base ? base + 1 : path;
    size_t length = std::strlen(base);
    // The dot is sought in the base name, so one in a directory cannot cut it: "a.b/c" gives
    // "c.bin".
    if (const char* dot = std::strrchr(base, '.')) length = size_t(dot - base);
    // A name too long for the buffer is cut so that ".bin" still ends it.
    constexpr size_t kRoom = sizeof s_name - sizeof ".bin";
    if (length > kRoom) length = kRoom;
    std::memcpy(s_name, base, length);
    std::memcpy(s_name + length, ".bin", sizeof ".bin");
    return s_name;
}

const char* makeSharedName(const char* binName) {
    static char s_name[kDefSharedNameSize];
    std::snprintf(s_name, sizeof s_name, kParserSharedNameFormat, binName ? binName : "");
    return s_name;
}

bool loadDefsShared(const char* path, const ParseTableRow* table, void* root, size_t rootSize) {
    char binName[kDefBinNameSize];
    // A copy, because makeBinName's static buffer would change under the parser if anything called
    // it again during the load.
    std::snprintf(binName, sizeof binName, "%s", makeBinName(path));
    return ParserLoadFilesShared(binName, root, makeSharedName(binName), nullptr, path, 0, table,
                                 rootSize, nullptr, nullptr, nullptr, nullptr);
}
