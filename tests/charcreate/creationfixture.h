// What the creation tests share: the art book and text seam over a 1024 x 768 window, a frame
// time step of 1, the interface sounds recorded by name, Enter and focus under the test's hand,
// and the creator's state, widgets and chrome back at their start.
#pragma once

#include "../widgets/widgetfixture.h"

#include "app/input.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "charcreate/creation.h"
#include "charcreate/creatorchoices.h"
#include "charcreate/creatorframes.h"
#include "charcreate/namecheck.h"
#include "charcreate/redirect.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/uiutilmenu.h"
#include "core/language/menumessages.h"
#include "widgets/uitooltip.h"

#include <string>
#include <vector>

namespace creationtest {

inline std::vector<std::string>& sounds() {
    static std::vector<std::string> played;
    return played;
}
// The orders of the redirect list, in list order.
inline std::vector<int> redirectOrders() {
    std::vector<int> orders;
    for (const RedirectEntry& e : redirectList()) orders.push_back(e.order);
    return orders;
}
inline bool& focusHeld() {
    static bool held = false;
    return held;
}

class CreationFixture : public uitest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        saved_widgets_ = svcWidgets();
        WidgetServices w = svcWidgets();
        w.focusHeld = [] { return focusHeld(); };
        svcSetWidgets(w);
        focusHeld() = false;
        sounds().clear();
        UiSoundHooks sound;
        sound.playSpatial = [](const char* name, int) { sounds().emplace_back(name); };
        uiSetSoundHooks(sound);
        TIMESTEP = 1;
        menuMessagesSetUiSkin(0);
        uiSetSkinColors();
        creationResetForTests();
        creatorWidgetsResetForTests();
        creatorFramesResetForTests();
        creatorChoicesResetForTests();
        nameFieldResetForTests();
        redirectResetForTests();
        utilMenuResetForTests();
        toolTipsResetForTests();
        inpClear();
    }
    void TearDown() override {
        inpClear();
        creatorWidgetsResetForTests();
        creatorFramesResetForTests();
        creatorChoicesResetForTests();
        nameFieldResetForTests();
        redirectResetForTests();
        toolTipsResetForTests();
        creationResetForTests();
        menuMessagesSetUiSkin(0);
        svcSetWidgets(saved_widgets_);
        ArtFixture::TearDown();
    }
    // A frame of mouse input: the pointer, a click there when asked, the left button held or not.
    static void pointer(int x, int y, bool click = false, bool held = false) {
        std::vector<MouseEvent> events;
        if (click) events.push_back(widgettest::leftEvent(x, y, kMouseClick));
        widgettest::mouseFrame(x, y, events, held);
        uitest::artBook().printed.clear();
        sounds().clear();
    }
    static void pressEnter() { inpKeyEvent(INP_RETURN, 1, 0, 0, 0); }
    static bool played(const std::string& name) {
        for (const std::string& s : sounds())
            if (s == name) return true;
        return false;
    }
    WidgetServices saved_widgets_;
};

}  // namespace creationtest
