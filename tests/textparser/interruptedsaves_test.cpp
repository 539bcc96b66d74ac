// Saves that replace a file through a temporary one beside it sweep what earlier saves killed
// half-way left there, and leave alone a temporary file another writer may still be filling.
#include "file/fileops.h"
#include "file/gamefolder.h"
#include "file/pig.h"
#include "file/pigwriter.h"
#include "platform/fs.h"
#include "textparser/parserbin.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// The smallest record that has both a text and a number to save.
struct Saved {
    char* name;
    int level;
};
// INDIRECT makes Name a pointer to text elsewhere, not a buffer inside the record.
const ParseTableRow kSavedTable[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT, offsetof(Saved, name), 0, nullptr, 0},
    {"Level", TOK_INT, offsetof(Saved, level), 0, nullptr, 0},
    {},
};

class InterruptedSaves : public vtrtest::GameFolder {};

TEST_F(InterruptedSaves, TheNextSaveSweepsWhatAKilledSaveLeftBeside) {
    put("out/source.txt", "what the backup copies");
    static char name[] = "Veraviri";
    // Static, so the lambdas below that capture nothing can still name it.
    static Saved rec{name, 7};
    using Save = std::function<bool(const std::string& diskPath)>;
    // The writers report success differently: non-zero for text, true for a bin file, 0 for
    // fileCopy, 1 for the archive. Each save turns its own convention into a bool.
    struct Case {
        const char* what;
        const char* target;
        Save save;
    };
    const Case cases[] = {
        {"a text file", "rec.txt",
         [](const std::string& p) { return ParserWriteTextFile(p.c_str(), kSavedTable, &rec) != 0; }},
        {"a bin file", "rec.bin",
         [](const std::string& p) {
             return ParserWriteBinaryFile(nullptr, p.c_str(), kSavedTable, &rec, nullptr, 0);
         }},
        {"a backup copy", "map.txt.1",
         [this](const std::string& p) { return fileCopy(("/" + dir.file("out/source.txt")).c_str(), p.c_str()) == 0; }},
        {"a pig archive", "data.pigg",
         [](const std::string& p) {
             NewPigEntry entry{};
             entry.name = "texts/a.txt";
             entry.data = reinterpret_cast<uint8_t*>(const_cast<char*>("text"));
             // The four letters of the text, without the terminating zero.
             entry.size = 4;
             entry.flags = kNewPigEntryDontPack;
             return pigWriteArchive(&entry, 1, p.c_str()) == 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = std::string(".") + c.target;
        // A save killed an hour ago, and one that another writer began a moment ago.
        put("out/" + base + ".Kd82mQ", "half");
        // Both leftovers follow the same naming pattern, a dot, the target name and a
        // random-looking ending, so age is all that tells them apart.
        put("out/" + base + ".Zo4tr1", "filling");
        const int64_t hourAgo = int64_t(std::time(nullptr)) - 3600;
        // Only the first leftover is made old. Without this step both would look fresh and neither
        // could be swept.
        ASSERT_TRUE(fsSetTimes(dir.file("out/" + base + ".Kd82mQ").c_str(), hourAgo, hourAgo));
        ASSERT_TRUE(c.save("/" + dir.file(std::string("out/") + c.target)));
        EXPECT_TRUE(std::filesystem::exists(dir.file(std::string("out/") + c.target)));
        EXPECT_FALSE(std::filesystem::exists(dir.file("out/" + base + ".Kd82mQ")));
        EXPECT_TRUE(std::filesystem::exists(dir.file("out/" + base + ".Zo4tr1")));
        // The folder keeps the files of earlier cases, so only names that begin with this target's
        // prefix are counted; rfind with position 0 is a starts-with test. A count of 2 would mean
        // that the save left its own temporary file.
        int temps = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.file("out")))
            temps += e.path().filename().string().rfind(base + ".", 0) == 0;
        EXPECT_EQ(temps, 1);  // the fresh one; the save's own is gone
    }
}

}  // namespace
