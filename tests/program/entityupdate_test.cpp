// A map server sends one entity update with the own player, an NPC and an entity of a type
// name, written field by field as the map server writes them; the program reads it through its
// own installs to the last bit (the game command behind the body is read too), and each entity
// wears its look on a sequencer of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "app/renderqueue.h"
#include "app/services.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/origins.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "costume/costume.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "entity/clientload.h"
#include "entity/entgfx.h"
#include "entity/entplayer.h"
#include "entity/entseq.h"
#include "entity/initclient.h"
#include "entity/motion.h"
#include "file/conprint.h"
#include "file/file.h"
#include "graphics/gfxframe.h"
#include "hud/trays.h"
#include "program.h"
#include "protocol/mapcmds.h"
#include "support/ownplayerfull.h"
#include "support/ownplayerupdate.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "hud/statuswindow.h"
#include "widgets/uitooltip.h"
#include "../graphics/queuerecorder.h"

namespace {

using namespace clienttest;
using namespace ownplayer;

std::vector<std::string>& console() {
    static std::vector<std::string> lines;
    return lines;
}

const char* typeName(Entity* e) {
    const EntSeqData* d = e ? entSeqData(e->seq) : nullptr;
    return d && d->type ? d->type->name : "";
}

class EntityUpdateSession : public Program {
protected:
    void SetUp() override {
        Program::SetUp();
        writeGameData(game);
        fileResetForTests();
        fileDataDirInit();
        // The loading stages' sequencer, body-part, costume and NPC steps.
        svcAnimation().loadStateBits();
        svcAnimation().loadGraphicsTrees();
        entTypeLoadAll();
        svcAnimation().loadSequencers();
        entSvcLoad().loadBodyParts();
        costumeMenu_BuildTables();
        entSvcLoad().loadNpcs();
        hero_.pchName = "Class_Veravi";
        eaPush(&g_CharacterClasses.ppClasses, &hero_);
        origin_.pchName = "Zuvari";
        eaPush(&g_CharacterOrigins.ppOrigins, &origin_);
        console().clear();
        conSetLinePrinter([](const char* line) { console().emplace_back(line); });
    }
    void TearDown() override {
        conSetLinePrinter(nullptr);
        leave();
        // The full updates set the HUD's tray model (its sticky rows among them); the tests
        // after these start from none.
        trayModelResetForTests();
        entClientFreeAll();
        eaDestroy(&g_CharacterClasses.ppClasses);
        eaDestroy(&g_CharacterOrigins.ppOrigins);
        fileResetForTests();
        Program::TearDown();
    }
    // The scene entered and the one entity update read, with the server values the link knows
    // from an earlier session of the process.
    bool receiveTheUpdate() {
        server.shortcuts = {{1, "neterrorcorrection"}, {2, "speed_scale"}, {3, "notimeout"}, {4, "client_pos_id"}};
        server.types = {{1, "i"}, {2, "f"}, {3, "i"}, {4, "i"}};
        if (!commConnectMapserver("127.0.0.1", server.port(), kCookie) || !commRequestScene(1)) return false;
        server.send(SERVER_UPDATE, &updateMessage);
        frame(server);
        return true;
    }
    maptest::MapServer server;
    CharacterClass hero_{};
    CharacterOrigin origin_{};
};

TEST_F(EntityUpdateSession, EveryFieldIsReadAndEachEntityWearsItsLook) {
    ASSERT_EQ(bodyPartCount(), 2);
    ASSERT_TRUE(receiveTheUpdate());

    // The game command behind the body was read: the body ended where it was written to end.
    bool arrived = false;
    for (const std::string& line : console()) arrived = arrived || line == kArrived;
    EXPECT_TRUE(arrived) << "the body was not read to its end";

    Entity* me = entFromId(kPlayerId);
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(entOwnPlayer(), me);
    EXPECT_STREQ(me->name, "Veraviri");
    ASSERT_NE(me->costume, nullptr);
    EXPECT_STREQ(me->costume->parts[0]->geometry, "Ribbed");
    EXPECT_EQ(me->costume->parts[1]->geometry, nullptr) << "the name past the history names none";
    EXPECT_TRUE(nocase::equal(typeName(me), "male")) << "applied: body type 0's sequencer";
    ASSERT_NE(me->pchar, nullptr);
    EXPECT_EQ(me->pchar->level, 7);
    EXPECT_EQ(me->pchar->experience, 1234);
    EXPECT_EQ(me->pchar->influence, 5000);
    EXPECT_FLOAT_EQ(me->pchar->attrCur.fHitPoints, 412.5f);
    EXPECT_FLOAT_EQ(me->pchar->attrMax.fHitPoints, 500.0f);
    EXPECT_EQ(me->pchar->boostInventorySize, 40);
    EXPECT_EQ(me->pchar->auctionSlots, 4);
    ASSERT_NE(me->pchar->aucInv, nullptr);
    EXPECT_TRUE(me->pchar->aucInv->present);
    EXPECT_EQ(me->pchar->aucInv->inventorySize, 3);
    EXPECT_EQ(me->pchar->allegiance, 1);

    Entity* npc = entFromId(kNpcId);
    ASSERT_NE(npc, nullptr);
    EXPECT_EQ(npc->npcIndex, 1);
    ASSERT_NE(npc->costume, nullptr);
    EXPECT_STREQ(npc->costume->parts[0]->geometry, "Ribbed");
    EXPECT_EQ(npc->costume->skinColor, 0x00aabbccu) << "the custom colours on an owned copy";
    EXPECT_EQ(npc->costume->parts[0]->color[0], 0x00010203u);
    EXPECT_EQ(npc->costume->parts[0]->color[1], 0x00040506u);
    EXPECT_TRUE(nocase::equal(typeName(npc), "Vekkori"));

    Entity* typed = entFromId(kTypedId);
    ASSERT_NE(typed, nullptr);
    EXPECT_TRUE(nocase::equal(typeName(typed), "Vekkori"));
    ASSERT_NE(typed->displayName, nullptr);
    EXPECT_STREQ(typed->displayName, "Kesuno Wreck");
    for (Entity* e : {me, npc, typed}) {
        ASSERT_NE(e->motion, nullptr);
        EXPECT_GT(e->motion->capsule.range, 0) << e->name << ": the capsule of its sequencer";
    }
}

// The own player's costume component carries its slot block, the unlocked costume keys: the
// player's table is emptied and refilled, the alternate entity's table only gains, and the rest
// of the update is read on to its end.
TEST_F(EntityUpdateSession, ThePlayersSlotBlockUnlocksTheCostumeKeysItCarries) {
    costume_ResetKeysForTests();
    costume_AddKey("Zelvor_Stale", 0);
    costume_AddKey("Zelvor_Kept", 1);
    slotBlock() = [](Packet* p) {
        static const char* player[] = {"Zelvor_Cape", "Zelvor_Wings"};
        static const char* alternate[] = {"Zelvor_Horns"};
        const char** playerList = nullptr;
        const char** alternateList = nullptr;
        for (const char* key : player) eaPush(&playerList, key);
        for (const char* key : alternate) eaPush(&alternateList, key);
        costume_SendKeys(p, playerList, alternateList);
        eaDestroy(&playerList);
        eaDestroy(&alternateList);
    };
    const bool received = receiveTheUpdate();
    slotBlock() = nullptr;
    ASSERT_TRUE(received);

    bool arrived = false;
    for (const std::string& line : console()) arrived = arrived || line == kArrived;
    EXPECT_TRUE(arrived) << "the body was not read to its end";
    Entity* me = entFromId(kPlayerId);
    ASSERT_NE(me, nullptr);
    ASSERT_NE(me->costume, nullptr);
    EXPECT_STREQ(me->costume->parts[0]->geometry, "Ribbed");

    const struct {
        const char* key;
        int table;
        bool unlocked;
    } cases[] = {{"Zelvor_Cape", 0, true},   {"Zelvor_Wings", 0, true}, {"Zelvor_Stale", 0, false},
                 {"Zelvor_Horns", 1, true},  {"Zelvor_Kept", 1, true},  {"Zelvor_Horns", 0, false}};
    for (const auto& c : cases) EXPECT_EQ(costume_HasUnlockedKey(c.key, c.table), c.unlocked) << c.key << " " << c.table;
    costume_ResetKeysForTests();
}

// In the game modes the graphics frame gives the entities their per-frame pass: the own player,
// always seen, is counted as drawn and is animated in that frame.
TEST_F(EntityUpdateSession, TheGraphicsFrameGivesTheEntitiesTheirPass) {
    ASSERT_TRUE(receiveTheUpdate());
    Entity* me = entFromId(kPlayerId);
    ASSERT_NE(me, nullptr);
    ASSERT_EQ(entPlayerPtr(), me);
    EntSeqData* d = entSeqData(me->seq);
    ASSERT_NE(d, nullptr);
    d->lastFrameAnimated = -1;
    const FrameValues saved = g_frame;
    g_frame.gameState = kGameModePlay;
    gfxtest::queueRecorderStart();
    svcGraphics().updateFrame();
    gfxtest::queueRecorderTake([](int, const unsigned char*, std::size_t) {});
    gfxtest::queueRecorderStop();
    renderQueueFrameDone();  // what the render thread says once it has shown the frame
    g_frame = saved;
    EXPECT_EQ(d->visibility, kEntVisible);
    EXPECT_EQ(d->lastFrameAnimated, gfxFrameNumber());
    EXPECT_GE(entGfxFrame().drawn, 1);
}

// The map's first full update, as far as the stand-in writes it: the entities and the start of
// the own player's section make the own player a character of its class and origin.
TEST_F(EntityUpdateSession, TheFirstFullUpdateMakesTheOwnPlayerOfItsClass) {
    server.shortcuts = {{1, "neterrorcorrection"}, {2, "speed_scale"}, {3, "notimeout"}, {4, "client_pos_id"}};
    server.types = {{1, "i"}, {2, "f"}, {3, "i"}, {4, "i"}};
    server.fullUpdateBody = [](Packet* p) { fullUpdate(p, "class_veravi", "Zuvari"); };
    ASSERT_TRUE(commConnectMapserver("127.0.0.1", server.port(), kCookie));
    ASSERT_TRUE(commRequestScene(1));
    frame(server);
    Entity* me = entOwnPlayer();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me, entFromId(kPlayerId));
    EXPECT_STREQ(me->name, "Veraviri");
    ASSERT_NE(me->pchar, nullptr);
    ASSERT_NE(me->pchar->characterClass, nullptr);
    EXPECT_EQ(me->pchar->characterClass, &hero_) << "the class by its name, case folded";
    EXPECT_EQ(me->pchar->level, 7);
    ASSERT_NE(entFromId(kNpcId), nullptr);
    ASSERT_NE(entFromId(kTypedId), nullptr);
    EXPECT_EQ(server.of(CLIENT_READY).size(), 1u);

    // The frame's start-game step: the game starts, the interface's game view with it (the game's
    // key profile on top, as start-up left it), and the next input says the character came.
    EXPECT_FALSE(svcUi().gameViewActive());
    svcEntities().startGame();
    EXPECT_EQ(commGameMode(), kConnectionInGame);
    EXPECT_EQ(menuCurrent(), MENU_GAME);
    EXPECT_TRUE(svcUi().gameViewActive());
    EXPECT_EQ(keybindTopProfile(), keybindGameProfile());
    frame(server, 300);
    bool told = false;
    for (const maptest::InputMessage& m : server.inputs)
        for (const maptest::ClientCommand& c : m.commands) told = told || c.id == CLIENTINP_RECEIVED_CHARACTER;
    EXPECT_TRUE(told);
}

// The whole first full update of a character that never chose keys: the sample folder's default
// key set becomes current (its turn key turns the character at the speed the update gives a new
// character), and the HUD's windows, first placed on the login's reference screen,
// are placed again on the game's 800 x 600, lie on it and open as the server's copy says.
TEST_F(EntityUpdateSession, TheWholeFullUpdateMakesTheDefaultKeysCurrentAndPlacesTheHudOnScreen) {
    namespace fs = std::filesystem;
    fs::create_directories(game.file("data/bin"));
    fs::copy_file(fs::path(VTR_SOURCE_DIR) / "run/data/bin/kb.bin", game.file("data/bin/kb.bin"));
    fileResetForTests();
    fileDataDirInit();
    keybind_loadProfileByName("", nullptr);  // no sets yet: what earlier tests bound goes
    keybind_loadDefaults(false);             // the start-up stage's load
    ASSERT_GT(eaSize(&keybindDefaults()->profiles), 0) << "the sample folder's kb.bin";
    const UiLowerState savedLower = uiLowerState();
    UiLowerState lower = savedLower;
    lower.renderTargetSize = [](int* w, int* h) {
        *w = 800;
        *h = 600;
        return true;
    };
    uiSetLowerState(lower);
    struct Restore {
        UiLowerState lower;
        std::string kb;
        ~Restore() {
            uiSetLowerState(lower);
            statusWindowResetForTests();
            toolTipsResetForTests();  // the HUD windows' named tips
            // The process's later tests start without default keys.
            std::filesystem::remove(kb);
            keybind_loadDefaults(false);
            keybind_loadProfileByName("", nullptr);
        }
    } restore{savedLower, game.file("data/bin/kb.bin")};
    menuResetForTests();      // the login menu, as the process starts
    svcUi().windowInitAll();  // the start-up stage's, on the login's screen
    // A window's rectangle from its stored anchor point and its size.
    struct Rect {
        float x, y, right, bottom;
    };
    auto rect = [](int id) {
        float x = 0, y = 0;
        windowGetAnchoredPos(id, &x, &y);
        const WindowState* w = windowState(id);
        return Rect{x, y, x + float(w->base.width) * w->base.scale, y + float(w->base.height) * w->base.scale};
    };
    for (const KeyBind& kb : keybindGameProfile()->keys)
        for (const char* c : kb.command) ASSERT_EQ(c, nullptr) << "no keys before the game";

    server.shortcuts = {{1, "neterrorcorrection"}, {2, "speed_scale"}, {3, "notimeout"}, {4, "client_pos_id"}};
    server.types = {{1, "i"}, {2, "f"}, {3, "i"}, {4, "i"}};
    server.fullUpdateBody = [](Packet* p) { wholeFullUpdate(p, "class_veravi", "Zuvari"); };
    ASSERT_TRUE(commConnectMapserver("127.0.0.1", server.port(), kCookie));
    ASSERT_TRUE(commRequestScene(1));
    frame(server);
    Entity* me = entOwnPlayer();
    ASSERT_NE(me, nullptr);
    EXPECT_STREQ(me->name, "Veraviri");
    ASSERT_NE(me->pl, nullptr);
    ASSERT_NE(me->pl->keyBinds, nullptr) << "the key profile block was read";
    EXPECT_EQ(server.of(CLIENT_READY).size(), 1u) << "the scene's end after the whole update";

    struct Bound {
        int code;
        int variant;
        const char* command;
    };
    for (const Bound& b : {Bound{17, 0, "+forward"}, Bound{30, 0, "+turnleft"}, Bound{32, 0, "+turnright"},
                           Bound{28, 0, "startchat"}, Bound{1, 0, "windowcloseextra$$menu"},
                           Bound{2, 0, "powexec_slot 1"}, Bound{15, 0, "target_enemy_next"}}) {
        const char* c = keybindGameProfile()->keys[b.code].command[b.variant];
        ASSERT_NE(c, nullptr) << b.code;
        EXPECT_STREQ(c, b.command) << b.code;
    }

    for (int id : {kWdwStatus, kWdwTray, kWdwChat, kWdwTarget, kWdwCompass}) {
        const Rect r = rect(id);
        EXPECT_GE(r.x, 0) << id;
        EXPECT_GE(r.y, 0) << id;
        EXPECT_LE(r.right, 800) << id;
        EXPECT_LE(r.bottom, 600) << id;
    }
    // The game starts, and its first frames show the HUD open.
    svcEntities().startGame();
    for (int i = 0; i < 3; ++i) {
        frame(server);
        serve_menus();
    }
    for (int id : {kWdwStatus, kWdwTray, kWdwChat, kWdwTarget, kWdwCompass})
        EXPECT_EQ(windowState(id)->base.mode, kWdwOpen) << id << ": open as the server's copy has it";

    // The default keys turn the character: while D is held the yaw the input messages carry
    // moves on, and stops when it is let go.
    auto sentYaw = [&](size_t from, int* yaw) {
        bool any = false;
        for (size_t i = from; i < server.inputs.size(); ++i) {
            const maptest::Controls& c = server.inputs[i].controls;
            if (c.angles) *yaw = c.yaw, any = true;
            for (const maptest::Change& ch : c.changes)
                if (ch.kind == kControlChangeYaw) *yaw = ch.value, any = true;
        }
        return any;
    };
    for (int i = 0; i < 10; ++i) frame(server);
    int before = -1;
    sentYaw(0, &before);
    size_t seen = server.inputs.size();
    Keyboard::get().press(32, cmdControlClockMs());
    for (int i = 0; i < 20; ++i) frame(server);
    int turned = before;
    EXPECT_TRUE(sentYaw(seen, &turned)) << "the turn is sent";
    EXPECT_NE(turned, before);
    Keyboard::get().release(32, cmdControlClockMs());
    for (int i = 0; i < 5; ++i) frame(server);
    int held = -1;
    sentYaw(0, &held);
    seen = server.inputs.size();
    for (int i = 0; i < 10; ++i) frame(server);
    int after = held;
    sentYaw(seen, &after);
    EXPECT_EQ(after, held) << "no turn without the key";
}

// A window the player moved is where the player left it on the next entry: the move sends the
// window's record, the server keeps it and hands it back in the next full update.
TEST_F(EntityUpdateSession, AMovedWindowComesBackWhereThePlayerLeftIt) {
    const UiLowerState savedLower = uiLowerState();
    UiLowerState lower = savedLower;
    lower.renderTargetSize = [](int* w, int* h) {
        *w = 800;
        *h = 600;
        return true;
    };
    uiSetLowerState(lower);
    struct Restore {
        UiLowerState lower;
        ~Restore() {
            uiSetLowerState(lower);
            statusWindowResetForTests();
            toolTipsResetForTests();
        }
    } restore{savedLower};
    server.shortcuts = {{1, "neterrorcorrection"}, {2, "speed_scale"}, {3, "notimeout"}, {4, "client_pos_id"}};
    server.types = {{1, "i"}, {2, "f"}, {3, "i"}, {4, "i"}};
    FullRest rest;
    server.fullUpdateBody = [&rest](Packet* p) { wholeFullUpdate(p, "class_veravi", "Zuvari", rest); };
    ASSERT_TRUE(commConnectMapserver("127.0.0.1", server.port(), kCookie));
    ASSERT_TRUE(commRequestScene(1));
    svcEntities().startGame();
    frame(server);
    serve_menus();
    ASSERT_EQ(windowState(kWdwChat)->base.mode, kWdwOpen);

    // The end of a drag: the window's new place, its state sent.
    windowSetPos(kWdwChat, 150, 220);
    windowSendState(kWdwChat);
    for (int i = 0; i < 8; ++i) frame(server);
    ServerWindow kept;
    bool found = false;
    for (const maptest::InputMessage& m : server.inputs)
        for (const maptest::ClientCommand& c : m.commands)
            if (c.id == CLIENTINP_WINDOW && c.values.size() > 1 && c.values[1] == uint32_t(kWdwChat))
                found = serverWindowFrom(c.values, &kept) || found;
    ASSERT_TRUE(found) << "the moved window's record reached the server";
    leave();

    // The next entry: the layout starts from the defaults, and the server's copy moves the window.
    for (ServerWindow& w : rest.windows)
        if (w.id == kWdwChat) w = kept;
    windowInitAll(true);
    maptest::MapServer next;  // the map of the next entry
    next.shortcuts = server.shortcuts;
    next.types = server.types;
    next.fullUpdateBody = server.fullUpdateBody;
    ASSERT_TRUE(commConnectMapserver("127.0.0.1", next.port(), kCookie));
    ASSERT_TRUE(commRequestScene(1));
    frame(next);
    float x = 0, y = 0;
    windowGetAnchoredPos(kWdwChat, &x, &y);
    EXPECT_EQ(int(x), 150);
    EXPECT_EQ(int(y), 220);
    leave();
}

// Quitting to the character select in the game: the quit request reaches the map server, and
// its answer starts the own player's logout countdown.
TEST_F(EntityUpdateSession, QuitToTheCharacterSelectAsksTheServerWhoseAnswerStartsTheCountdown) {
    server.shortcuts = {{1, "neterrorcorrection"}, {2, "speed_scale"}, {3, "notimeout"}, {4, "client_pos_id"}};
    server.types = {{1, "i"}, {2, "f"}, {3, "i"}, {4, "i"}};
    server.fullUpdateBody = [](Packet* p) { wholeFullUpdate(p, "class_veravi", "Zuvari"); };
    ASSERT_TRUE(commConnectMapserver("127.0.0.1", server.port(), kCookie));
    ASSERT_TRUE(commRequestScene(1));
    svcEntities().startGame();
    frame(server);
    Entity* me = entOwnPlayer();
    ASSERT_NE(me, nullptr);

    cmdParseDefault("quittocharacterselect");
    frame(server);
    const std::vector<maptest::Received> quit = server.of(CLIENT_QUIT);
    ASSERT_EQ(quit.size(), 1u);
    EXPECT_EQ(quit[0].values, (std::vector<uint32_t>{0, 2})) << "no abort, to the character select";

    server.send(SERVER_UPDATE, [](Packet* p) { logoutUpdate(p, 1); });
    frame(server);
    ASSERT_EQ(entOwnPlayer(), me) << "the same entity, updated";
    EXPECT_EQ(me->logoutTimer, 30.0f) << "a second of thirtieths";
}

}  // namespace
