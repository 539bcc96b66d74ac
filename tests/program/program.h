// The program as its start-up leaves it, for the end-to-end tests: the shell's own installs of
// the process entry, every subsystem's start-up registrar (the same ones the program links),
// the command tables and the network start of the start-up stages; then a scratch game folder,
// settings of its own and a hand-moved clock. Nothing here installs a stand-in for a built
// subsystem; the game is entered from a stand-in map server's first full update.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cmdcontrol.h"
#include "app/demo.h"
#include "app/startstages.h"
#include "app/input.h"
#include "app/keybind.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/origins.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "ui/uimenu.h"
#include "widgets/uifocus.h"
#include "graphics/atlas.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "entity/initclient.h"
#include "frontend/charselect.h"
#include "hud/statuswindow.h"
#include "hud/trays.h"
#include "frontend/login.h"
#include "movement/badges.h"
#include "movement/player.h"
#include "net/packet.h"
#include "net/sock.h"
#include "platform/media/events.h"
#include "protocol/clientcomm.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapserver.h"
#include "sound/sound.h"
#include "support/gamecmdreceive.h"
#include "support/ownplayerfull.h"
#include "support/packetcopy.h"
#include "support/scopedcwd.h"
#include "support/settingsfolder.h"
#include "world/group.h"
#include "support/testutil.h"
#include "system/timing.h"
#include "widgets/uitooltip.h"

namespace clienttest {

// One 8 x 8 picture named "white" for every art name: the atlas sizes an image only once it
// has loaded.
inline AtlasTex* flatWhiteArt(const char*) {
    static AtlasTex art = [] {
        AtlasTex t{};
        t.width = t.height = 8;
        t.name = "white";
        return t;
    }();
    return &art;
}

// What the process entry and the start-up stages install before the first frame, once per
// process, in their order.
inline void installProgram() {
    static bool done = false;
    if (done) return;
    done = true;
    appInstallProgram();
    // The command tables, as the core services' stage prepares them.
    prepareCommandTables();
    // The networking stage.
    packetStartup(0);
    svcConnections().newInputPacket();
    sockStart();
}

// A keyboard the test types on, with the window focused; key events carry the time the test
// gives them.
struct Keyboard {
    std::deque<PlatKeyEvent> keys;
    static Keyboard& get() {
        static Keyboard k;
        return k;
    }
    void press(int key, uint32_t time) { keys.push_back({key, true, time}); }
    void release(int key, uint32_t time) { keys.push_back({key, false, time}); }
};

// A mouse the test moves and clicks; it stays put while it has no events.
struct Mouse {
    std::deque<PlatMouseEvent> events;
    static Mouse& get() {
        static Mouse m;
        return m;
    }
    // The pointer moves to (x, y) (window pixels) from where the frame's input left it, and the
    // left button goes down and up there: the next input read takes the click.
    void click(int x, int y) {
        int px = 0, py = 0;
        inpMousePosOfFrame(&px, &py);
        const uint32_t now = cmdControlClockMs();
        events.push_back({PlatMouseEventKind::Motion, x - px, y - py, 0, false, 0, now});
        events.push_back({PlatMouseEventKind::Button, 0, 0, 0, true, 0, now});
        events.push_back({PlatMouseEventKind::Button, 0, 0, 0, false, 0, now});
    }
};

inline const InputDevices kDevices = {
    .open = [](int, int) { return true; },
    .close = [] {},
    .hasFocus = [] { return true; },
    .readKeyboard =
        [](PlatKeyEvent* out, int max) {
            int n = 0;
            auto& keys = Keyboard::get().keys;
            while (n < max && !keys.empty()) {
                out[n++] = keys.front();
                keys.pop_front();
            }
            return n;
        },
    .readMouse =
        [](PlatMouseEvent* out, int max) {
            int n = 0;
            auto& events = Mouse::get().events;
            while (n < max && !events.empty()) {
                out[n++] = events.front();
                events.pop_front();
            }
            return n;
        },
    .openController = [] { return false; },
    .closeController = [] {},
    .pollController = [](PlatControllerState*) { return false; },
    .cursorPosition = [](int* x, int* y) { *x = *y = 0; },
    .warpCursor = [](int, int) {},
    .showCursor = [](bool) {},
    .shiftHeld = [] { return false; },
    .numLock = [] { return false; },
    .doubleClickMs = [] { return 500; },
    .nowMs = [] { return cmdControlClockMs(); },
    .debuggerAttached = [] { return false; },
};

// The keyboard types the text: each character's key goes down and comes up (Shift held for a
// capital), for the next input read. The characters themselves come as the window's text
// messages, which the frame's message pump files after that read: typedText.
inline void typeKeys(const std::string& text) {
    const uint32_t now = cmdControlClockMs();
    for (const char c : text) {
        const bool capital = std::isupper(static_cast<unsigned char>(c));
        const char name[2] = {char(std::tolower(static_cast<unsigned char>(c))), 0};
        const int key = keyNameToCode(name);
        if (capital) Keyboard::get().press(INP_LSHIFT, now);
        Keyboard::get().press(key, now);
        Keyboard::get().release(key, now);
        if (capital) Keyboard::get().release(INP_LSHIFT, now);
    }
}
inline void typedText(const std::string& text) {
    for (const char c : text) inpAddText(static_cast<unsigned char>(c), kInpTextChar, 0);
}

// The badge and character select resets forget the hooks the program installed at start-up
// (once a process); these bring them back.
inline void resetBadgesKeepingHooks() {
    const BadgeHooks hooks = badgeHooks();
    badgeResetForTests();
    badgeSetHooks(hooks);
}
inline void resetCharSelectKeepingHooks() {
    const LoginCreationHooks hooks = loginCreationHooks();
    charSelectResetForTests();
    loginSetCreationHooks(hooks);
}

// An empty world for one test, with the program's world tables left installed (the world test
// kit's scope also clears the tables, which the program's later tests need).
class ProgramWorld {
public:
    ProgramWorld() { groupResetWorld(); }
    ~ProgramWorld() { groupResetWorld(); }
    ProgramWorld(const ProgramWorld&) = delete;
    ProgramWorld& operator=(const ProgramWorld&) = delete;
};

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        // One clock for the whole process: the link's timers must never see it run backwards.
        static maptest::TestClock clock;
        maptest::TestClock::stepPerReadingMs(0);
        installProgram();
        // What a test changes of the tables goes back afterwards: the program's tests share a
        // process when run as one program.
        savedUi_ = svcUi();
        savedAnimation_ = entSvcAnimation();
        savedGameState_ = g_frame.gameState;
        savedTimestep_ = TIMESTEP;
        // The control clock is the monotonic clock; here it follows the hand-moved one.
        cmdControlSetClock([] { return uint32_t(timerTicksToSeconds(timerCpuTicks64()) * 1000.0); });
        inpSetDevices(&kDevices);
        ASSERT_EQ(inpInit(), 0);
    }
    void TearDown() override {
        if (entered_) {
            // The own player (its character of the class below) and what the full update set
            // of the HUD go with the test.
            entClientFreeAll();
            trayModelResetForTests();
            statusWindowResetForTests();
            toolTipsResetForTests();
            eaFindAndRemove(&g_CharacterClasses.ppClasses, &ownClass_);
            eaFindAndRemove(&g_CharacterOrigins.ppOrigins, &ownOrigin_);
            if (!eaSize(&g_CharacterClasses.ppClasses)) eaDestroy(&g_CharacterClasses.ppClasses);
            if (!eaSize(&g_CharacterOrigins.ppOrigins)) eaDestroy(&g_CharacterOrigins.ppOrigins);
            entered_ = false;
        }
        inpShutdown();
        inpSetDevices(nullptr);
        Keyboard::get().keys.clear();
        Mouse::get().events.clear();
        cmdControlSetClock(nullptr);
        svcSetUi(savedUi_);
        entSvcSetAnimation(savedAnimation_);
        g_frame.gameState = savedGameState_;  // a demo's playback state holds back sends
        // A drawn frame or a demo's playback times the step from the hand-moved clock: near
        // nothing, which holds every later window animation at its start.
        TIMESTEP = savedTimestep_;
        // A controlled or alternate entity (a demo's, a possessed critter) stands in for the
        // player in every later lookup.
        playerClearControlled();
        playerSetAltMode(0);
        playerSetAltEnt(nullptr);
        // A server that asked for typed packets made every later packet typed.
        pktSetDebugInfo(0);
        // The menus as the process starts: the login one and no switch pending. In the game
        // menu every window that opens reports its state to the server; a pending switch (the
        // login one a fixture asks for on its way out) undoes the next test's menu in its
        // first frame.
        menuResetForTests();
        // A box a test left focused would keep the next test's typing keys from the bindings.
        uiDropFocus();
        // Commands a test queued and never sent would go out with the next test's connection.
        commNewInputPacket();
        // So would its sound requests (a stop needs no sound data) with the next sound start.
        sndResetForTests();
    }

    // A player entity with its player records, as the first full update makes it; none when
    // the table is full.
    static Entity* makePlayerEntity() {
        Entity* e = entCreate();
        if (!e) return nullptr;
        entTypes[e->slot].kind = kEntKindPlayer;
        entInitPlayerVars(kEntKindPlayer, e);
        return e;
    }

    // Connects to the server and enters its map as the client does: the map server's first full
    // update (the own player alone on the map, of the class and origin below, with what `own`
    // and `rest` say of it) makes the own player's entity, and the frame's start-game step
    // starts the game, which makes the game menu current. A server with a full update of its
    // own sends that one.
    Entity* enterGame(maptest::MapServer& server, const ownplayer::OwnPlayer& own = {},
                      const ownplayer::FullRest& rest = {}) {
        server.shortcuts = {{1, "neterrorcorrection"}, {2, "speed_scale"}, {3, "notimeout"}, {4, "client_pos_id"}};
        server.types = {{1, "i"}, {2, "f"}, {3, "i"}, {4, "i"}};
        if (!server.fullUpdateBody)
            server.fullUpdateBody = [own, rest](Packet* p) {
                ownplayer::wholeFullUpdateAlone(p, kOwnClass, kOwnOrigin, own, rest);
            };
        knowOwnClassAndOrigin();
        if (!commConnectMapserver("127.0.0.1", server.port(), kCookie) || !commRequestScene(1)) return nullptr;
        svcEntities().startGame();
        return entOwnPlayer();
    }
    // The own player's class and origin in the program's tables (the game data's, which the
    // test folder lacks), until the test ends; the test's own player goes with them.
    void knowOwnClassAndOrigin() {
        if (entered_) return;
        ownClass_.pchName = kOwnClass;
        eaPush(&g_CharacterClasses.ppClasses, &ownClass_);
        ownOrigin_.pchName = kOwnOrigin;
        eaPush(&g_CharacterOrigins.ppOrigins, &ownOrigin_);
        entered_ = true;
    }
    // enterGame with a character whose inspiration grid has the columns and rows.
    Entity* enterGameWithCharacter(maptest::MapServer& server, int columns, int rows) {
        return enterGame(server, {.inspirationCols = columns, .inspirationRows = rows});
    }
    static void freeCharacter(Entity* me) {
        if (!me || !me->pchar) return;
        character_Destroy(me->pchar);
        character_Free(me->pchar);
        me->pchar = nullptr;
    }
    // One frame of the program's network step (input, the movement steps, the paced input
    // message, the receive), then the entities' frame.
    static void frame(maptest::MapServer& server, int ms = kFrameMs) {
        maptest::TestClock::advanceMs(ms);
        TIMESTEP = float(ms) * kTimestepsPerSecond / 1000.0f;
        inpUpdate();
        engine_update_net();
        lnkFlush(commMapLink());
        server.pump();
    }
    // Eight frames, then the client commands the server received from input `seen` on (moved
    // past them), without the link's packet ids and full-update acknowledgements.
    static std::vector<maptest::ClientCommand> commandsSince(maptest::MapServer& server, size_t& seen) {
        for (int i = 0; i < 8; ++i) frame(server);
        std::vector<maptest::ClientCommand> out;
        for (size_t i = seen; i < server.inputs.size(); ++i)
            for (const auto& c : server.inputs[i].commands)
                if (c.id != CLIENTINP_LINK_PACKET_ID && c.id != CLIENTINP_ACK_FULL_UPDATE) out.push_back(c);
        seen = server.inputs.size();
        return out;
    }
    // Game commands as the map server writes them, through the program's handlers; true when
    // they were read to their last bit.
    static bool receive(const std::function<void(Packet*)>& write) { return vtrtest::receiveGameCommands(write); }
    static void leave() {
        maptest::TestClock::stepPerReadingMs(10);  // the disconnect waits on the clock
        commDisconnectMapserver();
    }

    static constexpr uint32_t kCookie = 0xBADC0DE;
    static constexpr int kOwnServerId = ownplayer::kPlayerId;
    static constexpr const char* kOwnClass = "Class_Veravi";
    static constexpr const char* kOwnOrigin = "Zuvari";
    static constexpr int kFrameMs = 33;

    vtrtest::ScopedSettingsFolder settings;
    vtrtest::TempDir game;
    vtrtest::ScopedCwd cwd{game.path()};

private:
    CharacterClass ownClass_{};
    CharacterOrigin ownOrigin_{};
    bool entered_ = false;
    UiServices savedUi_;
    EntAnimationServices savedAnimation_;
    int savedGameState_ = 0;
    float savedTimestep_ = 1;
};

}  // namespace clienttest
