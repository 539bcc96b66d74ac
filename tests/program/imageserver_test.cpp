// The image server's CSV files and folders: parameter items, part lines of 44 and 43 fields,
// the limits, byte-exact rewrites, output paths, moves after success, and the folder checks.
#include "program/imageserver.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/cmddebug.h"
#include "app/cmdgamevars.h"
#include "app/services.h"
#include "graphics/consolelines.h"
#include "core/earray.h"
#include "costume/costume.h"
#include "costume/costumedev.h"
#include "costume/costumefixture.h"
#include "support/testutil.h"

namespace {

// Builds one costume part line: eight fields up to the skin colour, thirty scales and five closing
// fields make 43, and the leading index makes 44. Scale i is written as i.5, so a scale read into
// the wrong slot shows up by its value.
std::string partLine(int index, const char* geometry, bool withIndex = true) {
    std::string line = withIndex ? std::to_string(index) + "," : "";
    line += std::string("\"") + geometry + "\",\"tex_a\",\"tex_b\",\"None\",255,-16776961,1,12345";
    for (int i = 0; i < 30; ++i) line += "," + std::to_string(i) + ".500000";
    line += ",\"fx/veraviri.fx\",7,8,\"Upper_Body\",\"Set one\"\n";
    return line;
}

int rendered = 0;
// Stands in for the real renderer and counts its calls, so a test can tell how many files got as
// far as a picture.
uint8_t* fakeRender(Costume*, const ImageServerParams* p) {
    ++rendered;
    // Four zeroed bytes per pixel, from calloc, so the buffer has to be released with free. The
    // sizes are widened before they are multiplied.
    return static_cast<uint8_t*>(std::calloc(size_t(p->width) * size_t(p->height), 4));
}

// Each test gets a temporary folder with empty "src" and "dst" folders, a costume with the full
// number of parts and the counting renderer. The parser tests go through parse(); the folder tests
// start the server and call its run function as the frame loop would.
class ImageServer : public ::testing::Test {
protected:
    void SetUp() override {
        costumetest::loadBodyParts();
        // The game variables are global and one test sets notga, so the whole set is copied here
        // and put back in TearDown.
        saved_ = g_gameVars;
        costume = costume_Create(kImageServerParts);
        imageServerSetRenderer(&fakeRender);
        rendered = 0;
        std::filesystem::create_directories(dir.file("src"));
        std::filesystem::create_directories(dir.file("dst"));
    }
    void TearDown() override {
        // The server stops while its renderer is still set; this also runs for tests that never
        // started it.
        imageServerStop();
        imageServerSetRenderer(nullptr);
        costume_Destroy(costume);
        g_gameVars = saved_;
    }
    // Writes the text to a file and parses it. The text pool selects the mode: with one, the lines
    // are read as the image server does, and a null pool reads them as load_csv does, where a line
    // without an index is accepted.
    int parse(const std::string& text, bool server, ImageServerParams* params = nullptr) {
        dir.write("in.csv", text);
        return imageServerParseParams(server ? &pool : nullptr, costume, params, dir.file("in.csv").c_str());
    }
    vtrtest::TempDir dir;
    Costume* costume = nullptr;
    ImageServerTextPool pool{};
    GameCmdVars saved_{};
};

TEST_F(ImageServer, ParameterItems) {
    // One object serves every case, so the table also checks that each parse restores the
    // defaults: after X=100 Y=200, the next line gives 256 by 512 again.
    ImageServerParams p;
    const struct {
        const char* line;
        int width, height;
        uint32_t colour;
        const char* output;
    } cases[] = {
        {"PARAMS: X=100 Y=200", 100, 200, 0xFFFFFF, ""},
        {"params: BGCOLOR=0xff0000", 256, 512, 16711680, ""},
        {"PARAMS: BGCOLOR=16711680", 256, 512, 16711680, ""},
        {"PARAMS: Y=0 X=99999", 4096, 1, 0xFFFFFF, ""},
        {"PARAMS: OUTPUTNAME=pic.jpg", 256, 512, 0xFFFFFF, "pic.jpg"},
        {"PARAMS: OUTPUTNAME=../../etc/pic.jpg", 256, 512, 0xFFFFFF, "pic.jpg"},
        {"PARAMS: OUTPUTNAME=/abs/pic.tga", 256, 512, 0xFFFFFF, "pic.tga"},
    };
    for (const auto& c : cases) {
        EXPECT_GT(parse(std::string(c.line) + "\n", true, &p), 0) << c.line;
        EXPECT_EQ(p.width, c.width) << c.line;
        EXPECT_EQ(p.height, c.height) << c.line;
        EXPECT_EQ(p.bgColor, c.colour) << c.line;
        EXPECT_STREQ(p.outputName, c.output) << c.line;
    }
    gfxtest::ConsoleLines console;
    // The caption may have a space after its equals sign and spaces within its quotes. The unknown
    // item WHAT=1 is reported but does not end the line: BGTEXTURE after it is still read.
    EXPECT_GT(parse("PARAMS: HEADSHOT DELETECSV CAPTION= \"A caption\" WHAT=1 BGTEXTURE=sky.tga\n", true, &p), 0);
    EXPECT_TRUE(p.headshot);
    EXPECT_TRUE(p.deleteCsv);
    EXPECT_STREQ(p.caption, "A caption");
    EXPECT_STREQ(p.bgTexture, "sky.tga");
    EXPECT_NE(console.text().find("Invalid PARAMS specified: WHAT=1"), std::string::npos);
}

// The result counts lines, including comments and blank ones: three comments, a blank line and one
// part give 5. Index 30 on the second line stops the reading at 1, while an index that is merely
// past the body parts is counted and passed over. A wrong field count or a negative index gives 0.
TEST_F(ImageServer, PartLinesAndTheirLimits) {
    const std::string two = partLine(0, "GEO_Veraviri") + partLine(0, "GEO_Other", false);
    const struct {
        const char* what;
        std::string text;
        bool server;
        int result;
    } cases[] = {
        {"44 fields", "# comment\n; another\n// third\n\n" + partLine(2, "GEO_A"), true, 5},
        {"43 fields in server mode", partLine(0, "GEO_A", false), true, 0},
        {"43 fields through load_csv", partLine(0, "GEO_A", false), false, 1},
        {"index 30", partLine(1, "GEO_A") + partLine(30, "GEO_B") + partLine(2, "GEO_C"), true, 1},
        {"index past the body parts", partLine(6, "GEO_A"), true, 1},
        {"negative index", partLine(-1, "GEO_A"), true, 0},
        {"wrong count", "1,2,3\n", true, 0},
        {"only parameters", "PARAMS: X=10\n", true, 1},
        {"empty", "", true, 0},
    };
    for (const auto& c : cases) {
        // Clears the names left by the case before. The first case fills part 2, so without this
        // the null check on that part after the loop would fail.
        for (CostumePart* part : std::vector<CostumePart*>(costume->parts, costume->parts + eaSize(&costume->parts)))
            part->geometry = nullptr;
        EXPECT_EQ(parse(c.text, c.server), c.result) << c.what;
    }
    // Index 30 stops reading but keeps what came before it.
    parse(partLine(1, "GEO_A") + partLine(30, "GEO_B") + partLine(2, "GEO_C"), true);
    EXPECT_STREQ(costume->parts[1]->geometry, "GEO_A");
    // The line for part 2 follows the one with index 30, so it was never read.
    EXPECT_EQ(costume->parts[2]->geometry, nullptr);
    // A missing file gives 0, the same result as an empty one.
    EXPECT_EQ(imageServerParseParams(&pool, costume, nullptr, dir.file("missing.csv").c_str()), 0);
}

TEST_F(ImageServer, FieldsAndAByteExactRewrite) {
    // The second name has 36 characters, more than a text slot holds, so it arrives cut to
    // kImageServerTextSize - 1 with room for the terminator.
    std::string text = partLine(0, "GEO_Veraviri") + partLine(3, "GEO_Second_Part_With_A_Long_Name_Cut");
    ASSERT_GT(parse(text, true), 0);
    const CostumePart* p = costume->parts[0];
    EXPECT_STREQ(p->texture1, "tex_a");
    // Colours are written as signed numbers and kept unsigned: -16776961 is 0xFF0000FF.
    EXPECT_EQ(p->color[1], uint32_t(-16776961));
    EXPECT_EQ(costume->bodyType, 1);
    EXPECT_EQ(costume->skinColor, 12345u);
    EXPECT_FLOAT_EQ(costume->scales[29], 29.5f);
    EXPECT_STREQ(p->fx, "fx/veraviri.fx");
    // The file holds "Upper_Body"; underscores become spaces in the region name, while "tex_a"
    // above keeps its own.
    EXPECT_STREQ(p->regionName, "Upper Body");
    EXPECT_STREQ(p->bodySetName, "Set one");
    EXPECT_EQ(std::strlen(costume->parts[3]->geometry), size_t(kImageServerTextSize - 1));
    // Body type 7 is not one that is kept.
    std::string odd = partLine(0, "GEO_A");
    // The eight characters from the comma before the body type to the end of the skin colour are
    // swapped as one piece, so no other 1 in the line is touched.
    odd.replace(odd.find(",1,12345"), 8, ",7,12345");
    parse(odd, true);
    EXPECT_EQ(costume->bodyType, 0);
    // Written, read through load_csv and written again: the same bytes.
    parse(partLine(0, "GEO_Veraviri") + partLine(4, "GEO_B"), false);
    const std::string first = imageServerCsvText(costume);
    ASSERT_EQ(imageServerWriteCsv(costume, dir.file("out.csv").c_str()), 1);
    Costume* again = costume_Create(kImageServerParts);
    // Read into a fresh costume, so a field the reader misses cannot be hidden by a value that was
    // already there.
    ASSERT_GT(imageServerParseParams(nullptr, again, nullptr, dir.file("out.csv").c_str()), 0);
    EXPECT_EQ(imageServerCsvText(again), first);
    costume_Destroy(again);
    gfxtest::ConsoleLines console;
    // The writer does not create folders: it reports the file it could not open and returns 0.
    EXPECT_EQ(imageServerWriteCsv(costume, dir.file("no/such/folder/x.csv").c_str()), 0);
    EXPECT_NE(console.text().find("*** Error: Unable to open file"), std::string::npos);
}

// The part of the path below the source folder is carried over to the destination and the
// extension is replaced. A trailing slash on the folders makes no difference, and backslashes
// count as separators.
TEST_F(ImageServer, OutputPaths) {
    std::string out;
    ASSERT_TRUE(imageServerOutputPath("/s/src/", "/s/src/sub/Pic.csv", "/d/dst/", &out));
    EXPECT_EQ(out, "/d/dst/sub/Pic.tga");
    // With notga set, the path returned is that of the .jpg instead of the .tga.
    g_gameVars.notga = 1;
    ASSERT_TRUE(imageServerOutputPath("/s/src", "\\s\\src\\Pic.csv", "/d/dst", &out));
    EXPECT_EQ(out, "/d/dst/Pic.jpg");
    // A file outside the source folder has no place in the destination, so no path is given.
    EXPECT_FALSE(imageServerOutputPath("/s/src", "/s/other/Pic.csv", "/d/dst", &out));
}

// Five files take the different ways through one pass: a plain success, a bad line, a success that
// asks for deletion, a failure that asks for deletion, and a link.
TEST_F(ImageServer, FilesAreMovedOnlyAfterTheirPictures) {
    ASSERT_TRUE(imageServerStart(dir.file("src").c_str(), dir.file("dst").c_str()));
    dir.write("src/Veraviri.csv", "PARAMS: X=8 Y=8\n");
    dir.write("src/broken.csv", "1,2,3\n");
    dir.write("src/gone.csv", "PARAMS: X=4 Y=4 DELETECSV OUTPUTNAME=named.jpg\n");
    dir.write("src/failing.csv", "PARAMS: X=4 Y=4 DELETECSV\n1,2\n");
    std::filesystem::create_directories(dir.file("elsewhere"));
    dir.write("elsewhere/linked.csv", "PARAMS: X=4 Y=4\n");
    std::filesystem::create_symlink(dir.file("elsewhere/linked.csv"), dir.file("src/linked.csv"));
    // The folder is worked through within kImageServerStartFrame calls, so the files written after
    // the start are all found by the end of this loop.
    for (int i = 0; i < kImageServerStartFrame; ++i) imageServerRun();
    // Veraviri and gone are rendered; the two files with bad lines fail before the renderer is
    // called, and the link is not read.
    EXPECT_EQ(rendered, 2);
    EXPECT_TRUE(std::filesystem::exists(dir.file("dst/Veraviri.tga")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("dst/Veraviri.jpg")));
    // Finished files go to a folder named by their first letter, with the name in lower case,
    // although the pictures keep the original case.
    EXPECT_TRUE(std::filesystem::exists(dir.file("src/processed/v/veraviri.csv")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("src/failed/b/broken.csv")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("src/failed/f/failing.csv"))) << "kept: it failed";
    EXPECT_FALSE(std::filesystem::exists(dir.file("src/gone.csv")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("dst/named.jpg")));
    // OUTPUTNAME names only the .jpg; the .tga still takes its name from the CSV file.
    EXPECT_TRUE(std::filesystem::exists(dir.file("dst/gone.tga")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("dst/broken.tga")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("src/linked.csv"))) << "links are left alone";
    EXPECT_FALSE(std::filesystem::exists(dir.file("dst/linked.tga")));
}

TEST_F(ImageServer, AFileStillBeingWrittenWaits) {
    ASSERT_TRUE(imageServerStart(dir.file("src").c_str(), dir.file("dst").c_str()));
    // The stream stays open until the test ends. The flush puts a complete, valid line on disk, so
    // the file is passed over for being open and not for being empty.
    std::ofstream open(dir.file("src/slow.csv"));
    open << "PARAMS: X=4 Y=4\n" << std::flush;
    for (int i = 0; i < kImageServerStartFrame; ++i) imageServerRun();
    EXPECT_EQ(rendered, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.file("src/slow.csv")));
}

TEST_F(ImageServer, FoldersMustExistAndNotHoldEachOther) {
    gfxtest::ConsoleLines console;
    // The inner folder really exists, so those cases are refused for the nesting and not for a
    // missing folder.
    std::filesystem::create_directories(dir.file("src/inner"));
    const struct {
        const char* source;
        const char* destination;
        bool ok;
    } cases[] = {{"src", "dst", true}, {"src", "src/inner", false}, {"src/inner", "src", false},
                 {"src", "src", false}, {"src", "missing", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(imageServerStart(dir.file(c.source).c_str(), dir.file(c.destination).c_str()), c.ok)
            << c.source << " " << c.destination;
        // Stops the server that the first case started, so that each case begins from the same
        // state.
        imageServerStop();
    }
    EXPECT_NE(console.text().find("may not contain each other"), std::string::npos);
}

// The program's rows: the console and the frame loop reach the mode through the lower tables.
TEST_F(ImageServer, TheConsoleAndTheFrameLoopReachTheMode) {
    imageServerInstall();
    EXPECT_FALSE(svcShell().imageServerRunning());
    devCmdServices().imageServer(dir.file("src").c_str(), dir.file("dst").c_str());
    EXPECT_TRUE(svcShell().imageServerRunning());
    dir.write("src/Veraviri.csv", "PARAMS: X=8 Y=8\n");
    for (int i = 0; i < kImageServerStartFrame; ++i) svcGraphics().imageServerRun();
    // Holds only if the install leaves the test's renderer in place; any other would leave the
    // count at 0.
    EXPECT_EQ(rendered, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("dst/Veraviri.tga")));
}

TEST_F(ImageServer, TheCostumeToolsSaveAndLoadTheSameFiles) {
    // Installing replaces the global costume tool hooks, so a copy is taken first and set back at
    // the end.
    const CostumeDevHooks saved = costumeDevHooks();
    imageServerInstall();
    parse(partLine(0, "GEO_Veraviri") + partLine(4, "GEO_B"), false);
    const CostumeDevHooks& tools = costumeDevHooks();
    ASSERT_TRUE(tools.writeImageToolCostume(dir.file("tool.csv").c_str(), costume));
    Costume* back = costume_Create(kImageServerParts);
    ASSERT_TRUE(tools.readImageToolCostume(dir.file("tool.csv").c_str(), back));
    EXPECT_EQ(imageServerCsvText(back), imageServerCsvText(costume));
    // The hooks answer with success or failure where the functions behind them return counts, so a
    // missing file and an unwritable path both come back as false.
    EXPECT_FALSE(tools.readImageToolCostume(dir.file("missing.csv").c_str(), back));
    EXPECT_FALSE(tools.writeImageToolCostume(dir.file("no/such/folder/x.csv").c_str(), costume));
    costume_Destroy(back);
    costumeDevSetHooks(saved);
}

}  // namespace
