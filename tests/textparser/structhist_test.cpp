// Struct history: time-weighted averages, the performance logs they are appended to, stopped
// histories and the logs that cannot be written.
#include "textparser/structhist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "file/file.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "system/timing.h"

namespace {

struct Sub {
    int draws;
};

const ParseTableRow kSub[] = {
    {"Draws", TOK_INT, offsetof(Sub, draws), 0, nullptr, 0},
    {},
};

// The fields cover the different kinds of column: averaged numbers, text, nested records and two
// that are not logged. A null extra is allowed and logs zeros.
struct Perf {
    int frames;
    float load;  // a fraction, logged as a percentage
    float steady;
    float fine;
    char map[32];
    int address;
    int alias;
    int16_t spikes;
    Sub sub;
    Sub* extra;
};

// The empty last row ends the table. Address and Alias have rows but get no column, because of
// FORMAT_IP and REDUNDANTNAME.
const ParseTableRow kPerf[] = {
    {"Frames", TOK_INT, offsetof(Perf, frames), 0, nullptr, 0},
    {"Load", TOK_F32, offsetof(Perf, load), 0, nullptr, FORMAT_PERCENT},
    {"Steady", TOK_F32, offsetof(Perf, steady), 0, nullptr, 0},
    {"Fine", TOK_F32, offsetof(Perf, fine), 0, nullptr, 0},
    {"Map", TOK_FIXEDSTRING, offsetof(Perf, map), 32, nullptr, 0},
    {"Address", TOK_INT, offsetof(Perf, address), 0, nullptr, FORMAT_IP},
    {"Alias", TOK_INT | REDUNDANTNAME, offsetof(Perf, alias), 0, nullptr, 0},
    {"Spikes", TOK_INT16, offsetof(Perf, spikes), 0, nullptr, 0},
    {"Sub", TOK_EMBEDDEDSTRUCT, offsetof(Perf, sub), sizeof(Sub), kSub, 0},
    {"Extra", TOK_EMBEDDEDSTRUCT | INDIRECT, offsetof(Perf, extra), sizeof(Sub), kSub, 0},
    {},
};

// Nested fields appear under their own name without the parent's, so Sub and Extra both yield a
// column called Draws. Each column, including the last, ends in a comma.
const char kPerfHeader[] =
    "\"Date\",\"Frames\",\"Load\",\"Steady\",\"Fine\",\"Map\",\"Spikes\",\"Draws\",\"Draws\",";

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A data line without its date, after checking that the date is one.
std::string withoutDate(const std::string& line) {
    // The whole line has to match, and the group holds everything after the date's comma.
    static const std::regex kDated(R"re("\d{4}-\d\d-\d\d \d\d:\d\d:\d\d",(.*))re");
    std::smatch m;
    // The returned text can't equal an expected row, so the comparison fails and shows the
    // offending line.
    if (!std::regex_match(line, m, kDated)) return "<no date: " + line + ">";
    return m[1];
}

// The game folder is a scratch folder; the collection logs below it.
class StructHist : public testing::Test {
protected:
    // The members are built before this runs, so the reset already happens inside the scratch
    // folder.
    void SetUp() override { fileResetForTests(); }
    void TearDown() override {
        shCollectionFree(collection);
        fileResetForTests();
    }
    // Ticks of the timer after seconds.
    static int64_t at(double seconds) {
        // Divides by the length of one tick and rounds. The offset keeps time 0 from being tick 0.
        return 1000 + int64_t(std::llround(seconds / timerTicksToSeconds(1)));
    }
    std::string log(const std::string& name) {
        return vtrtest::readFile(dir.file("perflogs/" + name + ".csv"));
    }

    // The order of these members matters: cwd needs the folder's path, and being destroyed in
    // reverse it leaves the folder before that is removed.
    vtrtest::TempDir dir;
    vtrtest::ScopedCwd cwd{dir.path()};
    vtrtest::ErrorCapture errors;
    ShCollection* collection = shCollectionCreate();
};

TEST_F(StructHist, AveragesAreWeightedByTheTimeEachValueHeld) {
    Perf p{};
    p.frames = 10;
    p.load = 0.5f;
    p.steady = 2.9995f;
    p.fine = 2.75f;
    std::strcpy(p.map, "Veraviri");
    p.address = 77;
    p.alias = 5;
    p.sub.draws = 4;
    shSample(collection, &p, kPerf, at(0), "Frame");  // the first sample weighs nothing
    p.frames = 20;
    p.load = 0.25f;
    shSample(collection, &p, kPerf, at(1), "Frame");
    p.frames = 40;
    p.load = 0.75f;
    p.spikes = -2;
    std::strcpy(p.map, "Roreduzaro");
    // A sampled value counts for the time since the sample before it. Load is (0.25 * 1 + 0.75 * 2
    // + 0.75 * 1) / 4 = 0.625, and Spikes is (0 * 1 - 2 * 2 - 2 * 1) / 4 = -1.5. Text isn't
    // averaged; the latest one is logged.
    shSample(collection, &p, kPerf, at(3), "Frame");
    shDumpAll(collection, at(4));  // samples once more: 40 held from 3 to 4

    std::vector<std::string> got = lines(log("Frame"));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], kPerfHeader);
    // Frames (20 + 40 * 2 + 40) / 4; load in percent; a number within 0.001 of a whole one is
    // written whole; the absent record logs zeros.
    EXPECT_EQ(withoutDate(got[1]), "35,62.500000,3,2.750000,\"Roreduzaro\",-1.500000,4,0,");

    // The next interval starts at the dump: only what was held since counts.
    p.frames = 50;
    std::strcpy(p.map, "Sa\"lu");
    shDumpAll(collection, at(6));
    got = lines(log("Frame"));
    // The second dump appends one row and doesn't repeat the header.
    ASSERT_EQ(got.size(), 3u);
    // A quote inside a text is doubled, as CSV requires.
    EXPECT_EQ(withoutDate(got[2]), "50,75,3,2.750000,\"Sa\"\"lu\",-2,4,0,");
    EXPECT_EQ(errors.count(), 0u);
}

struct Arrays {
    int kept;
    int* list;
    float fixed[2];
    char** names;
};

const ParseTableRow kArrays[] = {
    {"Kept", TOK_INT, offsetof(Arrays, kept), 0, nullptr, 0},
    {"List", TOK_INT | EARRAY, offsetof(Arrays, list), 0, nullptr, 0},
    {"Fixed", TOK_F32 | FIXED_ARRAY, offsetof(Arrays, fixed), 2, nullptr, 0},
    {"Names", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(Arrays, names), 0, nullptr, 0},
    {},
};

TEST_F(StructHist, ArrayFieldsAreReportedAndLeftOut) {
    // The list and names stay null, so the report depends on the kind of field and not on its
    // contents.
    Arrays a{};
    a.kept = 6;
    shSample(collection, &a, kArrays, at(0), "Arrays");
    EXPECT_TRUE(errors.saw("shSampleInternal is not compatible with array fields"));
    shDumpAll(collection, at(2));
    std::vector<std::string> got = lines(log("Arrays"));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "\"Date\",\"Kept\",");
    EXPECT_EQ(withoutDate(got[1]), "6,");
}

TEST_F(StructHist, AStoppedHistoryOutlivesItsRecordUntilTheNextDump) {
    auto* p = static_cast<Perf*>(std::calloc(1, sizeof(Perf)));
    p->frames = 12;
    std::strcpy(p->map, "Tosk");
    p->extra = static_cast<Sub*>(std::calloc(1, sizeof(Sub)));
    p->extra->draws = 3;
    // shStop samples at the timer's now.
    shSample(collection, p, kPerf, timerCpuTicks64() - at(1), "Gone");
    shStop(collection, p);
    // The address is kept as a number because the pointer may not be used once its memory is
    // freed. The second stop needs it only as a key.
    auto key = reinterpret_cast<uintptr_t>(p);
    std::free(p->extra);
    std::free(p);
    shStop(collection, reinterpret_cast<const void*>(key));  // no longer tracked: nothing

    // The record is gone by now, so this row, including the 3 from the freed extra, has to come
    // from what the history stored.
    shDumpAll(collection, timerCpuTicks64());
    std::vector<std::string> got = lines(log("Gone"));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(withoutDate(got[1]), "12,0,0,0,\"Tosk\",0,0,3,");
    // The first dump wrote the stopped history and dropped it, so the log doesn't grow.
    shDumpAll(collection, timerCpuTicks64());
    EXPECT_EQ(lines(log("Gone")).size(), 2u);
}

TEST_F(StructHist, LogsThatCannotBeWritten) {
    Perf p{};
    p.frames = 3;
    Perf q{};
    Perf r{};
    // A folder with the log's name makes opening the file fail.
    std::filesystem::create_directories(dir.file("perflogs/Blocked.csv"));
    shSample(collection, &p, kPerf, at(0), "Blocked");
    // This name would lead out of the perflogs folder; the dump refuses it and no file appears
    // there.
    shSample(collection, &q, kPerf, at(0), "../Escape");
    shSample(collection, &r, kPerf, at(0), "Fresh");
    testing::internal::CaptureStdout();
    shDumpAll(collection, at(0));
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("Not logging, failed to open ./perflogs/Blocked.csv\n"),
              std::string::npos);
    EXPECT_NE(console.find("Not logging, failed to open ./perflogs/../Escape.csv\n"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("Escape.csv")));
    // Sampled over no time at all: zeros, not the quotient of two zeros.
    std::vector<std::string> got = lines(log("Fresh"));
    // Two logs failed in the same dump, yet the third is still written.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(withoutDate(got[1]), "0,0,0,0,\"\",0,0,0,");
}

}  // namespace
