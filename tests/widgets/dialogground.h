// The dialog tests' ground: the window records from their definitions, no scroll-bar art kept
// from another test, an empty queue, and a time step of one thirtieth a frame; put back after.
#pragma once

#include "app/mainloop.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "widgets/uiscrollbar.h"

namespace widgettest {

class DialogGround {
public:
    void lay() {
        windowsResetForTests();
        windowInitAll(true);
        scrollBarResetArtForTests();
        dialogResetForTests();
        savedStep_ = TIMESTEP;
        TIMESTEP = 1;
    }
    void clear() {
        dialogResetForTests();
        TIMESTEP = savedStep_;
        scrollBarResetArtForTests();
        windowsResetForTests();
    }

private:
    float savedStep_ = 0;
};

}  // namespace widgettest
