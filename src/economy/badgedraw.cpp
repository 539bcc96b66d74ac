// The badge window (36) drawn: the category field and its type-select menu, the rows of the
// selection (icon, name, progress bar, description, button, frames, tool tip, title click),
// the scroll bar and the button that clears the title.
#include <algorithm>
#include "core/standin.h"
#include <cstdio>
#include <string>
#include <vector>

#include "app/cmdparse.h"
#include "app/pophelp.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/badgewin.h"
#include "economy/econdraw.h"
#include "economy/econhooks.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "protocol/groups.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uitimelabel.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"
#include "widgets/uitooltip.h"

namespace {

constexpr int kFrameRadius = 10, kFramePx = 3;
constexpr uint32_t kNameColour = 0x00DEFFFFu;
constexpr uint32_t kFrameA = 0xFFFFFF3Fu, kFrameB = 0xFFFFFF1Eu;
constexpr uint32_t kHoverA = 0x7BFCA4FFu, kHoverB = 0x7BFCA454u;

// One choice of the type-select menu: the collection it is listed under, the category number it
// selects and its message key. The two negative categories are not stored in any badge:
// badgeWindowList computes them from the whole player set instead of matching collection and
// category.
struct Categories {
    int collection;
    int category;
    const char* key;
};
constexpr Categories kMenu[] = {
    {0, -1, "MostRecentString"}, {0, -2, "NearCompletionString"}, {0, 1, "TourismString"}, {0, 2, "HistoryString"},
    {0, 3, "AccomplishmentString"}, {0, 4, "AchievementString"}, {0, 5, "AccoladeString"}, {0, 6, "GladiatorString"},
    {0, 7, "VeteranString"}, {0, 8, "PVPString"}, {0, 9, "InventionString"}, {0, 10, "DefeatString"},
    {0, 11, "EventString"}, {0, 12, "FlashbackString"}, {0, 13, "VeroroviviString"}, {0, 14, "DayJobString"},
    {0, 15, "ArchitectString"}, {1, 17, "CollectionMarketContentString"}, {1, 18, "CollectionMarketSSA1String"},
    {1, 19, "CollectionMarketSSA2String"}, {2, 20, "CollectionSuperPackHeroesAndVillainsString"},
    {2, 21, "CollectionSuperPackRoguesAndVigilantesString"}, {3, 22, "CollectionIncarnateEmpyreanString"},
    {3, 23, "CollectionIncarnateAstralString"},
};
// Indexed by the collection number, 0 to 4, so the order must follow the kBadgeCollection
// constants.
constexpr const char* kCollections[] = {"CollectionBadgeString", "CollectionMarketString",
                                        "CollectionSuperPackString", "CollectionIncarnateString",
                                        "CollectionSupergroupString"};

// What the drawing keeps between frames. The heights belong to row positions, not to badges, so a
// new selection has to raise redrawAll or its rows would be placed by the old rows' heights.
struct Window {
    ContextMenu* menu = nullptr;
    ScrollBar bar{};
    ToolTip tip{};
    std::vector<float> heights;  // the last height of each row of the selection
    // Held without the window scale and only ever raised by badgeRowDraw, so the text columns of
    // all rows line up whatever icon each has.
    float iconColumn = 0;        // the widest icon seen
    float lastWidth = 0;
};
Window& w() {
    static Window s;
    return s;
}

bool villain() {
    const Entity* e = econPlayer();
    return e && e->pl && e->pl->playerType == 1;
}

bool supergroupBadges() {
    const Entity* e = econPlayer();
    return e && e->supergroup && eaSize(&e->supergroup->badges) > 0;
}

// Collection 4 has no rows of its own in kMenu and borrows those of collection 0 with a positive
// category: (4, 7) gives "VeteranString", while (4, -1) gives "Unknown". The villain name of
// category 13 is chosen at each call, so it follows the player's current side.
const char* categoryKey(int collection, int category) {
    for (const Categories& c : kMenu)
        if ((c.collection == collection || (collection == 4 && c.collection == 0 && category > 0)) &&
            c.category == category)
            return category == 13 && villain() ? "BlackMarketString" : c.key;
    return "Unknown";
}

const char* collectionKey(int collection) {
    return collection >= 0 && collection <= 4 ? kCollections[collection] : "Unknown";
}

void selectRun(void* data) { badgeSelectCategory(uint32_t(reinterpret_cast<uintptr_t>(data))); }
int supergroupVisible(void*) { return supergroupBadges() ? 3 : 0; }
// Undoes badgeCategoryValue. The cast through int16_t brings the sign back: 0xFFFE0000 is
// collection 0, category -2; without it the category would read 65534 and match no row.
const char* categoryText(void* data) {
    const uint32_t v = uint32_t(reinterpret_cast<uintptr_t>(data));
    return categoryKey(int(v & 0xffffu), int(int16_t(uint16_t(v >> 16))));
}

// Built on the first call and kept from then on. What can change later, the category texts and
// whether the supergroup entry is offered, is therefore passed as callbacks and not decided here.
ContextMenu* menu() {
    if (w().menu) return w().menu;
    ContextMenu* m = contextMenu_Create(nullptr);
    contextMenu_addTitle(m, "BadgeMenuTypeSelect");
    for (int collection = 0; collection <= 4; ++collection) {
        ContextMenu* sub = contextMenu_Create(nullptr);
        for (const Categories& c : kMenu) {
            // The same borrowing rule as in categoryKey. The two must agree, or an entry listed
            // here would get the text "Unknown".
            const bool listed = c.collection == collection || (collection == 4 && c.collection == 0 && c.category > 0);
            if (!listed) continue;
            // The packed number itself travels in the pointer; it points at nothing and is never
            // to be dereferenced or freed.
            void* data = reinterpret_cast<void*>(uintptr_t(badgeCategoryValue(collection, c.category)));
            contextMenu_addCodeVariableText(sub, &contextMenu_alwaysAvailable, nullptr, &selectRun, data, &categoryText,
                                            data, nullptr);
        }
        contextMenu_addCode(m, collection == 4 ? &supergroupVisible : &contextMenu_alwaysAvailable, nullptr, nullptr,
                            nullptr, kCollections[collection], sub);
    }
    w().menu = m;
    return m;
}

// Runs only while the window is growing, and looks for the one owned badge that marks a change to
// the player's present side.
void popHelpOnOpen() {
    if (windowGetMode(kBadgeWindow) != kWdwGrowing) return;
    const BadgeWindowHooks& h = badgeWindowHooks();
    // Both hooks are called directly below, so both must be installed.
    if (!VTR_HOOK_INSTALLED(h, definitions) || !VTR_HOOK_INSTALLED(h, word)) return;
    std::vector<BadgeView> defs;
    h.definitions(false, &defs);
    const bool hero = !villain();
    for (const BadgeView& d : defs) {
        if (!d.name || !(h.word(d.id, false) & kBadgeWordIsOwned)) continue;
        if (hero && std::string(d.name) == "P_Ascended") popHelpTrigger("CODEPH_Badges_Switched_To_Hero");
        if (!hero && std::string(d.name) == "P_Descended") popHelpTrigger("CODEPH_Badges_Switched_To_Villain");
    }
}

}  // namespace

// Measuring and drawing share one path: textH grows by each part the row has, whether or not it is
// drawn, so a row keeps its height as it scrolls into view. At scale 1 with a text line of 12, an
// unowned badge with progress and a description takes 12 + 9 + 12 = 33, plus 17 is 50, unless its
// icon is taller than 33. An addition made only under draw would break the scroll positions.
float badgeRowDraw(const BadgeListEntry& e, float x, float y, float z, float width, float s, bool draw) {
    const BadgeWindowHooks& h = badgeWindowHooks();
    const int mode = VTR_CALL_HOOK(h, displayMode);
    if (e.word == 0 && mode == 0) return 0;
    const bool owned = (e.word & kBadgeWordIsOwned) != 0;
    const bool vill = villain();
    const char* iconName = vill && e.def.iconVillain ? e.def.iconVillain : e.def.icon;
    AtlasTex* icon = iconName ? economyArt(iconName) : nullptr;
    const float iconW = icon ? artWidth(icon) * s : 0, iconH = icon ? artHeight(icon) * s : 0;
    w().iconColumn = std::max(w().iconColumn, iconW / s);
    const float textX = x + (w().iconColumn + 10) * s;
    const float textWidth = std::max(0.0f, width - (w().iconColumn + 32) * s);
    const BadgeIconLook look = badgeIconLook(e.word, mode);
    const uint32_t progress = e.word & kBadgeWordProgress;

    const char* nameKey = badgeRowNameKey(e.def, e.word, mode, vill);
    // badgeRowNameKey hands back def.name itself for the internal name, so comparing addresses
    // tells it from a message key. The internal name is printed as it is, without translation.
    const char* name = nameKey ? (nameKey == e.def.name ? nameKey : localizedPrintf(nameKey)) : "";
    const float line = uiTextHeight(kUiFontDefault, s);
    float textH = line;
    if (draw) {
        // The question look leaves the icon out altogether; the dark look draws it in black, so
        // only its outline shows beneath the question mark.
        if (icon && look != kBadgeIconQuestion)
            displaySpriteClipped(icon, x, y, z, s, s, look == kBadgeIconDarkUnderQuestion ? 0x000000FFu : 0xFFFFFFFFu);
        if (look != kBadgeIconOwn) econSpriteCentred("badge_question_mark.tga", x + iconW / 2, y + iconH / 2, z + 1, s, 0xFFFFFFFFu);
        econPrintRaw(name, textX, y, z + 1, s, kNameColour);
    }
    if (!owned && progress > 0) {
        if (draw) {
            const float by = y + textH + 2 * s;
            drawFilledRect(0x00FEFFA0u, textX, by, textWidth, int(z + 1), 5 * s);
            drawFilledRect(0x000000FFu, textX + s, by + s, textWidth - 2 * s, int(z + 2), 3 * s);
            AtlasTex* bar = economyArt("healthbar_framemain_R.tga");
            // The progress mask lets through values up to 1048575, above the full 1000000, so the
            // value is capped to keep the bar inside its trough. With textWidth 202 at scale 1, a
            // progress of 250000 fills 200 * 0.25 = 50.
            const float filled = (textWidth - 2 * s) * float(std::min(progress, kBadgeProgressFull)) / kBadgeProgressFull;
            if (bar && artWidth(bar) > 0 && artHeight(bar) > 0)
                displaySpriteClipped(bar, textX + s, by + s, z + 3, filled / artWidth(bar), 3 * s / artHeight(bar),
                                     0x2B5CD2FFu);
        }
        textH += 9 * s;
    }
    if (e.def.description && *e.def.description) {
        if (draw) econPrintKey(e.def.description, textX, y + textH, z + 1, s, 0xFFFFFFFFu);
        textH += line;
    }
    CBox row;
    if (owned && e.def.button && *e.def.button) {
        const float bw = textWidth / 3 + 10 * s;
        // The test of draw comes first, so merely measuring a row neither shows the button nor
        // takes a click.
        if (draw && drawStdButton(textX + bw / 2, y + textH + 8 * s, z + 2, bw, 16 * s, 0xFFFFFFFFu, e.def.button, s, 0) ==
                        kStdButtonClicked)
            cmdParsef("badge_button_use %i", e.def.id);
        textH += 18 * s;
    }
    const float height = std::max(iconH, textH) + 17 * s;
    if (!draw) return height;
    BuildCBox(&row, x, y, width, height);
    const bool over = mouseCollision(&row);
    if (over) {
        std::string text;
        // Only rows of the recent list carry a time. They tell the date and the category; other
        // rows tell their progress, and owned ones get a null key and so no tip.
        if (e.timeEarned) {
            char date[kDayDateBufferSize];
            formatDayDate(date, e.timeEarned);
            text = localizedPrintf("BadgeRecentToolTip", date, localizedPrintf(e.def.category ? categoryKey(e.def.collection, e.def.category) : "MostRecentString"));
        } else {
            const BadgeToolTip t = badgeToolTip(e.word, e.def.rangeMaximum);
            // The range text takes count, percent and maximum, the plain one only the percentage,
            // so the arguments must follow the key.
            if (t.key && std::string(t.key) == "BadgeToolTipRange") text = localizedPrintf(t.key, t.count, t.percent, t.maximum);
            else if (t.key) text = localizedPrintf(t.key, t.percent);
        }
        if (!text.empty()) {
            const float area[4] = {row.lx, row.ly, row.hx, row.hy};
            addToolTip(&w().tip);
            showToolTipNow(&w().tip, area, text.c_str(), kToolTipGameMenu, kBadgeWindow);
        }
    }
    const Entity* player = econPlayer();
    const bool isTitle = owned && player && player->pl && player->pl->badgeTitle == uint32_t(e.def.id);
    const bool clickable = badgeTitleClickable(e.def, e.word, e.def.button && *e.def.button);
    if (owned) {
        // The current title stays lit without the mouse; other rows light up under it only when a
        // click would make them the title.
        const bool lit = isTitle || (clickable && over);
        drawFramePlain(lit ? kHoverB : kFrameB, lit ? kHoverA : kFrameA, 1, 3, x, y, z, width, height, s);
        drawFramePlain(lit ? kHoverB : kFrameB, lit ? kHoverA : kFrameA, 1, 3, textX - 5 * s, y, z, x + width - textX + 5 * s, height, s);
        if (clickable && mouseDownHit(&row, kMouseButtonLeft)) badgeSetTitle(econPlayer(), e.def.id);
    } else {
        drawFramePlain(mode ? 0x990000FFu : kFrameB, kFrameA, 1, 3, textX - 5 * s, y, z, x + width - textX + 5 * s, height, s);
    }
    return height;
}

// The selection is corrected before anything reads it, then the frame, the category field, the
// rows and the scroll bar follow. The rows use the scroll offset left by the previous frame, since
// the bar needs their total height first.
int badgeWindow() {
    EconWindowDims d;
    if (!econWindowDims(kBadgeWindow, &d)) return 0;
    popHelpOnOpen();
    badgeWindowCheckSupergroup(supergroupBadges());
    menu();
    BadgeWindowState* st = badgeWindowState();
    const float s = d.s;
    drawFrame(kFrameRadius, kFramePx, d.x, d.y, d.z, d.w, d.h, s, d.colour, d.back, kFrameModeNormal);
    // Until the window is fully open only its frame is drawn.
    if (windowGetMode(kBadgeWindow) != kWdwOpen) return 0;

    // The category field.
    econPrintKey("BadgeCategoryHeader", d.x + 10 * s, d.y + 3 * s, d.z + 1, s, 0xFFFFFFFFu);
    const float headerW = econTextWidth(localizedPrintf("BadgeCategoryHeader"), s);
    const float fx = d.x + 80 * s, fw = std::max(0.0f, d.w - 80 * s - headerW - 26 * s);
    drawFramePlain(0x00000080u, d.colour, 1, 3, fx, d.y + 2 * s, d.z + 1, fw, 20 * s, s);
    char field[256];
    std::snprintf(field, sizeof field, "%s \\ %s", localizedPrintf(collectionKey(st->collection)),
                  localizedPrintf(categoryKey(st->collection, st->category)));
    econPrintRaw(field, d.x + 92 * s, d.y + 4 * s, d.z + 2, s, 0xFFFFFFFFu);
    CBox fieldBox;
    BuildCBox(&fieldBox, fx, d.y + 2 * s, fw, 20 * s);
    if (mouseClickHit(&fieldBox, kMouseButtonLeft)) contextMenu_display(nullptr, menu(), fx, d.y + 22 * s);

    // The rows.
    const std::vector<BadgeListEntry> rows = badgeWindowList();
    // A new width changes the column the rows are laid out in, so every cached height is taken
    // again, as after a new selection.
    const bool all = st->redrawAll || d.w != w().lastWidth;
    // A height of 0 marks a row not yet measured.
    w().heights.resize(rows.size(), 0);
    UIBox list{d.x + 3 * s, d.y + 23 * s, std::max(0.0f, d.w - 6 * s), std::max(0.0f, d.h - 46 * s)};
    clipperPush(&list);
    float cy = list.y - float(w().bar.offset);
    const float rowX = d.x + 13 * s, rowW = std::max(0.0f, d.w - 26 * s);
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool visible = cy + w().heights[i] >= list.y && cy <= list.y + list.height;
        // Rows out of view keep their cached height and are skipped, which spares a long list most
        // of its work; when all is set they are measured without being drawn.
        if (visible || all || w().heights[i] == 0) w().heights[i] = badgeRowDraw(rows[i], rowX, cy, d.z + 1, rowW, s, visible);
        cy += w().heights[i];
    }
    clipperPop();
    // Adding the offset back cancels the shift cy started with, leaving the total height of the
    // rows.
    const float content = cy + float(w().bar.offset) - list.y;
    CBox wheel;
    BuildCBox(&wheel, list.x, list.y, list.width, list.height);
    doScrollBar(&w().bar, int(list.height), int(content), d.x + d.w - 8 * s, list.y, d.z + 2, &wheel, nullptr, s, s);
    // The list may have become shorter than the old offset. With 500 of content in a list of 300
    // the offset ends at 200 at most; with 100 of content it becomes 0.
    w().bar.offset = std::clamp(w().bar.offset, 0, std::max(0, int(content - list.height)));

    // The id -1 matches no badge, so badgeSetTitle sets the title to 0.
    if (drawStdButton(d.x + d.w / 2, d.y + d.h - 12 * s, d.z + 2, 120 * s, 16 * s, d.colour, "ClearBadgeTitle", s, 0) ==
        kStdButtonClicked)
        badgeSetTitle(econPlayer(), -1);
    // Cleared only after the rows were handled. The early returns above leave it set, so a request
    // made while the window is shut lasts until it is open.
    st->redrawAll = false;
    w().lastWidth = d.w;
    return 0;
}

// The menu is kept, as it depends on nothing that is reset here.
void badgeWindowDrawResetForTests() {
    freeToolTip(&w().tip);
    w().bar = ScrollBar{};
    w().heights.clear();
    w().iconColumn = 0;
    w().lastWidth = 0;
}
