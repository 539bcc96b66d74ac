// The world clicks in the running client: a location-targeted power fired from the console shows
// the targeting effect under the cursor in the interface's frame, a door request raises the wait
// cursor, the map server's visit locations and base interaction reach the click code, and a
// salvage stack, an inspiration or an enhancement dragged onto a storage bin goes to the map
// server as its storage command.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "character/boost.h"
#include "character/character.h"
#include "character/genericinv.h"
#include "character/powerdefs.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "entity/entity.h"
#include "entity/tray.h"
#include "file/file.h"
#include "fx/fxengine.h"
#include "fx/fxinfo.h"
#include "hud/activate.h"
#include "hud/traywindow.h"
#include "program.h"
#include "protocol/mapcmds.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uicursor.h"
#include "widgets/uiworldclick.h"

namespace {

using namespace clienttest;

// Each test talks to the client through `server`. The fixture owns the heap-allocated definitions
// in `defs`, and the character's power set is built from them, so they have to outlive the
// character. `seen` marks how far into the server's command log the test has read.
class WorldClicks : public Program {
protected:
    maptest::MapServer server;

    // Order matters here. The drag and the pick are cancelled first, so the UI frame can end the
    // targeting effect by its normal path while the effect system still holds its data. The
    // character goes next, then the definitions its powers were built from, and the session last.
    void TearDown() override {
        trayObjClearDrag();
        activateResetForTests();
        uiFrame();  // the cancelled pick takes its effect with it
        fxDeleteAll();
        fxInfoFreeAll();
        fileResetForTests();
        if (me && me->pchar) {
            eaDestroyEx(&me->pchar->salvageInv, nullptr);
            // The reference to the array element lets the null reach the character itself, so
            // character_Destroy does not find a pointer to a boost already deleted.
            for (Boost*& b : me->pchar->boosts) {
                delete b;
                b = nullptr;
            }
            character_Destroy(me->pchar);
            character_Free(me->pchar);
            // leave() still runs after this, and must not find the freed character through the
            // entity.
            me->pchar = nullptr;
        }
        for (BasePower* d : defs) {
            eaiDestroy(&d->pAffected);
            delete d;
        }
        trayModelResetForTests();
        leave();
        Program::TearDown();
    }

    // The player in the game, owning one power set of the given powers.
    void enter(const std::vector<std::pair<const char*, TargetType>>& powers) {
        // A failed ASSERT returns from enter() alone, not from the test that called it.
        me = enterGame(server);
        ASSERT_NE(me, nullptr);
        ASSERT_NE(me->pchar, nullptr);
        setDef.pchName = "Nokarel_Arts";
        PowerSet* set = character_AddPowerSet(&setDef, me->pchar);
        for (const auto& [name, target] : powers) {
            BasePower* d = new BasePower{};
            // All three names share the caller's pointer and no copy is made here, so callers pass
            // string literals or other text that lives through TearDown.
            d->pchName = d->pchFullName = d->pchDisplayName = name;
            d->eType = kPowerType_Click;
            d->eTargetType = target;
            defs.push_back(d);
            powerset_AddPower(d, set, 0, nullptr);
        }
        // Throws away the commands that entering the game produced, so a later count covers just
        // what the test itself caused.
        received();
    }
    std::vector<maptest::ClientCommand> received() { return commandsSince(server, seen); }
    // This consumes every new command, including those with other ids. Asking for a second id
    // afterwards finds nothing that arrived before the first call.
    std::vector<maptest::ClientCommand> receivedOf(int id) {
        std::vector<maptest::ClientCommand> out;
        for (const auto& c : received())
            if (c.id == id) out.push_back(c);
        return out;
    }

    // The effect files of the game folder, loaded as the start-up loads them.
    void defineEffects(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            const std::filesystem::path file = std::filesystem::path(game.path()) / "data/fx" / name;
            std::filesystem::create_directories(file.parent_path());
            // The temporary stream closes at the end of this statement, so the file is complete on
            // disk before the loader reads it.
            std::ofstream(file) << "FxInfo\nCondition\nOn Time\nEvent\nEName E\nGeom Parent\nEnd\nEnd\nEnd\n";
        }
        // The file layer is started afresh after the writing, so that the load below finds the new
        // files.
        fileResetForTests();
        fileDataDirInit();
        ASSERT_TRUE(fxLoadFxInfos());
    }
    // The clock moves first, then input is read, then the menus run. A key pressed before the call
    // therefore acts within this same frame.
    static void uiFrame() {
        maptest::TestClock::advanceMs(kFrameMs);
        inpUpdate();
        serve_menus();
    }
    // The name of the live effect of a handle; empty without one.
    static std::string effectName(int handle) {
        // Handle 0 means no effect. A handle whose effect no longer exists also gives an empty
        // name, which is how a test can tell that an effect was killed.
        const FxObject* fx = handle ? fxFromHandle(uint32_t(handle)) : nullptr;
        return fx && fx->info && fx->info->name ? fx->info->name : "";
    }

    Entity* me = nullptr;
    BasePowerSet setDef{};
    std::vector<BasePower*> defs;
    size_t seen = 0;
};

TEST_F(WorldClicks, ALocationPowerShowsTheTargetingEffectUntilThePickEnds) {
    defineEffects({"GENERIC/TARGETINGFX.FX", "GENERIC/TARGETINGFXWAYOUT.FX", "GENERIC/TARGETINGFXOUTOFRANGE.FX"});
    enter({{"Saroveth", kTargetType_Location}});
    ASSERT_TRUE(menuIsCurrent(MENU_GAME));
    uiFrame();
    EXPECT_EQ(cursorState().targetFx, 0) << "no pick, no effect";

    cmdParseDefault("powexec_name saroveth");
    ASSERT_TRUE(trayPickPending());
    uiFrame();
    const int shown = cursorState().targetFx;
    ASSERT_NE(shown, 0);
    // The shared part of the three names is enough here, as the first frame may show whichever of
    // them fits the cursor's position.
    EXPECT_NE(effectName(shown).find("TARGETINGFX"), std::string::npos) << effectName(shown);
    // The mode the frame's placement left decides the effect shown in the next one.
    uiFrame();
    EXPECT_EQ(effectName(cursorState().targetFx),
              cursorState().targetMode == kPickInRange ? "GENERIC/TARGETINGFX.FX"
              : cursorState().targetMode == kPickNoPoint ? "GENERIC/TARGETINGFXWAYOUT.FX"
                                                         : "GENERIC/TARGETINGFXOUTOFRANGE.FX");

    // Escape ends the pick: the effect goes with it.
    const int last = cursorState().targetFx;
    // The key is held across the whole frame, since input is sampled inside uiFrame(). The handle
    // was saved beforehand because targetFx drops to 0 once the pick ends.
    Keyboard::get().press(INP_ESCAPE, cmdControlClockMs());
    uiFrame();
    Keyboard::get().release(INP_ESCAPE, cmdControlClockMs());
    EXPECT_FALSE(trayPickPending());
    uiFrame();
    EXPECT_EQ(cursorState().targetFx, 0);
    EXPECT_EQ(effectName(last), "") << "killed, not left in the world";
}

TEST_F(WorldClicks, ADoorRequestRaisesTheWaitCursor) {
    enter({});
    uiFrame();
    EXPECT_FALSE(cursorWaitActive());
    cmdParseDefault("enterdoor 10 0 20 Veraviri_Gate");
    EXPECT_EQ(receivedOf(CLIENTINP_ENTER_DOOR).size(), 1u);
    uiFrame();
    EXPECT_TRUE(cursorWaitActive()) << "the frame after the request shows the wait cursor";
}

TEST_F(WorldClicks, TheServersVisitLocationsAreTheOnesAClickReaches) {
    enter({});
    ASSERT_NE(worldClickHooks().visitLocation, nullptr);
    EXPECT_FALSE(worldClickHooks().visitLocation("Veraviri_Gate"));
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_TASK_VISITLOCATION_UPDATE);
        // The count of names that follow: 2 here, matching the two strings.
        pktSendBitsPack(p, 1, 2);
        pktSendString(p, "Veraviri_Gate");
        pktSendString(p, "Nokarel_Spire");
    }));
    // Names match whatever their case, but as a whole: "veraviri_gate" is found, while the bare
    // prefix "Veraviri" is not.
    struct Case {
        const char* name;
        bool visit;
    } cases[] = {{"Veraviri_Gate", true}, {"veraviri_gate", true}, {"Nokarel_Spire", true}, {"Veraviri", false}};
    for (const Case& c : cases) EXPECT_EQ(worldClickHooks().visitLocation(c.name), c.visit) << c.name;
}

TEST_F(WorldClicks, ItemsDroppedOnABinGoToTheServersStorageCommands) {
    enter({});
    Character* c = me->pchar;
    // The storage window the server opens shows its bin to the drop.
    ASSERT_TRUE(receive([](Packet* p) {
        pktSendBitsPack(p, 1, SERVER_UPDATE_BASE_INTERACT);
        pktSendBitsPack(p, 1, 1);
        pktSendBitsPack(p, 5, 9);
        pktSendBitsPack(p, 3, 14);
    }));
    EXPECT_EQ(worldClickHooks().storageWindowBin(), 9);
    worldClickHooks().setStorageWindowBin(12);
    EXPECT_EQ(worldClickHooks().storageWindowBin(), 12);

    // A salvage stack of 7, an inspiration at column 1 row 0 and a combined enhancement in slot 2.
    Salvage gear{};
    gear.pchName = "Veraviri_Gear";
    c->salvageCapacity = 10;
    genericinv_SetItem(0, &c->salvageInv, c, kInventoryType_Salvage, &gear, 7, "test");
    BasePower insp{};
    insp.pchName = insp.pchFullName = "Nokarel_Spark";
    c->inspirationCols = 2;
    c->inspirationRows = 1;
    // The array is laid out by column with a stride of kInspirationRowsMax, not of the character's
    // own row count. Column 1, row 0 is therefore element kInspirationRowsMax.
    c->inspirations[1 * kInspirationRowsMax + 0] = &insp;
    BasePower boostDef{};
    boostDef.pchName = boostDef.pchFullName = "Veraviri_Lens";
    // Four slots make indices 0 to 3 valid, so slot 2 below is in range.
    c->boostInventorySize = 4;
    c->boosts[2] = new Boost{};
    c->boosts[2]->ppowBase = &boostDef;
    c->boosts[2]->iLevel = 24;
    c->boosts[2]->iNumCombines = 1;
    received();

    const BaseItem bin{12, kBinSalvage, 0, false};
    // Runs one whole drag through the installed hooks and returns what was held. The checks are
    // EXPECTs because gtest's ASSERT cannot be used in a function that returns a value.
    auto drop = [&](TrayObj obj) {
        obj.scale = 1;
        trayObjStartDrag(&obj, nullptr, 0, 1.0f);
        TrayDrag drag{};
        EXPECT_TRUE(worldClickHooks().dragging(&drag));
        EXPECT_TRUE(worldClickHooks().slotHolds(&drag)) << "type " << drag.type;
        // Salvage asks for 10000, far above the 7 held, and the command checked below carries 7:
        // the request is cut down to the stack. The same bin serves all three drops, so the kind
        // of item dragged decides which command goes out.
        worldClickHooks().binStore(&drag, &bin, drag.type == kTraySalvage ? 10000 : 1);
        trayObjClearDrag();
        return drag;
    };
    TrayObj salvage{};
    salvage.type = kTrayItemType_Salvage;
    salvage.invIndex = 0;
    EXPECT_EQ(drop(salvage).amount, 7) << "the whole stack is what is held";
    auto sent = receivedOf(CLIENTINP_BASESTORE_ADJ_SALVAGE_FROM_INV);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values, (std::vector<uint32_t>{12, 0, 7})) << "bin 12, into it, 7";
    EXPECT_EQ(sent[0].text, "Veraviri_Gear");

    TrayObj inspiration{};
    inspiration.type = kTrayItemType_Inspiration;
    inspiration.trayKind = inspiration.trayNum = inspiration.slotNum = -1;
    inspiration.iset = 1;
    inspiration.ipow = 0;
    drop(inspiration);
    sent = receivedOf(CLIENTINP_BASESTORAGE_ADJ_INSPIRATION_FROM_INV);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values, (std::vector<uint32_t>{12, 0, 1, 1, 0})) << "one, from column 1 row 0";

    TrayObj enhancement{};
    enhancement.type = kTrayItemType_Enhancement;
    enhancement.itemIndex = 2;
    EXPECT_EQ(drop(enhancement).combineCount, 1) << "a combined enhancement asks before a gift";
    sent = receivedOf(CLIENTINP_BASESTORAGE_ADJ_ENHANCEMENT_FROM_INV);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].values, (std::vector<uint32_t>{12, 0, 1, 2, 24, 1})) << "one, slot 2, level 24, 1 combine";

    // An emptied source holds nothing to store.
    c->boosts[2]->ppowBase = nullptr;
    // The drag still starts and is still reported. It is slotHolds that notices the slot no longer
    // has a power behind it.
    trayObjStartDrag(&enhancement, nullptr, 0, 1.0f);
    TrayDrag gone{};
    ASSERT_TRUE(worldClickHooks().dragging(&gone));
    EXPECT_FALSE(worldClickHooks().slotHolds(&gone));
    trayObjClearDrag();
    // `insp` is a local that dies with this test, while the character lives until TearDown, so the
    // pointer must not stay behind.
    c->inspirations[1 * kInspirationRowsMax + 0] = nullptr;
}

}  // namespace

// The frame's cursor is rebuilt when the shell's last built cursor changes under it, as the
// two-colour setting typed at the console does; an unchanged one is not.
TEST_F(WorldClicks, TheTwoColourSettingRebuildsTheFramesCursor) {
    struct Count {
        int built = 0, basic = 0;
    };
    // Static because lambdas without captures cannot use an ordinary local. The reset on the next
    // line keeps counts from an earlier run in the same process out of this one.
    static Count count;
    count = {};
    CursorBackend b;
    b.clear = [] {};
    b.compose = [](AtlasTex*, int, int, int, int, float) {};
    b.build = [](int, int) {
        ++count.built;
        return reinterpret_cast<PlatCursor*>(uintptr_t(0x1000));
    };
    b.system = [](int) {
        ++count.basic;
        return reinterpret_cast<PlatCursor*>(uintptr_t(0x2000));
    };
    b.set = [](PlatCursor*) {};
    b.destroy = [](PlatCursor*) {};
    b.show = [](bool) {};
    b.systemSize = [] { return 32; };
    const int savedCache = g_gameVars.cursorcache, savedBasic = g_gameVars.compatibleCursors;
    g_gameVars.cursorcache = 0;
    g_gameVars.compatibleCursors = 0;
    cursorResetForTests();
    // The backend is a local of this test, so it has to be detached again before the function
    // returns.
    cursorSetBackend(&b);
    enter({});
    uiFrame();
    uiFrame();
    // Start-up may build more than one cursor, so the checks below compare with this count instead
    // of a fixed number.
    const int first = count.built;
    EXPECT_GE(first, 1);
    uiFrame();
    EXPECT_EQ(count.built, first) << "the same cursor is not built again";

    cmdParseDefault("compatibleCursors 1");
    uiFrame();
    EXPECT_EQ(count.basic, 1) << "the basic cursor the frame after the switch";
    cmdParseDefault("compatibleCursors 0");
    uiFrame();
    // Both switches together add one build. If `first` was 1, the total is now 2, which also shows
    // that the frame with the basic cursor built no picture.
    EXPECT_EQ(count.built, first + 1) << "and the picture again after it";

    // The cursor state is reset while the counting backend is still attached, and the backend is
    // removed after that.
    cursorResetForTests();
    cursorSetBackend(nullptr);
    g_gameVars.cursorcache = savedCache;
    g_gameVars.compatibleCursors = savedBasic;
}
