// Paths spelt as the disk spells them.
#include "platform/caseresolve.h"

#include "support/testutil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string resolve(const std::string& path, bool* whole) {
    char buf[512];
    *whole = caseResolvePath(path.c_str(), buf, sizeof buf);
    return buf;
}

TEST(CaseResolve, FindsTheDiskSpelling) {
    vtrtest::TempDir dir;
    dir.write("Data/Texts/Menu.MS", "m");
    dir.write("Data/a.txt", "lower");
    dir.write("Data/A.txt", "upper");
    const std::string root = dir.path() + "/";
    struct Case {
        const char* asked;
        bool whole;
        const char* spelt;
    } cases[] = {
        {"data/texts/menu.ms", true, "Data/Texts/Menu.MS"},
        {"Data/Texts/Menu.MS", true, "Data/Texts/Menu.MS"},
        {"DATA/./TEXTS/menu.ms", true, "Data/./Texts/Menu.MS"},
        {"data//texts/", true, "Data/Texts/"},
        // Written exactly, a name wins over its case variants; otherwise the first in byte order.
        {"data/a.txt", true, "Data/a.txt"},
        {"data/a.TXT", true, "Data/A.txt"},
        // Where a new file would go: existing folders as spelt, the rest as written.
        {"data/TEXTS/new/File.txt", false, "Data/Texts/new/File.txt"},
    };
    for (const Case& c : cases) {
        bool whole = false;
        EXPECT_EQ(resolve(root + c.asked, &whole), root + c.spelt) << c.asked;
        EXPECT_EQ(whole, c.whole) << c.asked;
    }
    char small[8];
    EXPECT_FALSE(caseResolvePath((root + "data/texts").c_str(), small, sizeof small));
    EXPECT_STREQ(small, "");
}

TEST(CaseResolve, ListingsFollowTheDisk) {
    vtrtest::TempDir dir;
    dir.write("Folder/old.bin", "o");
    bool whole = false;
    EXPECT_EQ(resolve(dir.path() + "/folder/OLD.bin", &whole), dir.path() + "/Folder/old.bin");
    dir.write("Folder/NEW.bin", "n");
    EXPECT_EQ(resolve(dir.path() + "/folder/new.bin", &whole), dir.path() + "/Folder/NEW.bin");
    EXPECT_TRUE(whole);
    caseResolveForget();
    EXPECT_EQ(resolve(dir.path() + "/FOLDER/new.BIN", &whole), dir.path() + "/Folder/NEW.bin");
}

}  // namespace
