// Dragging character rows on the character select through the interface's one tray drag: a
// row dropped on another trades places in the slot cache, other objects are just let go, and
// holding a drag at the list's edges turns the pages.
#include "frontend/charselect.h"

#include "../ui/artfixture.h"
#include "charlist.h"
#include "keptloginsteps.h"

#include "app/mainloop.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "frontend/login.h"
#include "frontend/serverlist.h"
#include "frontend/slotcache.h"
#include "hud/traywindow.h"
#include "protocol/dbclient.h"
#include "protocol/keptdbhooks.h"
#include "protocol/loginfields.h"
#include "support/settingsfolder.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr const char* kLongName = "Veraviri of the Long Shallow Northern Fens";  // 42 characters

class RowDrag : public uitest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        savedStep_ = TIMESTEP;
        TIMESTEP = 1;  // the pages scroll by the frame step
        dialogResetForTests();
        loginResetForTests();
        charSelectResetForTests();
        slotCacheResetForTests();
        dbResetForTests();
        trayWindowResetForTests();
        loginFieldsSetAccountName("veraviri");
        loginSetServerDisplayName("Tavenor Deep");
        frontendtest::addCharacters({"Ilsa Morrow", "Brannoc", kLongName, "EMPTY"});
        DbCharacterList& list = dbState()->list;
        list.slotCount = 4;
        list.characterCount = 3;
        list.secondCount = 8;
        std::remove(slotCacheFilePath().c_str());  // each case starts from the server's order
        loginSetState(kLoginCharacterSelect);
        frame(900, 700, {}, false);  // the first frame reads and settles the slot file
    }
    void TearDown() override {
        trayObjClearDrag();
        trayWindowResetForTests();
        dbResetForTests();
        slotCacheResetForTests();
        charSelectResetForTests();
        loginResetForTests();
        loginSetServerDisplayName("");
        dialogResetForTests();
        toolTipsResetForTests();
        entResetForTests();  // the select's first frame made the player's entity
        TIMESTEP = savedStep_;
        ArtFixture::TearDown();
    }
    // One frame of the character select with the mouse at (x, y) in reference units.
    static void frame(int x, int y, std::initializer_list<MouseEvent> events, bool held) {
        const std::vector<MouseEvent> list(events);
        mouseSetFrameForTests(list.data(), int(list.size()), x, y);
        mouseSetHeldForTests(kMouseButtonLeft, held);
        spriteListReset();
        charSelect();
    }
    // The middle of display slot j's row on the first page.
    static int rowY(int j) { return int(70 + kCharSelectRowPitch * float(j) + 25); }
    static void startDragOn(int j) {
        frame(260, rowY(j), {MouseEvent{260, rowY(j), 0, kMouseDrag, 0, 0}}, true);
    }
    static void releaseOver(int j) { frame(260, rowY(j), {MouseEvent{260, rowY(j), 0, kMouseUp, 0, 0}}, false); }
    static std::vector<int> shown() { return slotCacheDisplayIndices(6); }
    float savedStep_ = 1;
    dbtest::KeptDbHooks keptHooks_;  // the link's resets below forget them
    frontendtest::KeptLoginSteps keptSteps_;  // the login resets below forget them
    vtrtest::ScopedSettingsFolder settings_;
};

TEST_F(RowDrag, StartingOnAValidRowDragsItsSlotNameAndSymbol) {
    startDragOn(2);
    const TrayDragState& drag = trayDrag();
    ASSERT_TRUE(drag.dragging);
    EXPECT_EQ(drag.obj.type, kTrayItemType_PlayerSlot);
    EXPECT_EQ(drag.obj.invIndex, 2);
    EXPECT_EQ(std::string(drag.obj.shortName), std::string(kLongName).substr(0, 31));
    EXPECT_EQ(drag.icon, uiArt("createsymbol_hero.tga"));
    EXPECT_FLOAT_EQ(drag.scale, 1);
    // Still held over another row: no drop yet.
    frame(260, rowY(0), {}, true);
    EXPECT_TRUE(trayDrag().dragging);
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, -1, -1}));
}

TEST_F(RowDrag, NoDragStartsOnAFreeOrInvalidRow) {
    startDragOn(3);  // the free slot
    EXPECT_FALSE(trayDrag().dragging);
    dbState()->list.slots[1]->className[0] = '\0';
    startDragOn(1);
    EXPECT_FALSE(trayDrag().dragging) << "an invalid entry";
}

TEST_F(RowDrag, ReleasingOverARowEndsTheDragThere) {
    struct Case {
        const char* what;
        int from;  // -1: a macro from elsewhere
        int onto;
        std::vector<int> after;
    };
    const std::vector<Case> cases = {
        {"onto another filled row: the two trade places", 0, 2, {2, 1, 0, 3, -1, -1}},
        {"onto its own row: nothing moves", 1, 1, {0, 1, 2, 3, -1, -1}},
        {"onto a display slot without an entry", 0, 5, {-1, 1, 2, 3, -1, 0}},
        {"an object that is no row is only dropped", -1, 0, {0, 1, 2, 3, -1, -1}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        if (c.from >= 0) {
            startDragOn(c.from);
        } else {
            TrayObj macro;
            trayobj_Init(false, &macro, "emote wave", "Wave", nullptr);
            trayObjStartDrag(&macro, nullptr, 0, 1.0f);
        }
        ASSERT_TRUE(trayDrag().dragging) << c.what;
        releaseOver(c.onto);
        EXPECT_FALSE(trayDrag().dragging) << c.what;
        EXPECT_EQ(trayDrag().obj.type, kTrayItemType_None) << c.what;
        EXPECT_EQ(shown(), c.after) << c.what;
        // The drop is in the file: a fresh cache reads the target row back (the load places
        // characters the file does not name in free slots of its own).
        slotCacheResetForTests();
        playerSlotFileLoad();
        EXPECT_EQ(shown()[size_t(c.onto)], c.after[size_t(c.onto)]) << c.what << " (read back)";
    }
}

TEST_F(RowDrag, HoldingADragAtTheEdgesMovesThePageTarget) {
    struct Case {
        float pos;
        int x, y;
        float target;
    };
    const Case cases[] = {
        {0, 520, 300, 500},    {600, 520, 300, 1000}, {1500, 520, 300, 1500},  // next boundary, at most 1500
        {1500, 40, 300, 1000}, {600, 40, 300, 500},   {0, 40, 300, 0},         // the strip below, at least 0
        {750, 80, 650, 500},   {750, 300, 690, 750},                           // the box; outside both
    };
    startDragOn(0);
    for (const Case& c : cases) {
        *charSelectPagePos() = c.pos;
        charSelectSetPageTarget(c.pos);
        frame(c.x, c.y, {}, true);
        EXPECT_FLOAT_EQ(charSelectPageTarget(), c.target) << c.pos << " at " << c.x << "," << c.y;
    }
    // Held long enough, the drag walks the pages to the last one and stops there.
    *charSelectPagePos() = 0;
    charSelectSetPageTarget(0);
    for (int i = 0; i < 200; ++i) frame(520, 300, {}, true);
    EXPECT_FLOAT_EQ(*charSelectPagePos(), 1500);
    trayObjClearDrag();
    charSelectSetPageTarget(500);
    *charSelectPagePos() = 500;
    frame(520, 300, {}, false);
    EXPECT_FLOAT_EQ(charSelectPageTarget(), 500) << "without a drag the strip does nothing";
}

}  // namespace
