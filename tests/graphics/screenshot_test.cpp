// Screenshot and movie-frame names, files that are never replaced, the per-user folders and
// the safe names of dumps.
#include "graphics/screenshot.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "consolelines.h"
#include "support/testutil.h"

#include <unistd.h>

namespace {

// A file that cannot be opened reads as empty text, so a missing picture fails the caller's
// comparison.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Screenshots : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string because setenv may invalidate the pointer that getenv returned. An
        // unset and an empty variable are both kept as empty text, and TearDown unsets the
        // variable for either.
        saved_ = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
        setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
        gfxScreenshotNaming() = {};
    }
    void TearDown() override {
        if (saved_.empty()) unsetenv("XDG_DATA_HOME");
        else setenv("XDG_DATA_HOME", saved_.c_str(), 1);
        gfxScreenshotNaming() = {};
    }
    std::string write(const std::string& folder, bool movie, const std::string& time, const char* ext) {
        // Sixteen bytes are 2 x 2 pixels of four bytes.
        const uint8_t pixels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        return gfxScreenshotWrite(folder, movie, time, ext, pixels, 2, 2, nullptr, 0);
    }
    vtrtest::TempDir dir;
    std::string saved_;
};

TEST_F(Screenshots, NamesInTheOrderTaken) {
    ScreenshotNaming n;
    const struct {
        bool movie;
        const char* time;
        const char* name;
    } cases[] = {
        {false, "261229-16-05-09", "f/screenshot_261229-16-05-09.jpg"},
        {false, "261229-16-05-09", "f/screenshot_261229-16-05-09_1.jpg"},
        {false, "261229-16-05-09", "f/screenshot_261229-16-05-09_2.jpg"},
        {false, "261229-16-05-10", "f/screenshot_261229-16-05-10.jpg"},
        {true, "", "f/movie_00001.jpg"},
        {true, "", "f/movie_00002.jpg"},
    };
    // The rows share one naming state, so their order counts: a repeated time gets _1 and then _2,
    // a new time starts without a suffix, and movie frames run on a number of their own.
    for (const auto& c : cases) EXPECT_EQ(gfxScreenshotNextName(&n, "f", c.movie, c.time, "jpg"), c.name);
    // The length of "261229-16-05-09": six digits, a dash and eight more characters.
    EXPECT_EQ(gfxScreenshotTimeText(0).size(), 15u);
    EXPECT_EQ(gfxScreenshotTimeText(0).find_first_of(": "), std::string::npos);
}

TEST_F(Screenshots, AFileOfAnEarlierRunIsNeverReplaced) {
    const std::string folder = dir.file("shots");
    std::filesystem::create_directories(folder);
    { std::ofstream(folder + "/screenshot_T.tga") << "earlier run"; }
    // SetUp emptied the naming state, so the earlier picture can be noticed only by its file on
    // disk.
    const std::string first = write(folder, false, "T", "tga");
    EXPECT_EQ(first, folder + "/screenshot_T_1.tga");
    EXPECT_EQ(readAll(folder + "/screenshot_T.tga"), "earlier run");
    // The extension keeps its case, and the suffix goes on from the time text whatever the
    // extension is: _2 follows the _1 written as "tga".
    EXPECT_EQ(write(folder, false, "T", "TGA"), folder + "/screenshot_T_2.TGA");
    EXPECT_EQ(write(folder, true, "", "jpg"), folder + "/movie_00001.jpg");
    // 18 bytes of TGA header and 16 of pixels make 34; the file has to be longer than that.
    EXPECT_GT(readAll(first).size(), size_t(18 + 16));
    // Only "tga" (any case) and "jpg" make a file.
    EXPECT_EQ(write(folder, false, "U", "png"), "");
    EXPECT_FALSE(std::filesystem::exists(folder + "/screenshot_U.png"));
    for (const auto& e : std::filesystem::directory_iterator(folder))
        EXPECT_NE(e.path().filename().string()[0], '.') << "no temporary file is left";
}

// A write killed before its rename leaves ".<name>.XXXXXX" beside a name that is never used
// again: the next picture sweeps those of every screenshot and movie frame once they are old,
// and leaves a fresh one (a writer may still own it) and other files alone.
TEST_F(Screenshots, WhatKilledWritesLeftIsSweptByTheNextPicture) {
    const std::string folder = dir.file("shots");
    std::filesystem::create_directories(folder);
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    // The last two rows are old enough but have the wrong shape: one is no screenshot or movie
    // name, the other ends in eight characters instead of six.
    const struct {
        const char* name;
        bool aged, swept;
    } cases[] = {
        {".screenshot_A.tga.Ab3xZ9", true, true},
        {".screenshot_A_1.jpg.q0q0q0", true, true},
        {".movie_00007.jpg.ZZZZZZ", true, true},
        {".screenshot_B.tga.fresh1", false, false},
        {".notes.txt.Ab3xZ9", true, false},
        {".screenshot_C.tga.toolong7", true, false},
    };
    for (const auto& c : cases) {
        std::ofstream(folder + "/" + c.name) << "half";
        // The stream above is a temporary, closed at the end of its statement; a write after this
        // line would make the file fresh again.
        if (c.aged) std::filesystem::last_write_time(folder + "/" + c.name, old);
    }
    EXPECT_EQ(write(folder, false, "T", "tga"), folder + "/screenshot_T.tga");
    // The leftover of movie_00007 does not move the numbering, which still begins at 1.
    EXPECT_EQ(write(folder, true, "", "jpg"), folder + "/movie_00001.jpg");
    for (const auto& c : cases) EXPECT_EQ(!std::filesystem::exists(folder + "/" + c.name), c.swept) << c.name;
}

TEST_F(Screenshots, AFolderThatCannotBeWrittenIsReported) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    const std::string folder = dir.file("locked");
    std::filesystem::create_directories(folder);
    // Without the write bit the folder can be listed and entered, but no file can be made in it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    gfxtest::ConsoleLines console;
    EXPECT_EQ(write(folder, false, "T", "jpg"), "");
    EXPECT_NE(console.text().find("could not be written"), std::string::npos);
    // The checks above are EXPECTs, so this line is reached even when they fail.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
}

TEST_F(Screenshots, OutputsStayInThePerUserFolder) {
    const std::string base = dir.path() + "/vtr";
    EXPECT_EQ(gfxOutputFolder("screenshots"), base + "/screenshots");
    // Parent steps are dropped, not resolved: resolving the three of them would climb out of the
    // base folder.
    EXPECT_EQ(gfxOutputFolder("client_demos/screens/../../../etc"), base + "/client_demos/screens/etc");
    // Empty and "." parts vanish, and a backslash separates folders like a slash.
    EXPECT_EQ(gfxOutputFolder("/abs//./x\\y"), base + "/abs/x/y");
    // A file name is one part, so separators become underscores instead of folders: the colon and
    // the backslash of "C:\dump" give two. Dots stay, but a bare ".." or an empty name takes the
    // fallback.
    const struct {
        const char* in;
        const char* out;
    } names[] = {{"Veraviri_01.x-y", "Veraviri_01.x-y"}, {"../../etc/passwd", ".._.._etc_passwd"},
                 {"C:\\dump", "C__dump"}, {"..", "fb"}, {"", "fb"}, {"a b", "a_b"}};
    for (const auto& n : names) EXPECT_EQ(gfxSafeFileName(n.in, "fb"), n.out) << n.in;
    // Long names are cut: 300 characters come back as 128.
    EXPECT_EQ(gfxSafeFileName(std::string(300, 'a').c_str(), "fb").size(), 128u);
}

}  // namespace
