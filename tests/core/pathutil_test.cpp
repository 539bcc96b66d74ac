// Path fixes: slashes, file and folder parts, absolute paths.
#include "core/pathutil.h"

#include "core/estring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Fix = char* (*)(char*);

// The fixes shorten the text in place, but the string keeps its old length. Returning through
// c_str() cuts it at the new terminator: "a\\b//c" has 7 characters, the result "a/b/c" only 5.
std::string apply(Fix fix, const std::string& path) {
    std::string copy = path;
    fix(copy.data());
    return copy.c_str();
}

TEST(Slashes, FixesInPlace) {
    struct Case { Fix fix; const char* in; const char* out; };
    const Case cases[] = {
        {forwardSlashes, "a\\\\b//c", "a/b/c"},
        {forwardSlashes, "//server/share//x", "//server/share/x"},
        {forwardSlashes, "\\\\server\\share", "//server/share"},
        {forwardSlashes, "///a", "//a"},
        {forwardSlashes, "", ""},
        {backSlashes, "a/b\\c/", "a\\b\\c\\"},
        {collapseDoubleSlashes, "//a///b/", "/a/b/"},
    };
    // forwardSlashes keeps a leading pair, as a share path needs it, and cuts three slashes to
    // two; collapseDoubleSlashes keeps no pair at all.
    for (const Case& c : cases) EXPECT_EQ(apply(c.fix, c.in), c.out) << c.in;
    EXPECT_EQ(forwardSlashes(nullptr), nullptr);

    char* text = nullptr;
    estrCopyCString(&text, "a\\\\b\\c");
    estrForwardSlashes(&text);
    EXPECT_STREQ(text, "a/b/c");
    // The stored length must follow the shortened text, here from 6 to 5.
    EXPECT_EQ(estrLength(&text), 5);
    estrDestroy(&text);
}

TEST(Paths, FileAndFolderParts) {
    // If the path has a forward slash, the name starts after the last one, and later backslashes
    // stay part of it.
    EXPECT_STREQ(getFileName("a/b\\c.txt"), "b\\c.txt");
    EXPECT_STREQ(getFileName("a\\b\\c.txt"), "c.txt");
    EXPECT_STREQ(getFileName("plain"), "plain");

    char out[16];
    EXPECT_STREQ(getFileNameNoExt(out, sizeof out, "dir/name.tar.gz"), "name.tar");
    // Eight bytes leave room for seven characters and the terminator.
    EXPECT_STREQ(getFileNameNoExt(out, 8, "dir/averylongname.txt"), "averylo");

    struct Case { const char* in; const char* out; };
    // A drive root keeps its slash, a path without slashes comes back unchanged, and "/x" leaves
    // nothing.
    const Case dirs[] = {
        {"a/b/c.txt", "a/b"}, {"C:\\file", "C:\\"}, {"C:/dir/file", "C:/dir"}, {"file", "file"}, {"/x", ""},
    };
    for (const Case& c : dirs) EXPECT_EQ(apply(getDirectoryOnly, c.in), c.out) << c.in;

    EXPECT_STREQ(pathInSubfolder("maps/city.txt", "bin"), "maps/bin/city.txt");
    EXPECT_STREQ(pathInSubfolder("city.txt", "bin"), "bin/city.txt");
    std::string longPath(400, 'x');
    EXPECT_EQ(std::string(pathInSubfolder(longPath.c_str(), "bin")).size(), size_t(kPathInSubfolderSize - 1));

    const Case normalized[] = {
        {"C:/Games/Data/", "Games\\Data"}, {"//share//", "share"}, {"rel/dir", "rel\\dir"}, {"C:", ""},
    };
    for (const Case& c : normalized) EXPECT_STREQ(folderPathNormalize(c.in), c.out) << c.in;
}

TEST(Paths, MakeAbsolutePath) {
    char out[kPathMax];
    struct Case { const char* path; const char* base; const char* out; };
    // A leading slash of either kind or a drive colon makes the path absolute, and the base is
    // then ignored. Otherwise exactly one slash joins the two.
    const Case cases[] = {
        {"/abs/x", "base", "/abs/x"},
        {"\\abs", "base", "\\abs"},
        {"C:thing", "base", "C:thing"},
        {"rel/x", "base", "base/rel/x"},
        {"rel", "base/", "base/rel"},
    };
    for (const Case& c : cases) EXPECT_STREQ(makeAbsolutePath(c.path, out, c.base), c.out) << c.path;
    std::string longBase(300, 'b');
    // An overlong result is cut to fit the buffer with its terminator.
    EXPECT_EQ(std::string(makeAbsolutePath("x", out, longBase.c_str())).size(), size_t(kPathMax - 1));
}

}  // namespace
