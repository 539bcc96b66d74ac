// The text-on-texture editor: layer ids, message keys, the undo ring, extents dragging, its
// commands at developer level, the menus, and saves that never leave a broken layout behind.
#include "app/startup.h"
#include "core/earray.h"
#include "file/file.h"
#include "renderer/texture.h"
#include "renderer/texword.h"
#include "renderer/texwords.h"
#include "renderer/twedit.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "textparser/cmdoldparse.h"
#include "textparser/structops.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <strings.h>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// A null name stays null, since strdup may not be given one. Otherwise the caller gets its own
// heap copy, so a layer or layout holds no pointer into a string literal.
char* dup(const char* s) { return s ? strdup(s) : nullptr; }

// calloc leaves every pointer null and every number zero before StructInitFields works through the
// parse table. The name and type are set after that call, so they stand whatever it writes.
TexWordLayer* layer(const char* name, int type) {
    auto* l = static_cast<TexWordLayer*>(std::calloc(1, sizeof(TexWordLayer)));
    StructInitFields(0, l, ParseTexWordLayer);
    l->name = dup(name);
    l->type = type;
    return l;
}

// Three layers; the third has one sub-layer.
TexWord* layout() {
    auto* w = static_cast<TexWord*>(std::calloc(1, sizeof(TexWord)));
    StructInitFields(0, w, ParseTexWord);
    w->name = dup("texts/Base/texture_library/veraviri/sign.texword");
    // Both sides are 128, already a power of two. The size and dragging tests count on this
    // number.
    w->size[0] = w->size[1] = 128;
    for (const char* n : {"one", "two", "three"}) eaPush(&w->layers, layer(n, kTwLayerText));
    // The single sub-layer sits under the third layer, which makes its id 103: 100 for the first
    // sub-layer plus 3 for its parent.
    eaPush(&w->layers[2]->sublayers, layer("under", kTwLayerImage));
    return w;
}

// Reads in binary mode so that two saves can be compared byte for byte. A file that can't be
// opened comes back as an empty string, so a missing file fails a comparison instead of stopping
// the test.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Canned replies for the editor's dialogs. An empty text stands for a cancelled question; any
// other text is the typed answer.
struct Answers {
    std::string text;
    bool confirm = true;
    int asked = 0;
};
// The dialog lambdas capture nothing, so they reach the running fixture's answers through this
// pointer. It is valid only between SetUp and TearDown.
Answers* g_answers = nullptr;

// Gives each test a freshly reset editor holding the three-layer layout, scripted dialogs and
// developer access. The editor's state is global, so whatever SetUp installs has to be taken out
// again in TearDown.
class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        g_answers = &answers_;
        twEditReset();
        TwEditDialogs d;
        d.ask = [](const char*, const char*, char* out, int size) {
            ++g_answers->asked;
            // snprintf cuts an answer that is too long for the caller's buffer and still ends it
            // with a zero.
            std::snprintf(out, std::size_t(size), "%s", g_answers->text.c_str());
            return !g_answers->text.empty();
        };
        d.confirm = [](const char*) { return g_answers->confirm; };
        d.beep = [](int, int) {};
        twEditSetDialogs(d);
        savedLevel_ = g_startupAccessLevel;
        // Level 10 clears the access check of the editor's commands; the one test about access
        // lowers it itself.
        g_startupAccessLevel = 10;
        // The fixture keeps its own pointer besides the one in the editor state, so a test may set
        // the state's layout to null and the layout is still freed in TearDown.
        own_ = layout();
        twEditState().layout = own_;
        twEditState().file = "texture_library/veraviri/sign.texture";
    }
    void TearDown() override {
        // The layout is detached before the reset, so the reset runs without one and the
        // StructDestroy below is the one place where the fixture's layout is released.
        twEditState().layout = nullptr;
        twEditReset();
        StructDestroy(ParseTexWord, own_);
        twEditSetDialogs(TwEditDialogs{});
        g_startupAccessLevel = savedLevel_;
        g_answers = nullptr;
    }
    // Follows the editor state and not own_, so it yields null while a test has the layout
    // detached.
    TexWord* w() { return twEditState().layout; }
    Answers answers_;
    TexWord* own_ = nullptr;
    int savedLevel_ = 0;
};

TEST_F(Editor, LayerIdsNameTopLayersAndTheirSubLayers) {
    // An id is the 1-based layer number plus 100 times the 1-based sub-layer number. 103 is
    // therefore the first sub-layer of layer 3, while 203 asks for a second one that isn't there.
    // Zero and 4 fall just outside the three top layers.
    const struct {
        int id;
        const char* name;
    } cases[] = {{1, "one"}, {3, "three"}, {103, "under"}, {203, nullptr}, {0, nullptr}, {4, nullptr}, {10301, nullptr}};
    for (const auto& c : cases) {
        TexWordLayer* l = twEditLayerById(w(), c.id);
        if (c.name) {
            ASSERT_NE(l, nullptr) << c.id;
            EXPECT_STREQ(l->name, c.name) << c.id;
        } else {
            EXPECT_EQ(l, nullptr) << c.id;
        }
    }
}

TEST(EditorSize, AnOpenMenuMovesThePreviewIntoTheRoomItLeaves) {
    // This test runs without the fixture, so it saves the hooks itself and puts them back at the
    // end, along with the menu and stretch flags it changes in the shared state.
    const TwEditHooks saved = twEditHooks();
    TwEditHooks h = saved;
    h.menuFreeArea = [](int* left, int* bottom, int* width, int* height) {
        *left = 500;
        *bottom = 0;
        *width = 300;
        *height = 400;
        return true;
    };
    twEditSetHooks(h);
    TwEditState& s = twEditState();
    // The window is 800 by 600 and the texture 64 by 64. With the menu closed the picture sits at
    // 64, 64 unscaled, or stretches by 12.5 and 9.375 to fill the window. With the menu open it
    // starts at 500, 0 and stretches over the free 300 by 400, by 4.6875 and 6.25.
    struct Case {
        bool shown;
        int stretch;
        int offsetX, offsetY;
        float scaleX, scaleY;
    } cases[] = {
        {false, 0, 64, 64, 1, 1},
        {true, 0, 500, 0, 1, 1},
        {true, 1, 500, 0, 300 / 64.0f, 400 / 64.0f},
        {false, 1, 0, 0, 800 / 64.0f, 600 / 64.0f},
    };
    for (const Case& c : cases) {
        s.menuShown = c.shown;
        s.stretch = c.stretch;
        twEditPreviewTransform(800, 600, 64, 64);
        EXPECT_EQ(s.preview.offsetX, c.offsetX) << c.shown << c.stretch;
        EXPECT_EQ(s.preview.offsetY, c.offsetY) << c.shown << c.stretch;
        EXPECT_FLOAT_EQ(s.preview.scaleX, c.scaleX);
        EXPECT_FLOAT_EQ(s.preview.scaleY, c.scaleY);
    }
    s.menuShown = false;
    s.stretch = 0;
    twEditSetHooks(saved);
}

TEST(EditorKeys, TextsBecomeKeysAndTakenKeysCountUp) {
    std::set<std::string> taken;
    // The key maker hands its context pointer back untyped; here it is the set of keys handed out
    // so far.
    auto used = [](const char* key, void* c) { return static_cast<std::set<std::string>*>(c)->count(key) > 0; };
    // Spaces and punctuation drop out, and a letter after a space becomes a capital, but an
    // underscore stays and the first letter keeps its case. The three "Main st" texts all reduce
    // to one key, so the second and third get 1 and 2 appended.
    const struct {
        const char* text;
        const char* key;
    } cases[] = {{"Main st.", "TexWord_MainSt"}, {"Main st!", "TexWord_MainSt1"}, {"Main st?", "TexWord_MainSt2"},
                 {"under_score 9", "TexWord_under_score9"}};
    for (const auto& c : cases) {
        const std::string key = twEditMakeKey(c.text, used, &taken);
        EXPECT_EQ(key, c.key) << c.text;
        // Recording the key is what makes the next equal text collide; without it all three would
        // get the same key.
        taken.insert(key);
    }
}

TEST(EditorSize, SizesRoundUpToPowersOfTwoOrKeepOrGoAutomatic) {
    // Minus one keeps the current size and zero is stored as zero, for automatic. A positive
    // request goes up to the next power of two: 300 becomes 512, while 256 and 1 are powers
    // already and stay.
    const struct {
        int requested, current, result;
    } cases[] = {{300, 64, 512}, {-1, 64, 64}, {0, 64, 0}, {256, 0, 256}, {1, 0, 1}};
    for (const auto& c : cases) EXPECT_EQ(twEditSizeValue(c.requested, c.current), c.result) << c.requested;
}

TEST_F(Editor, UndoAfterLoadingBeepsAndOneChangeGoesBackAndForth) {
    TwEditState& s = twEditState();
    // The layout has just been put in place and nothing has changed, so there is no earlier state
    // to return to: the call reports false and counts one beep.
    EXPECT_FALSE(twEditUndo());
    EXPECT_EQ(s.beeps, 1);
    // The first number is the layer id and the second the new value, so this hides layer 1.
    ASSERT_EQ(twEditCommand("layerhide 1 1", 0, 0), 1);
    EXPECT_EQ(w()->layers[0]->hidden, 1);
    EXPECT_TRUE(s.unsaved);
    EXPECT_TRUE(twEditUndo());
    EXPECT_EQ(w()->layers[0]->hidden, 0);
    EXPECT_TRUE(twEditRedo());
    EXPECT_EQ(w()->layers[0]->hidden, 1);
    // The one change has already been redone, so a second redo has nowhere to go and adds the
    // second beep.
    EXPECT_FALSE(twEditRedo());
    EXPECT_EQ(s.beeps, 2);
}

TEST_F(Editor, ARingOf128KeepsTheLatestChanges) {
    // The widths run through 1, 2, 4 up to 512 and start over, so neighbouring commands always
    // differ and each is a real change. The -1 leaves the height alone. 130 commands are enough to
    // overflow the ring.
    for (int i = 0; i < 130; ++i) ASSERT_EQ(twEditCommand(("size " + std::to_string(1 << (i % 10)) + " -1").c_str(), 0, 0), 1);
    EXPECT_EQ(twEditState().undo.size(), std::size_t(kTwEditUndoMax));
    int undone = 0;
    while (twEditUndo()) ++undone;
    // One of the 128 entries is the present state, which leaves 127 steps back.
    EXPECT_EQ(undone, kTwEditUndoMax - 1);
}

TEST_F(Editor, DraggingTheLeftEdgePastTheRightStopsAtIt) {
    TexWordLayer* l = w()->layers[0];
    l->pos[0] = 10;
    l->pos[1] = 10;
    l->size[0] = 20;
    l->size[1] = 20;
    // The preview's placement is set before the layout points below are turned into window points.
    twEditPreviewTransform(640, 480, 128, 128);
    twEditExtentsToggle(1);
    float wx, wy;
    // The rectangle spans 10 to 30 on both axes. Halfway down the left side is far from the
    // corners, so one edge is grabbed and not two.
    twEditToWindow(10, 20, &wx, &wy);  // on the left edge, halfway down
    twEditExtentsPress(wx, wy);
    EXPECT_EQ(twEditState().extents.grabbed, kTwGrabLeft);
    // 20 and 29 are ordinary moves. 30 would leave no width and 45 would turn the rectangle inside
    // out, so for both the edge stays at 29, one unit short of the right edge.
    for (float x : {20.0f, 29.0f, 30.0f, 45.0f}) {
        twEditToWindow(x, 20, &wx, &wy);
        twEditExtentsDrag(wx, wy);
    }
    EXPECT_FLOAT_EQ(twEditState().extents.x0, 29);
    twEditExtentsRelease();
    // The right edge has not moved from 30, so the layer ends up at 29 with a width of 30 - 29 =
    // 1.
    EXPECT_FLOAT_EQ(l->pos[0], 29);
    EXPECT_FLOAT_EQ(l->size[0], 1);
    // A corner grabs two edges; the inside moves the whole rectangle.
    const char* cursor = nullptr;
    int hx = 0, hy = 0;
    twEditToWindow(30, 30, &wx, &wy);
    // The pointer is two window pixels off the corner on both axes and still counts as on it. The
    // result combines one bit for each edge.
    EXPECT_EQ(twEditExtentsHover(wx + 2, wy + 2, &cursor, &hx, &hy), kTwGrabRight | kTwGrabBottom);
    EXPECT_STREQ(cursor, "cursor_win_diagresize_foreward.tga");
}

TEST_F(Editor, CommandsNeedDeveloperLevel) {
    g_startupAccessLevel = 0;
    // A refused command returns 0, unlike the 1 of an accepted one, and leaves the layout as it
    // was.
    EXPECT_EQ(twEditCommand("layerhide 1 1", 0, 0), 0);
    EXPECT_EQ(w()->layers[0]->hidden, 0);
    g_startupAccessLevel = 10;
    int rows = 0;
    // The table has no length of its own: an entry with a null name ends it. The count below
    // catches a command added without changing kTwEditCommandCount.
    for (Cmd* c = twEditCommandTable(); c->name; ++c, ++rows) EXPECT_GE(c->accessLevel, 9) << c->name;
    EXPECT_EQ(rows, kTwEditCommandCount);
}

TEST_F(Editor, LayerCommandsChangeTheLayout) {
    // The commands in this test build on each other, and the ids shift with every insert and
    // clone, so their order matters. Here 300 rounds up to 512 and -1 keeps the height of 128.
    ASSERT_EQ(twEditCommand("size 300 -1", 0, 0), 1);
    EXPECT_EQ(w()->size[0], 512);
    EXPECT_EQ(w()->size[1], 128);
    // Inserting at 0 puts the new layer in front, so "one" moves from id 1 to id 2. The new layer
    // is named after the count it brings the layout to, four.
    twEditCommand("layerinsert 0", 0, 0);
    ASSERT_EQ(eaSize(&w()->layers), 4);
    EXPECT_STREQ(w()->layers[0]->name, "#4");
    EXPECT_FLOAT_EQ(w()->layers[0]->size[0], 100);
    // A clone goes in front of its source: "one copy" takes id 2 and "one" moves on to 3. That is
    // why the next clone names id 3, and why its copy, with "one copy" taken, gets a 2 at the end.
    twEditCommand("layerclone 2", 0, 0);
    EXPECT_STREQ(w()->layers[1]->name, "one copy");
    twEditCommand("layerclone 3", 0, 0);
    EXPECT_STREQ(w()->layers[2]->name, "one copy 2");
    twEditCommand("color 10 20 30 40", 0, 0);
    twEditCommand("layercolorchange 1 0", 0, 0);
    // Red is in the lowest byte: 10, 20, 30 and 40 are 0A, 14, 1E and 28 in hex, read from the
    // right.
    EXPECT_EQ(texWordColorToRGBA(w()->layers[0]->color), 0x281E140Au);
    // Switching to four corner colours empties the single colour and fills the corner arrays, so
    // the two kinds are not both set afterwards.
    twEditCommand("layercolormode 1 4", 0, 0);
    EXPECT_EQ(eaSize(&w()->layers[0]->color), 0);
    EXPECT_EQ(eaSize(&w()->layers[0]->color3), 4);
    // An unknown field name is reported in the status line, which is where a command leaves its
    // message.
    twEditCommand("layerfontstyle 1 wobble 3", 0, 0);
    EXPECT_STREQ(twEditState().status, "Invalid field name: wobble");
    twEditCommand("layerfilterinsert 1 0", 0, 0);
    ASSERT_EQ(eaSize(&w()->layers[0]->filters), 1);
    EXPECT_EQ(w()->layers[0]->filters[0]->type, kTwFilterDropShadow);
    twEditCommand("layerfiltertype 1 0 1", 0, 0);
    EXPECT_EQ(w()->layers[0]->filters[0]->blend, kTwBlendReplace);
    answers_.text = "25";
    // ASK takes the number from the question dialog, here 25: 25 % of 255 is 63.75, stored as 64.
    // The colour array was emptied by the mode change above, so the command also has to fill it up
    // to the alpha entry.
    twEditCommand("layeralphachange 1 0 ASK", 0, 0);
    EXPECT_EQ(w()->layers[0]->color[3], 64);  // 25 % of 255, rounded
    // One insert and two clones have pushed "three" from third to sixth place, and its first
    // sub-layer from 103 to 106.
    twEditCommand("layerdelete 106", 0, 0);     // the sub-layer of the sixth layer
    EXPECT_EQ(eaSize(&w()->layers[5]->sublayers), 0);
}

// "usegl" (F6) moves the preview's compositions onto the GL path; leaving the editor gives the
// game its background compositions back.
TEST_F(Editor, UseGlSwitchesThePreviewToGlUntilTheEditorCloses) {
    ASSERT_FALSE(texWordsUseGl());
    twEditCommand("usegl 1", 0, 0);
    EXPECT_TRUE(texWordsUseGl());
    EXPECT_TRUE(twEditState().regenerate) << "the preview is made again";
    twEditCommand("usegl 0", 0, 0);
    EXPECT_FALSE(texWordsUseGl());
    twEditCommand("usegl 1", 0, 0);
    // Closes the editor in the same order as TearDown does. The fixture still frees the layout
    // through own_.
    twEditState().layout = nullptr;
    twEditReset();
    EXPECT_FALSE(texWordsUseGl());
}

TEST_F(Editor, TheEditedTextureCannotBecomeItsOwnImage) {
    BasicTexture self{};
    self.name = "sign";
    // The texture lives on this test's stack, so the state must let go of it before the test
    // returns.
    twEditState().texture = &self;
    // Starts from a copy of the installed dialogs, so the scripted answers stay and only the file
    // dialog is replaced.
    TwEditDialogs d = twEditDialogs();
    d.openFile = [](const char*, const char*, char* out, int size) {
        std::snprintf(out, std::size_t(size), "texture_library/veraviri/sign.texture");
        return true;
    };
    twEditSetDialogs(d);
    // Set directly and not by a command, so the undo ring is still empty when the refusal is
    // checked.
    w()->layers[0]->type = kTwLayerImage;
    twEditCommand("layerimage 1 browse", 0, 0);
    EXPECT_EQ(w()->layers[0]->image, nullptr);
    EXPECT_FALSE(twEditState().unsaved);
    // The refusal comes before anything is recorded: no undo entry and no unsaved mark.
    EXPECT_TRUE(twEditState().undo.empty());
    twEditState().texture = nullptr;
}

TEST_F(Editor, MenusListLayersAndSendCommands) {
    const TwMenuEntry root = twEditBuildMenu();
    EXPECT_EQ(root.label, "TexWords Editor Menu");
    // A menu path is the labels joined by slashes, colour codes such as ^7 included, so a change
    // to a label's colouring breaks the lookup as well.
    const TwMenuEntry* hide = twEditMenuFind(root, "Layers/Layer ^7three ^5(Text)/Hidden/On");
    ASSERT_NE(hide, nullptr);
    EXPECT_EQ(hide->command, "layerhide 3 1");
    EXPECT_NE(twEditMenuFind(root, "Layers/Layer ^7three ^5(Text)/Sub-Layer ^7under"), nullptr);
    EXPECT_NE(twEditMenuFind(root, "Colors/White"), nullptr);
    // Every command a menu entry sends is one of the editor's.
    std::function<void(const TwMenuEntry&)> walk = [&](const TwMenuEntry& e) {
        if (!e.command.empty()) {
            // The name is everything before the first space. For a command without arguments find
            // gives npos, and substr then takes the whole string.
            const std::string name = e.command.substr(0, e.command.find(' '));
            bool found = false;
            for (Cmd* c = twEditCommandTable(); c->name; ++c) found = found || !strcasecmp(c->name, name.c_str());
            EXPECT_TRUE(found) << e.command;
        }
        // The lambda calls itself through the std::function it captures by reference, which a
        // plain auto lambda could not do. It reaches entries at any depth.
        for (const TwMenuEntry& c : e.children) walk(c);
    };
    walk(root);
    twEditState().layout = nullptr;
    // The menu is a temporary here and the found pointer refers into it, so the pointer is only
    // compared within this statement and not kept.
    EXPECT_NE(twEditMenuFind(twEditBuildMenu(), "No TexWord defined for this texture"), nullptr);
    twEditState().layout = own_;
}

TEST(EditorPaths, LayoutAndTexturePathsMapBothWays) {
    EXPECT_EQ(twEditLayoutPath("texture_library/veraviri/sign.texture"), "texts/Base/texture_library/veraviri/sign.texword");
    // Only from the last '.' or '#' on is replaced.
    EXPECT_EQ(twEditLayoutPath("/texture_library/veraviri/sign#English.texture"),
              "texts/Base/texture_library/veraviri/sign#English.texword");
    // Here '#' is the last mark, so the language part goes with it. In the path above, the '.'
    // comes later and "#English" stays.
    EXPECT_EQ(twEditLayoutPath("texture_library/veraviri/sign#English"), "texts/Base/texture_library/veraviri/sign.texword");
    EXPECT_EQ(twEditTexturePath("texts/Base/texture_library/veraviri/sign.texword"), "texture_library/veraviri/sign.texture");
    // Everything up to and including "texts/Base/" is dropped, and the doubled extension collapses
    // into a single .texture.
    EXPECT_EQ(twEditNormaliseFile("c:/game/src/texts/Base/texture_library/a/b.texword.texword"), "texture_library/a/b.texture");
    EXPECT_EQ(twEditNormaliseFile("texture_library/a/b.tga"), "texture_library/a/b.texture");
    // Refused are steps up to a parent folder, at the start or in the middle, paths from the root,
    // drive letters and the empty path.
    for (const char* refused : {"../secret.texture", "/etc/passwd", "texture_library/../../x.texture", "c:/x.texture", ""})
        EXPECT_FALSE(twEditPathAllowed(refused)) << refused;
    EXPECT_TRUE(twEditPathAllowed("texture_library/a/b.texture"));
}

// A scratch game folder: the data folder is "./data" inside it.
class EditorFiles : public Editor {
protected:
    void SetUp() override {
        Editor::SetUp();
        // The working folder has to change before the data folder is looked up, because "./data"
        // is relative to it. The file layer is reset in between to forget a folder found by an
        // earlier test.
        cwd_ = std::make_unique<vtrtest::ScopedCwd>(dir_.path());
        dir_.write("data/readme.txt", "veraviri\n");
        fileResetForTests();
        fileDataDirInit();
    }
    void TearDown() override {
        // Leaves the scratch folder first; the folder itself goes later, with the fixture object.
        cwd_.reset();
        fileResetForTests();
        Editor::TearDown();
    }
    std::string layoutFile() const { return dir_.path() + "/data/texts/Base/texture_library/veraviri/sign.texword"; }
    // Declared before cwd_, so it is destroyed after it: the process is out of the folder before
    // the folder is removed.
    vtrtest::TempDir dir_;
    std::unique_ptr<vtrtest::ScopedCwd> cwd_;
};

TEST_F(EditorFiles, ASaveKeepsTheOldFileAsBackupAndAFailedOneKeepsTheChangesMarked) {
    TwEditState& s = twEditState();
    s.unsaved = true;
    ASSERT_TRUE(twEditSave());
    EXPECT_FALSE(s.unsaved);
    EXPECT_STREQ(s.status, "File saved successfully");
    const std::string first = readAll(layoutFile());
    EXPECT_NE(first.find("three"), std::string::npos);
    twEditCommand("layername 1", 0, 0);  // no answer: nothing changes
    answers_.text = "renamed";
    twEditCommand("layername 1", 0, 0);
    ASSERT_TRUE(twEditSave());
    // The backup holds the bytes of the save before, not those of the one just made.
    EXPECT_EQ(readAll(layoutFile() + ".bak"), first);
    EXPECT_NE(readAll(layoutFile()).find("renamed"), std::string::npos);

    // A place the new file cannot take (a folder with something in it stands at its name): the
    // save fails, what was there stays, and the changes stay marked.
    const std::string backup = readAll(layoutFile() + ".bak");
    // The real file is moved aside because mkdir fails on a name already in use. A file can't be
    // renamed over a folder, and the "keep" file stops the folder from being removed as an empty
    // one.
    ASSERT_EQ(std::rename(layoutFile().c_str(), (layoutFile() + ".moved").c_str()), 0);
    ASSERT_EQ(mkdir(layoutFile().c_str(), 0700), 0);
    dir_.write("data/texts/Base/texture_library/veraviri/sign.texword/keep", "x");
    answers_.text = "again";
    // The last good save cleared the mark, so a new change is needed for the failing save to have
    // something to lose.
    twEditCommand("layername 1", 0, 0);
    ASSERT_TRUE(s.unsaved);
    EXPECT_FALSE(twEditSave());
    EXPECT_TRUE(s.unsaved);
    EXPECT_STREQ(s.status, "File saved FAILED");
    EXPECT_EQ(readAll(layoutFile() + "/keep"), "x");
    EXPECT_EQ(readAll(layoutFile() + ".bak"), backup);
}

TEST_F(EditorFiles, OpeningOutsideTheDataFolderIsRefused) {
    TwEditState& s = twEditState();
    s.unsaved = false;
    s.layout = nullptr;
    for (const char* line : {"fileloadname ../../outside.texture", "fileloadname /etc/passwd"}) {
        // The command counts as handled even though the path is refused; the refusal shows in the
        // status line and in the unchanged file name.
        EXPECT_EQ(twEditCommand(line, 0, 0), 1);
        EXPECT_EQ(s.file, "texture_library/veraviri/sign.texture") << line;
        EXPECT_NE(std::string(s.status).find("Only files inside"), std::string::npos) << line;
    }
    s.layout = own_;
}

TEST_F(EditorFiles, AKilledSaveLeavesTheOldOrTheNewFile) {
    // Two versions of the layout, each written whole once to learn its bytes.
    ASSERT_TRUE(twEditSave());
    const std::string oldText = readAll(layoutFile());
    // With 403 layers the new version takes much longer to write, which gives the kill a better
    // chance of landing in the middle of a save.
    for (int i = 0; i < 400; ++i) eaPush(&w()->layers, layer("filler layer with a long name", kTwLayerText));
    ASSERT_TRUE(twEditSave());
    const std::string newText = readAll(layoutFile());
    // If both versions had the same bytes, the check after each kill could not tell them apart.
    ASSERT_NE(oldText, newText);
    for (int round = 0; round < 6; ++round) {
        // The child works on its own copy of the editor state, so the parent's layout doesn't
        // change. Its loop has no exit, so it doesn't run on into the rest of the test.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the two versions in turn until killed.
            for (int n = 0;; ++n) {
                // Odd passes cut the layout back to its first three layers and even ones fill it
                // up to 403, which reproduces the two versions read above.
                if (n & 1) {
                    while (eaSize(&w()->layers) > 3) eaPop(&w()->layers);
                } else {
                    while (eaSize(&w()->layers) < 403) eaPush(&w()->layers, layer("filler layer with a long name", kTwLayerText));
                }
                twEditSave();
            }
        }
        // Waits from 20 ms in the first round to 55 ms in the sixth, so the kills fall at
        // different points of a save.
        usleep(useconds_t(20000 + round * 7000));
        // SIGKILL can't be caught, so the child has no chance to finish or tidy up.
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone, so nothing is still writing when the file is read.
        waitpid(child, &status, 0);
        const std::string now = readAll(layoutFile());
        EXPECT_TRUE(now == oldText || now == newText) << "round " << round << ": " << now.size() << " bytes";
    }
}

}  // namespace
