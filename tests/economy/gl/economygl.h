// What the economy windows' pictures share: every interface face swapped for the test's invented
// monospaced one (and back), and a window opened at scale 1 with the test's colours.
#pragma once

#include <cstdint>

#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"

namespace economygl {

class MonoFaces {
public:
    void use(const TTDrawContext& mono) {
        body_ = bodyFont;
        default_ = defaultFont;
        title_ = titleFont;
        seam_ = uiTextSeam();
        bodyFont = defaultFont = titleFont = mono;
        used_ = true;
    }
    void restore() {
        if (!used_) return;
        uiTextSetSeam(seam_);
        bodyFont = body_;
        defaultFont = default_;
        titleFont = title_;
        used_ = false;
    }

private:
    TTDrawContext body_{}, default_{}, title_{};
    UiTextSeam seam_{};
    bool used_ = false;
};

inline void openWindow(int id, uint32_t colour, uint32_t back, float x, float y, float width, float height) {
    windowSetMode(id, kWdwOpen);
    WindowState* w = windowState(id);
    w->base.scale = 1;
    w->base.colour = colour;
    w->base.backColour = back;
    w->saved = w->ownColour = 1;
    windowSetDims(id, x, y, width, height);
}

}  // namespace economygl
