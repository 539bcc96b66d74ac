// The load costume and save screens: what the list shows, deletion that touches only a listed
// plain file, the one error message by precedence, when force load is offered, and a visit that
// loads and then cancels or keeps what it loaded.
#include "costumefilefixture.h"

#include <filesystem>

#include "app/mainloop.h"
#include "charcreate/costumescreen.h"
#include "charcreate/previewcamera.h"
#include "font/smf.h"
#include "renderer/texlib.h"
#include "ui/sprite.h"

namespace {

using namespace costumefiletest;
namespace fs = std::filesystem;

// These tests set the load and save screens' shared state directly and then run a screen function,
// so one test can reach a state without clicking its way there. The base fixture resets that state
// around each test.
class CostumeLoadScreenTest : public CostumeFileFixture {
protected:
    // Joins each entry as "name|fileName", so a single vector comparison checks the shown name,
    // the real file name and the order together.
    static std::vector<std::string> shown(const std::vector<CostumeLoadEntry>& list) {
        std::vector<std::string> out;
        for (const CostumeLoadEntry& e : list) out.push_back(e.name + "|" + e.fileName);
        return out;
    }
    void frame() {
        spriteListReset();
        loadCostumeMenu();
        creationFrameTidy();
    }
};

// The expected order is by character code, not alphabet: "Veraviri.Blue" comes before "beta"
// because capitals sort below small letters. The extension matches in any case, and only the last
// one is cut, so "Veraviri.Blue.costume" keeps its inner dot.
TEST_F(CostumeLoadScreenTest, TheListHoldsTheFoldersOwnCostumeFilesOnly) {
    const std::string outside = folders.dir.file("outside.costume");
    folders.dir.write("outside.costume", "x");
    costumeFile("Alpha.costume", "x");
    costumeFile("beta.COSTUME", "x");
    costumeFile("Veraviri.Blue.costume", "x");
    costumeFile(".hidden.costume", "x");
    costumeFile("notes.txt", "x");
    costumeFile("Inner/Deep.costume", "x");
    // This folder and the link below both end in .costume, so the extension alone can't keep them
    // out. The link's target is an existing plain file, so a check that followed the link would
    // list it.
    fs::create_directories(folders.costumes() + "/Folder.costume");
    fs::create_symlink(outside, folders.costumes() + "/Link.costume");
    EXPECT_EQ(shown(costumeLoadListFolder(folders.costumes().c_str())),
              (std::vector<std::string>{"Alpha|Alpha.costume", "Veraviri.Blue|Veraviri.Blue.costume",
                                        "beta|beta.COSTUME"}));
    EXPECT_TRUE(costumeLoadListFolder((folders.dir.path() + "/none").c_str()).empty());
}

TEST_F(CostumeLoadScreenTest, DeleteRemovesOnlyTheListedPlainFile) {
    const std::string alpha = costumeFile("Alpha.costume", "x");
    const std::string outside = folders.dir.file("outside.costume");
    folders.dir.write("outside.costume", "kept");
    CostumeLoadScreen& s = costumeLoadScreen();
    s.entries = costumeLoadListFolder(folders.costumes().c_str());
    s.selected = 0;
    costumeLoadDeleteSelected();
    EXPECT_FALSE(fs::exists(alpha));
    EXPECT_EQ(s.selected, -1);
    EXPECT_TRUE(s.relist);
    // The listed name now a link: the link and what it points at stay.
    fs::create_symlink(outside, alpha);
    // A new listing would leave the link out, so the test selects by index in the old entries.
    // This covers a file that is swapped after it was listed.
    s.selected = 0;
    costumeLoadDeleteSelected();
    // symlink_status looks at the link itself; plain status would follow it and report the target.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(alpha)));
    EXPECT_EQ(readFile(outside), "kept");
    // A name no list holds, or none selected, removes nothing.
    s.entries = {{"up", "../outside.costume"}};
    // From the costumes folder this name leads to the real outside.costume one level up, so a
    // delete that merely joined folder and name would remove it.
    s.selected = 0;
    costumeLoadDeleteSelected();
    EXPECT_EQ(readFile(outside), "kept");
    // The selection isn't set again, so this call runs with whatever the refused delete left.
    costumeLoadDeleteSelected();
    EXPECT_EQ(readFile(outside), "kept");
}

// Each row with several bits pairs the expected winner with bits that rank lower. The fixture's
// store has no text for the first four messages, so their bare keys come back.
TEST_F(CostumeLoadScreenTest, OneMessageIsShownTheFirstThatApplies) {
    const struct {
        int bits;
        const char* text;
    } cases[] = {
        {0, ""},
        {kCostumeLoadUnreadable | kCostumeLoadScale | kCostumeLoadBadColor, "InvalidCostumeErrorString"},
        {kCostumeLoadScale | kCostumeLoadPartCount, "CostumeScalesErrorString"},
        {kCostumeLoadPartCount | kCostumeLoadBodyType, "CostumeInvalidNumPartString"},
        {kCostumeLoadBodyType | kCostumeLoadBadPart, "CostumeGenderErrorString"},
        {kCostumeLoadLongPart | kCostumeLoadBadPart | kCostumeLoadBadColor, "Broken: 1 Head 3 Pants "},
        {kCostumeLoadBadPart | kCostumeLoadBadColor, "Parts: 1 Head 3 Pants "},
        {kCostumeLoadBadColor, "Colours: 0 SkinColor 2 Chest "},
    };
    // The same indexes read differently in the two lists. Bad part 2 is shown as slot 3, Pants,
    // counting from one. In the colours, 0 is the skin and parts follow from 1, so 2 is Chest.
    costumeLoad().badParts = {0, 2};
    costumeLoad().badColors = {0, 2};
    for (const auto& c : cases) {
        costumeLoad().errors = c.bits;
        EXPECT_EQ(costumeLoadErrorText(), c.text) << c.bits;
    }
    // A slot past the body parts has no name.
    costumeLoad().errors = kCostumeLoadBadPart;
    costumeLoad().badParts = {29};
    EXPECT_EQ(costumeLoadErrorText(), "Parts: 30 unknown ");
}

// Bits 1, 2 and 4 allow the offer, but one other bit blocks it: 18 is 16 + 2 and is refused
// despite the 2. Once force load is on it stays offered whatever the bits, as the last two rows
// show.
TEST_F(CostumeLoadScreenTest, ForceLoadIsOfferedForTheRepairableBitsOrWhileOn) {
    const struct {
        int bits;
        bool on;
        bool offered;
    } cases[] = {{0, false, false}, {1, false, true},  {2, false, true},   {7, false, true},
                 {16, false, false}, {18, false, false}, {64, false, false}, {0, true, true}, {16, true, true}};
    for (const auto& c : cases) {
        costumeLoad().errors = c.bits;
        costumeLoad().forceLoad = c.on;
        EXPECT_EQ(costumeLoadForceOffered(), c.offered) << c.bits << " " << c.on;
    }
    costumeLoad().forceLoad = false;
}

TEST_F(CostumeLoadScreenTest, AVisitLoadsThenCancelsOrKeepsWhatItLoaded) {
    const int chest = bodyPartIndexFromName("Chest");
    const std::string mine = costumeText();
    // The change is made to a clone, so the worn costume keeps its colours until the screen loads
    // the file.
    const std::string file = costumeText([&](Costume* x) {
        x->parts[chest]->color[0] = x->parts[chest]->color[2] = costumeColor(200, 0, 0);
    });
    costumeFile("Alpha.costume", file);
    // Cancel must go first. Keeping leaves the red chest on the worn costume, so a later cancel
    // pass would start from red and couldn't tell restored from loaded.
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        const uint32_t before = me->costume->parts[chest]->color[0];
        const int foreground = texForegroundCount();
        loadCostumeMenuOpen(MENU_COSTUME);
        EXPECT_EQ(texForegroundCount(), foreground + 1) << "the preview's textures load at once";
        serveSwitchOnly();
        ASSERT_EQ(menuCurrent(), MENU_LOADCOSTUME);
        frame();
        CostumeLoadScreen& s = costumeLoadScreen();
        ASSERT_EQ(s.entries.size(), 1u);
        s.selected = 0;
        // Setting the flag only asks for the load; the next frame carries it out on the selected
        // entry.
        s.loadPending = true;
        frame();
        EXPECT_TRUE(s.loaded);
        EXPECT_EQ(costumeLoad().errors, 0);
        EXPECT_EQ(me->costume->parts[chest]->color[0], costumeColor(200, 0, 0));
        if (keep) {
            loadCostumeAccept();
        } else {
            loadCostumeCancel();  // the screen's Cancel then returns
            start_menu(MENU_COSTUME);
        }
        serveSwitchOnly();
        EXPECT_EQ(menuCurrent(), MENU_COSTUME);
        EXPECT_EQ(costumeLoad().kept, nullptr);
        EXPECT_EQ(texForegroundCount(), foreground);
        EXPECT_EQ(me->costume->parts[chest]->color[0], keep ? costumeColor(200, 0, 0) : before);
        if (!keep) {
            // The chest colour alone could hide other leftovers, so the whole costume's text is
            // compared with the one taken before any visit.
            EXPECT_EQ(costumeText(), mine);
        }
        EXPECT_FALSE(s.firstFrame) << "the next visit lists again";
    }
}

// The two visits differ in the menu passed to the open call, and the kind follows it: the power
// menu gives the PowerCust kind, the costume menu the costume kind.
TEST_F(CostumeLoadScreenTest, TheSaveScreenShowsThePathOfTheKindUnderThePointer) {
    saveCostumeMenuOpen(MENU_POWER_CUST);
    serveSwitchOnly();
    ASSERT_EQ(menuCurrent(), MENU_SAVECOSTUME);
    spriteListReset();
    saveCostumeMenu();
    creationFrameTidy();
    EXPECT_TRUE(costumeSaveScreen().initialised);
    EXPECT_EQ(costumeSaveScreen().frameKind, kCostumeFilePowerCust);
    ASSERT_NE(costumeSaveScreen().nameBlock, nullptr);
    EXPECT_EQ(costumeSaveScreen().nameBlock->maxLength, kCostumeFileEditChars);
    EXPECT_EQ(costumeSaveScreen().nameBlock->groupName, "costumeFileEdit");
    // Opened again with the save screen still current, so the kind from the first visit must be
    // replaced.
    saveCostumeMenuOpen(MENU_COSTUME);
    serveSwitchOnly();
    spriteListReset();
    saveCostumeMenu();
    creationFrameTidy();
    EXPECT_EQ(costumeSaveScreen().frameKind, kCostumeFileCostume);
}

TEST_F(CostumeLoadScreenTest, TheCostumeScreensSaveAndLoadButtonsOpenTheirScreens) {
    const struct {
        int x;
        int menu;
    } cases[] = {{820, MENU_SAVECOSTUME}, {890, MENU_LOADCOSTUME}};
    for (const auto& c : cases) {
        menu(MENU_COSTUME);
        costumeScreenEnter();
        pointer(c.x, 710, true);
        spriteListReset();
        costumeMenu();
        creationFrameTidy();
        serveSwitchOnly();
        EXPECT_EQ(menuCurrent(), c.menu) << c.x;
        // An open load visit holds a raised foreground texture count and the kept costume, so it
        // is cancelled before the costume screen is left.
        if (c.menu == MENU_LOADCOSTUME) loadCostumeCancel();
        costumeScreenLeave();
    }
}

}  // namespace
