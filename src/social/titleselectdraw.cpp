// The title select window (31) drawn: the introduction, the article, adjective and origin
// columns (shifted to stay centred when a column is absent), the two colour pickers, the scroll
// bar, the preview in the chosen colours and the two buttons.
#include <algorithm>
#include <string>
#include <vector>

#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "social/titleselect.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicolorpicker.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"

namespace {

constexpr int kFrameRadius = 10, kFramePx = 3;
// Sizes here are in unscaled units; the drawing code multiplies them by the window's scale.
constexpr uint32_t kChosenFrame = 0x7BFCA454u, kWhite = 0xFFFFFFFFu;
constexpr float kLine = 18, kColumn = 120;

// What the window keeps between frames besides the choice itself: the pickers' own state, the
// scroll offset and whether the pickers were loaded from the choice.
struct Window {
    ColorPicker pickers[2];
    ScrollBar bar{};
    bool pickersSet = false;
};
Window& w() {
    static Window s;
    return s;
}

// Callers pass the top edge of the text; the text height is added here because uiTextPrint is
// given a lower y.
void print(const char* text, float x, float y, float z, float s, uint32_t rgba) {
    if (text && *text) uiTextPrint(kUiFontDefault, x, y + uiTextHeight(kUiFontDefault, s), z, s, s, 0, rgba, rgba, text);
}

// One selectable line; true when clicked.
bool line(const char* text, float x, float y, float z, float s, bool chosen) {
    CBox box;
    BuildCBox(&box, x, y, kColumn * s, kLine * s);
    if (chosen || mouseCollision(&box)) drawFramePlain(kChosenFrame, kChosenFrame, 1, 3, x, y, z, kColumn * s, kLine * s, s);
    print(text ? localizedPrintf(text) : "", x + 4 * s, y + 2 * s, z + 1, s, kWhite);
    return mouseClickHit(&box, kMouseButtonLeft);
}

}  // namespace

// Works in unscaled units. At width 500 three columns use 3 * 120 + 2 * 10 = 380, so the left
// edges are 60, 190 and 320; two columns use 250 and start at 125 and 255.
void titleSelectColumnsX(float width, float* article, float* adjective, float* origin) {
    const TitleSelectState* st = titleSelectState();
    const int columns = 2 + (st->originAllowed ? 1 : 0);
    const float used = float(columns) * kColumn + float(columns - 1) * 10;
    const float left = (width - used) / 2;
    *article = left;
    *adjective = left + kColumn + 10;
    *origin = st->originAllowed ? left + 2 * (kColumn + 10) : -1;
}

int titleSelectWindow() {
    float x, y, z, width, height, s;
    uint32_t colour, back;
    if (!windowGetDims(kTitleSelectWindow, &x, &y, &z, &width, &height, &s, &colour, &back)) return 0;
    // Written as a negation so that NaN is caught along with 0 and negative scales; the width is
    // divided by s further down.
    if (!(s > 0)) s = 1;
    TitleSelectState* st = titleSelectState();
    drawFrame(kFrameRadius, kFramePx, x, y, z, width, height, s, colour, back, kFrameModeNormal);
    // The frame is already drawn, so a list lacking a section shows an empty window.
    if (!titleSelectDrawable()) return 0;
    // Loaded once per opening. Afterwards the pickers own the colours and are copied back into the
    // state each frame, so loading every frame would undo the player's changes.
    if (!w().pickersSet) {
        colorPickerSetColor(st->colour1, &w().pickers[0]);
        colorPickerSetColor(st->colour2, &w().pickers[1]);
        w().pickersSet = true;
    }
    print(localizedPrintf("TitleSelectIntroSMF"), x + 15 * s, y + 10 * s, z + 1, s, kWhite);

    // The lists get what is left after 40 units at the top and 160 at the bottom; a window shorter
    // than 200 units gives height 0, not a negative one.
    UIBox area{x + 3 * s, y + 40 * s, width - 6 * s, std::max(0.0f, height - 200 * s)};
    clipperPush(&area);
    float ax, jx, ox;
    titleSelectColumnsX(width / s, &ax, &jx, &ox);
    // Uses the offset left by the previous frame, since the scroll bar can run only after the
    // columns have been counted.
    const float top = area.y - float(w().bar.offset);
    float tallest = 0;
    const std::vector<TitleSelectLine> articles = titleSelectArticleLines();
    for (size_t i = 0; i < articles.size(); ++i)
        if (line(articles[i].text, x + ax * s, top + float(i) * kLine * s, z + 1, s, st->article == articles[i].index))
            st->article = articles[i].index;
    tallest = std::max(tallest, float(articles.size()));
    // Built after the article clicks are handled, so a newly chosen article's gender block appears
    // in the same frame.
    const std::vector<TitleSelectLine> adjectives = titleSelectAdjectiveLines();
    for (size_t i = 0; i < adjectives.size(); ++i)
        if (line(adjectives[i].text, x + jx * s, top + float(i) * kLine * s, z + 1, s, st->adjective == adjectives[i].index))
            titleSelectChooseAdjective(adjectives[i]);
    tallest = std::max(tallest, float(adjectives.size()));
    // titleSelectColumnsX returns -1 when origin words are not allowed, and the column is skipped.
    if (ox >= 0) {
        const std::vector<TitleSelectLine> origins = titleSelectOriginLines();
        for (size_t i = 0; i < origins.size(); ++i)
            if (line(origins[i].text, x + ox * s, top + float(i) * kLine * s, z + 1, s, st->originWord == origins[i].index))
                titleSelectChooseOrigin(origins[i]);
        tallest = std::max(tallest, float(origins.size()));
    }
    clipperPop();
    // The longest column sets the scroll range for all of them. At scale 1, 20 lines make 360; in
    // a window 400 high the area is 200, so the bar appears.
    const float content = tallest * kLine * s;
    if (content > area.height) {
        CBox wheel;
        BuildCBox(&wheel, area.x, area.y, area.width, area.height);
        doScrollBar(&w().bar, int(area.height), int(content), x + width - 8 * s, area.y, z + 2, &wheel, nullptr, s, s);
    } else {
        // Without this an offset from a longer list would keep a short one shifted, with no bar to
        // move it back.
        w().bar.offset = 0;
    }

    // The colours and the preview.
    const float py = y + height - 155 * s;
    print(localizedPrintf("Color1String"), x + 15 * s, py, z + 1, s, kWhite);
    print(localizedPrintf("Color2String"), x + 15 * s, py + 35 * s, z + 1, s, kWhite);
    colorPickerDraw(&w().pickers[0], x + 90 * s, py, z + 1, 120 * s, 25 * s, 0);
    colorPickerDraw(&w().pickers[1], x + 90 * s, py + 35 * s, z + 1, 120 * s, 25 * s, 0);
    // Copied before the preview is printed, so a colour change shows in the same frame and is also
    // what gets sent.
    st->colour1 = w().pickers[0].colour;
    st->colour2 = w().pickers[1].colour;
    const float vx = x + width / 2;
    print(localizedPrintf("TitleSelectYourNameWill"), vx, py, z + 1, s, kWhite);
    print(localizedPrintf("TitleSelectLookLikeThis"), vx, py + 15 * s, z + 1, s, kWhite);
    const std::string title = titleSelectPreviewTitle();
    uiTextPrint(kUiFontDefault, vx, py + 45 * s, z + 1, s, s, 0, st->colour1, st->colour2, title.c_str());
    const Entity* e = entOwnPlayer();
    print(titleSelectPreviewName(e ? e->name : "").c_str(), vx, py + 50 * s, z + 1, s, kWhite);

    const float by = y + height - 20 * s;
    // The second button is drawn and tested only when the first was not clicked, so one frame
    // cannot trigger both actions.
    if (drawStdButton(x + width / 4, by, z + 2, 150 * s, 20 * s, colour, "TitleSelectSetTitle", s, 0) ==
        kStdButtonClicked) {
        titleSelectSetTitle(entOwnPlayer());
        // The next frame that draws the contents loads the pickers from the state again.
        w().pickersSet = false;
    } else if (drawStdButton(x + width * 3 / 4, by, z + 2, 150 * s, 20 * s, colour, "TitleSelectChooseLater", s, 0) ==
               kStdButtonClicked) {
        titleSelectChooseLater();
        w().pickersSet = false;
    }
    return 0;
}

// A fresh Window also puts the scroll offset back to 0, which is why titleSelectOpen calls this on
// each opening.
void titleSelectDrawResetForTests() { w() = Window{}; }
