// The editor toolkit drawn on the driver: three panel windows holding one element of every kind
// (values and choices; buttons, logs, lists and a tree; the meter and colours) and a menu in
// an editor text list, in the interface's free stand-in faces, matched against their picture.
#include "../../ui/gl/uigl.h"

#include "devtools/entdebugtext.h"
#include "devtools/tklist.h"
#include "devtools/tkmenu.h"
#include "devtools/tkpanel.h"
#include "file/file.h"
#include "font/ttfont.h"
#include "font/ttsize.h"
#include "ui/uiframe.h"
#include "ui/uitoolkit.h"
#include "ui/uiwindows.h"
#include "hud/statuswindow.h"
#include "widgets/install.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

class ToolkitPicture : public uigl::GlUi<uitest::ArtFixture> {
protected:
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        faces_.install();
        uiTextSetSeam(uigl::defaultFaceTextSeam());
        savedToolkit_ = uiToolkitServices();
        widgetsInstallToolkit();
        statusWindowInstall();
        windowsResetForTests();
        windowInitAll(true);
        editorUIResetForTests();
        editListResetForTests();
    }
    void TearDown() override {
        if (ready()) {
            editorUIResetForTests();
            // The test handed over the address of its local keys, which no longer exists when
            // TearDown runs.
            editorUISetKeysForTests(nullptr);
            editListResetForTests();
            windowsResetForTests();
            uiSetToolkitServices(savedToolkit_);
            entDebugFontResetForTests();  // the editor lists' font is a chain over these faces
            faces_.remove();
        }
        GlUi::TearDown();
    }
    uigl::StandInFaces faces_;
    UiToolkitServices savedToolkit_;
};

// The elements are given the addresses of these values, so they live at namespace scope and are
// still valid while TearDown resets the panels.
int g_check = 1, g_flags = 5, g_radio = 1, g_list = 2, g_combo = 1, g_tab = 0, g_columns = 3;
float g_slider = 0.25f, g_int = 4, g_hue = 200, g_hsv[3] = {200, 70, 80};
char g_text[32] = "Veraviri";
uint8_t g_colourA[3] = {220, 60, 40}, g_colourB[3] = {40, 120, 220};

// Answers for one tree node at a time: writes its name and returns its number of children. The
// empty path is the root, with 2 children and no name written; {0} is walls with 3, {1} is props
// with 0, and {0, 1} is the leaf wall_1. The caller's name buffer must hold 1024 bytes.
int tree(char* name, const std::vector<int>& path) {
    if (path.empty()) return 2;
    if (path.size() == 1) {
        std::snprintf(name, 1024, "%s", path[0] ? "props" : "walls");
        return path[0] ? 0 : 3;
    }
    std::snprintf(name, 1024, "wall_%d", path[1]);
    return 0;
}

TEST_F(ToolkitPicture, APanelOfEveryKindAndAMenuList) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    if (!faces_.installed) GTEST_SKIP() << "a font package is missing";
    menu(MENU_GAME);
    useWhiteDefault();
    // Covers four frame styles. With px 3 and radius 10 the corner is 12, so the first eight
    // pieces are 12 by 12, the ninth 3 by 12 and the tenth 12 by 3.
    for (int px : {2, 3})
        for (int radius : {4, 10}) {
            char names[10][64];
            frameTextureNames(kFrameModeNormal, px, radius, names);
            const int corner = radius + 2;
            for (int i = 0; i < 8; ++i) art(names[i], corner, corner);
            art(names[8], px, corner);
            art(names[9], corner, px);
        }
    for (const char* name : {"genericbutton_002_end", "genericbutton_002_highlight_end", "genericbutton_002_shadow_end"})
        art(name, 10, 20);
    for (const char* name : {"genericbutton_002_mid", "genericbutton_002_highlight_mid", "genericbutton_002_shadow_mid"})
        art(name, 4, 20);
    art("Context_checkbox_empty.tga", 16, 16);
    art("Context_checkbox_filled.tga", 16, 16);
    art("map_zoom_uparrow.tga", 10, 8);
    art("ColorPicker_Icon.tga", 9, 9);
    art("icon_a", 24, 24);
    art("icon_b", 24, 24);
    paintArtWith([](const std::string& n) -> uint32_t {
        if (n.find("highlight") != std::string::npos) return 0xffffff60;
        if (n.find("shadow") != std::string::npos) return 0x00000060;
        if (n == "Context_checkbox_filled.tga") return 0x2050d0ff;
        if (n == "icon_a") return 0xd08030ff;
        if (n == "icon_b") return 0x30a0d0ff;
        return 0xffffffff;
    });
    EditorUIKeys keys;
    editorUISetKeysForTests(&keys);

    const int a = editorUIWindowCreate("Values");
    editorUIAddCheckbox(a, &g_check, nullptr, "Check box");
    editorUIAddFlagBoxes(a, &g_flags, nullptr, {"North", "East", "South", "West"});
    editorUIAddRadioButtons(a, true, &g_radio, nullptr, {"Low", "High"});
    editorUIAddStaticText(a, "Static text");
    editorUIAddDynamicText(a, [](char* b, int n) { std::snprintf(b, size_t(n), "Dynamic %d", 42); });
    // The limit is 31, one less than the buffer, which leaves room for the terminating zero.
    editorUIAddTextField(a, g_text, sizeof g_text - 1, nullptr, "Name");
    editorUIAddSlider(a, &g_slider, 0, 1, false, nullptr, "Slider");
    editorUIAddIntSliderEntry(a, &g_int, 0, 8, 100, nullptr, "Count");
    editorUIAddList(a, &g_list, "List", [](int) {}, {"Brick", "Bridge", "Stone"});
    editorUIAddCombo(a, &g_combo, "Combo", nullptr, {"Quillo", "Veraviri", "Ember"});
    editorUIAddTabs(a, &g_tab, nullptr, nullptr, {"First", "Second"});
    // Both branches use the same callback and neither names a tab, so only their order after the
    // tabs pairs them with First and Second.
    editorUIBeginBranch(a, &editorUIBranchSelected, false, nullptr);
    editorUIAddStaticText(a, "first page");
    editorUIEndBranch(a);
    editorUIBeginBranch(a, &editorUIBranchSelected, false, nullptr);
    editorUIAddStaticText(a, "second page");
    editorUIEndBranch(a);

    const int b = editorUIWindowCreate("Views");
    editorUIAddModelNameButton(b, "tree_oak_01");
    editorUIAddButtons(b, nullptr, {{"Apply", nullptr}, {"Revert", nullptr}, {"Close", nullptr}});
    editorUIAddIconButtons(b, 24, 24, {{"a", "icon_a", nullptr, 0}, {"b", "icon_b", nullptr, 1}});
    editorUIAddProgressBar(b, [](EditorUIElement*) { return 0.6f; });
    const int log = editorUIAddTextLog(b, 3, 0xffffffff, 150);
    editorUITextLogAdd(log, "loaded 12 models", 0x206020ff);
    editorUITextLogAdd(log, "2 warnings", 0xa06000ff);
    editorUIAddColumnList(b, &g_columns, {"one", "two", "three", "four", "five", "six"}, 60, 260, nullptr);
    const std::vector<int> start = {0, 1};
    editorUIAddTree(b, &tree, &start);

    const int c = editorUIWindowCreate("Colours");
    // The value depends on the index alone (0.1, 0.15, 0.2 and 0.25 for 0 to 3) and pulse stays
    // off, so the meter's input is the same in each pass.
    editorUIAddMeter(c, 4, [](int i, bool* pulse) {
        *pulse = false;
        return 0.1f + 0.05f * float(i);
    });
    editorUIAddColorSwatches(c, g_colourA, g_colourB);
    editorUIAddHueBar(c, &g_hue);
    editorUIAddSatValSquare(c, g_hsv);

    Menu* m = menuCreate(850, 40, 160, 120, "Tools");
    m->root->isOpen = true;
    menuAddItem(m, "Selection/Group", nullptr, 0);
    menuAddItem(m, "Selection/Ungroup", nullptr, 0);
    menuAddItem(m, "Library", nullptr, 0);
    m->root->firstChild->isOpen = true;
    EditListInput in;
    // A fixed time and a mouse position off the screen give the list the same input on every run.
    in.nowMs = 5000;
    in.mouseX = in.mouseY = -50;
    editListSetInputForTests(&in);

    // The pointer rests right of the menu, which starts at 850 and is 160 wide, so it ends at
    // 1010.
    mouseSetFrameForTests(nullptr, 0, 1020, 760);
    for (int frame = 0; frame < 2; ++frame) {  // the first frame measures, the second lays out on it
        // Drops the first pass's sprites, so only the second layout reaches the picture.
        spriteListReset();
        const float left[] = {10, 240, 540};
        int i = 0;
        for (int h : {a, b, c}) {
            editorUIWindowSetPos(h, left[i++], 20);  // the definitions anchor at the centre: placed after sizing
            // Handles count from 1 while editorUIWindowId takes an index from 0. editorPanelWindow
            // has no argument and works on the current window, so that must be set first.
            windowSetCurrent(editorUIWindowId(h - 1));
            editorPanelWindow();
        }
        editListUpdate(m->list);
        editListDraw(m->list);
    }
    const std::vector<uint8_t> rgba = uigl::drawFrame(gl_, 0x30405a);
    menuFree(m);

    EXPECT_TRUE(uigl::boxShows(rgba, 10, 20, 230, 400, 0xd4d0c8)) << "the panel's fill";
    EXPECT_TRUE(vtrtest::matchesGolden("devtools_toolkit_panels", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
