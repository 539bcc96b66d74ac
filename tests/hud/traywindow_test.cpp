// The tray window's rules: drags and drops between slots (swap, refusals, the drag switch, the
// way back), the icon's growth after firing and its sparkle, which tray each row of the window
// shows, the window's height, and a macro's label drawn as typed.
#include "hud/traywindow.h"

#include "hud/traymenu.h"

#include "../ui/glyphtexts.h"
#include "app/cmdgame.h"
#include "app/cmdparse.h"
#include "app/subsystems.h"
#include "hudfixture.h"
#include "hudpackets.h"
#include "protocol/mapcmds.h"
#include "protocol/playercmds.h"
#include "support/packetcopy.h"
#include "ui/uihooks.h"
#include "ui/uiwindows.h"
#include "widgets/uitooltip.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace hudtest;

namespace {

// The tests change process-wide state; this fixture adds a reset of the front-end hooks to what
// HudTest puts back.
class TrayWindow : public HudTest {
protected:
    void TearDown() override {
        // Default hooks replace an optionGet that a test installed, even if the test stopped at a
        // failed assertion; otherwise a drag switched off in one test would stay off in the next.
        uiSetFrontendHooks(UiFrontendHooks{});
        HudTest::TearDown();
    }
};

// The client commands in the input packet, read by hand: each a packed id and, for the tray
// set, its slots as the set lays them. Answers the ids in order.
std::vector<int> sentCommands() {
    // Reads a copy and frees the input packet, so each call answers only what was sent since the
    // previous one.
    Packet* sent = commInputPacket();
    Packet* p = vtrtest::receivedCopy(sent);
    commFreeInputPacket();
    std::vector<int> ids;
    while (bsGetCursorBitPosition(&p->stream) < p->stream.bitLength) {
        const int id = int(pktGetBitsPack(p, 1));
        ids.push_back(id);
        // Only the tray set's layout is known here. Past any other id the next command can't be
        // found, so that id is kept and the walk stops.
        if (id != CLIENTINP_RECEIVE_TRAYS) break;
        for (int i = 0; i < 5; ++i) pktGetBits(p, 32);
        // Each slot's payload has to be read at its exact widths, or the next command id would be
        // read from the wrong bits. A type without a branch here has nothing after its 5 bits.
        for (int i = 0; i < kTrayMainSlots; ++i) {
            const uint32_t type = pktGetBits(p, 5);
            if (type == kTrayItemType_Power) pktGetBits(p, 32), pktGetBits(p, 32);
            else if (type == kTrayItemType_Inspiration) pktGetBitsPack(p, 3), pktGetBitsPack(p, 3);
            else if (type == kTrayItemType_Macro || type == kTrayItemType_MacroHideName)
                for (int s = 0; s < 3; ++s) pktGetString(p);
        }
        if (pktGetBits(p, 1)) pktGetBits(p, 32), pktGetBits(p, 32);
    }
    pktFree(p);
    return ids;
}

TEST_F(TrayWindow, DraggingOntoAFilledSlotSwapsAndSendsTwice) {
    received();
    addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    addPower("Kelumbra", kPowerType_Click, kTargetType_Foe);
    trayobj_InitPower(slotOf(0, 3, true), 0, 0, 0);
    trayobj_InitPower(slotOf(0, 7, true), 1, 0, 0);
    TrayObj* from = traySlotGet(me, kTrayKind_Main, 0, 3);
    trayObjStartDrag(from, nullptr, 0, 1.0f);
    EXPECT_EQ(sentCommands(), (std::vector<int>{CLIENTINP_RECEIVE_TRAYS})) << "sent with the source still filled";
    EXPECT_EQ(slotOf(0, 3)->type, kTrayItemType_None);
    EXPECT_EQ(sc.chat, (std::vector<std::string>{"15 DragPower"}));
    // The dragged power (iset 0) lands in slot 7, and the power that was there (iset 1) goes back
    // to slot 3. That one drop sends the trays twice.
    EXPECT_TRUE(traySlotDrop(me, 0, 7));
    EXPECT_EQ(sentCommands(), (std::vector<int>{CLIENTINP_RECEIVE_TRAYS, CLIENTINP_RECEIVE_TRAYS}));
    EXPECT_EQ(slotOf(0, 3)->iset, 1);
    EXPECT_EQ(slotOf(0, 7)->iset, 0);
    EXPECT_FALSE(trayDrag().dragging);
}

TEST_F(TrayWindow, RefusedDropsKeepTheDrag) {
    received();
    addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    trayobj_InitPower(slotOf(1, 0, true), 0, 0, 0);
    trayObjFromPower(nullptr, 0, 0);
    sc.chat.clear();
    EXPECT_FALSE(traySlotDrop(me, -1, 2));
    // Tray 1 already holds this power in slot 0, so a second one is refused in any other slot of
    // it; tray 2 doesn't hold it and takes it below.
    EXPECT_FALSE(traySlotDrop(me, 1, 5));
    EXPECT_EQ(sc.chat, (std::vector<std::string>{"3 CantControlServerTray", "3 ItemInTray"}));
    EXPECT_TRUE(trayDrag().dragging);
    EXPECT_TRUE(traySlotDrop(me, 2, 5));
    EXPECT_EQ(slotOf(2, 5)->type, kTrayItemType_Power);
    EXPECT_EQ(slotOf(1, 0)->type, kTrayItemType_Power) << "from outside the trays: nothing to swap back";
}

TEST_F(TrayWindow, TheDragSwitchStopsPowersOnly) {
    received();
    addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    UiFrontendHooks fe;
    fe.optionGet = [](int id) { return id == kOptionDisableDrag ? 1 : 0; };
    uiSetFrontendHooks(fe);
    trayobj_InitPower(slotOf(0, 0, true), 0, 0, 0);
    trayobj_Init(false, slotOf(0, 1, true), "emote wave", "Wave", nullptr);
    trayObjStartDrag(traySlotGet(me, kTrayKind_Main, 0, 0), nullptr, 0, 1.0f);
    EXPECT_FALSE(trayDrag().dragging);
    EXPECT_EQ(slotOf(0, 0)->type, kTrayItemType_Power);
    trayObjStartDrag(traySlotGet(me, kTrayKind_Main, 0, 1), nullptr, 0, 1.0f);
    EXPECT_TRUE(trayDrag().dragging);
    // A drop in the world puts a macro back where it came from.
    trayDrag().obj.trayKind = kTrayKind_Main;
    // The origin is set by hand to tray 0, slot 1, where the macro was lifted; putting back fills
    // the slot that the dragged object itself names.
    trayDrag().obj.trayNum = 0;
    trayDrag().obj.slotNum = 1;
    trayDragPutBack();
    EXPECT_EQ(slotOf(0, 1)->type, kTrayItemType_Macro);
    EXPECT_FALSE(trayDrag().dragging);
}

TEST_F(TrayWindow, AJustFiredIconGrowsBackAndSparkles) {
    TrayObj obj{};
    trayobj_InitPower(&obj, 0, 0, 0);
    obj.scale = 1.0f;
    // Just fired: the fraction floor 0.1 gives 0.55, reached at 0.1 a thirtieth.
    for (int i = 0; i < 10; ++i) trayIconGrow(&obj, 0.55f, 1.0f);
    // From 1.0 down to 0.55 is 4.5 steps of 0.1, so the fifth call is held at the target and the
    // rest change nothing. A target below full size doesn't set the grown flag.
    EXPECT_FLOAT_EQ(obj.scale, 0.55f);
    EXPECT_FALSE(obj.displayState & kTrayObjGrown);
    trayIconGrow(&obj, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(obj.scale, 0.75f);
    for (int i = 0; i < 5; ++i) trayIconGrow(&obj, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(obj.scale, 1.0f);
    EXPECT_TRUE(obj.displayState & kTrayObjGrown);
    int frames = 0;
    while (traySparkleStep(&obj, 1.0f)) ++frames;
    // Thirteen steps reach 1.95 and answer true; the fourteenth would pass 2, so it answers false,
    // isn't counted and clears the grown flag.
    EXPECT_EQ(frames, 13) << "0.15 a thirtieth up to 2";
    EXPECT_FALSE(obj.displayState & kTrayObjGrown);
}

TEST_F(TrayWindow, WhichTrayEachRowShows) {
    const struct {
        // A bit mask in which bit n stands for tray n: 5 is binary 101, so trays 0 and 2 show,
        // with no empty row between them.
        int sticky;
        bool serverLayout;
        int rows;
        std::vector<int> shows;
    } cases[] = {
        {1, false, 1, {0}},
        {3, false, 2, {0, 1}},
        {5, false, 2, {0, 2}},           // the second alternate moves down
        {7, true, 4, {0, 1, 2, -1}},      // server-tray powers: the topmost row
        {1, true, 1, {-1}},               // the server tray alone
    };
    for (const auto& c : cases) {
        trayModel().stickyFlags = c.sticky;
        std::vector<int> got;
        // The server tray, -1, comes in the last row: row 3 of 4, or row 0 when there is just one,
        // where it takes the place of tray 0.
        for (int i = 0; i < c.rows; ++i) got.push_back(trayWindowRowShows(i, c.rows, c.serverLayout));
        EXPECT_EQ(got, c.shows) << c.sticky << " " << c.serverLayout;
    }
}

TEST_F(TrayWindow, HeightJumpsFirstThenSteps) {
    // A height of 0 goes straight to the full height, 50 a row at scale 1. After that a thirtieth
    // moves it by at most 10 times the scale: 100 becomes 110 on the way to 150, while 145 stops
    // at 150, not 155.
    EXPECT_EQ(trayWindowHeightStep(0, 2, 1.0f, 1.0f), 100);
    EXPECT_EQ(trayWindowHeightStep(100, 3, 1.0f, 1.0f), 110);
    EXPECT_EQ(trayWindowHeightStep(145, 3, 1.0f, 1.0f), 150);
    EXPECT_EQ(trayWindowHeightStep(150, 1, 1.5f, 1.0f), 135) << "15 a thirtieth at scale 1.5";
    EXPECT_EQ(trayWindowHeightStep(80, 1, 1.0f, 1.0f), 70);
}

TEST_F(TrayWindow, AMacroLabelIsDrawnAsThePlayerTypedIt) {
    // "Wave" is a key the locale knows: a player's name is neither looked up nor a format.
    ScopedMessages words{"\"Wave\", \"Hello there\"\r\n", ""};
    appInstallProgram();
    cmdGameInit();
    playerCmdsInstallHandlers();
    received();
    const struct {
        const char* typed;
        const char* label;  // its first five characters
    } cases[] = {{"Ab%sdef", "Ab%sd"}, {"99%", "99%"}, {"Wave", "Wave"}};
    for (const auto& c : cases) cmdParse((std::string("macro ") + c.typed + " emote wave").c_str(), 0, 0);
    // The macros fill slots 0, 1 and 2 in turn, so a macro in slot 2 means all three commands were
    // taken.
    ASSERT_EQ(slotOf(0, 2)->type, kTrayItemType_Macro);
    ReferenceScreen screen;
    openWindowAt(kWdwTray, 300, 600, 440, 50);
    uitest::GlyphTexts drawn;
    trayWindow();
    const std::vector<std::string> lines = drawn.take();
    for (const auto& c : cases)
        EXPECT_THAT(lines, testing::Contains(std::string(c.label))) << c.typed;
    // Contains compares whole lines, so this refuses a line that is just %s, not the expected
    // Ab%sd.
    EXPECT_THAT(lines, testing::Not(testing::Contains(std::string("%s"))));
    EXPECT_THAT(lines, testing::Not(testing::Contains(std::string("Hello there"))));
    toolTipsResetForTests();  // the slots' named tips
    cmdGameResetForTests();
}

}  // namespace

namespace {

// Adds nothing of its own: the menu tests get the same set-up and hook reset under a separate
// name.
class TrayMenu : public TrayWindow {};

TEST_F(TrayMenu, HelpNamesUsesLeftAndRemove) {
    received();
    BasePower* def = addPower("Saroveth", kPowerType_Click, kTargetType_Foe);
    def->pchDisplayShortHelp = "SarovethShortHelp";
    trayobj_InitPower(slotOf(0, 4, true), 0, 0, 0);
    trayobj_Init(false, slotOf(0, 5, true), "emote wave", "Wave", nullptr);
    // Copies, since removal empties the slot itself and the stale cases below need objects that
    // differ from it.
    TrayObj power = *traySlotGet(me, kTrayKind_Main, 0, 4);
    TrayObj macro = *traySlotGet(me, kTrayKind_Main, 0, 5);
    TrayObj insp{};
    trayobj_InitInspiration(&insp, 0, 0);
    const struct {
        TrayObj* obj;
        const char* help;
        const char* name;
    } cases[] = {{&power, "SarovethShortHelp", "Saroveth"}, {&macro, "emote wave", "Wave"}, {&insp, "EmptySlot", "EmptySlot"},
                 {nullptr, "UNKNOWN", "UNKNOWN"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(trayObjHelpText(c.obj), c.help);
        EXPECT_STREQ(trayObjName(c.obj), c.name);
    }
    // The uses-left line only for a power with charges or a usage time.
    EXPECT_EQ(trayObjUseLimited(&power), 0);
    def->iNumCharges = 3;
    powerAt(0)->iChargesLeft = 2;
    EXPECT_NE(trayObjUseLimited(&power), 0);
    EXPECT_STREQ(trayObjUsesLeftText(&power), "PowerUsesLeft");
    // Remove empties the slot only while it holds the same object, and sends the trays.
    TrayObj stale = power;
    // Same slot but another ipow: the copy no longer matches what the slot holds, so the power
    // stays and nothing is sent.
    stale.ipow = 3;
    trayCMRemove(&stale);
    EXPECT_EQ(slotOf(0, 4)->type, kTrayItemType_Power);
    EXPECT_EQ(takeSent(), "");
    trayCMRemove(&power);
    EXPECT_EQ(slotOf(0, 4)->type, kTrayItemType_None);
    EXPECT_FALSE(takeSent().empty());
    TrayObj otherMacro = macro;
    // Macros are compared by command too: the slot and the name Wave agree, the command doesn't,
    // so nothing is removed.
    std::strcpy(otherMacro.command, "emote bow");
    trayCMRemove(&otherMacro);
    EXPECT_EQ(slotOf(0, 5)->type, kTrayItemType_Macro);
    trayCMRemove(&macro);
    EXPECT_EQ(slotOf(0, 5)->type, kTrayItemType_None);
}

}  // namespace
