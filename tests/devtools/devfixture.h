// The developer tools' test ground: a game window of a chosen size in the game menu, a player
// of a chosen access level, a clock the test moves, the debug font over a free stand-in face,
// and the frame's printed runs and boxes dumped as golden text.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/input.h"
#include "app/services.h"
#include "app/window.h"
#include "devtools/debugmenu.h"
#include "devtools/entdebug.h"
#include "devtools/entdebugrecv.h"
#include "devtools/entdebugtext.h"
#include "entity/entity.h"
#include "entity/entrecv.h"
#include "file/file.h"
#include "graphics/colorbox.h"
#include "net/packet.h"
#include "support/packetcopy.h"
#include "support/testutil.h"
#include "font/ttfont.h"
#include "ui/sprite.h"
#include "ui/uifixture.h"
#include "ui/uifont.h"
#include "ui/uimenu.h"
#include "widgets/uimouse.h"

namespace devtest {

struct World {
    int access = 9;
    uint32_t now = 1000;
    int frame = 0;
    int mouseX = 900, mouseY = 700;  // client coordinates, y down
    int warpX = -1, warpY = -1;
    Entity* controlled = nullptr;
};
inline World& world() {
    static World w;
    return w;
}

// The bold interface face's file name given a free face while a fixture's test runs. The folder
// is a data folder once per program; the face is in it only from the fixture's start to its end
// (the folder cache follows the disk), so a later test that loads the interface's faces meets
// the ones it would meet alone.
inline const vtrtest::TempDir& fontStandInFolder() {
    static vtrtest::TempDir root;
    return root;
}
inline const char kFontStandInFile[] = "fonts/tahomabd.ttf";
inline void fontStandIn() {
    const vtrtest::TempDir& root = fontStandInFolder();
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (!bytes.str().empty()) root.write(kFontStandInFile, bytes.str());
    fileAddDataDir(root.path().c_str());
}
inline void fontStandInRemove() {
    std::error_code ignored;
    std::filesystem::remove(fontStandInFolder().file(kFontStandInFile), ignored);
}

// The frame's runs and boxes, one line each.
inline std::string dumpFrame() {
    std::string out;
    char line[256];
    for (int i = 0; i < entDebugRunCount(); ++i) {
        const EntDebugRunRecord* r = entDebugRunAt(i);
        std::snprintf(line, sizeof line, "text %.1f,%.1f scale=%.2f rgba=%08x \"%s\"\n", double(r->x), double(r->y),
                      double(r->scale), r->rgba, r->text);
        out += line;
    }
    for (int i = 0; i < frameBoxCount(); ++i) {
        int b[4];
        uint32_t c[4];
        frameBoxAt(i, b, c);
        std::snprintf(line, sizeof line, "box %d,%d,%d,%d rgba=%08x,%08x,%08x,%08x\n", b[0], b[1], b[2], b[3], c[0],
                      c[1], c[2], c[3]);
        out += line;
    }
    return out;
}

class DevFixture : public ::testing::Test {
protected:
    void SetUp() override {
        fontStandIn();
        saved_ = svcEntities();
        savedShell_ = svcShell();
        world() = World{};
        EntityServices e = svcEntities();
        e.playerExists = [] { return true; };
        e.playerAccessLevel = [] { return world().access; };
        e.controlled = [] { return world().controlled; };
        svcSetEntities(e);
        ShellServices shell = svcShell();
        shell.frameNumber = [] { return world().frame; };
        svcSetShell(shell);
        static InputDevices devices = *inpDesktopDevices();
        devices.cursorPosition = [](int* x, int* y) {
            *x = world().mouseX;
            *y = world().mouseY;
        };
        devices.warpCursor = [](int x, int y) {
            world().warpX = x;
            world().warpY = y;
        };
        inpSetDevices(&devices);
        if (!packetIsStarted()) packetStartup(0);
        windowSetForcedSize(1024, 768);
        menuResetForTests();
        menuSetGame();
        player_ = Entity{};
        player_.slot = 1;
        player_.serverId = 1;
        world().controlled = &player_;
        debugMenuResetForTests();
        debugMenuSetClock([] { return world().now; });
        entDebugResetForTests();
        entDebugReceiveResetForTests();
        entReceiveState()->entDebugFollows = true;
        entDebugTraceRuns(true);
        frameBoxesReset();
        spriteListReset();
        mouseResetForTests();
    }
    void TearDown() override {
        debugMenuResetForTests();
        entDebugResetForTests();
        entDebugReceiveResetForTests();
        entDebugTraceRuns(false);
        entDebugFontResetForTests();
        fontsUnloadForTests();
        ttFontCacheResetForTests();
        entReceiveState()->entDebugFollows = false;
        frameBoxesReset();
        spriteListReset();
        mouseResetForTests();
        menuResetForTests();
        windowClearForcedSize();
        svcSetEntities(saved_);
        svcSetShell(savedShell_);
        inpSetDevices(nullptr);
        fontStandInRemove();
    }
    static void frameReset() {
        entDebugRunsReset();
        frameBoxesReset();
        spriteListReset();
    }
    // Writes with the writer and reads back as a received packet.
    template <class Write>
    static Packet* received(Write&& write) {
        Packet* out = pktCreate(__FILE__, __LINE__);
        write(out);
        Packet* in = vtrtest::receivedCopy(out);
        pktFree(out);
        return in;
    }

    Entity player_{};
    EntityServices saved_;
    ShellServices savedShell_;
};

}  // namespace devtest
