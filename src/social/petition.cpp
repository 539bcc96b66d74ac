// The petition window and the framed text field.
#include "social/petition.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/cmdparse.h"
#include "app/input.h"
#include "graphics/atlas.h"
#include "social/chatinput.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiedit.h"
#include "widgets/uifocus.h"
#include "widgets/uimouse.h"

namespace {

// Draws the petition window, keeps its mode, choices and edit fields in the shared g, and turns
// them into one console command. petitionOpen only records the mode and text and starts the window
// growing; petitionWindow, run each frame, notices the opening and lets firstFrame fill the
// fields. Clicks on the option rows go through petitionChoose, which keeps the two groups
// exclusive, and the send button leads to petitionSend, which builds the line from the fields,
// runs it and closes. When the window is no longer open, petitionWindow gives back the focus and
// resets the mode.
constexpr uint32_t kWhite = 0xffffffffu;
constexpr const char* kPlatformTag = "Linux: ";

// options has room for the largest group; count tells how many entries are filled, and the rest
// are null.
struct Group {
    const char* title;
    const char* options[5];
    int count;
};
// By mode (petition, bug report): group 1 with its title, group 2.
constexpr Group kGroups[2][2] = {
    {{"PetitionType", {"StuckString", "ExploitsandCheating", "FeedbackandSuggestions"}, 3},
     {nullptr, {"HarassmentandConduct", "TechnicalIssues", "GeneralHelp"}, 3}},
    {{"BugType", {"ArtGraphics", "MissionContact", "PowersString", "TeamSupergroup", "InventionString"}, 5},
     {nullptr, {"TextError", "SuggestionString", "OtherString"}, 3}},
};

struct PetitionState {
    int mode = kPetitionClosed;
    std::string kept;
    UIEdit* summary = nullptr;
    UIEdit* description = nullptr;
    UIEdit* focusWanted = nullptr;
    // The third option of group 2 is preselected in both modes, so a form sent untouched has
    // category 2 + 4 = 6.
    int choice[2] = {-1, 2};
    bool opened = false;
};
PetitionState g;

// Bug mode picks the second row of the table and every other mode, closed included, the first. Any
// nonzero which means group 2.
const Group& group(int which) { return kGroups[g.mode == kPetitionBug ? 1 : 0][which ? 1 : 0]; }

UIEdit* makeField(int limit) {
    UIEdit* e = uiEditCreateSimple();
    uiEditSetLimit(e, kEditLimitChars, limit);
    e->inputHandler = &uiEditInputNoEnter;  // Enter moves to the other field
    return e;
}

std::string fieldText(UIEdit* e) {
    std::string out;
    if (e) uiEditGetUTF8Text(e, &out);
    return out;
}

// The edit fields outlive a closed window and are used again, so old contents must be replaced
// here: the summary takes the kept text and the description starts empty.
void firstFrame() {
    if (!g.summary) g.summary = makeField(kPetitionSummaryMax);
    uiEditSetUTF8Text(g.summary, g.kept.c_str());
    if (!g.description) g.description = makeField(kPetitionDescriptionMax);
    else uiEditClear(g.description);
    g.choice[0] = -1;
    g.choice[1] = 2;
    g.focusWanted = g.summary;
    uiEditTakeFocus(g.summary);
}

void close() { windowSetMode(kPetitionWindow, kWdwShrinking); }

// A title and one check box a row; a click selects the row.
float drawChoices(int which, float x, float y, float z, float scale) {
    const Group& gr = group(which);
    fontSet(&defaultFont);
    fontColor(kWhite, kWhite);
    if (gr.title) {
        printTextEx(x, y, z, scale, scale, 0, gr.title);
        y += 20 * scale;
    }
    for (int i = 0; i < gr.count; ++i) {
        AtlasTex* box = uiArt(i == g.choice[which] ? "context_checkbox_filled.tga" : "context_checkbox_empty.tga");
        CBox hit;
        // The row's y is where its text is printed, and the click area starts above it. At scale 1
        // a row at 100 covers 86 to 104 and the next, at 120, starts at 106, so neighbouring rows
        // do not overlap.
        BuildCBox(&hit, x, y - 14 * scale, 160 * scale, 18 * scale);
        if (box)
            display_sprite_ex(box, nullptr, x, y - 14 * scale, z, scale, scale, kWhite, kWhite, kWhite, kWhite, 0, 0, 1,
                              1, 0, 0, nullptr, 1, 0, 0);
        printTextEx(x + 20 * scale, y, z, scale, scale, 0, gr.options[i]);
        // The row's box is already drawn at this point, so a newly clicked row shows as filled
        // from the next frame on.
        if (mouseClickHit(&hit, kMouseButtonLeft)) petitionChoose(which, i);
        y += 20 * scale;
    }
    return y;
}

}  // namespace

// Other keys and typed characters are passed over; the walk ends at the end record or at a null
// record.
int textFieldKeyPressed() {
    for (const InpTextRecord* r = inpTextBuffer(); r && r->type != kInpTextEnd; r = inpTextNext(r))
        if (r->type == kInpTextKey && (r->code == INP_RETURN || r->code == INP_NUMPADENTER || r->code == INP_ESCAPE))
            return r->code;
    return 0;
}

int petitionTextField(UIEdit* field, float x, float y, float z, float width, float height, float scale) {
    if (!field) return 0;
    drawFramePlain(0x00000080u, kWhite, 1, 6, x, y, z, width, height, scale);
    // Has to be read before uiEditSetBox, which takes the frame's keys. Without the focus the key
    // is ignored, so one Enter does not count for a field that is merely drawn.
    const int key = uiHasFocus(field) ? textFieldKeyPressed() : 0;
    uiEditSetScale(field, scale);
    // Placing the box also takes this frame's keys and draws it.
    uiEditSetBox(field, x + 4 * scale, y + 2 * scale, z + 1, width - 8 * scale, height - 4 * scale, 0);
    CBox box;
    BuildCBox(&box, x, y, width, height);
    if (mouseClickHit(&box, kMouseButtonLeft)) {
        uiEditTakeFocus(field);
        return 2;
    }
    // Escape is found by textFieldKeyPressed too, but gives 0 here. A click returns earlier and so
    // wins over an Enter in the same frame.
    return key == INP_RETURN || key == INP_NUMPADENTER ? 1 : 0;
}

void petitionOpen(bool bug, const char* text) {
    g.mode = bug ? kPetitionBug : kPetitionPetition;
    g.kept = text ? text : "";
    windowSetMode(kPetitionWindow, kWdwGrowing);
}

int petitionMode() { return g.mode; }
void petitionSetMode(int mode) { g.mode = mode; }
int petitionGroupChoice(int which) { return g.choice[which ? 1 : 0]; }

// An index outside the group leaves both choices alone. An accepted one clears the other group, so
// one selection is left, which petitionCategory relies on when it looks at group 1 first.
void petitionChoose(int which, int index) {
    const int w = which ? 1 : 0;
    if (index < 0 || index >= group(w).count) return;
    g.choice[w] = index;
    g.choice[1 - w] = -1;
}

int petitionGroupSize(int which) { return group(which).count; }
const char* petitionGroupOption(int which, int index) {
    const Group& gr = group(which);
    return index >= 0 && index < gr.count ? gr.options[index] : nullptr;
}

// In petition mode, option 0 of group 1 gives 1 and option 0 of group 2 gives 4. The max keeps a
// group 2 choice of -1 from lowering the result below 4.
int petitionCategory() {
    if (g.choice[0] >= 0) return g.choice[0] + (g.mode == kPetitionBug ? 0 : 1);
    return std::max(g.choice[1], 0) + 4;
}

// The angle brackets must go because petitionCommandLine uses them to delimit its fields: a ">"
// typed in the summary would end that field early.
std::string petitionCleanText(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) out += (*p == '\n' || *p == '\r' || *p == '<' || *p == '>') ? ' ' : *p;
    // A "$$" would end the request and start a command of its own on either side.
    return chatConsoleSafeText(out.c_str());
}

std::string petitionCommandLine(const char* summary, const char* description) {
    const std::string s = petitionCleanText(summary), d = petitionCleanText(description);
    const char* verb = g.mode == kPetitionBug ? "bug_internal 1" : "petition_internal";
    // An untouched petition with summary "Stuck" has cat=6, summary=Stuck and a desc that starts
    // with the platform tag, each in its own angle brackets.
    return std::string(verb) + " <cat=" + std::to_string(petitionCategory()) + "> <summary=" + s + "> <desc=" +
           kPlatformTag + d + ">";
}

void petitionSend() {
    const std::string line = petitionCommandLine(fieldText(g.summary).c_str(), fieldText(g.description).c_str());
    cmdParseDefault(line.c_str());
    // petitionOpen overwrites the kept text anyway, but a window opened by other means would have
    // firstFrame put the old text into the summary again. Cancelling leaves it in place.
    g.kept.clear();
    close();
}

void petitionCancel() { close(); }

UIEdit* petitionSummaryField() { return g.summary; }
UIEdit* petitionDescriptionField() { return g.description; }

int petitionWindow() {
    float x = 0, y = 0, z = 0, width = 0, height = 0, scale = 1;
    uint32_t colour = 0, back = 0;
    const int mode = windowGetMode(kPetitionWindow);
    // The dimensions are asked for only while the window is open or growing; if that fails, the
    // window is treated as closed. Clearing opened makes the next opening run firstFrame again.
    if ((mode != kWdwOpen && mode != kWdwGrowing) ||
        !windowGetDims(kPetitionWindow, &x, &y, &z, &width, &height, &scale, &colour, &back)) {
        g.opened = false;
        if (g.summary) uiEditReturnFocus(g.summary);
        if (g.description) uiEditReturnFocus(g.description);
        g.mode = kPetitionClosed;
        return 0;
    }
    // Written as a negated test so that a NaN scale is replaced as well as zero and negative ones.
    if (!(scale > 0)) scale = 1;
    if (!g.opened) {
        g.opened = true;
        if (g.mode == kPetitionClosed) g.mode = kPetitionPetition;
        firstFrame();
    }
    drawFramePlain(back, colour, 1, 10, x, y, z, width, height, scale);
    const float left = x + 15 * scale;
    float row = y + 25 * scale;
    const float afterFirst = drawChoices(0, left, row, z + 1, scale);
    // The second group has no title, so it starts one row lower to line up with the first group's
    // options. At scale 1 a petition ends both groups at row + 80, while a bug report ends them at
    // row + 120 and row + 80; the larger sets where the summary goes.
    const float afterSecond = drawChoices(1, x + width / 2, row + (group(0).title ? 20 * scale : 0), z + 1, scale);
    row = std::max(afterFirst, afterSecond) + 10 * scale;
    // Switching keeps the current choice. It stays in range because group 1 grows from three
    // options to five and group 2 has three in both modes.
    if (g.mode == kPetitionPetition &&
        drawGenericButton(0, "FileBugReport", nullptr, nullptr, x + width - 70 * scale, y + 25 * scale, z + 1,
                          120 * scale, scale, 0))
        g.mode = kPetitionBug;

    fontSet(&defaultFont);
    fontColor(kWhite, kWhite);
    printTextEx(left, row, z + 1, scale, scale, 0, "SummaryString");
    row += 6 * scale;
    if (petitionTextField(g.summary, left, row, z + 1, width - 30 * scale, 24 * scale, scale) == 1)
        uiEditTakeFocus(g.description);
    row += 44 * scale;
    printTextEx(left, row, z + 1, scale, scale, 0, "FullDescription");
    row += 6 * scale;
    // Leaves 40 units at the bottom for the buttons, but keeps at least 40 for the field when the
    // window is low.
    const float descHeight = std::max(40 * scale, y + height - row - 40 * scale);
    if (petitionTextField(g.description, left, row, z + 1, width - 30 * scale, descHeight, scale) == 1)
        uiEditTakeFocus(g.summary);

    const float by = y + height - 20 * scale;
    if (drawGenericButton(0, g.mode == kPetitionBug ? "SendBugReport" : "SendPetition", nullptr, nullptr,
                          x + width / 2 - 70 * scale, by, z + 1, 120 * scale, scale, 0))
        petitionSend();
    else if (drawGenericButton(0, "CancelString", nullptr, nullptr, x + width / 2 + 70 * scale, by, z + 1, 120 * scale,
                               scale, 0))
        petitionCancel();
    return 0;
}

// The fields are destroyed first, since replacing the state drops the only pointers to them held
// here.
void petitionResetForTests() {
    if (g.summary) uiEditDestroy(g.summary);
    if (g.description) uiEditDestroy(g.description);
    g = PetitionState{};
}
