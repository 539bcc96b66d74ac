// Loading data sets: which text files a load reads, its flags and its outcome, sets read from
// their bin file alone, "-createbins", shared-memory copies between clients, and reloads.
#include "textparser/parserload.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/sharedmem.h"
#include "core/staticdefine.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "file/gamefolder.h"
#include "support/child.h"
#include "support/errorcapture.h"
#include "core/shmtestutil.h"
#include "support/shmscope.h"
#include "system/loadprogress.h"
#include "system/sysinfo.h"
#include "textparser/parserbin.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"

namespace {

using vtrtest::Child;
using vtrtest::ErrorCapture;
using vtrtest::ProcessResult;
using vtrtest::runChild;

// ---- A flat data set: every file adds its names and values to the root's arrays ----

struct Flat {
    // Both arrays and the title are owned by the struct and released through kFlat by
    // StructClearFields.
    char** names;
    int32_t* values;
    char* title;
};

const ParseTableRow kFlat[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Flat, names), 0, nullptr, 0},
    {"Value", TOK_INT | EARRAY, offsetof(Flat, values), 0, nullptr, 0},
    {"Title", TOK_FIXEDSTRING | INDIRECT, offsetof(Flat, title), 0, nullptr, 0},
    {},
};

// Copies the names, so the result stays valid after the set is cleared.
std::vector<std::string> namesOf(const Flat& f) {
    std::vector<std::string> out;
    for (int i = 0; i < eaSize(&f.names); ++i)
        out.push_back(f.names[i]);
    return out;
}

// The console output of a call, with verbose output on.
template <class Fn>
std::string verboseOutput(Fn&& fn) {
    // The level is raised before the call and put back to 0 after it, because it outlives the
    // call. The capture takes all of stdout, and googletest allows only one at a time, so fn must
    // not start another.
    verboseSetLevel(1);
    testing::internal::CaptureStdout();
    fn();
    std::string out = testing::internal::GetCapturedStdout();
    verboseSetLevel(0);
    return out;
}

class ParserLoad : public vtrtest::GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        // flat has no initialiser of its own, so this must run before any test loads into it or
        // clears it.
        StructInitFields(sizeof flat, &flat, kFlat);
    }
    void TearDown() override {
        StructClearFields(kFlat, &flat);
        // The mode is not part of the fixture; without this reset, the test that turns it on would
        // leave later bin loads in the same process empty.
        parserSetCreateBins(false);
        GameFolder::TearDown();
    }
    // A bin file of a flat set holding one name and a title, at a place below the game folder.
    void writeBin(const std::string& where, const std::string& name) {
        // The title "from the bin" marks data that came through a bin, as none of the text files
        // here sets one. A failed ASSERT leaves only this helper, not the test that called it.
        Flat f;
        StructInitFields(sizeof f, &f, kFlat);
        eaPush(&f.names, strdup(name.c_str()));
        f.title = strdup("from the bin");
        std::filesystem::create_directories(std::filesystem::path(dir.file(where)).parent_path());
        std::string path = "/" + dir.file(where);
        ASSERT_TRUE(ParserWriteBinaryFile(nullptr, path.c_str(), kFlat, &f, nullptr, 0));
        StructClearFields(kFlat, &f);
    }

    Flat flat;
};

TEST_F(ParserLoad, AFolderLoadReadsTheFilesWithAnEndingButNotThoseSetAside) {
    put("data/defs/a.bp", "Name A\n");
    put("data/defs/sub/b.BP", "Name B\n");
    put("data/defs/_old/c.bp", "Name C\n");
    put("data/defs/sub/_d.bp", "Name D\n");
    put("data/defs/e.txt", "Name E\n");
    put("data/defs/f.cp", "Name F\n");
    start();
    struct Case {
        const char* names;
        std::vector<std::string> read;  // sorted
    };
    // An entry is compared with the end of the file name, without regard to case, and need not be
    // an extension: "p" takes a.bp, b.BP and f.cp. Entries are separated by semicolons and may be
    // quoted, and an empty list takes every ending. Names and folders that begin with an
    // underscore stay out in each case.
    const Case cases[] = {
        {".bp", {"A", "B"}},
        {".bp;.txt", {"A", "B", "E"}},
        {"\".txt\";\"p\"", {"A", "B", "E", "F"}},
        {"", {"A", "B", "E", "F"}},
    };
    for (const Case& c : cases) {
        StructClearFields(kFlat, &flat);
        // Starting at -1 shows that the load itself wrote the 1.
        int textLoaded = -1;
        EXPECT_TRUE(
            ParserLoadFiles("/defs", c.names, nullptr, 0, kFlat, &flat, nullptr, &textLoaded, nullptr))
            << c.names;
        EXPECT_EQ(textLoaded, 1);
        // The names are sorted because the order in which the files are read is not part of what
        // is tested.
        std::vector<std::string> got = namesOf(flat);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.read) << c.names;
    }
}

TEST_F(ParserLoad, ANamedFileBringsItsVariantsUnlessOnlyTheNamedFileIsAsked) {
    put("data/defs/x.def", "Name X\n");
    put("data/defs/v_x.def", "Name VX\n");
    put("data/defs/d_x.def", "Name DX\n");
    fileDataDirInit();
    EXPECT_TRUE(ParserLoadFiles(nullptr, "defs/x.def", nullptr, 0, kFlat, &flat, nullptr, nullptr,
                                nullptr));
    // Files beginning with "d_" are the developers' and hidden until "-qdv" shows them.
    EXPECT_EQ(namesOf(flat), (std::vector<std::string>{"X", "VX"}));
    StructClearFields(kFlat, &flat);
    // The capture only keeps what this call prints out of the test log; its text is dropped.
    testing::internal::CaptureStdout();
    FolderCacheSetDevelopmentData();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ParserLoadFiles(nullptr, "defs/x.def", nullptr, 0, kFlat, &flat, nullptr, nullptr,
                                nullptr));
    // The prefix is hidden again before the results are checked, so a failing check cannot leave
    // it visible for later loads.
    FolderCacheAddExcludedPrefix("d_");
    EXPECT_EQ(namesOf(flat), (std::vector<std::string>{"X", "VX", "DX"}));
    StructClearFields(kFlat, &flat);
    // The backslash in the name must find the same file as the slash did, and with
    // PARSER_NOVARIANTS neither v_x.def nor d_x.def joins it, whatever the prefix setting.
    EXPECT_TRUE(ParserLoadFiles(nullptr, "defs\\x.def", nullptr, PARSER_NOVARIANTS, kFlat, &flat,
                                nullptr, nullptr, nullptr));
    EXPECT_EQ(namesOf(flat), (std::vector<std::string>{"X"}));
}

TEST_F(ParserLoad, TheOutcomeOfTextLoads) {
    put("data/defs/good.def", "Name G\n");
    // The unknown keyword stands between two good lines, so reading B2 shows that the parser
    // carries on after the error even though the load fails.
    put("data/defs/bad.def", "Name B1\nBogus 3\nName B2\n");
    put("data/defs/empty.def", "");
    put("data/defs/z.def", "Name Z\n");
    fileDataDirInit();
    ErrorCapture errors;
    struct Case {
        const char* what;
        const char* folders;
        const char* names;
        int flags;
        bool result;
        std::vector<std::string> read;
        bool noneFound;  // "couldn't find any files"
    };
    // A named file that yields nothing passes only with both PARSER_QUIET and
    // PARSER_OPTIONALFILES; either alone still fails. For a folder search that finds nothing,
    // PARSER_OPTIONALFILES is enough. The "couldn't find any files" line appears in all these
    // cases, so the flags change the result and not that message.
    const Case cases[] = {
        {"one good file", nullptr, "defs/good.def", 0, true, {"G"}, false},
        {"a missing file", nullptr, "defs/none.def", 0, false, {}, true},
        {"a missing file, optional", nullptr, "defs/none.def", PARSER_OPTIONALFILES, false, {},
         true},
        {"a missing file, quiet", nullptr, "defs/none.def", PARSER_QUIET, false, {}, true},
        {"a missing file, quiet and optional", nullptr, "defs/none.def",
         PARSER_QUIET | PARSER_OPTIONALFILES, true, {}, true},
        {"an empty file", nullptr, "defs/empty.def", 0, false, {}, true},
        {"an empty file, quiet and optional", nullptr, "defs/empty.def",
         PARSER_QUIET | PARSER_OPTIONALFILES, true, {}, true},
        {"an unknown keyword, the rest still read", "defs", ".def", PARSER_QUIET, false,
         {"B1", "B2", "G", "Z"}, false},
        {"a folder with nothing to read", "defs", ".none", 0, false, {}, true},
        {"a folder with nothing to read, optional", "defs", ".none", PARSER_OPTIONALFILES, true, {},
         true},
    };
    for (const Case& c : cases) {
        StructClearFields(kFlat, &flat);
        errors.clear();
        bool result = false;
        // The message is looked for in verbose output, so the load runs inside the helper and
        // hands its result out through the captured variable.
        std::string out = verboseOutput([&] {
            result = ParserLoadFiles(c.folders, c.names, nullptr, c.flags, kFlat, &flat, nullptr,
                                     nullptr, nullptr);
        });
        EXPECT_EQ(result, c.result) << c.what;
        std::vector<std::string> got = namesOf(flat);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.read) << c.what;
        EXPECT_EQ(out.find("ParserLoadFiles: couldn't find any files\n") != std::string::npos,
                  c.noneFound)
            << c.what << out;
        // Only the plain empty file is reported as an error; with the quiet and optional flags the
        // same file raises none.
        EXPECT_EQ(errors.saw("is empty"), std::string(c.what) == "an empty file") << c.what;
    }
    // A completion callback that refuses fails the load; it is called after the files.
    auto refuse = [](const ParseTableRow*, void* root) {
        // It returns true only for a set without names. A callback made before the file was read
        // would therefore let the load pass, and the check below would fail.
        return eaSize(&static_cast<Flat*>(root)->names) == 0;
    };
    StructClearFields(kFlat, &flat);
    EXPECT_FALSE(ParserLoadFiles(nullptr, "defs/good.def", nullptr, 0, kFlat, &flat, nullptr,
                                 nullptr, refuse));
}

// ---- Sets read from their bin file ----

TEST_F(ParserLoad, ABinNameMeansTheBinAlone) {
    // This text file is valid and would give "X", so any fallback from the bin to the text would
    // show in the names.
    put("data/defs/x.def", "Name X\n");
    writeBin("data/bin/x.bin", "FromBin");
    writeBin("data/server/bin/x.bin", "FromServerBin");
    // The bytes of a working bin are the base for the broken ones, so each copy has just the one
    // defect it is named for.
    std::string good = vtrtest::readFile(dir.file("data/bin/x.bin"));
    put("data/bin/trailing.bin", good + std::string(1, '\0'));
    put("data/bin/magic.bin", "X" + good.substr(1));
    put("data/bin/empty.bin", "");
    std::filesystem::create_directories(dir.file("data/bin/folder.bin"));
    // After the magic and the checksum: the version's Pascal string.
    std::string version = good;
    version[14] = '7';
    put("data/bin/version.bin", version);
    put("data/bin/cut.bin", good.substr(0, good.size() - 3));
    // The source-file section claims 2^31 bytes.
    std::string files = good;
    // The four bytes after the "Files1" label are the section's length. The new value is far
    // beyond the end of the file, so a reader that trusted it would run past the data.
    const size_t section = good.find("Files1") + 6 + 0;
    const uint32_t huge = 0x80000000u;
    std::memcpy(&files[section], &huge, 4);
    put("data/bin/files.bin", files);
    fileDataDirInit();

    int textLoaded = -1;
    int completions = 0;
    // The callback is passed as a plain function, so the lambda cannot capture completions; it
    // reaches it through this static pointer, which is set anew on each run.
    static int* counter;
    counter = &completions;
    auto count = [](const ParseTableRow*, void*) { return ++*counter > 0; };
    EXPECT_TRUE(ParserLoadFiles(nullptr, "defs/x.def", "x.bin", 0, kFlat, &flat, nullptr,
                                &textLoaded, count));
    EXPECT_EQ(textLoaded, 0);
    EXPECT_EQ(completions, 0);  // only text loads call it
    EXPECT_EQ(namesOf(flat), std::vector<std::string>{"FromBin"});
    EXPECT_STREQ(flat.title, "from the bin");
    StructClearFields(kFlat, &flat);
    // The same bin name now leads to the copy under data/server/bin. The names argument may be
    // null because no text is read, and the leading slash of the bin name is accepted.
    EXPECT_TRUE(ParserLoadFiles(nullptr, nullptr, "/x.bin", PARSER_SERVERBIN, kFlat, &flat,
                                nullptr, nullptr, nullptr));
    EXPECT_EQ(namesOf(flat), std::vector<std::string>{"FromServerBin"});

    struct Case {
        const char* bin;
        const char* message;
        const char* report;  // what the error report says of the file it names, or null
    };
    // Bins rejected for their magic, their version or for being empty are called "outdated"; those
    // that start well but are damaged further on give "error loading". For the folder only the end
    // of the message is compared.
    const Case failures[] = {
        {"missing.bin", "ParserLoadFiles: couldn't find missing.bin, the set stays empty\n", nullptr},
        {"magic.bin", "ParserLoadFiles: magic.bin outdated, the set stays empty\n", "is not a bin file"},
        {"empty.bin", "ParserLoadFiles: empty.bin outdated, the set stays empty\n", "is empty"},
        {"folder.bin", "the set stays empty\n", "cannot be read"},
        {"version.bin", "ParserLoadFiles: version.bin outdated, the set stays empty\n",
         "is of another bin file version"},
        {"trailing.bin", "ParserLoadFiles: error loading trailing.bin, the set stays empty\n", "is damaged"},
        {"cut.bin", "ParserLoadFiles: error loading cut.bin, the set stays empty\n", "is damaged"},
        {"files.bin", "ParserLoadFiles: error loading files.bin, the set stays empty\n", "is damaged"},
    };
    for (const Case& c : failures) {
        ErrorCapture errors;
        StructClearFields(kFlat, &flat);
        // A name is put in first, so an empty set afterwards means that the failed load cleared it
        // and did not just leave it alone.
        eaPush(&flat.names, strdup("loaded before"));
        bool result = true;
        std::string out = verboseOutput([&] {
            result = ParserLoadFiles(nullptr, "defs/x.def", c.bin, 0, kFlat, &flat, nullptr,
                                     &textLoaded, nullptr);
        });
        EXPECT_FALSE(result) << c.bin;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        // No message may speak of loading something else in place of the bin.
        EXPECT_EQ(out.find("instead"), std::string::npos) << out;
        EXPECT_TRUE(namesOf(flat).empty()) << c.bin;  // cleared, and no text file read
        EXPECT_EQ(textLoaded, 0);
        // Only a missing bin passes in silence; every other one is reported with its path.
        if (!c.report) {
            EXPECT_EQ(errors.count(), 0u) << c.bin;
        } else {
            EXPECT_TRUE(errors.saw(std::string("bin/") + c.bin + " " + c.report)) << c.bin;
        }
    }
}

TEST_F(ParserLoad, CreateBinsModeLeavesEverySetWithABinNameEmpty) {
    put("data/defs/x.def", "Name X\n");
    writeBin("data/bin/x.bin", "FromBin");
    fileDataDirInit();
    parserSetCreateBins(true);
    // As with a failed bin, old contents must not survive, although here the bin is present and
    // valid.
    eaPush(&flat.names, strdup("loaded before"));
    bool result = true;
    std::string out = verboseOutput([&] {
        result = ParserLoadFiles(nullptr, "defs/x.def", "x.bin", 0, kFlat, &flat, nullptr, nullptr,
                                 nullptr);
    });
    EXPECT_FALSE(result);
    EXPECT_TRUE(namesOf(flat).empty());
    EXPECT_EQ(out, "");
    // Loads without a bin name read their text as ever.
    EXPECT_TRUE(ParserLoadFiles(nullptr, "defs/x.def", nullptr, 0, kFlat, &flat, nullptr, nullptr,
                                nullptr));
    EXPECT_EQ(namesOf(flat), std::vector<std::string>{"X"});
}

// ---- A nested data set: records with a name on their opening line ----

struct Def {
    // The three fields get their values in different ways: name from the opening line, value from
    // the body, and file from the parser itself.
    char* name;
    int32_t value;
    char* file;
};
// STRUCTPARAM puts the name before the brace, as in "Def Kept". The "File" row is filled with the
// path being read; a reload depends on it to tell which records came from the file.
const ParseTableRow kDef[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(Def, name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Value", TOK_INT, offsetof(Def, value), 0, nullptr, 0},
    {"File", TOK_CURRENTFILE_X | INDIRECT, offsetof(Def, file), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};
struct Defs {
    Def** defs;
};
const ParseTableRow kDefs[] = {
    {"Def", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Defs, defs), sizeof(Def), kDef, 0},
    {},
};

// ---- Shared-memory copies ----

// Another layout of the same set: its checksum differs.
const ParseTableRow kFlatOther[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Flat, names), 0, nullptr, 0},
    {"Values", TOK_INT | EARRAY, offsetof(Flat, values), 0, nullptr, 0},
    {"Title", TOK_FIXEDSTRING | INDIRECT, offsetof(Flat, title), 0, nullptr, 0},
    {},
};

// The counters tell loading from attaching: a process that loads the set runs both callbacks, one
// that attaches runs neither.
struct Calls {
    int postLoads = 0;
    int fixups = 0;
    bool fixupShared = false;
};
Calls g_calls;

bool countPostLoad(const ParseTableRow*, void*) {
    ++g_calls.postLoads;
    return true;
}
bool countFixup(const ParseTableRow*, void* root, bool inShared) {
    ++g_calls.fixups;
    // The flag is kept so that the parent can check it in the printed line.
    g_calls.fixupShared = inShared;
    // A fix-up may change the root; in shared memory the change goes into the block.
    static_cast<Flat*>(root)->values = nullptr;
    return true;
}

// A child's shared load of the set "DEFS_Flat"; prints where its names live. Kept sets stay
// loaded (and their blocks with them) until the child ends.
Flat g_kept;
int loadShared(const ParseTableRow* table, bool expected, const char* sharedName = "DEFS_Flat",
               bool keep = false) {
    fileDataDirInit();
    // The counts are reset for each load, so a second load in the same process prints only its own
    // calls.
    g_calls = {};
    Flat f;
    // The fields are prepared with kFlat even when the load uses kFlatOther; both tables describe
    // the same struct and differ only in a row's name.
    StructInitFields(sizeof f, &f, kFlat);
    bool ok = ParserLoadFilesShared("flat.bin", &f, sharedName, nullptr, nullptr, 0, table,
                                    sizeof f, nullptr, nullptr, countPostLoad, countFixup);
    CHILD_CHECK(ok == expected);
    // This line is the child's report: the parent searches it for the counts and takes the address
    // from it to compare two processes.
    std::printf("names=%zx shared=%d postloads=%d fixups=%d inshared=%d\n",
                std::size_t(uintptr_t(f.names)), int(sharedMemoryIsAddress(f.names)),
                g_calls.postLoads, g_calls.fixups, int(g_calls.fixupShared));
    if (ok) {
        CHILD_CHECK(eaSize(&f.names) == 1 && std::strcmp(f.names[0], "Shared") == 0);
        CHILD_CHECK(std::strcmp(f.title, "from the bin") == 0);
    }
    std::fflush(stdout);
    if (keep) {
        // The copy is shallow and f is not cleared, so the pointers into the block stay in use
        // until g_kept is cleared or the process ends.
        g_kept = f;
        return 0;
    }
    // For a shared set this lets go of the block, and for a private one it frees the memory; the
    // fields must be null after either.
    StructClearAndZero(table, &f, sizeof f);
    CHILD_CHECK(!f.names && !f.title);
    return 0;
}

class ParserLoadShared : public ParserLoad {
protected:
    // Shared memory is in use only while this scope exists; the plain ParserLoad fixture runs the
    // same load privately.
    shmtest::SharedScope scope;
};

TEST_F(ParserLoadShared, ASecondClientAttachesToTheFirstClientsCopyWithoutReadingFiles) {
    writeBin("data/bin/flat.bin", "Shared");
    Child first([] {
        if (int failed = loadShared(kFlat, true, "DEFS_Flat", true)) return failed;
        // A second load in the same process takes the block it holds, and lets it go again.
        if (int failed = loadShared(kFlat, true)) return failed;
        // The word goes to stderr because stdout carries the report. It is sent only after both
        // loads, so the parent does not go on before the block is complete.
        std::fprintf(stderr, "published\n");
        shmtest::waitForParent();
        StructClearAndZero(kFlat, &g_kept, sizeof g_kept);
        return 0;
    });
    ASSERT_TRUE(first.waitForErr("published"));
    // With the bin gone, the second client can succeed only by attaching. The first is still
    // waiting at this point and so keeps the block in existence; it is finished after the second
    // has ended.
    std::filesystem::remove(dir.file("data/bin/flat.bin"));
    ProcessResult second = runChild([] { return loadShared(kFlat, true); });
    ProcessResult one = first.finish();
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    uintptr_t names = shmtest::printedAddress(one.out, "names");
    EXPECT_NE(names, 0u);
    // Equal addresses show that both processes map the block at the same place, which the pointers
    // stored inside it require.
    EXPECT_EQ(shmtest::printedAddress(second.out, "names"), names);
    // The first client loaded and published (the fix-up ran in the block); the second only
    // attached: no callbacks.
    EXPECT_NE(one.out.find("shared=1 postloads=1 fixups=1 inshared=1"), std::string::npos)
        << one.out;
    EXPECT_NE(second.out.find("shared=1 postloads=0 fixups=0"), std::string::npos) << second.out;
}

TEST_F(ParserLoadShared, ACopyOfAnotherLayoutFailsAndLaterSetsLoadPrivately) {
    writeBin("data/bin/flat.bin", "Shared");
    Child first([] {
        if (int failed = loadShared(kFlat, true, "DEFS_Flat", true)) return failed;
        std::fprintf(stderr, "published\n");
        shmtest::waitForParent();
        return 0;
    });
    ASSERT_TRUE(first.waitForErr("published"));
    // The mismatch fails the load and turns shared memory off for this process. The second load
    // uses a matching table and another name and still ends up in ordinary memory, so the switch
    // affects every later set and not just the one that clashed.
    ProcessResult other = runChild([] {
        if (int failed = loadShared(kFlatOther, false)) return failed;
        CHILD_CHECK(sharedMemoryGetMode() == kSharedMemoryOff);
        return loadShared(kFlat, true, "DEFS_Another");
    });
    first.finish();
    ASSERT_EQ(other.exitCode, 0) << other.err;
    EXPECT_NE(other.out.find("WARNING: Detected data in shared memory (DEFS_Flat) from a different "
                             "version.  Restarting the game/mapserver/tools should fix this."),
              std::string::npos)
        << other.out;
    // The other set was loaded into ordinary memory, with its fix-up told so.
    EXPECT_NE(other.out.find("shared=0 postloads=1 fixups=1 inshared=0"), std::string::npos)
        << other.out;
}

// The power dictionary's way: attach, or fill and publish the block itself.
int attachOrPublishPowers() {
    // The table and size must be set before attaching, as the calls below are not given them.
    sharedPowersSetTable(kFlat, sizeof(Flat));
    SharedMemoryHandle* handle = nullptr;
    Flat f;
    StructInitFields(sizeof f, &f, kFlat);
    bool attached = sharedPowersAttach(&f, &handle, "SM_POWERS");
    if (!attached) {
        // A failed attach leaves this process holding the lock as the first caller, with the duty
        // to fill the block.
        CHILD_CHECK(handle && handle->lockState == kSharedLockFirstCaller);
        eaPush(&f.names, strdup("Flight"));
        // Publishing also redirects f to the copy in the block, which is why the address check
        // below holds for the publisher too. The lock is released only afterwards, so no other
        // client can attach to a half-filled block.
        CHILD_CHECK(sharedPowersPublish(handle, &f, 0));
        sharedMemoryUnlock(handle);
    }
    CHILD_CHECK(eaSize(&f.names) == 1 && std::strcmp(f.names[0], "Flight") == 0);
    CHILD_CHECK(sharedMemoryIsAddress(f.names));
    std::printf("attached=%d names=%zx\n", int(attached), std::size_t(uintptr_t(f.names)));
    std::fflush(stdout);
    // Keeps the pointers without clearing them, so the block is still there when the second
    // process attaches.
    g_kept = f;
    return 0;
}

TEST_F(ParserLoadShared, ThePowerDictionaryIsPublishedOnceAndAttachedAfter) {
    Child first([] {
        if (int failed = attachOrPublishPowers()) return failed;
        std::fprintf(stderr, "published\n");
        shmtest::waitForParent();
        return 0;
    });
    ASSERT_TRUE(first.waitForErr("published"));
    // The same function runs in both processes; which branch it takes depends only on whether a
    // published block is found.
    ProcessResult second = runChild(attachOrPublishPowers);
    ProcessResult one = first.finish();
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(one.out.find("attached=0"), std::string::npos);
    EXPECT_NE(second.out.find("attached=1"), std::string::npos);
    EXPECT_EQ(shmtest::printedAddress(second.out, "names"),
              shmtest::printedAddress(one.out, "names"));
}

// Loads the nested set "DEFS_Defs" from its bin, checks that every record and text lies in
// shared memory and prints where the records are.
int loadSharedDefs() {
    fileDataDirInit();
    Defs set;
    StructInitFields(sizeof set, &set, kDefs);
    CHILD_CHECK(ParserLoadFilesShared("defs.bin", &set, "DEFS_Defs", nullptr, nullptr, 0, kDefs,
                                      sizeof set, nullptr, nullptr, nullptr, nullptr));
    CHILD_CHECK(eaSize(&set.defs) == 2);
    CHILD_CHECK(sharedMemoryIsAddress(set.defs));
    for (int i = 0; i < 2; ++i) {
        CHILD_CHECK(sharedMemoryIsAddress(set.defs[i]) && sharedMemoryIsAddress(set.defs[i]->name));
        // Records packed one after another must still start at an address fit for any ordinary
        // type, whatever the length of the texts before them.
        CHILD_CHECK(uintptr_t(set.defs[i]) % alignof(std::max_align_t) == 0);
    }
    // The second record is checked because it comes out right only if the first one was copied
    // with its correct size.
    CHILD_CHECK(std::strcmp(set.defs[1]->name, "Irnavel") == 0 && set.defs[1]->value == 8);
    std::printf("first=%zx\n", std::size_t(uintptr_t(set.defs[0])));
    std::fflush(stdout);
    return 0;
}

TEST_F(ParserLoadShared, ANestedSetIsCopiedWholeIntoTheBlock) {
    put("data/defs/d.def", "Def Ostravin\n{\n\tValue 4\n}\nDef Irnavel\n{\n\tValue 8\n}\n");
    fileDataDirInit();
    Defs set;
    StructInitFields(sizeof set, &set, kDefs);
    // The set goes from text to a bin here, and the local copy is cleared before the children
    // start; they load it from the bin alone.
    ASSERT_TRUE(ParserLoadFiles(nullptr, "defs/d.def", nullptr, 0, kDefs, &set, nullptr, nullptr,
                                nullptr));
    std::filesystem::create_directories(dir.file("data/bin"));
    ASSERT_TRUE(ParserWriteBinaryFile(nullptr, ("/" + dir.file("data/bin/defs.bin")).c_str(), kDefs,
                                      &set, nullptr, 0));
    StructClearFields(kDefs, &set);
    Child first([] {
        if (int failed = loadSharedDefs()) return failed;
        std::fprintf(stderr, "published\n");
        shmtest::waitForParent();
        return 0;
    });
    ASSERT_TRUE(first.waitForErr("published"));
    ProcessResult second = runChild(loadSharedDefs);
    ProcessResult one = first.finish();
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    // The address compared is that of a record and not of the array, so the inner pointers are
    // shown to be shared as well.
    EXPECT_EQ(shmtest::printedAddress(second.out, "first"), shmtest::printedAddress(one.out, "first"));
}

TEST_F(ParserLoad, WithoutSharedMemoryASharedSetLoadsPrivately) {
    writeBin("data/bin/flat.bin", "Shared");
    // There is no SharedScope here, yet the load must succeed with the same contents. The
    // callbacks still run once each, and the fix-up is told that the data is not in shared memory.
    ProcessResult r = runChild([] { return loadShared(kFlat, true); });
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("shared=0 postloads=1 fixups=1 inshared=0"), std::string::npos) << r.out;
}

// ---- Reloading one file ----

Def* findDef(const Defs& set, const char* name) {
    // The comparison is exact, the first match wins, and a missing name gives null, which the
    // tests use to see that a record was pruned.
    for (int i = 0; i < eaSize(&set.defs); ++i)
        if (std::strcmp(set.defs[i]->name, name) == 0) return set.defs[i];
    return nullptr;
}

TEST_F(ParserLoad, AReloadUpdatesInPlaceAddsAndPrunes) {
    put("data/defs/a.def", "Def Kept\n{\n\tValue 1\n}\nDef Gone\n{\n\tValue 2\n}\n");
    put("data/defs/b.def", "Def Other\n{\n\tValue 9\n}\n");
    fileDataDirInit();
    Defs set;
    StructInitFields(sizeof set, &set, kDefs);
    ASSERT_TRUE(ParserLoadFiles("defs", ".def", nullptr, 0, kDefs, &set, nullptr, nullptr, nullptr));
    ASSERT_EQ(eaSize(&set.defs), 3);
    Def* kept = findDef(set, "Kept");
    Def* other = findDef(set, "Other");
    ASSERT_TRUE(kept && other);
    // The stored path is in upper case with forward slashes. The reload is given "/defs\a.def" and
    // has to bring it to this same form to match the records.
    EXPECT_STREQ(kept->file, "DEFS/A.DEF");

    // The new text changes Kept, drops Gone and adds Fresh, so one reload takes all three paths.
    // Other comes from b.def and must be left alone.
    put("data/defs/a.def", "Def Kept\n{\n\tValue 5\n}\nDef Fresh\n{\n\tValue 3\n}\n");
    bool reloaded = false;
    std::string out = verboseOutput(
        [&] { reloaded = ParserReloadFile("/defs\\a.def", kDefs, &set, sizeof set, nullptr); });
    ASSERT_TRUE(reloaded);
    // The pointer is compared and not just the name: code that holds a record across a reload
    // keeps a valid one.
    EXPECT_EQ(findDef(set, "Kept"), kept);  // the same record, with the file's new value
    EXPECT_EQ(kept->value, 5);
    EXPECT_EQ(findDef(set, "Other"), other);
    EXPECT_EQ(findDef(set, "Gone"), nullptr);
    ASSERT_NE(findDef(set, "Fresh"), nullptr);
    EXPECT_EQ(findDef(set, "Fresh")->value, 3);
    // Three records before, one added and one pruned, so three again.
    EXPECT_EQ(eaSize(&set.defs), 3);
    EXPECT_NE(out.find("Reload: updating existing structure named: Kept\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Reload: adding new structure named: Fresh\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Reload: pruning 1 structures deleted from DEFS/A.DEF: Gone \n"),
              std::string::npos)
        << out;

    // A file that no longer parses changes nothing.
    put("data/defs/a.def", "");
    ErrorCapture errors;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(ParserReloadFile("defs/a.def", kDefs, &set, sizeof set, nullptr));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(errors.saw("is empty"));
    // Had the empty file been taken as a file without records, Kept and Fresh would have been
    // pruned and only Other left.
    EXPECT_EQ(eaSize(&set.defs), 3);
    StructClearFields(kDefs, &set);
}

TEST_F(ParserLoad, AReloadWarnsOfWhatItCannotMerge) {
    struct Mixed {
        Flat* flat;
        int32_t count;
    };
    // Each row causes one warning: kFlat has no row that records the current file, so its records
    // could not be matched to one, and Count is a plain value at the top level, which a reload
    // does not merge.
    const ParseTableRow kMixed[] = {
        {"Flat", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(Mixed, flat), sizeof(Flat), kFlat,
         0},
        {"Count", TOK_INT, offsetof(Mixed, count), 0, nullptr, 0},
        {},
    };
    put("data/defs/m.def", "Count 3\n");
    fileDataDirInit();
    Mixed set{};
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ParserReloadFile("defs/m.def", kMixed, &set, sizeof set, nullptr));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "Warning: reload called on structure with its substructures missing a "
              "TOK_CURRENTFILE field\n"
              "Warning: reload called on structure with unsupported high-level elements\n");
    // The 3 in the file is not carried over, although the reload reports success; unmerged
    // elements give a warning and no failure.
    EXPECT_EQ(set.count, 0);
}

}  // namespace
