// What the control tests share: mouse events and a fresh frame of mouse input with an empty
// sprite list.
#pragma once

#include "../ui/artfixture.h"

#include "app/keybind.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/subsystems.h"
#include "ui/uiwindows.h"
#include "widgets/install.h"

#include <string>
#include <vector>

namespace widgettest {

inline MouseEvent leftEvent(int x, int y, int state) { return {x, y, 0, state, 0, 0}; }
inline MouseEvent rightEvent(int x, int y, int state) { return {x, y, 0, 0, 0, state}; }

// The frame's events and pointer, the left button held or not, nothing captured or blocked
// yet, and no sprites filed.
inline void mouseFrame(int x, int y, std::vector<MouseEvent> events = {}, bool held = false) {
    mouseSetFrameForTests(events.data(), int(events.size()), x, y);
    mouseSetHeldForTests(kMouseButtonLeft, held);
    uiMouseCaptured = uiMouseBlock = 0;
    spriteListReset();
}

// A key-binding profile on top that records the console lines run through the command
// parser into the given list instead of running them; the same profile every call, so that
// the test pops what it pushed.
inline std::vector<std::string>*& consoleLinesTarget() {
    static std::vector<std::string>* target = nullptr;
    return target;
}
inline KeyBindProfile* consoleRecorder(std::vector<std::string>* into) {
    consoleLinesTarget() = into;
    static KeyBindProfile* profile = [] {
        auto* p = new KeyBindProfile{};
        p->handler = [](const char* line, int, int) {
            if (consoleLinesTarget()) consoleLinesTarget()->push_back(line);
            return 1;
        };
        return p;
    }();
    return profile;
}

// The art fixture in the game view over freshly initialised windows, a frame time step of 1.
class GameWindowsFixture : public uitest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        windowsResetForTests();
        windowInitAll(true);
        TIMESTEP = 1;
    }
    void TearDown() override {
        windowsResetForTests();
        ArtFixture::TearDown();
    }
};

// The program's installs with the windows reset after them (their contents are installed
// again by the test that draws them), then the fixture's art and text again over what the
// installs put in, a controlled character (the window pass runs only for one) and a frame time
// step of 1.
inline void installProgramOverFakes(Entity* (*controlled)()) {
    appInstallProgram();
    windowsInstall();
    windowsResetForTests();
    windowsPassResetForTests();
    uiArtSetLookup(&uitest::fakeArt);
    uiTextSetSeam(uitest::fakeText());
    EntityServices e = svcEntities();
    e.controlled = controlled;
    svcSetEntities(e);
    TIMESTEP = 1;
}

}  // namespace widgettest
