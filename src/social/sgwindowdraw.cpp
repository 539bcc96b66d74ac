// The supergroup window (13) drawn: the header with the emblem, name, motto, mode and coalition
// buttons; the roster list with its rows; the two rows of the button bar; and the arrow that
// cycles the compact modes. What each shows and does is kept by sgwindow and sgroster.
#include <algorithm>
#include "core/standin.h"
#include <cstring>
#include <string>

#include "app/mainloop.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "protocol/groups.h"
#include "social/chatroute.h"
#include "social/sgcoalition.h"
#include "social/sgdrawutil.h"
#include "social/sgregister.h"
#include "social/sgroster.h"
#include "social/sgwindow.h"
#include "social/socialhooks.h"
#include "social/socialplace.h"
#include "system/timing.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uilistview.h"
#include "widgets/uimouse.h"
#include "widgets/uistdbutton.h"
#include "widgets/uitooltip.h"

namespace {

// Lays out and draws one window each frame, and acts on clicks as each button is drawn.
// supergroupWindow runs the timed refresh, gets the placement, then carves the frame from both
// ends: header off the top, button bar off the bottom, roster in what remains. The roster goes
// through a list view that calls sgRosterDrawRow back for its rows, which looks up class and
// origin icons through the character hooks. Between frames only the scroll position is kept here;
// roster, selection and button availability are asked for anew while drawing.
constexpr float kEmblemSize = 64, kIcon = 16, kArrow = 16;
constexpr float kHeaderButtonWidth = 110, kHeaderButtonHeight = 22;
constexpr float kTextName = 18, kTextMotto = 14, kTextBase = 12;

struct Window13 {
    int scroll = 0;
};
// Must outlive the frame: sgRosterDisplay hands the list view the address of scroll, and the
// position is read back from it on the next draw.
Window13 g;

// The class or origin icon by internal name, with its display name; false when the name is
// not defined.
bool classByName(const char* name, const char** icon, const char** display) {
    const SocialCharacterHooks& h = socialCharacterHooks();
    // These three hooks are called directly in the loop, so all must be installed first. The icon
    // and display name go through VTR_CALL_HOOK instead and are not required here.
    if (!name || !*name || !VTR_HOOK_INSTALLED(h, classCount) || !VTR_HOOK_INSTALLED(h, classAt) || !VTR_HOOK_INSTALLED(h, className)) return false;
    for (int i = 0; i < h.classCount(); ++i) {
        const CharacterClass* c = h.classAt(i);
        const char* internal = c ? h.className(c) : nullptr;
        if (!internal || !nocase::equal(internal, name)) continue;
        *icon = VTR_CALL_HOOK(h, classIcon, c);
        *display = VTR_CALL_HOOK(h, classDisplayName, c);
        return *icon != nullptr;
    }
    return false;
}

// Same search as classByName, but origins are known by index alone, so the index is what the icon
// and display name are asked with.
bool originByName(const char* name, const char** icon, const char** display) {
    const SocialCharacterHooks& h = socialCharacterHooks();
    if (!name || !*name || !VTR_HOOK_INSTALLED(h, originCount) || !VTR_HOOK_INSTALLED(h, originInternalName)) return false;
    for (int i = 0; i < h.originCount(); ++i) {
        const char* internal = h.originInternalName(i);
        if (!internal || !nocase::equal(internal, name)) continue;
        *icon = VTR_CALL_HOOK(h, originIcon, i);
        *display = VTR_CALL_HOOK(h, originDisplayName, i);
        return *icon != nullptr;
    }
    return false;
}

// A 16-unit icon with a tooltip for the first 150 rows.
void iconCell(const char* icon, const char* tip, float x, float y, float z, float s, int index) {
    AtlasTex* tex = uiArt(icon);
    // Art that resolves to the plain white texture is skipped; drawn, it would put a white square
    // in the cell.
    if (!tex || tex == uiArtWhite()) return;
    sgSprite(tex, x, y, z, kIcon * s, kIcon * s, 0xffffffffu);
    if (tip && index < kSgRosterTooltipRows) setWindowToolTip(x, y, kIcon * s, kIcon * s, tip, nullptr, kWdwSupergroup);
}

}  // namespace

// Row callback set by sgRosterDisplay. The item pointer is a SupergroupStats, and comparing it
// with list->selected picks the highlighted colour, so the selection is by address and not by row
// number.
UIBox sgRosterDrawRow(UIBox, UIListView* list, float x, float y, float z, uint32_t, void* item, int index) {
    const auto* m = static_cast<const SupergroupStats*>(item);
    const float s = list->scale;
    const float rowHeight = float(list->rowHeight) * s;
    const uint32_t colour = sgRosterRowColour(m, item == list->selected);
    const int64_t now = int64_t(timerServerSecondsSince2000());
    // Text and icons are centred separately because their heights differ. A 20-unit row at scale 1
    // puts a 16-unit icon 2 below the row's top.
    const float ty = y + (rowHeight - uiTextHeight(kUiFontDefault, s)) / 2;
    ListViewHeaderIter it{};
    listViewHeaderIterBegin(list->header.get(), &it);
    // The column number is just how many header columns have been passed, so the kSgCol values
    // must match the order of the header's columns. The iterator's x is unscaled and is multiplied
    // by the scale here.
    for (int column = 0; listViewHeaderIterNext(&it, s); ++column) {
        const float cx = x + it.x * s, iy = y + (rowHeight - kIcon * s) / 2;
        const char* icon = nullptr;
        const char* display = nullptr;
        switch (column) {
        case kSgColArch:
            if (classByName(m->archetype, &icon, &display)) iconCell(icon, display, cx, iy, z + 1, s, index);
            break;
        case kSgColOrigin:
            if (originByName(m->origin, &icon, &display)) iconCell(icon, display, cx, iy, z + 1, s, index);
            break;
        case kSgColName: {
            float tx = cx;
            // The rank icon shares the name's column: with one the name starts 16 + 4 = 20 units
            // further right, without one at the column's edge. Its tooltip is the text the title
            // column shows.
            if (const char* rank = sgRankIcon(m->rank)) {
                const std::string title = sgRosterCellText(kSgColTitle, m, now);
                iconCell(rank, title.c_str(), cx, iy, z + 1, s, index);
                tx += (kIcon + 4) * s;
            }
            sgPrint(m->name, tx, ty, z + 1, s, colour);
            break;
        }
        default: {
            const std::string text = sgRosterCellText(column, m, now);
            sgPrint(text.c_str(), cx, ty, z + 1, s, colour);
            break;
        }
        }
    }
    return UIBox{x, y, float(list->header->width), rowHeight};
}

// Applies the list's settings again on each draw, so a moved, resized or rescaled window needs no
// separate notice. The roster is rebuilt before the list is displayed, so the rows drawn come from
// the rebuilt list.
void sgRosterDisplay(const UIBox& box, float z, float scale, uint32_t colour) {
    UIListView* list = sgRosterInit();
    sgRosterRebuild();
    list->rowCallback = &sgRosterDrawRow;
    listViewSetSelectable(list, 1);
    listViewSetHoverable(list, 1);
    listViewSetScale(list, scale);
    listViewSetColour(list, colour);
    // The floor at 0 matters: a box narrower than 16 scaled units would give a negative float,
    // which has no defined conversion to uint32_t.
    listViewSetWidth(uint32_t(std::max(0.0f, box.width - 16 * scale)), list->header.get());
    listViewSetHeight(list, uint32_t(std::max(0.0f, box.height)));
    listViewDisplayScrolled(list, &g.scroll, box.x, box.y, z, box.width, box.height, scale);
}

namespace {

// Emblem, name and motto need a supergroup; the two buttons are drawn without one as well, and
// sgHeaderButtonsAvailable decides whether they work.
void header(const SocialPlacement& p, float top) {
    const float s = p.scale, z = p.z + 2;
    const Entity* me = entPlayerPtr();
    const Supergroup* sg = me ? me->supergroup : nullptr;
    if (sg) {
        AtlasTex* emblem = uiArt(sgEmblemTexture(sg->emblem).c_str());
        if (sg->emblem[0] && emblem && emblem != uiArtWhite())
            sgSprite(emblem, p.x + 10 * s, top + (kSgHeaderHeight - kEmblemSize) / 2 * s, z, kEmblemSize * s,
                     kEmblemSize * s, 0xffffffffu);
        // Centre of the space left of the buttons, moved 20 units right towards them, away from
        // the emblem. At scale 1 and width 720 that is (720 - 120) / 2 + 20 = 320 from the
        // window's left edge.
        const float mid = p.x + (p.width - (kHeaderButtonWidth + 10) * s) / 2 + 20 * s;
        // Sizes are given against a base of 12, so the name is drawn at 18 / 12 = 1.5 times the
        // window's scale.
        const float nameScale = s * kTextName / kTextBase, mottoScale = s * kTextMotto / kTextBase;
        const float nameWidth = uiTextWidth(kUiFontDefault, nameScale, sg->name);
        const float ny = top + 18 * s;
        sgPrint(sg->name, mid - nameWidth / 2, ny, z, nameScale, 0xffffffffu);
        AtlasTex* dot = uiArt("EnhncTray_powertitle_dot.tga");
        // Centres the dots on the name's height. They stand 6 units off its two ends, so the left
        // one must also step back by its own width.
        const float dy = ny + uiTextHeight(kUiFontDefault, nameScale) / 2 - artHeight(dot) * s / 2;
        sgSprite(dot, mid - nameWidth / 2 - (artWidth(dot) + 6) * s, dy, z, artWidth(dot) * s, artHeight(dot) * s,
                 p.colour);
        sgSprite(dot, mid + nameWidth / 2 + 6 * s, dy, z, artWidth(dot) * s, artHeight(dot) * s, p.colour);
        const float mottoWidth = uiTextWidth(kUiFontDefault, mottoScale, sg->motto);
        sgPrint(sg->motto, mid - mottoWidth / 2, ny + 30 * s, z, mottoScale, 0xffffffffu);
    }
    const bool available = sgHeaderButtonsAvailable();
    const int flags = available ? 0 : kStdButtonDisabled;
    // Buttons are placed by their centre: half of 110 plus a margin of 10 leaves the right side 10
    // units inside the frame.
    const float bx = p.x + p.width - (kHeaderButtonWidth / 2 + 10) * s;
    const bool mode = me && me->pl && me->pl->sgMode;
    // The label names what a click will do, the opposite of the current mode, and the click asks
    // for that same opposite.
    if (drawStdButton(bx, top + 25 * s, z, kHeaderButtonWidth * s, kHeaderButtonHeight * s, p.colour,
                      mode ? "sgExitMode" : "sgEnterMode", s, flags) == kStdButtonClicked && available)
        supergroupModeSet(!mode);
    // The coalition menu opens at this button's lower left corner, found by going half a width
    // left and half a height down from its centre.
    const float ay = top + 55 * s;
    if (drawStdButton(bx, ay, z, kHeaderButtonWidth * s, kHeaderButtonHeight * s, p.colour, "AllianceMenu", s,
                      flags) == kStdButtonClicked && available)
        coalitionMenuOpen(bx - kHeaderButtonWidth / 2 * s, ay + kHeaderButtonHeight / 2 * s);
}

void buttonBar(const SocialPlacement& p, float top) {
    // Indexed by SgButton, so the labels must keep the enum's order. The two loops below also need
    // Promote to Refresh and Raid to Quit to be unbroken runs.
    static const char* const kLabels[kSgBtnCount] = {"sgButtonPromote", "sgButtonDemote",   "sgButtonRemove",
                                                     "RefreshString",   "sgButtonRaid",     "sgButtonSettings",
                                                     "sgButtonQuit"};
    const float s = p.scale, z = p.z + 2, row = kSgButtonBarHeight / 2 * s;
    const float inner = p.width - 10 * s, left = p.x + 5 * s;
    // Promote, Demote and Remove share four sevenths; Refresh takes the rest.
    const float first[4] = {inner * 4 / 21, inner * 4 / 21, inner * 4 / 21, inner * 3 / 7};
    float x = left;
    for (int b = kSgBtnPromote; b <= kSgBtnRefresh; ++b) {
        const bool on = sgButtonAvailable(b);
        if (drawStdButton(x + first[b] / 2, top + row / 2, z, first[b] - 2 * s, row - 2 * s, p.colour, kLabels[b], s,
                          on ? 0 : kStdButtonDisabled) == kStdButtonClicked)
            sgButtonClick(b);
        x += first[b];
    }
    for (int b = kSgBtnRaid; b <= kSgBtnQuit; ++b) {
        const bool on = sgButtonAvailable(b);
        // Centres of three equal parts: for an inner width of 210 they fall at 35, 105 and 175.
        const float cx = left + inner * (float(b - kSgBtnRaid) + 0.5f) / 3;
        const uint32_t colour = b == kSgBtnQuit ? kSgQuitColour : p.colour;
        if (drawStdButton(cx, top + row * 1.5f, z, inner / 3 - 2 * s, row - 2 * s, colour, kLabels[b], s,
                          on ? 0 : kStdButtonDisabled) == kStdButtonClicked)
            sgButtonClick(b);
    }
}

// The compact-mode arrow on the edge the window opens from.
void compactArrow(const SocialPlacement& p) {
    const WindowState* w = windowState(kWdwSupergroup);
    const bool up = w && w->tabsFlipped;
    AtlasTex* arrow = uiArt(up ? "Jelly_arrow_up.tga" : "Jelly_arrow_down.tga");
    const float s = p.scale, ax = p.x + p.width - (kArrow + 20) * s;
    const float ay = up ? p.y - kArrow * s : p.y + p.height;
    CBox box;
    BuildCBox(&box, ax, ay, kArrow * s, kArrow * s);
    // The OR binds tighter than the conditional, so it touches only the colour used without the
    // mouse over the arrow, filling its lowest byte.
    const uint32_t tint = mouseCollision(&box) ? 0xffffffffu : p.colour | 0xffu;
    sgSprite(arrow, ax, ay, p.z + 3, kArrow * s, kArrow * s, tint);
    if (mouseClickHit(&box, kMouseButtonLeft)) sgCompactCycle();
}

}  // namespace

int supergroupWindow() {
    // Stands before the placement test because that test returns early when the window is not
    // shown, and the refresh timer must still see that time pass.
    sgStatsRefreshTick(float(TIMESTEP / kTimestepsPerSecond));
    SocialPlacement p;
    if (!socialWindowPlaced(kWdwSupergroup, &p)) return 0;
    const float s = p.scale;
    drawFramePlain(p.back, p.colour, 1, 10, p.x, p.y, p.z, p.width, p.height, s);
    const bool hideHeader = chatOption("HideHeader") != 0, hideButtons = chatOption("HideButtons") != 0;
    float top = p.y, bottom = p.y + p.height;
    if (!hideHeader) {
        header(p, top);
        top += kSgHeaderHeight * s;
    }
    if (!hideButtons) {
        bottom -= kSgButtonBarHeight * s;
        buttonBar(p, bottom);
    }
    // At scale 1 a window 400 high leaves the roster 400 - 85 - 40 = 275, or all 400 with both
    // parts hidden. The floor keeps a very low window from giving a negative height.
    UIBox area{p.x + 3 * s, top, p.width - 6 * s, std::max(0.0f, bottom - top)};
    // The header is laid out at least 710 wide: what a narrower window lacks is cut off.
    clipperPush(&area);
    sgRosterDisplay(area, p.z + 1, s, p.colour);
    // Must come before the arrow, which lies outside the roster's area and would be clipped away.
    clipperPop();
    sgRosterSelection();
    if (windowGetMode(kWdwSupergroup) == kWdwOpen) compactArrow(p);
    return 0;
}

void sgWindowDrawResetForTests() { g = Window13{}; }
