// The drawing modules' text printed in the default face while it lives, as the interface's
// install prints it (the GL tests put their own face in defaultFont).
#pragma once

#include "ui/uiart.h"
#include "ui/uifont.h"

namespace hudgl {

struct DefaultFaceText {
    UiTextSeam saved = uiTextSeam();
    DefaultFaceText() {
        UiTextSeam seam;
        seam.width = [](int, float scale, const char* text) {
            return float(textWidthNoTranslate(text, &defaultFont, scale, scale));
        };
        seam.height = [](int, float scale) { return textHeight(&defaultFont, scale, scale, "%s", "Ag"); };
        seam.print = [](int, float x, float y, float z, float xs, float ys, int flags, uint32_t top, uint32_t bottom,
                        const char* text) {
            fontSet(&defaultFont);
            fontColor(top, bottom);
            printTextRaw(x, y, z, xs, ys, flags, text);
        };
        uiTextSetSeam(seam);
    }
    ~DefaultFaceText() { uiTextSetSeam(saved); }
    DefaultFaceText(const DefaultFaceText&) = delete;
    DefaultFaceText& operator=(const DefaultFaceText&) = delete;
};

}  // namespace hudgl
