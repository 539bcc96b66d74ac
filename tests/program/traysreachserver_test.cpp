// The trays, targeting and power activation in the running client: console commands typed as
// key binds and macros would run them, through the command handlers of the game protocol into
// the HUD's installs, and out to the loopback map server as its client commands; the entity
// code's and the interface's calls reaching the HUD through the tables it filled at start-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/language/msgstore.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entpick.h"
#include "entity/entplayer.h"
#include "entity/entplayerfull.h"
#include "entity/entservices.h"
#include "entity/enttargetsvc.h"
#include "entity/tray.h"
#include "hud/activate.h"
#include "hud/targeting.h"
#include "hud/trays.h"
#include "hud/traywindow.h"
#include "program.h"
#include "social/chatinput.h"
#include "social/chatwindow.h"
#include "social/textlink.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapservices.h"
#include "support/packetcopy.h"
#include "graphics/atlas.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uicursor.h"
#include "widgets/uimouse.h"
#include "widgets/uitooltip.h"
#include "widgets/uiworldclick.h"

namespace {

using namespace clienttest;

class TraysReachServer : public Program {
protected:
    maptest::MapServer server;

    void TearDown() override {
        if (me && me->pchar) {
            character_Destroy(me->pchar);
            character_Free(me->pchar);
            me->pchar = nullptr;
        }
        for (BasePower* d : defs) {
            eaiDestroy(&d->pAffected);
            delete d;
        }
        trayModelResetForTests();
        targetResetForTests();
        activateResetForTests();
        trayWindowResetForTests();
        mouseResetForTests();
        leave();
        Program::TearDown();
    }

    // The player in the game with one power set holding the given powers, its trays as the
    // full update leaves them (an empty set read whole).
    void enter(const std::vector<std::pair<const char*, TargetType>>& powers) {
        me = enterGame(server);
        ASSERT_NE(me, nullptr);
        ASSERT_NE(me->pchar, nullptr);
        std::snprintf(me->authName, sizeof me->authName, "%s", "veraviri");
        setDef.pchName = "Nokarel_Arts";
        PowerSet* set = character_AddPowerSet(&setDef, me->pchar);
        for (const auto& [name, target] : powers) {
            BasePower* d = new BasePower{};
            d->pchName = d->pchFullName = d->pchDisplayName = name;
            d->eType = kPowerType_Click;
            d->eTargetType = target;
            d->iServerTrayPriority = std::strcmp(name, "Ulmavi_Call") == 0 ? 4 : 0;
            defs.push_back(d);
            powerset_AddPower(d, set, 0, nullptr);
        }
        received();  // what entering the game sent
    }
    // The client commands the server received since the last call.
    std::vector<maptest::ClientCommand> received() { return commandsSince(server, seen); }
    static std::vector<int> ids(const std::vector<maptest::ClientCommand>& cs) {
        std::vector<int> out;
        for (const auto& c : cs) out.push_back(c.id);
        return out;
    }

    Entity* me = nullptr;
    BasePowerSet setDef{};
    std::vector<BasePower*> defs;
    size_t seen = 0;
};

TEST_F(TraysReachServer, MacroSlotPowerByNameAndTheStickyStep) {
    enter({{"Saroveth", kTargetType_Caster}});
    cmdParseDefault("macroslot 23 Wave \"emote wave\"");
    cmdParseDefault("powexec_name saroveth");
    cmdParseDefault("alttraysticky");
    const auto cs = received();
    ASSERT_EQ(ids(cs), (std::vector<int>{CLIENTINP_RECEIVE_TRAYS, CLIENTINP_ACTIVATE_POWER, CLIENTINP_TRAY_MODE}));
    // The macro went into tray 2, slot 3: the 24th slot's type is a macro.
    const auto& set = cs[0].values;
    EXPECT_EQ(set[5 + 23], uint32_t(kTrayItemType_Macro));
    EXPECT_EQ(cs[0].text, "|emote wave|Wave|");
    EXPECT_EQ(cs[1].values, (std::vector<uint32_t>{0, 0, 0, uint32_t(me->serverId), uint32_t(me->uniqueId)}));
    EXPECT_EQ(cs[2].values, (std::vector<uint32_t>{1}));
    // "macroslot -5" names no slot.
    cmdParseDefault("macroslot -5 Bow \"emote bow\"");
    EXPECT_TRUE(received().empty());
}

TEST_F(TraysReachServer, AMacroDoesNotRunAnotherMacroFromASlot) {
    enter({{"Saroveth", kTargetType_Caster}});
    cmdParseDefault("macroslot 0 Loop \"powexec_slot 1\"");
    cmdParseDefault("macroslot 1 Fire \"powexec_slot 3\"");
    trayobj_InitPower(tray_GetObj(me->pl->tray, kTrayKind_Main, 0, 0, 2, true), 0, 0, 0);
    received();
    // The macro in slot 1 names itself: run from the key it fires nothing more.
    cmdParseDefault("powexec_slot 1");
    EXPECT_TRUE(received().empty());
    // The macro in slot 2 fires the power in slot 3.
    cmdParseDefault("powexec_slot 2");
    EXPECT_EQ(ids(received()), (std::vector<int>{CLIENTINP_ACTIVATE_POWER}));
}

TEST_F(TraysReachServer, AbortCancelsTheWindupQueueStanceAndDefault) {
    enter({{"Saroveth", kTargetType_Foe}});
    me->pchar->stancePower = me->pchar->powerSets[0]->ppPowerList[0];
    me->pchar->autoPower = me->pchar->stancePower;
    cmdParseDefault("powexec_abort");
    const auto cs = received();
    EXPECT_EQ(ids(cs), (std::vector<int>{CLIENTINP_CANCEL_WINDUP_POWER, CLIENTINP_CANCEL_QUEUED_POWER,
                                         CLIENTINP_STANCE, CLIENTINP_CLEAR_DEFAULT_POWER}));
    ASSERT_EQ(cs.size(), 4u);
    EXPECT_EQ(cs[2].values, (std::vector<uint32_t>{0}));
    EXPECT_EQ(me->pchar->stancePower, nullptr);
    EXPECT_EQ(me->pchar->autoPower, nullptr);
}

TEST_F(TraysReachServer, TheLowerSubsystemsReachTheHud) {
    enter({{"Saroveth", kTargetType_Caster}, {"Ulmavi_Call", kTargetType_Caster}});
    // The characters told the server tray's list of the power with a priority.
    ASSERT_EQ(trayModel().serverList.size(), 1u);
    EXPECT_EQ(trayModel().serverList[0].ipow, 1);
    // The entity code's target choice and the map link's reading of it.
    Entity* other = entCreate();
    other->serverId = 40;
    entFromServerId[40] = other;
    entSvcTarget().selectTarget(other);
    int id = 0;
    EXPECT_TRUE(commMapServices().currentTarget(&id));
    EXPECT_EQ(id, 40);
    entFree(other);
    EXPECT_FALSE(commMapServices().currentTarget(&id)) << "a freed entity stops being the target";
    EXPECT_EQ(id, 0);

    // A location power's pick: the cursor's placement reports a point in range; a click there
    // sends the location activation.
    defs[0]->eTargetTypeSecondary = kTargetType_Location;
    me->pchar->powerSets[0]->ppPowerList[0]->fRange = 80;
    cmdParseDefault("powexec_name Saroveth");
    ASSERT_TRUE(trayPickPending());
    worldClickHooks().targetingStep();
    EXPECT_EQ(cursorState().targetRange, 80);
    WorldPick pick{};
    pick.hitWorld = true;
    setVec3(pick.end, 20, 0, 0);
    MouseEvent down{};
    down.left = kMouseDown;
    mouseSetFrameForTests(&down, 1, 0, 0);
    targetPlacement(me, pick);
    mouseResetForTests();
    EXPECT_FALSE(trayPickPending());
    const auto cs = received();
    ASSERT_EQ(ids(cs), (std::vector<int>{CLIENTINP_ACTIVATE_POWER_AT_LOCATION}));
    EXPECT_EQ(cs[0].values[3], uint32_t(me->serverId)) << "a caster's location power is aimed at the caster";

    // The interface's world drop puts a dragged power back into its slot.
    trayobj_InitPower(tray_GetObj(me->pl->tray, kTrayKind_Main, 0, 1, 4, true), 0, 0, 0);
    trayObjStartDrag(traySlotGet(me, kTrayKind_Main, 1, 4), nullptr, 0, 1.0f);
    TrayDrag drag{};
    ASSERT_TRUE(worldClickHooks().dragging(&drag));
    EXPECT_EQ(drag.type, kTrayItemType_Power);
    EXPECT_TRUE(worldClickHooks().slotHolds(&drag));
    worldClickHooks().putBack(&drag);
    EXPECT_EQ(tray_GetObj(me->pl->tray, kTrayKind_Main, 0, 1, 4, false)->type, kTrayItemType_Power);
    EXPECT_FALSE(worldClickHooks().dragging(nullptr));
    EXPECT_EQ(ids(received()), (std::vector<int>{CLIENTINP_RECEIVE_TRAYS, CLIENTINP_RECEIVE_TRAYS}));

    // The server's tray add fills the first free slot of the shown rows and sends the trays.
    Packet* w = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(w, 1, 0);
    pktSendBitsPack(w, 1, 1);
    Packet* add = vtrtest::receivedCopy(w);
    commGameCmdHandler(SERVER_SEND_TRAY_ADD)(add, SERVER_SEND_TRAY_ADD);
    pktFree(add);
    pktFree(w);
    const TrayObj* first = tray_GetObj(me->pl->tray, kTrayKind_Main, 0, 0, 0, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->ipow, 1);
    EXPECT_EQ(ids(received()), (std::vector<int>{CLIENTINP_RECEIVE_TRAYS}));
}

}  // namespace

namespace {

// A power carried from a tray and let go over a chat window: its link joins the input line and
// the power stays in its slot.
TEST_F(TraysReachServer, APowerDroppedOnChatBecomesALinkAndStays) {
    enter({{"Saroveth", kTargetType_Caster}});
    trayobj_InitPower(tray_GetObj(me->pl->tray, kTrayKind_Main, 0, 1, 4, true), 0, 0, 0);
    trayObjStartDrag(traySlotGet(me, kTrayKind_Main, 1, 4), nullptr, 0, 1.0f);
    ASSERT_TRUE(chatWindowHooks().dragging());
    chatInputSetText("look: ");
    ASSERT_TRUE(chatWindowTakeDrop());
    EXPECT_EQ(chatInputText(), "look: " + textLinkPowerText(defs[0], 0));
    EXPECT_FALSE(chatWindowHooks().dragging());
    EXPECT_EQ(tray_GetObj(me->pl->tray, kTrayKind_Main, 0, 1, 4, false)->type, kTrayItemType_Power);
    EXPECT_FALSE(chatWindowTakeDrop());  // nothing carried any more
    chatInputSetText("");
    chatInputFocus(false);
}

// The tray window's own routine, frame after frame: a power put into a slot grows in and sparkles
// once when it reaches its full size; standing there ready, it does not sparkle again.
TEST_F(TraysReachServer, AGrownPowerSparklesOnceAndThenStandsStill) {
    enter({{"Saroveth", kTargetType_Caster}});
    windowInitAll(true);
    ASSERT_EQ(windowState(kWdwTray)->drawFunction, &trayWindow);
    windowSetMode(kWdwTray, kWdwOpen);
    windowSetDims(kWdwTray, 300, 500, 420, 50);
    TrayObj power{};
    trayobj_InitPower(&power, 0, 0, 0);
    trayObjCopy(tray_GetObj(me->pl->tray, kTrayKind_Main, 0, 0, 0, true), &power, false);
    int sparkles = 0;
    bool sparkling = false;
    for (int i = 0; i < 120; ++i) {
        frame(server);
        windowState(kWdwTray)->drawFunction();
        const TrayObj* obj = traySlotGet(me, kTrayKind_Main, 0, 0);
        ASSERT_NE(obj, nullptr);
        const bool now = (obj->displayState & kTrayObjGrown) != 0;
        sparkles += now && !sparkling;
        sparkling = now;
    }
    EXPECT_FLOAT_EQ(traySlotGet(me, kTrayKind_Main, 0, 0)->scale, 1.0f);
    EXPECT_EQ(sparkles, 1);
    EXPECT_FALSE(sparkling) << "the sparkle ended and stayed ended";
    windowSetMode(kWdwTray, kWdwClosed);
    toolTipsResetForTests();  // the slots' tooltips
}

// The tray window's row number is printed as a number: drawing the row looks nothing up as a
// message key.
TEST_F(TraysReachServer, TheRowNumberIsNoMessageKey) {
    enter({{"Saroveth", kTargetType_Caster}});
    windowInitAll(true);
    windowSetMode(kWdwTray, kWdwOpen);
    windowSetDims(kWdwTray, 300, 500, 420, 50);
    frame(server);
    windowState(kWdwTray)->drawFunction();  // the first frame's own set-up
    msMessageMissing = false;
    windowState(kWdwTray)->drawFunction();
    EXPECT_FALSE(msMessageMissing);
    windowSetMode(kWdwTray, kWdwClosed);
    toolTipsResetForTests();
}


// Stacked rows of the tray window are joined: each row below the topmost gets the two end pieces
// and the stretched middle on its top edge, in the window's colour at the window's fade; a single
// row has none. The rows come and go with the player's "alttraysticky" steps.
AtlasTex g_jointArt[3] = {{0, 8, 12, "Jelly_tray_edge_L.tga", 0, nullptr},
                          {0, 8, 12, "Jelly_tray_edge_R.tga", 0, nullptr},
                          {0, 4, 12, "Jelly_tray_meat.tga", 0, nullptr}};
AtlasTex* jointArt(const char* name) {
    for (AtlasTex& t : g_jointArt)
        if (std::strcmp(t.name, name) == 0) return &t;
    return atlasLoadTexture(name);
}

TEST_F(TraysReachServer, StackedRowsAreJoinedInTheWindowsColour) {
    enter({{"Saroveth", kTargetType_Caster}});
    windowInitAll(true);
    windowSetMode(kWdwTray, kWdwOpen);
    windowSetDims(kWdwTray, 300, 200, 440, 50);
    uiArtSetLookup(&jointArt);
    struct Joint {
        int pieces = 0;
        float left = 0, meatLeft = 0, meatRight = 0, right = 0;
        uint32_t rgba = 0;
    };
    const float savedStep = TIMESTEP;
    TIMESTEP = 1;
    // The window grows to its rows over frames; the joints are counted once it has.
    const auto joints = [&] {
        for (int i = 0; i < 100; ++i) {
            TIMESTEP = 1;
            spriteListReset();
            windowState(kWdwTray)->drawFunction();
            float wx = 0, wy = 0, wz = 0, ww = 0, wh = 0, ws = 1;
            uint32_t wc = 0, wb = 0;
            if (windowGetDims(kWdwTray, &wx, &wy, &wz, &ww, &wh, &ws, &wc, &wb) &&
                std::abs(wh - float(trayRowsShownCount()) * 50 * ws) < 0.5f)
                break;
        }
        // Each joint files its left end first, then its right end and its middle.
        std::vector<Joint> found;
        for (int i = 0; i < spriteListCount(); ++i) {
            const SpriteRecord* r = spriteListGet(i);
            const int piece = int(r->atlasTexture - g_jointArt);
            if (piece < 0 || piece > 2) continue;
            if (piece == 0 || found.empty()) found.emplace_back();
            Joint& j = found.back();
            ++j.pieces;
            j.rgba = r->rgba[0];
            if (piece == 0) j.left = r->x0;
            if (piece == 1) j.right = r->x1;
            if (piece == 2) j.meatLeft = r->x0, j.meatRight = r->x1;
        }
        spriteListReset();
        return found;
    };
    frame(server);
    float x = 0, y = 0, z = 0, w = 0, h = 0, scale = 1;
    uint32_t colour = 0, back = 0;
    ASSERT_TRUE(windowGetDims(kWdwTray, &x, &y, &z, &w, &h, &scale, &colour, &back));
    EXPECT_TRUE(joints().empty()) << "one row: nothing to join";
    for (const int rows : {2, 3}) {
        cmdParse("alttraysticky", 0, 0);
        ASSERT_EQ(trayRowsShownCount(), rows);
        const std::vector<Joint> found = joints();
        ASSERT_EQ(found.size(), size_t(rows - 1)) << rows << " rows";
        for (const Joint& j : found) {
            EXPECT_EQ(j.pieces, 3);
            EXPECT_EQ(j.rgba, (colour & 0xffffff00u) | 0xffu) << "the window's colour, the open window's full alpha";
            EXPECT_LT(j.left, j.meatLeft);
            EXPECT_LT(j.meatRight, j.right) << "the middle stretches between the ends";
        }
    }
    uiArtSetLookup(nullptr);
    TIMESTEP = savedStep;
    windowSetMode(kWdwTray, kWdwClosed);
    toolTipsResetForTests();
}

}  // namespace

namespace {

// The tray window's "+" button and the typed command open the extra trays one by one; with all
// eight open there is no ninth.
TEST_F(TraysReachServer, ShowNewTrayOpensTheNextClosedExtraTray) {
    enter({});
    for (int id = kWdwTray1; id <= kWdwTray8; ++id) windowSetMode(id, kWdwClosed);
    windowSetMode(kWdwTray1 + 1, kWdwOpen);  // one the player opened earlier
    cmdParse("showNewTray", 0, 0);
    EXPECT_EQ(windowGetMode(kWdwTray1), kWdwGrowing);
    cmdParse("showNewTray", 0, 0);
    EXPECT_EQ(windowGetMode(kWdwTray1 + 2), kWdwGrowing) << "the open one is passed over";
    for (int i = 0; i < 8; ++i) cmdParse("showNewTray", 0, 0);
    for (int id = kWdwTray1; id <= kWdwTray8; ++id) EXPECT_NE(windowGetMode(id), kWdwClosed) << id;
    for (int id = kWdwTray1; id <= kWdwTray8; ++id) windowSetMode(id, kWdwClosed);
}

}  // namespace
