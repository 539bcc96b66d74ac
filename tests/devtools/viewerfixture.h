// The viewers' test ground over the developer tools' one: console lines echoed by the debug
// buttons, the map-server lines of the client input packet, batched debug primitives, and a
// frame with the mouse at a window pixel (y up), clicking when asked.
#pragma once

#include "devtools/devfixture.h"

#include <cstring>
#include <string>
#include <vector>

#include "file/conprint.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "renderer/debugprim.h"
#include "widgets/install.h"
#include "widgets/uimouse.h"

namespace devtest {

struct Prim {
    int id;
    DebugPrimitive p;
};

inline std::vector<std::string>& consoleLines() {
    static std::vector<std::string> lines;
    return lines;
}

class ViewerFixture : public DevFixture {
protected:
    void SetUp() override {
        DevFixture::SetUp();
        savedWidgets_ = svcWidgets();
        widgetsInstall();
        debugPrimDiscard();
        wasBatching_ = debugPrimSetBatching(true);
        consoleLines().clear();
        conSetLinePrinter([](const char* line) { consoleLines().push_back(line); });
        commFreeInputPacket();
    }
    void TearDown() override {
        commFreeInputPacket();
        conSetLinePrinter(nullptr);
        debugPrimDiscard();
        debugPrimSetBatching(wasBatching_);
        svcSetWidgets(savedWidgets_);
        DevFixture::TearDown();
    }
    static std::vector<Prim> prims() {
        std::vector<Prim> out;
        Prim p{};
        for (int i = 0; debugPrimBatchedAt(i, &p.id, &p.p); ++i) out.push_back(p);
        return out;
    }
    // Sets up the frame's mouse at window pixel (x, y up); the caller draws.
    static void mouseAt(int x, int y, bool click) {
        frameReset();
        debugPrimDiscard();
        entDebugMouseOverControl = false;
        world().mouseX = x;
        world().mouseY = 768 - y;
        static MouseEvent e;
        e = MouseEvent{x, 768 - y, 0, kMouseClick, 0, 0};
        mouseSetFrameForTests(click ? &e : nullptr, click ? 1 : 0, x, 768 - y);
    }
    static bool textShown(const char* part) {
        for (int i = 0; i < entDebugRunCount(); ++i)
            if (std::strstr(entDebugRunAt(i)->text, part)) return true;
        return false;
    }
    static bool commandRun(const char* line) {
        for (const std::string& l : consoleLines())
            if (l == std::string("> ") + line) return true;
        return false;
    }
    // The console lines the client input packet carries for the map server.
    static std::vector<std::string> serverLines() {
        std::vector<std::string> out;
        Packet* in = vtrtest::receivedCopy(commInputPacket());
        while (!pktEnd(in)) {
            if (pktGetBitsPack(in, 1) != CLIENTINP_SVRCMD) break;
            out.push_back(pktGetString(in));
        }
        pktFree(in);
        return out;
    }
    WidgetServices savedWidgets_;
    bool wasBatching_ = false;
};

}  // namespace devtest
