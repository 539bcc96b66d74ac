// Fuzzes a badge attribute file: the input is "server/db/templates/badges.attribute" of a
// scratch game folder whose "defs/badges.def" holds three badges. Every badge the set keeps has
// a number below the limit, reached both by name and by number.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/earray.h"
#include "file/conprint.h"
#include "file/file.h"
#include "fuzzutil.h"
#include "movement/badges.h"
#include "system/error.h"
#include "textparser/parserload.h"

namespace {

std::filesystem::path g_folder;

void write(const std::filesystem::path& path, const char* data, size_t size) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, std::streamsize(size));
}

bool setUp() {
    fuzz::quietConsole();
    errorSetCallback(&fuzz::quiet);
    conSetLinePrinter(&fuzz::quiet);
    static char folder[] = "/tmp/vtr-fuzz-badges-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    g_folder = folder;
    std::atexit([] { std::filesystem::remove_all(g_folder); });
    static const char defs[] =
        "Badge\n{\n\tName Tesmavi\n}\nBadge\n{\n\tName Kurodane\n}\nBadge\n{\n\tName Omuvela\n}\n";
    write(g_folder / "data/defs/badges.def", defs, sizeof defs - 1);
    return true;
}

// The game folder is the working folder only while one input runs: libFuzzer reads its corpus
// and writes what it finds, and its crash files, relative to the folder it was started in.
struct InGameFolder {
    std::filesystem::path saved = std::filesystem::current_path();
    InGameFolder() { std::filesystem::current_path(g_folder); }
    ~InGameFolder() { std::filesystem::current_path(saved); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    (void)ready;
    InGameFolder inFolder;
    write(g_folder / "data/server/db/templates/badges.attribute", reinterpret_cast<const char*>(data), size);
    fileResetForTests();
    fileDataDirInit();
    BadgeDefList list{};
    badgeLoadDefSet(&badgeDefs(), &list, "defs/badges.def", nullptr, "server/db/templates/badges.attribute",
                    kBadgeMax);
    const BadgeDefSet& set = badgeDefs();
    for (int i = 0; i < eaSize(&list.defs); ++i) {
        const BadgeDef* d = list.defs[i];
        if (d->index < 0 || d->index >= kBadgeMax) {
            fuzz::check(badgeFromName(&set, d->name) == nullptr && !set.loadedCleanly);
            continue;
        }
        fuzz::check(badgeFromName(&set, d->name) == d);
        const BadgeDef* byNumber = badgeFromIndex(&set, d->index);
        fuzz::check(d->index == 0 || (byNumber && byNumber->index == d->index));  // 0: the empty key
    }
    badgeResetForTests();
    StructClearAndZero(ParseBadgeDefList, &list, sizeof list);
    return 0;
}
