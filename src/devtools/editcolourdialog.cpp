// The colour picker as the text-on-texture editor's colour dialog: the editor's own loop is held
// while the on-screen picker runs frame after frame over the edited texture (so that its pick
// area reads the texture's pixels), until the developer confirms or cancels. And the installs of
// the picker and the destructible controls into the editor frame's steps.
#include "devtools/editcolour.h"
#include "core/standin.h"

#include "devtools/editdestruct.h"

#include "app/input.h"
#include "app/mainloop.h"
#include "app/services.h"
#include "app/window.h"
#include "devtools/editstate.h"
#include "renderer/rdrsprite.h"
#include "renderer/twedit.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"

namespace {

bool pickColour(uint8_t rgba[4]) {
    if (!rgba) return false;
    EditColourPicker& p = editColourPicker();
    EditState& s = editState();
    uint32_t value = uint32_t(rgba[3]) << 24 | uint32_t(rgba[0]) << 16 | uint32_t(rgba[1]) << 8 | uint32_t(rgba[2]);
    p.anySelection = true;
    // The dialog starts from the caller's colour and takes no typed numbers.
    const int savedSel = s.sel, savedUnsel = s.unsel, savedNumbers = s.colorbynumber, savedMemory = s.colormemory;
    s.colorbynumber = 0;
    s.colormemory = 1;
    int result = 0;
    while (result == 0) {
        mainUpdateFrameTime();
        inpUpdate();
        winPumpMessages();
        s.sel = s.unsel = 0;
        VTR_CALL_HOOK(twEditDialogs(), frameInput);
        // The editor's key profile holds no select binding: a left press is the click.
        if (inpEdge(INP_LBUTTON)) s.sel = 1;
        if (!twEditFrame()) {
            result = -2;
            break;
        }
        result = editColorPicker(&value, true);
        rdrQueueCmd(RDRCMD_BEGIN_2D);
        rdrFlushSprites();
        rdrQueueCmd(RDRCMD_END_2D);
        rdrQueueCmd(RDRCMD_SWAP_BUFFERS);
        VTR_CALL_HOOK(svcGraphics(), waitFps, 60);
    }
    p.anySelection = false;
    s.sel = savedSel;
    s.unsel = savedUnsel;
    s.colorbynumber = savedNumbers;
    s.colormemory = savedMemory;
    if (result != 1) return false;
    rgba[0] = uint8_t(value >> 16);
    rgba[1] = uint8_t(value >> 8);
    rgba[2] = uint8_t(value);
    rgba[3] = uint8_t(value >> 24);
    return true;
}

}  // namespace

void editColourInstall() {
    TwEditDialogs d = twEditDialogs();
    d.pickColour = &pickColour;
    twEditSetDialogs(d);
    EditUpdateSlots& slots = editUpdateSlots();
    slots.colourPairs = &editColourPairsStep;
    slots.destructible = &editDestructStep;
}
