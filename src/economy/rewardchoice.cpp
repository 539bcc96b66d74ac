// The reward choice window: the protocol reads the offer, this window shows and answers it.
#include "economy/rewardchoice.h"

#include <algorithm>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/stringutil.h"
#include "economy/econdraw.h"
#include "font/smf.h"
#include "protocol/clientcmds.h"
#include "protocol/economycmds.h"
#include "protocol/gamecmdservices.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uistdbutton.h"

namespace {

// Keeps one offer from the server in a single static state and lets the player answer it.
// rewardChoiceInstall hooks up the draw function and the arrival handler; the handler,
// rewardChoiceReceive, turns the protocol record into rows, and rewardChoiceWindow lays them out
// anew on each frame. A press goes through rewardChoiceSelect, which stores an index, and
// rewardChoiceAccept sends that index back, so row positions must match the server's list from
// arrival to answer. The rows own their text blocks and are emptied through rewardChoiceClear.
constexpr int kFrameRadius = 10, kFrameStyle = 3;
constexpr uint32_t kDisabledBorder = 0x7F7F7F3Fu, kDisabledFill = 0x7F7F7F1Eu;
constexpr uint32_t kHoverBorder = 0x7BFCA43Fu, kHoverFill = 0x7BFCA41Eu;
constexpr uint32_t kSelectedBorder = 0x7BFCA4FFu, kSelectedFill = 0x7BFCA454u;
constexpr uint32_t kRowBorder = 0xFFFFFF3Fu, kRowFill = 0xFFFFFF1Eu;
constexpr uint32_t kDeclineColour = 0xFF0000FFu;

RewardChoiceState g;

// The server's keys: a known one is translated; any other is shown as the text it is.
bool known(const std::string& key) { return !key.empty() && msHasMessage(localizedGetMainStore(), key.c_str()); }

void wantNothing(void*) { cmdParse("clearRewardChoice", 0, 0); }

}  // namespace

RewardChoiceState& rewardChoiceState() { return g; }

// Destroys the row text blocks before dropping the rows, because RewardChoiceRow has no destructor
// to do it. The description block stays for the next offer.
void rewardChoiceClear() {
    for (RewardChoiceRow& row : g.choices)
        if (row.text) smfblock_Destroy(row.text);
    g.choices.clear();
    g.description.clear();
}

void rewardChoiceReceive(const RewardChoice* choice) {
    rewardChoiceClear();
    // Each offer starts with nothing chosen: an index kept from the last one would accept a
    // row the player never picked.
    g.selected = -1;
    // A null or empty offer ends here with no rows, which rewardChoiceWindow treats as nothing to
    // show.
    if (!choice || choice->choices.empty()) return;
    g.description = choice->description;
    g.mustChoose = choice->flag != 0;
    for (const RewardChoiceEntry& e : choice->choices) {
        RewardChoiceRow row;
        // An absent entry still gets a row, so indexes match the server's: with entries A, absent,
        // C, picking C sends 2.
        row.visible = e.present ? 1 : 0;
        if (e.present) {
            row.disabled = e.flag ? 1 : 0;
            // An unknown key is escaped because the label is later parsed as markup.
            row.label = known(e.key) ? e.caption : strEscapeMarkup(e.key);
            row.text = smfblock_Create();
        }
        g.choices.push_back(std::move(row));
    }
}

std::string rewardChoiceDescriptionText() {
    return known(g.description) ? std::string(localizedPrintf(g.description.c_str())) : strEscapeMarkup(g.description);
}

bool rewardChoiceSelect(int index) {
    // The range is checked before the row is touched; a refusal leaves the earlier selection as it
    // was.
    if (index < 0 || index >= int(g.choices.size())) return false;
    const RewardChoiceRow& row = g.choices[size_t(index)];
    if (!row.visible || row.disabled || row.label.empty()) return false;
    g.selected = index;
    return true;
}

bool rewardChoiceAccept() {
    if (g.selected < 0) return false;
    uiNet_sendRewardchoice(g.selected);
    return true;
}

void rewardChoiceDecline() {
    float x = 0, y = 0, z = 0, w = 0, h = 0, s = 1;
    uint32_t colour = 0, back = 0;
    windowGetDims(kWindowRewardChoiceId, &x, &y, &z, &w, &h, &s, &colour, &back);
    // The scale sizes the dialog, so zero, negative or NaN falls back to 1.
    if (!(s > 0)) s = 1;
    dialogQueue(localizedPrintf("ChooseNothingConfirmString"), DIALOG_TWO_BUTTONS, 500 * s, 0, "IWantSomething",
                nullptr, "IWantNothing", &wantNothing, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

int rewardChoiceWindow() {
    EconWindowDims d;
    if (!econWindowDims(kWindowRewardChoiceId, &d) || g.choices.empty()) {
        g.shownLastFrame = false;
        return 0;
    }
    const float x = d.x, y = d.y, z = d.z, w = d.w, h = d.h, s = d.s;
    drawFrame(kFrameRadius, kFrameStyle, x, y, z, w, h, s, d.colour, d.back, kFrameModeNormal);
    if (!g.descriptionBlock) g.descriptionBlock = smfblock_Create();
    const float described =
        float(smf_ParseAndFormat(rewardChoiceDescriptionText().c_str(), g.descriptionBlock, x + 13 * s, y + 13 * s, z,
                                 w - 26 * s, 1000 * s, false, false, false, &smfDefaultAttribs, nullptr));
    if (!g.shownLastFrame) g.scroll.offset = 0;
    g.shownLastFrame = true;
    const float top = y + described + 33 * s;
    // The list ends 70 units above the window's bottom to leave the buttons room. At scale 1 with
    // h 181 and a description 40 high, top is y + 73 and the clip is 181 - 70 - 73 = 38 high.
    const UIBox clip = {x + 3 * s, top, w - 6 * s, h - 70 * s - (top - y)};
    clipperPush(&clip);
    float rowY = top - float(g.scroll.offset);
    float lastEnd = rowY;
    for (int i = 0; i < int(g.choices.size()); ++i) {
        RewardChoiceRow& row = g.choices[size_t(i)];
        if (!row.visible || row.label.empty() || !row.text) continue;
        // The server's rows never run links.
        const float u = float(smf_ParseAndFormat(row.label.c_str(), row.text, x + 20 * s, rowY + 3 * s, z + 5,
                                                 w - 40 * s, 1000 * s, false, false, false, &smfDefaultAttribs,
                                                 nullptr));
        if (row.disabled) {
            drawFlatFrame(kDisabledFill, kDisabledBorder, kFrameStyle, kFrameRadius, x + 10 * s, rowY, z, w - 20 * s,
                          u + 8 * s, s);
        } else {
            // At scale 1 the hit area is 6 units taller than the frame but stops 4 short of the
            // next row, so one press cannot select two rows.
            const CBox over = {x, rowY, x + w, rowY + u + 14 * s};
            if (mouseCollision(&over)) {
                drawFlatFrame(kHoverFill, kHoverBorder, kFrameStyle, kFrameRadius, x + 10 * s, rowY, z, w - 20 * s,
                              u + 8 * s, s);
                // Selecting before chosen is worked out shows the new pick in this same frame.
                if (mouseDownHit(&over, kMouseButtonLeft)) rewardChoiceSelect(i);
            }
            const bool chosen = g.selected == i;
            drawFlatFrame(chosen ? kSelectedFill : kRowFill, chosen ? kSelectedBorder : kRowBorder, kFrameStyle,
                          kFrameRadius, x + 10 * s, rowY, z, w - 20 * s, u + 8 * s, s);
        }
        lastEnd = rowY + u + 8 * s;
        rowY += u + 18 * s;
    }
    // Adding the offset back makes the content height independent of scrolling. One row with text
    // 30 high gives 30 + 8 = 38 at scale 1.
    const float content = lastEnd + float(g.scroll.offset) - top;
    // Fits the height to the rows once the window is open: 73 above the list, 38 of rows and 70
    // for the buttons give 181. Past the maximum height the list scrolls instead.
    if (windowGetMode(kWindowRewardChoiceId) == kWdwOpen)
        windowSetDims(kWindowRewardChoiceId, x, y, w,
                      std::min(lastEnd + float(g.scroll.offset) - y + 70 * s, kRewardChoiceMaxHeight * s));
    clipperPop();
    g.scroll.windowId = kWindowRewardChoiceId;
    doScrollBar(&g.scroll, int(clip.height), int(content), x + w, clip.y, z + 1, nullptr, &clip, s, s);
    if (drawStdButton(x + w / 2, y + h - 35 * s, z + 3, 250 * s, 40 * s, d.colour, "AcceptReward", 2 * s,
                      g.selected < 0 ? kStdButtonDisabled : 0) == kStdButtonClicked)
        rewardChoiceAccept();
    if (!g.mustChoose && drawStdButton(x + w - 100 * s, y + h - 35 * s, z + 3, 90 * s, 20 * s, kDeclineColour,
                                       "ChooseNothingString", s, 0) == kStdButtonClicked)
        rewardChoiceDecline();
    return 0;
}

void rewardChoiceInstall() {
    windowSetDrawFunction(kWindowRewardChoiceId, &rewardChoiceWindow);
    // Copies the whole service table, changes one entry and stores it back, so the other handlers
    // stay installed.
    GameCmdServices game = commGameCmdServices();
    game.rewardChoiceArrived = &rewardChoiceReceive;
    commSetGameCmdServices(game);
}

void rewardChoiceResetForTests() {
    // Blocks go first: overwriting the state would lose the pointers needed to destroy them.
    rewardChoiceClear();
    if (g.descriptionBlock) smfblock_Destroy(g.descriptionBlock);
    g = RewardChoiceState{};
}
