// File layer: data folders, path resolution, the handle kinds and their operations, whole-file
// reads and queries.
#include "file/file.h"

#include "core/stringcache.h"
#include "core/stuffbuff.h"
#include "file/foldercache.h"
#include "file/gamefolder.h"
#include "file/memarchive.h"
#include "file/pig.h"
#include "system/osutil.h"
#include "system/timing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using vtrtest::GameFolder;
using FileLayer = GameFolder;

TEST_F(FileLayer, DataFoldersAndTheirLocations) {
    struct Case {
        bool piggs, data;
        std::vector<std::string> folders;   // in the order added
        const char* dataDir;
    } cases[] = {
        {true, true, {"./piggs", "./data"}, "./data"},
        {false, true, {"./data"}, "./data"},
        {true, false, {"./piggs"}, "./piggs"},
        {false, false, {"./"}, "./"},
    };
    for (const Case& c : cases) {
        vtrtest::TempDir game;
        // Data folders are found relative to the current directory, so each case runs inside its
        // own game folder and the layer is reset on both sides of it.
        vtrtest::ScopedCwd cwd(game.path());
        fileResetForTests();
        if (c.piggs) game.write("piggs/p.txt", "p");
        if (c.data) game.write("data/d.txt", "d");
        game.write("cmdline.txt", "x");
        FolderCacheSetMode(kPigModeSemiProduction);
        // With both folders present the data directory is "./data" although "./piggs" was added
        // first; "./piggs" stands in only when there is no "./data".
        EXPECT_STREQ(fileDataDir(), c.dataDir);
        ASSERT_EQ(fileDataDirCount(), int(c.folders.size()));
        for (std::size_t i = 0; i < c.folders.size(); ++i) EXPECT_EQ(fileDataDirAt(int(i)), c.folders[i]);
        // The folder added last has location 0.
        if (c.piggs && c.data) {
            EXPECT_EQ(FolderNodeGetLocation(FolderCacheQuery(fileFolderCache(), "d.txt")), 0);
            EXPECT_EQ(FolderNodeGetLocation(FolderCacheQuery(fileFolderCache(), "p.txt")), 1);
        }
        // With neither folder the game folder itself serves as the data folder, so a file lying
        // directly in it is found by its bare name.
        if (!c.piggs && !c.data) {
            char buf[kFilePathSize];
            EXPECT_STREQ(fileLocateRead("cmdline.txt", buf, sizeof buf), "./cmdline.txt");
        }
        fileResetForTests();
    }
}

TEST_F(FileLayer, LooseFileInPiggsWinsAndNamesIgnoreCase) {
    put("data/Texts/Menu.ms", "from data");
    put("piggs/texts/menu.MS", "from piggs");
    put("data/texts/only.txt", "only data");
    start();
    EXPECT_EQ(read("texts/menu.ms"), "from piggs");
    EXPECT_EQ(read("/TEXTS\\MENU.MS"), "from piggs");
    EXPECT_EQ(read("Texts/Only.TXT"), "only data");
    // rfind with start 0 can match only at the beginning, so a result of 0 means the path starts
    // with "./piggs/".
    EXPECT_EQ(located("texts/menu.ms").rfind("./piggs/", 0), 0u);
    // Disk paths are found whatever their letter case too.
    EXPECT_TRUE(fileExists("./DATA/texts/ONLY.txt"));
}

TEST_F(FileLayer, LocatingForReadingAndWriting) {
    put("data/a/b.txt", "b");
    start();
    char buf[kFilePathSize];
    EXPECT_EQ(fileLocateRead(nullptr, buf, sizeof buf), nullptr);
    EXPECT_EQ(fileLocateRead("", buf, sizeof buf), nullptr);
    EXPECT_EQ(fileLocateRead("missing.txt", buf, sizeof buf), nullptr);
    EXPECT_EQ(fileLocateWrite("", buf, sizeof buf), nullptr);
    // One leading slash still means a game path, so it is dropped and the data folder put in
    // front. The file need not exist, unlike with fileLocateRead.
    EXPECT_STREQ(fileLocateWrite("/x/y.txt", buf, sizeof buf), "./data/x/y.txt");
    EXPECT_STREQ(fileLocateWrite("a\\b.txt", buf, sizeof buf), "./data/a/b.txt");
    // A path starting with "./" is already a disk path and comes back unchanged, even though that
    // folder is not there.
    EXPECT_STREQ(fileLocateWrite("./somewhere/else", buf, sizeof buf), "./somewhere/else");
    // With a null buffer the result is allocated, and the caller must release it with free().
    char* heap = fileLocateWrite("x/z.txt", nullptr, 0);
    ASSERT_NE(heap, nullptr);
    EXPECT_STREQ(heap, "./data/x/z.txt");
    std::free(heap);
    // A game path may not climb out of the data folders.
    EXPECT_EQ(fileLocateWrite("x/../../outside.txt", buf, sizeof buf), nullptr);
    EXPECT_EQ(fileLocateWrite("/a/../../outside.txt", buf, sizeof buf), nullptr);
    EXPECT_EQ(fileOpen("a/../../outside.txt", "wb"), nullptr);
}

// Absolute here means a disk path: a start of "./", "../", a drive letter or two slashes. A single
// leading slash is still a game path. Safe is a separate question: a colon or a ".." component
// rules a path out, while "..b" is just a name. The colon of a drive does not make an archive
// path, as "C:/game/x" shows.
TEST(FilePaths, DiskGameAndArchivePaths) {
    struct Case {
        const char* path;
        bool absolute, archive, safe;
    } cases[] = {
        {"texts/menu.ms", false, false, true},
        {"/texts/menu.ms", false, false, true},
        {"", false, false, true},
        {"./data/x", true, false, true},
        {"../x", true, false, false},
        {"C:/game/x", true, false, false},
        {"\\\\server\\share", true, false, true},
        {"//tmp/x", true, false, true},
        {"./piggs/bin.pigg:/bin/powers.bin", true, true, false},
        {"C:/game/piggs/bin.pigg:/bin/powers.bin", true, true, false},
        {"a/b:c", false, false, false},
        {"a/../b", false, false, false},
        {"a/..b/c", false, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileIsAbsolutePath(c.path), c.absolute) << c.path;
        EXPECT_EQ(fileIsArchivePath(c.path), c.archive) << c.path;
        EXPECT_EQ(fileIsSafeGamePath(c.path), c.safe) << c.path;
    }
    char out[kFilePathSize];
    // Both copies drop one leading slash and turn backslashes forward; only this one changes the
    // letter case.
    EXPECT_STREQ(fileUpperForwardCopy(out, "/data\\Maps/a.txt"), "DATA/MAPS/A.TXT");
    EXPECT_STREQ(fileForwardCopy(out, "\\data\\Maps"), "data/Maps");
    EXPECT_EQ(fileCompareNames("/Data\\a", "data/A"), 0);
    // A null name sorts before a real one, so the comparison can order lists with gaps in them.
    EXPECT_EQ(fileCompareNames(nullptr, "a"), -1);
    EXPECT_EQ(fileCompareNames("a", nullptr), 1);
    EXPECT_EQ(fileCompareNames("a", "b"), -1);
    // Zero means the path does start with the prefix, as with strcmp, so the result must not be
    // used as a truth value.
    EXPECT_EQ(filePathStartsWith("data\\maps\\x", "/DATA/maps"), 0);
    EXPECT_NE(filePathStartsWith("data/x", "maps"), 0);
    EXPECT_TRUE(fileTimesMatch(1000, 1000));
    // A difference of exactly 3600 counts as a match in either direction: 4600 - 1000 = 3600
    // passes, 4601 - 1000 = 3601 does not.
    EXPECT_TRUE(fileTimesMatch(1000, 4600));
    EXPECT_TRUE(fileTimesMatch(4600, 1000));
    EXPECT_FALSE(fileTimesMatch(1000, 4601));
}

// For disk files 'b' or 'l' selects a descriptor, plain text a stream, and '!' forces a stream
// even with 'b'. For an archive entry the path decides, so "r" and "rb" give the same kind.
TEST_F(FileLayer, ModesChooseTheKind) {
    put("data/f.bin", "0123456789");
    vtrtest::MemArchives archives;
    archives.add("./piggs/a.pigg", {{"inside/e.txt", "entry", 100}});
    start();
    StuffBuff sb{};
    struct Case {
        const char* path;
        const char* mode;
        FileWrapperKind kind;
    } cases[] = {
        {"./data/f.bin", "rb", kFileKindDescriptor},
        {"./data/f.bin", "r", kFileKindStream},
        {"./data/f.bin", "rb!", kFileKindStream},
        {"./data/f.bin", "rl", kFileKindDescriptor},
        {"./data/f.bin", "rb~", kFileKindDescriptor},
        {"./piggs/a.pigg:/inside/e.txt", "rb", kFileKindArchive},
        {"./piggs/a.pigg:/inside/e.txt", "r", kFileKindArchive},
    };
    for (const Case& c : cases) {
        FileWrapper* f = x_fopen(c.path, c.mode);
        ASSERT_NE(f, nullptr) << c.mode;
        EXPECT_EQ(f->kind, c.kind) << c.mode;
        // The wrapper keeps the path as it was passed in, archive part included.
        EXPECT_STREQ(f->name, c.path);
        x_fclose(f);
    }
    FileWrapper* z = x_fopen("./data/new.gz", "wbz");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(z->kind, kFileKindGzip);
    x_fclose(z);
    FileWrapper* s = fileOpenStuffBuff(&sb);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->kind, kFileKindStuffBuff);
    x_fclose(s);
    growBufFree(&sb);
    // Writing never opens an archive entry: the path is tried on the disk and fails.
    EXPECT_EQ(x_fopen("./piggs/a.pigg:/inside/e.txt", "wb"), nullptr);
    EXPECT_EQ(x_fopen("./data/missing.bin", "rb"), nullptr);
    EXPECT_EQ(x_fopen("", "r"), nullptr);
    // With this switch on, the same "rb" that gave a descriptor in the table above gives a stream.
    fileSetNoWinIO(true);
    FileWrapper* f = x_fopen("./data/f.bin", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, kFileKindStream);
    x_fclose(f);
}

TEST_F(FileLayer, DescriptorModeLetters) {
    put("data/f.bin", "abc");
    start();
    // 'l' with writing asks for a new file.
    EXPECT_EQ(x_fopen("./data/f.bin", "wl"), nullptr);
    FileWrapper* f = x_fopen("./data/new.bin", "wl");
    ASSERT_NE(f, nullptr);
    x_fclose(f);
    // "r+" reads and writes; the '+' of "rb+" is not right after the 'r' and does not count.
    f = x_fopen("./data/f.bin", "r+b");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(x_fwrite("X", 1, 1, f), 1u);
    x_fclose(f);
    EXPECT_EQ(vtrtest::readFile(dir.file("data/f.bin")), "Xbc");
    f = x_fopen("./data/f.bin", "rb+");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(x_getc(f), 'X');
    // The handle was opened for reading only, so the write is refused and the file keeps "Xbc" for
    // the append step.
    EXPECT_EQ(x_fputc('Y', f), -1);
    x_fclose(f);
    // Appending writes at the end wherever the position is.
    f = x_fopen("./data/f.bin", "ab");
    ASSERT_NE(f, nullptr);
    // Moves to the start on purpose: if appending followed the position, the '!' would overwrite
    // the 'X'.
    x_fseek(f, 0, SEEK_SET);
    EXPECT_EQ(x_fwrite("!", 1, 1, f), 1u);
    x_fclose(f);
    EXPECT_EQ(vtrtest::readFile(dir.file("data/f.bin")), "Xbc!");
}

// The same operations on each kind that writes to the disk.
TEST_F(FileLayer, DiskKindsWriteReadSeekAndSize) {
    // The placeholder makes the data folder exist, so the files created below have somewhere to
    // go.
    put("data/.keep", "");
    start();
    // Each row holds the write mode, the read mode and the path: first a descriptor, then a
    // stream, then gzip.
    const char* modes[][3] = {{"wb", "rb", "./data/f.bin"}, {"w", "r", "./data/f.txt"}, {"wbz", "rbz", "./data/f.gz"}};
    for (auto& m : modes) {
        SCOPED_TRACE(m[0]);
        std::string path = m[2];
        FileWrapper* w = x_fopen(path.c_str(), m[0]);
        ASSERT_NE(w, nullptr);
        // The file is built in three writes: 9 bytes, then '2' at offset 9, then the 6 bytes "and
        // 3\n". The seek to 9 further down relies on this layout.
        EXPECT_EQ(x_fwrite("line one\n", 1, 9, w), 9u);
        EXPECT_EQ(x_fputc('2', w), '2');
        EXPECT_EQ(filePrintf(w, "%s %d\n", "and", 3), 6);
        EXPECT_EQ(x_fflush(w), 0);
        EXPECT_EQ(x_fsync(w), 0);
        EXPECT_EQ(x_fclose(w), 0);

        FileWrapper* r = x_fopen(path.c_str(), m[1]);
        ASSERT_NE(r, nullptr);
        EXPECT_GT(x_fsize(r), 0);
        EXPECT_EQ(x_getc(r), 'l');
        char buf[64] = {};
        EXPECT_EQ(x_fread(buf, 1, 4, r), 4u);
        EXPECT_STREQ(buf, "ine ");
        // One byte from x_getc and four from x_fread make 5, so both calls share one position.
        EXPECT_EQ(x_ftell(r), 5);
        EXPECT_EQ(x_fseek(r, 0, SEEK_SET), 0);
        // Descriptors have no line reading and return null. The seek to 9 puts them where x_fgets
        // leaves the other kinds, so that the next byte is '2' for all three.
        if (r->kind != kFileKindDescriptor) {
            ASSERT_NE(x_fgets(buf, sizeof buf, r), nullptr);
            EXPECT_STREQ(buf, "line one\n");
        } else {
            EXPECT_EQ(x_fgets(buf, sizeof buf, r), nullptr);
            EXPECT_EQ(x_fseek(r, 9, SEEK_SET), 0);
        }
        EXPECT_EQ(x_fgetc(r), '2');
        EXPECT_EQ(x_ferror(r), 0);
        x_fclose(r);
    }
}

TEST_F(FileLayer, TruncateLocksAndLargeSeeks) {
    put("data/.keep", "");
    start();
    FileWrapper* f = x_fopen("./data/t.bin", "w+b");
    ASSERT_NE(f, nullptr);
    // Any 64-bit size, well past what a 32-bit length would hold.
    const int64_t big = int64_t(3) << 30;
    EXPECT_EQ(fileTruncate(f, big), 0);
    EXPECT_EQ(x_fsize(f), big);
    // Truncating a descriptor also moves its position to the new end, so code that goes on writing
    // must seek first if it wants to be elsewhere.
    EXPECT_EQ(x_ftell(f), big);
    EXPECT_EQ(fileTruncate(f, 10), 0);
    EXPECT_EQ(x_fsize(f), 10);
    EXPECT_EQ(x_fseek(f, 0, 9), 0);   // an unknown origin leaves a descriptor where it is
    EXPECT_EQ(x_flock(f, kFileLockExclusive), 0);
    FileWrapper* g = x_fopen("./data/t.bin", "rb");
    // The lock belongs to the open handle, not to the process, so a second handle on the same file
    // is refused. It fails at once instead of waiting.
    EXPECT_EQ(x_flock(g, kFileLockExclusive), -1);
    EXPECT_EQ(x_flock(f, kFileLockRelease), 0);
    EXPECT_EQ(x_flock(g, kFileLockExclusive), 0);
    // An operation that asks for neither a lock nor a release is an error.
    EXPECT_EQ(x_flock(g, 0), -1);
    x_fclose(g);
    x_fclose(f);

    // The '!' makes this a stream, so the same large size is tried through the other disk kind.
    FileWrapper* s = x_fopen("./data/t.bin", "r+!");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(fileTruncate(s, big), 0);
    EXPECT_EQ(x_fseek(s, -1, SEEK_END), 0);
    EXPECT_EQ(x_ftell(s), big - 1);
    // From big - 1, moving by -big - 1 would land at -2. A seek to before the start fails.
    EXPECT_EQ(x_fseek(s, -big - 1, SEEK_CUR), -1);
    EXPECT_EQ(x_setvbuf(s), 0);
    x_fclose(s);
    FileWrapper* z = x_fopen("./data/t.gz", "wbz");
    // Gzip files can be neither truncated nor locked, and the two calls report it differently: 1
    // here, -1 from x_flock.
    EXPECT_EQ(fileTruncate(z, 1), 1);
    EXPECT_EQ(x_flock(z, kFileLockExclusive), -1);
    x_fclose(z);
}

// A read at an offset sees every byte written before it, whether the stream handed it to the
// system yet or not, and the writes go on where they were; kinds without one read seek instead.
TEST_F(FileLayer, ReadsAtAnOffsetSeeEveryWriteAndKeepThePosition) {
    put("data/.keep", "");
    start();
    for (const char* mode : {"w+b~", "w+b"}) {   // a runtime stream, a descriptor
        FileWrapper* f = x_fopen("./data/at.bin", mode);
        ASSERT_NE(f, nullptr) << mode;
        EXPECT_EQ(x_fwrite("0123456789", 1, 10, f), 10u);
        char buf[8] = {};
        // These bytes may still sit in the stream's buffer, so a read that went straight to the
        // system without handing them over first would miss them.
        EXPECT_EQ(x_freadAt(buf, 4, f, 3), 4u) << mode;
        EXPECT_EQ(std::string(buf, 4), "3456") << mode;
        EXPECT_EQ(x_ftell(f), 10) << mode;
        // Only 10 - 7 = 3 bytes are left from offset 7. A short count is the sign of the end, and
        // an offset right at the end gives 0.
        EXPECT_EQ(x_freadAt(buf, 8, f, 7), 3u) << mode;   // short at the end of the file
        EXPECT_EQ(x_freadAt(buf, 1, f, 10), 0u) << mode;
        // Lands at offsets 10 and 11 only because the reads left the position at 10. The next read
        // from 9 then finds 12 - 9 = 3 bytes.
        EXPECT_EQ(x_fwrite("ab", 1, 2, f), 2u);
        EXPECT_EQ(x_freadAt(buf, 4, f, 9), 3u) << mode;
        EXPECT_EQ(std::string(buf, 3), "9ab") << mode;
        x_fclose(f);
    }
    FileWrapper* z = x_fopen("./data/at.gz", "wbz");
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(x_fwrite("0123456789", 1, 10, z), 10u);
    x_fclose(z);
    // Reopened for reading, since a gzip handle opened for writing cannot give bytes back. Offset
    // 2 counts uncompressed bytes, hence "234".
    z = x_fopen("./data/at.gz", "rbz");
    ASSERT_NE(z, nullptr);
    char buf[4] = {};
    EXPECT_EQ(x_freadAt(buf, 3, z, 2), 3u);
    EXPECT_EQ(std::string(buf, 3), "234");
    x_fclose(z);
}

TEST_F(FileLayer, StuffBuffKind) {
    StuffBuff sb{};
    FileWrapper* f = fileOpenStuffBuff(&sb);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(x_fwrite("ab", 1, 2, f), 2u);
    EXPECT_EQ(x_fwrite("cdef", 2, 2, f), 2u);   // elements, like every other kind
    // Returns 1 here, while the disk kinds return the character written, so callers should compare
    // with -1 rather than with the character.
    EXPECT_EQ(x_fputc('g', f), 1);
    EXPECT_EQ(filePrintf(f, "%d", 42), 2);
    // The writes add up to 2 + 2 * 2 + 1 + 2 = 9 bytes. The position follows them, but the size is
    // reported as 0 for this kind.
    EXPECT_EQ(x_ftell(f), 9);
    EXPECT_EQ(x_fsize(f), 0);
    EXPECT_EQ(x_fseek(f, 0, SEEK_SET), 0);
    // Written only: nothing to read back through the wrapper.
    char buf[8];
    // The two single-byte reads differ: x_getc reports the end with -1, while x_fgetc gives 0,
    // which looks like a zero byte.
    EXPECT_EQ(x_getc(f), -1);
    EXPECT_EQ(x_fgetc(f), 0);
    EXPECT_EQ(x_fread(buf, 1, 4, f), 0u);
    EXPECT_EQ(x_fgets(buf, sizeof buf, f), nullptr);
    EXPECT_EQ(x_fflush(f), -1);
    EXPECT_EQ(x_fsync(f), -1);
    EXPECT_EQ(x_fclose(f), 0);
    // Closing adds one zero byte; the buffer stays its owner's.
    ASSERT_EQ(sb.length, 10);
    EXPECT_EQ(std::string(sb.text, 9), "abcdefg42");
    EXPECT_EQ(sb.text[9], '\0');

    StuffBuffReader reader{&sb, 0};
    EXPECT_EQ(stuffBuffGetc(&reader), 'a');
    char out[16] = {};
    // The closing zero byte counts as content. Of 10 bytes one was read, so asking for 20 gives 9:
    // the eight characters of "bcdefg42" and the zero that ends the string.
    EXPECT_EQ(stuffBuffRead(20, &reader, out), 9);
    EXPECT_STREQ(out, "bcdefg42");
    EXPECT_EQ(stuffBuffGetc(&reader), -1);
    EXPECT_EQ(stuffBuffRead(4, &reader, out), 0);
    growBufFree(&sb);
}

TEST_F(FileLayer, ArchiveEntryKind) {
    vtrtest::MemArchives archives;
    // Each entry is a name, its contents and its time; 500 comes back from fileLastChanged below.
    // The nameless one is there to be skipped and counted.
    archives.add("./piggs/bin.pigg", {{"bin/powers.bin", "first\nsecond\n", 500}, {"", "nameless", 1}});
    put("piggs/keep.txt", "k");
    start();
    // A located entry is written as the archive's path, then ":/", then the entry's name. x_fopen
    // accepts the same form.
    EXPECT_EQ(located("bin/powers.bin"), "./piggs/bin.pigg:/bin/powers.bin");
    EXPECT_EQ(read("BIN/Powers.bin"), "first\nsecond\n");
    // "first\n" is 6 bytes and "second\n" is 7, which makes 13.
    EXPECT_EQ(fileSize("bin/powers.bin"), 13);
    EXPECT_EQ(fileLastChanged("bin/powers.bin"), 500u);

    FileWrapper* f = fileOpen("bin/powers.bin", "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->kind, kFileKindArchive);
    EXPECT_EQ(x_fsize(f), 13);
    char buf[32];
    ASSERT_NE(x_fgets(buf, sizeof buf, f), nullptr);
    EXPECT_STREQ(buf, "first\n");
    EXPECT_EQ(x_ftell(f), 6);
    EXPECT_EQ(x_getc(f), 's');
    // Two before the end is offset 11, so a request for 10 bytes gets only the last 2.
    EXPECT_EQ(x_fseek(f, -2, SEEK_END), 0);
    EXPECT_EQ(x_fread(buf, 1, 10, f), 2u);
    // Entries are read-only: each kind of write fails with its own value, and there is no runtime
    // stream behind the handle to ask for.
    EXPECT_EQ(x_fputc('x', f), -1);
    EXPECT_EQ(x_fwrite("x", 1, 1, f), 0u);
    EXPECT_EQ(x_fflush(f), -1);
    EXPECT_EQ(x_fsync(f), -1);
    EXPECT_EQ(fileTruncate(f, 0), 1);
    EXPECT_EQ(fileRealPointer(f), nullptr);
    EXPECT_EQ(x_fclose(f), 0);
    // Covers the whole-file read and the queries above as well as this handle: none of them may
    // leave an entry open.
    EXPECT_EQ(archives.openHandles, 0);
    // An entry without a name is left out.
    EXPECT_EQ(FolderCacheGetCounters().archiveEntriesSkipped, 1);

    testing::internal::CaptureStdout();
    EXPECT_EQ(fileLastChanged("./piggs/bin.pigg:/bin/powers.bin"), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Pigged file passed to fileLastChanged, need to implement support for this\n");
}

TEST_F(FileLayer, WholeFilesAndQueries) {
    put("data/empty.txt", "");
    put("data/folder/inner.txt", "inner", 1234567);
    start();
    // Starts at 7 so that a length of 0 afterwards shows the call wrote it.
    int length = 7;
    char* bytes = static_cast<char*>(fileAlloc("empty.txt", &length));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(length, 0);
    // A zero byte follows the contents, so an empty file still gives a buffer to free, and null is
    // left to mean that the read failed.
    EXPECT_EQ(bytes[0], '\0');
    std::free(bytes);
    EXPECT_EQ(fileAlloc("missing.txt", &length), nullptr);
    EXPECT_EQ(fileAlloc("folder", &length), nullptr);
    // A FIFO held the read in open() for ever (the alarm ends the program if it still does); a
    // link to a device is no file either. The same goes for the files read whole through the
    // layer: the branch file and "client.chksum".
    ASSERT_EQ(mkfifo(dir.file("data/pipe.txt").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", dir.file("data/zero.txt").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("data/Which Branch Is This.txt").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("client.chksum").c_str(), 0600), 0);
    // The layer is reset and started again so that it takes in the entries just made.
    fileResetForTests();
    start();
    // The FIFO does count as existing, so a caller may not conclude from fileExists that fileAlloc
    // will succeed.
    ASSERT_EQ(fileExists("pipe.txt"), 1);
    alarm(20);
    EXPECT_EQ(fileAlloc("pipe.txt", &length), nullptr);
    EXPECT_EQ(fileAlloc("zero.txt", &length), nullptr);
    char branch[kBranchNameSize] = "test";
    getBranchName(branch);
    // When the branch file cannot be read, the name the caller put in the buffer stays, so it
    // serves as the default.
    EXPECT_STREQ(branch, "test");
    EXPECT_EQ(fileLoadClientChecksums(&length), nullptr);
    // Cancels the alarm; left running, it would end the program during a later test.
    alarm(0);

    EXPECT_EQ(fileExists("folder"), 0);
    EXPECT_EQ(dirExists("folder"), 1);
    EXPECT_EQ(dirExists("folder/"), 1);
    EXPECT_EQ(fileExists("folder/inner.txt"), 1);
    EXPECT_EQ(dirExists("folder/inner.txt"), 0);
    EXPECT_EQ(fileExists(nullptr), 0);
    EXPECT_EQ(fileExists("./data/folder"), 0);
    EXPECT_EQ(dirExists("./data/folder"), 1);
    EXPECT_EQ(fileSize("folder/inner.txt"), 5);
    EXPECT_EQ(fileSize("./data/folder/inner.txt"), 5);
    EXPECT_EQ(fileSize("missing"), -1);
    EXPECT_EQ(fileSize64("folder/inner.txt"), 5);
    EXPECT_EQ(fileSize64("folder"), -1);
    EXPECT_EQ(fileLastChanged("folder/inner.txt"), 1234567u);
    // A disk path inside the data folder is read as the game path after it.
    EXPECT_EQ(fileLastChanged("./data/folder/inner.txt"), 1234567u);
    EXPECT_EQ(fileLastChanged(""), 0u);
    EXPECT_EQ(fileLastChanged("nothing"), 0u);
    EXPECT_EQ(fileModificationTime("./data/folder/inner.txt"), 1234567u);
    TimeDateRecord utc{};
    ASSERT_TRUE(fileGetFileTime("./data/folder/inner.txt", &utc));
    // 1234567 seconds are 14 full days of 86400 and some hours, which falls on 15 January 1970 in
    // UTC.
    EXPECT_EQ(utc.year, 1970);
    EXPECT_EQ(utc.month, 1);
    EXPECT_EQ(utc.day, 15);
    EXPECT_EQ(fileExistsW(u"folder/inner.txt"), 1);
    EXPECT_EQ(fileExistsW(u"folder/none.txt"), 0);
    EXPECT_TRUE(fileIsNewer("folder/inner.txt", "empty.txt"));
    EXPECT_FALSE(fileIsNewer("empty.txt", "folder/inner.txt"));
    EXPECT_TRUE(fileIsNewerOrSame("folder/inner.txt", "folder/inner.txt"));
    // A missing first file counts as newer although its time reads as 0, so a true result does not
    // prove that the file exists.
    EXPECT_TRUE(fileIsNewer("nothing", "empty.txt"));
}

TEST_F(FileLayer, ProgressReadsAndAbandons) {
    std::string big(200000, 'q');
    put("data/big.bin", big);
    start();
    // Static because a lambda passed as a plain function pointer cannot capture. It outlives the
    // test body, so it is cleared before use.
    static std::vector<int64_t> seen;
    seen.clear();
    int length = 0;
    char* bytes = static_cast<char*>(fileAllocWithProgress("big.bin", &length, "rb", [](int64_t done, int64_t total) {
        seen.push_back(done);
        EXPECT_EQ(total, 200000);
        return 1;
    }));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(length, 200000);
    EXPECT_EQ(std::string(bytes, 200000), big);
    std::free(bytes);
    // Progress is told once before any byte, then after each block of 65536. Three blocks make
    // 196608, and the last 3392 bytes complete the 200000.
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 65536, 131072, 196608, 200000}));
    // Returning 0 abandons the read. Here that happens at the second call, with 65536 bytes done,
    // and the caller gets null, not a partial buffer.
    EXPECT_EQ(fileAllocWithProgress("big.bin", &length, "rb", [](int64_t done, int64_t) { return done < 65536 ? 1 : 0; }),
              nullptr);

    FileWrapper* z = x_fopen("./data/big.gz", "wbz");
    x_fwrite(big.data(), 1, big.size(), z);
    x_fclose(z);
    bytes = static_cast<char*>(fileAllocWithProgress("./data/big.gz", &length, "rbz", nullptr));
    ASSERT_NE(bytes, nullptr);
    // The length is that of the uncompressed bytes, not of the file on the disk. The null callback
    // shows that progress is optional.
    EXPECT_EQ(length, 200000);
    std::free(bytes);
}

TEST_F(FileLayer, NamesComeFromTheStringCacheWhenKnown) {
    put("data/known.txt", "k");
    start();
    const char* cached = stringCacheAdd("./data/known.txt");
    FileWrapper* f = x_fopen("./data/known.txt", "rb");
    ASSERT_NE(f, nullptr);
    // Compares pointers, not text: the wrapper borrows the cached string. The owner flag must then
    // be clear, since a borrowed name is not the wrapper's to free.
    EXPECT_EQ(f->name, cached);
    EXPECT_EQ(f->flags & kFileWrapperOwnsName, 0u);
    x_fclose(f);
    f = x_fopen("./data/known.txt", "r");
    EXPECT_EQ(f->name, cached);
    x_fclose(f);
    EXPECT_EQ(x_fclose(nullptr), 1);
    FileWrapper* out = fileStdout();
    EXPECT_STREQ(out->name, "stdout");
    EXPECT_EQ(fileRealPointer(out), stdout);
    EXPECT_EQ(x_fclose(out), 0);   // never closed
}

// Global because the hook is a plain function pointer with no context argument.
std::vector<std::string> g_opened;
void recordOpen(const char* path) { g_opened.emplace_back(path); }

TEST_F(FileLayer, AccessLogAndOpenHook) {
    put("data/a.txt", "a");
    put("logs/.keep", "");
    start();
    g_opened.clear();
    fileSetOpenHook(&recordOpen);
    // Returns the previous setting, so this says logging was off and the later call says it was
    // on.
    EXPECT_FALSE(fileSetAccessLog(true));
    x_fclose(fileOpen("a.txt", "rb"));
    // The open fails and leaves nothing to close, yet it is still expected in both the hook's list
    // and the log.
    x_fopen("./data/none.txt", "rb");
    EXPECT_TRUE(fileSetAccessLog(false));
    fileSetOpenHook(nullptr);
    // The hook gets the located path: "a.txt" was opened by its game name and arrives as
    // "./data/a.txt".
    EXPECT_EQ(g_opened, (std::vector<std::string>{"./data/a.txt", "./data/none.txt"}));
    std::string log = vtrtest::readFile(dir.file("logs/file_access.log"));
    EXPECT_EQ(log.rfind("#============================================\n# ", 0), 0u);
    EXPECT_NE(log.find(": Start file logging: fileDataDir = ./data\n#===="), std::string::npos);
    EXPECT_NE(log.find("\n./data/a.txt\n./data/none.txt\n"), std::string::npos);
}

TEST_F(FileLayer, FoldersBesideTheDataFolder) {
    put("data/x", "x");
    start();
    EXPECT_STREQ(fileTempDir(), "./tmp");
    EXPECT_STREQ(fileSrcDir(), "./src");
    EXPECT_STREQ(fileLocalDataDir(), "./localdata");
    char buf[64];
    // The folder is created as well as named, including the missing parent "made".
    EXPECT_STREQ(fileMakeDataSiblingDir(buf, sizeof buf, "made/deep"), "./made/deep");
    EXPECT_EQ(dirExists("./made/deep"), 1);
    std::string temp = fileGetTempName();
    ASSERT_FALSE(temp.empty());
    EXPECT_NE(temp.find("/vtr"), std::string::npos);
    // The temporary name lies outside the game folder, so whatever exists under it is removed here
    // by hand.
    std::remove(temp.c_str());
    testing::internal::CaptureStdout();
    fileDataDirPrint(false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Using game data dir: ./data (Perforce Disabled)\n");
}

TEST_F(FileLayer, TheBranchFileIsAGameFile) {
    // The branch name is what follows the colon, without the space before it or the line end after
    // it.
    put("data/Which Branch Is This.txt", "AutoDb: FromData\n");
    start();
    char name[kBranchNameSize] = "test";
    getBranchName(name);
    EXPECT_STREQ(name, "FromData");
}

TEST_F(FileLayer, AddedDataFolderWinsOverEarlierOnes) {
    put("data/shader.txt", "old");
    put("extra/shader.txt", "new");
    start();
    EXPECT_TRUE(fileDataDirListed("./data"));
    EXPECT_TRUE(fileDataDirListed("./DATA"));
    // The whole name has to match apart from letter case; being the start of a listed folder is
    // not enough.
    EXPECT_FALSE(fileDataDirListed("./dat"));
    fileAddDataDir("./extra");
    // Adding a folder twice leaves one entry, hence the count of 2. The new folder wins lookups,
    // but fileDataDir() stays "./data".
    fileAddDataDir("./extra");
    EXPECT_EQ(fileDataDirCount(), 2);
    EXPECT_STREQ(fileDataDir(), "./data");
    EXPECT_EQ(read("shader.txt"), "new");
}

}  // namespace
