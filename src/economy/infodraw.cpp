// Window 21 drawn each frame: the joined frame with its header band (picture, name, title and
// second line), the page tabs and the body (formatted text, badges, alignment, a critter's salvage
// drops or a power's numbers); and the same header and text as the panel the respecification and
// slotting screens embed.
#include "economy/infowin.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/mainloop.h"
#include "character/character.h"
#include "character/powers.h"
#include "character/salvage.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "economy/econhooks.h"
#include "economy/recipedef.h"
#include "economy/recipetext.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entref.h"
#include "font/smf.h"
#include "graphics/atlas.h"
#include "protocol/clientcmds.h"
#include "protocol/socialcmds.h"
#include "system/timing.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uibutton.h"
#include "ui/uiframe.h"
#include "ui/uijoinedframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uismfview.h"
#include "widgets/uitabcontrol.h"

namespace {

// Header sizes are in units before the window scale. With an empty title and second line
// drawHeaderText works out 40 units, and this floor lifts that to 75 so the picture still has
// room.
constexpr float kHeaderMin = 75;
constexpr float kIconColumn = 80;
constexpr float kIconFramed = 64;
constexpr float kIconPlain = 49;
constexpr float kNameX = 80, kNameY = 30;
// The 80 units to the left of the name plus 16 kept free at its right.
constexpr float kNameMargin = 96;
constexpr float kBadgeGap = 4;
constexpr int kBadgeCategories = 15;
constexpr float kBadgeNameWidth = 200;
constexpr int kBadgeFadingCopies = 10;
constexpr float kDropIcon = 48;
constexpr float kCheckboxRow = 22;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Colours carry alpha in the low byte, so this is opaque black.
constexpr uint32_t kBackdrop = 0x000000FFu;  // behind a framed portrait

// The header's name, title and second line, laid out and drawn at one place; the window and the
// embedded panel each keep one.
struct Header {
    SMFBlock* title = nullptr;
    SMFBlock* second = nullptr;
};

// Everything the drawing keeps from one frame to the next. The pointers are created when first
// needed and released in infoDrawResetForTests.
struct Draw {
    bool artLoaded = false;
    AtlasTex* dividerLeft = nullptr;
    AtlasTex* dividerRight = nullptr;
    Header header;
    SMFView* view = nullptr;
    std::string viewText;
    UITabControl* tabs = nullptr;
    // The page counters as they stood when the strip was last brought up to date; syncTabs
    // compares them with the current ones to tell whether it has work to do.
    uint32_t tabsGeneration = 0;
    uint32_t tabsReplaced = 0;
    bool tabsBuilt = false;
    // An index without an entry counts as being at the minimum zoom, so the map holds just the
    // badges that are hovered or still shrinking.
    std::map<int, float> zoom;  // badge index: hover zoom
    SMFBlock* badgeName = nullptr;
    SMFBlock* alignment = nullptr;
    ScrollBar alignmentScroll{};
    int displayAlignmentStats = 0;
    // The embedded panel.
    InfoPanelBox panel{};
    bool panelPlaced = false;
    Header panelHeader;
    SMFView* panelView = nullptr;
    // Backs the pointer given to panelView, so it must live at least as long as the view and
    // change through showText.
    std::string panelText;
};

Draw& d() {
    static Draw s;
    return s;
}

std::string tr(const char* key) {
    if (!key || !*key) return {};
    const char* t = localizedPrintf(key);
    return t ? t : key;
}

float textWidthAt(const char* text) { return uiTextWidth(kUiFontTitle, 1, text); }

void loadArt() {
    Draw& s = d();
    // The flag is set whatever uiArt answered, so the lookup is made once. The dividers can
    // therefore be null and are tested before they are drawn.
    if (s.artLoaded) return;
    s.dividerLeft = uiArt("Headerbar_HorizDivider_L.tga");
    s.dividerRight = uiArt("Headerbar_HorizDivider_R.tga");
    s.artLoaded = true;
}

// The entity shown, found again by its slot and reference; null once it is gone.
Entity* shownEntity() {
    const InfoState& info = infoState();
    // A zero slot means no entity. Otherwise the reference goes in the high 32 bits and the slot
    // in the low 32, the reverse of how info_Entity took them apart. Looking it up each time
    // avoids using a pointer to an entity that has since gone.
    if (!info.entitySlot) return nullptr;
    return erGetEnt((uint64_t(info.entityRef) << 32) | uint32_t(info.entitySlot));
}

bool isVillain(const Entity* e) { return e && e->pl && e->pl->playerType == 1; }

bool badgeOf(int index, InfoBadge* out) {
    const auto badge = VTR_HOOK_MEMBER(infoHooks(), badge);
    return badge && badge(index, out);
}

// The name on its line, split in two shrunk halves when it is too wide; then the title and
// second-line blocks under it. Answers the header height the blocks ask for, in units.
float drawHeaderText(Header& h, float x, float y, float z, float w, float s) {
    const InfoState& info = infoState();
    const std::string name = (info.literal & kInfoLiteralName) ? info.name : tr(info.name.c_str());
    const float left = x + kNameX * s, line = y + kNameY * s;
    // maxWidth is in pixels while textWidthAt measures at scale 1, hence the division by s for the
    // split test. Dividing maxWidth by a text's width gives the scale at which it just fits: 234
    // pixels for a name 300 wide gives 0.78. The max with 1 keeps an empty text from dividing by
    // zero.
    const float maxWidth = w - kNameMargin * s;
    std::string first, second;
    if (infoSplitName(name, maxWidth / s, &textWidthAt, &first, &second)) {
        const float a = std::min(s, maxWidth / std::max(1.0f, textWidthAt(first.c_str())));
        const float b = std::min(s, maxWidth / std::max(1.0f, textWidthAt(second.c_str())));
        // The first half is raised by the height of the second, so the second half stays on the
        // line a single name would use and the blocks below need not move.
        uiTextPrint(kUiFontTitle, left, line - uiTextHeight(kUiFontTitle, b), z, a, a, 0, kWhite, kWhite,
                    first.c_str());
        uiTextPrint(kUiFontTitle, left, line, z, b, b, 0, kWhite, kWhite, second.c_str());
    } else {
        const float fit = std::min(s, maxWidth / std::max(1.0f, textWidthAt(name.c_str())));
        uiTextPrint(kUiFontTitle, left, line, z, fit, fit, 0, kWhite, kWhite, name.c_str());
    }
    if (!h.title) h.title = smfblock_Create();
    if (!h.second) h.second = smfblock_Create();
    // Formatting comes before display because it yields the height, which places the second line
    // under the title however many lines the title wraps to.
    const float titleHeight = float(smf_ParseAndFormat(info.title.c_str(), h.title, left, line, z, maxWidth, 1000, false,
                                                       false, false, nullptr, nullptr));
    smf_Display(h.title, left, line, z, maxWidth, 1000, false, false, nullptr, nullptr);
    const float secondHeight = float(smf_ParseAndFormat(info.second.c_str(), h.second, left, line + titleHeight, z,
                                                        maxWidth, 1000, false, false, false, nullptr, nullptr));
    smf_Display(h.second, left, line + titleHeight, z, maxWidth, 1000, false, false, nullptr, nullptr);
    // Block heights are in pixels and go back to units by dividing by s. At scale 1, two blocks of
    // 20 pixels each give 40 + 40 = 80 units.
    return std::max(kHeaderMin, 40 + (titleHeight + secondHeight) / s);
}

// The header picture, the first that applies: the header icon, the enhancement, the recipe.
void drawHeaderPicture(float x, float y, float z, float s, float headerHeight, uint32_t border) {
    const InfoState& info = infoState();
    if (info.headerIcon) {
        AtlasTex* icon = info.headerIcon;
        const InfoIconPlace p = infoHeaderIconPlace(artWidth(icon), artHeight(icon), info.framedPortrait, headerHeight);
        const float iw = artWidth(icon) * p.scale, ih = artHeight(icon) * p.scale;
        // The frame reaches 2 units beyond the picture on each side, hence the 4 added to both
        // sizes. It is drawn one layer lower so that its backdrop stays behind the portrait.
        if (info.framedPortrait)
            drawFlatFrame(kBackdrop, border, 1, 4, x + (p.x - 2) * s, y + (p.y - 2) * s, z, (iw + 4) * s,
                          (ih + 4) * s, s);
        displaySpriteClipped(icon, x + p.x * s, y + p.y * s, z + 1, p.scale * s, p.scale * s, kWhite);
    } else if (info.enhancement) {
        // Without this hook an enhancement has no picture; the recipe branch is not tried in its
        // place. The picture is centred on a square as high as the header.
        if (const auto draw = VTR_HOOK_MEMBER(economyHooks(), drawEnhancement))
            draw(info.enhancement, info.enhancementLevel + 1, info.enhancementCombines, x + headerHeight / 2 * s,
                 y + headerHeight / 2 * s, z + 1, s, s, kWhite, false, false);
    } else if (info.recipe) {
        drawRecipeIcon(true, info.recipe, info.recipe->level, x + 3 * s, y + 3 * s, z + 1, 0.9f * s, kInfoWindow,
                       false);
    }
}

// A page's id travels as the tab's data pointer. Ids are counted up from 1, so a page's data is
// not null and a null answer from the tab control can mean that nothing is selected.
void* pageData(const InfoPage& page) { return reinterpret_cast<void*>(uintptr_t(page.id)); }

// The page strip follows the pages: a replaced page left it by name, the pages added since are
// appended in order, and a new subject builds it again; its selection is the state's.
void syncTabs() {
    Draw& s = d();
    InfoState& info = infoDrawState();
    if (!s.tabs) s.tabs = uiTabControlCreate(nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
    // Leaving early while the generation is unchanged keeps the strip as it is between page
    // changes, so the selection below is not imposed on it every frame.
    if (s.tabsBuilt && s.tabsGeneration == infoPagesGeneration()) return;
    // A changed replaced count means a new header or a cleared window, so no old tab may stay. A
    // strip longer than the page list cannot be matched by appending either.
    if (!s.tabsBuilt || s.tabsReplaced != infoPagesReplaced() || s.tabs->tabs.size() > info.pages.size())
        uiTabControlClear(s.tabs);
    // Starts at the number of tabs already there: a strip of 2 tabs against 3 pages adds just page
    // 2. This relies on the tabs standing in the same order as the pages, which info_SetStatsText
    // keeps by removing the old tab and adding the new page at the end.
    for (size_t i = s.tabs->tabs.size(); i < info.pages.size(); ++i)
        uiTabControlAdd(s.tabs, info.pages[i].name.c_str(), pageData(info.pages[i]));
    if (info.selectedPage >= 0 && size_t(info.selectedPage) < info.pages.size())
        uiTabControlSelectByData(s.tabs, pageData(info.pages[size_t(info.selectedPage)]));
    s.tabsGeneration = infoPagesGeneration();
    s.tabsReplaced = infoPagesReplaced();
    s.tabsBuilt = true;
}

int pageOfData(void* data) {
    const InfoState& info = infoState();
    for (size_t i = 0; i < info.pages.size(); ++i)
        if (pageData(info.pages[i]) == data) return int(i);
    // No page carries this data, so the caller ends up with no selection and falls back to the
    // description.
    return -1;
}

void showText(SMFView*& view, std::string& shown, int windowId, const std::string& text) {
    if (!view) view = smfView_Create(windowId);
    // Parsing again and returning to the top happen just when the text changes; doing so each
    // frame would make scrolling impossible. The null test covers a new view whose first text is
    // empty and so equals the empty stored string.
    if (text != shown || !view->text) {
        shown = text;
        // The view is given a pointer into the stored string, not into the caller's temporary. The
        // assignment above may move the buffer, so the pointer must be set again after it.
        view->text = shown.c_str();
        view->scrollBar.offset = 0;
        smfView_SetReparse(view);
    }
}

// The badges the shown entity owns, by category from 15 down to 1, each icon growing under the
// mouse; the zoomed icon drawn enlarged on top of its row with its name beneath it.
void drawBadgePage(const UIBox& page, float z, float s) {
    Draw& st = d();
    const InfoState& info = infoState();
    uint32_t categories = 0;
    // The count includes badges whose category lies outside 1 to 15, though these have no section
    // below. The mask has one bit for each category with something to show.
    const int count = infoCountBadges(info.badges, &categories);
    UIBox clip = page;
    clipperPush(&clip);
    const float line = uiTextHeight(kUiFontDefault, s);
    float cy = page.y + line;
    uiTextPrint(kUiFontDefault, page.x, cy, z, s, s, 0, kWhite, kWhite, localizedPrintf("CountBadgesEarned", count));
    cy += kBadgeGap * s;
    const Entity* shown = shownEntity();
    // The shown entity's side picks the icons and badge names, while the viewing player's side
    // picks the category headings.
    const bool shownVillain = isVillain(shown);
    const bool playerVillain = isVillain(entPlayerPtr());
    struct Zoomed {
        int index;
        AtlasTex* icon;
        float cx, cy, zoom;
    } top{-1, nullptr, 0, 0, 0};
    std::vector<Zoomed> zoomed;
    // The owned badges with a definition, in index order.
    std::vector<std::pair<int, InfoBadge>> owned;
    // Bits are numbered through the words, so index 37 is bit 5 of word 1. Collecting the
    // definitions once saves asking the hook again for every category.
    for (int index = 0; index < kInfoBadgeWords * 32; ++index) {
        InfoBadge b{};
        if ((info.badges[index / 32] & (1u << (index % 32))) && badgeOf(index, &b)) owned.push_back({index, b});
    }
    std::map<int, bool> hovered;
    for (int category = kBadgeCategories; category >= 1; --category) {
        if (!(categories & (1u << category))) continue;
        cy += line;
        const auto categoryText = VTR_HOOK_MEMBER(infoHooks(), badgeCategoryText);
        const char* key = categoryText ? categoryText(category, playerVillain) : nullptr;
        uiTextPrint(kUiFontDefault, page.x, cy, z, s, s, 0, kWhite, kWhite, tr(key).c_str());
        cy += kBadgeGap * s;
        float cx = page.x, rowHeight = 0;
        for (const auto& [index, badge] : owned) {
            if (badge.category != category) continue;
            const char* iconName = shownVillain && badge.villainIcon && *badge.villainIcon ? badge.villainIcon : badge.icon;
            AtlasTex* icon = iconName && *iconName ? uiArt(iconName) : nullptr;
            // A badge without a usable icon takes no cell, so the next one closes up.
            if (!icon) continue;
            // The cell keeps the minimum zoom size even while its icon is enlarged, so
            // neighbouring badges and the rows below do not shift under the mouse.
            const float iw = artWidth(icon) * kInfoBadgeZoomMin * s, ih = artHeight(icon) * kInfoBadgeZoomMin * s;
            // The test on cx lets an icon wider than the page stand alone in a row; without it an
            // empty row would be started first.
            if (cx > page.x && cx + iw > page.x + page.width) {
                cy += rowHeight;
                cx = page.x;
                rowHeight = 0;
            }
            CBox box{cx, cy, cx + iw, cy + ih};
            // The test uses the small cell, not the enlarged picture, so a grown icon does not
            // hold the mouse over its neighbours.
            const bool over = mouseCollision(&box);
            hovered[index] = over;
            auto it = st.zoom.find(index);
            const float zoom = it == st.zoom.end() ? kInfoBadgeZoomMin : it->second;
            // Enlarged icons are put aside with their centres and drawn once all rows are laid
            // out; drawn here, they would be covered by cells that follow.
            if (zoom > kInfoBadgeZoomMin) zoomed.push_back({index, icon, cx + iw / 2, cy + ih / 2, zoom});
            else displaySpriteClipped(icon, cx, cy, z + 1, zoom * s, zoom * s, kWhite);
            cx += iw;
            rowHeight = std::max(rowHeight, ih);
        }
        cy += rowHeight + kBadgeGap * s;
    }
    // Zooms move on: a hovered icon gets an entry, one no longer hovered shrinks and leaves.
    for (const auto& [index, over] : hovered)
        if (over && !st.zoom.count(index)) st.zoom[index] = kInfoBadgeZoomMin;
    // Runs after the layout, so a new zoom shows from the next frame. An entry whose badge was not
    // laid out counts as not hovered and shrinks away. The count test goes first so that looking
    // up a missing index does not insert it.
    for (auto it = st.zoom.begin(); it != st.zoom.end();) {
        const float next = infoBadgeZoomStep(it->second, hovered.count(it->first) && hovered[it->first], TIMESTEP);
        if (next < kInfoBadgeZoomMin) it = st.zoom.erase(it);
        else (it++)->second = next;
    }
    // The largest zoom is drawn enlarged on top; the others grow or shrink in their places.
    for (const Zoomed& zm : zoomed)
        if (zm.zoom >= top.zoom) top = zm;
    for (const Zoomed& zm : zoomed) {
        if (zm.index == top.index) continue;
        const float w = artWidth(zm.icon) * zm.zoom * s, h = artHeight(zm.icon) * zm.zoom * s;
        displaySpriteClipped(zm.icon, zm.cx - w / 2, zm.cy - h / 2, z + 1, zm.zoom * s, zm.zoom * s, kWhite);
    }
    InfoBadge shownBadge{};
    if (top.index >= 0 && badgeOf(top.index, &shownBadge)) {
        const float w = artWidth(top.icon) * top.zoom * s, h = artHeight(top.icon) * top.zoom * s;
        // Keeps the enlarged icon inside the page. The inner max keeps the upper bound from
        // falling below the lower one, which std::clamp requires; an icon wider than the page is
        // then held at its left edge.
        const float left = std::clamp(top.cx - w / 2, page.x, std::max(page.x, page.x + page.width - w));
        const float upper = std::clamp(top.cy - h / 2, page.y, std::max(page.y, page.y + page.height - h));
        // A soft halo, smallest and faintest copy first, all sharing the icon's centre. For k = 10
        // the fraction is 10/11 and the alpha 11; for k = 1 it is 1/11 and 116. The full icon then
        // goes one layer above them.
        for (int k = kBadgeFadingCopies; k >= 1; --k) {
            const float f = float(k) / float(kBadgeFadingCopies + 1);
            const float zk = top.zoom - (top.zoom - kInfoBadgeZoomMin) * f;
            const float wk = artWidth(top.icon) * zk * s, hk = artHeight(top.icon) * zk * s;
            const uint32_t alpha = uint32_t(0x80 * (1 - f));
            displaySpriteClipped(top.icon, left + (w - wk) / 2, upper + (h - hk) / 2, z + 2, zk * s, zk * s,
                                 0xFFFFFF00u | alpha);
        }
        displaySpriteClipped(top.icon, left, upper, z + 3, top.zoom * s, top.zoom * s, kWhite);
        const char* nameKey =
            shownVillain && shownBadge.villainName && *shownBadge.villainName ? shownBadge.villainName : shownBadge.name;
        const std::string name = tr(nameKey);
        const float nameWidth = uiTextWidth(kUiFontDefault, s, name.c_str());
        // A name up to 200 units wide is printed on one centred line. A longer one goes through a
        // formatted table cell of that width, which wraps it and centres its lines.
        if (nameWidth <= kBadgeNameWidth * s) {
            uiTextPrint(kUiFontDefault, left + w / 2, upper + h + line, z + 3, s, s, kUiPrintCentreX, kWhite, kWhite,
                        name.c_str());
        } else {
            if (!st.badgeName) st.badgeName = smfblock_Create();
            const std::string table = "<table><tr><td align=center>" + name + "</td></tr></table>";
            const float bx = left + w / 2 - kBadgeNameWidth * s / 2;
            smf_ParseAndFormat(table.c_str(), st.badgeName, bx, upper + h, z + 3, kBadgeNameWidth * s, 1000, false,
                               false, false, nullptr, nullptr);
            smf_Display(st.badgeName, bx, upper + h, z + 3, kBadgeNameWidth * s, 1000, false, false, nullptr, nullptr);
        }
    }
    clipperPop();
}

void displayAlignmentChanged(int state) { uiNet_sendDisplayAlignmentStatsSetting(state); }

// The alignment page scrolls as a whole: the player's own check box, the contact window's
// standing block and the statistics table.
void drawAlignmentPage(const UIBox& page, float wx, float wy, float z, float s) {
    Draw& st = d();
    Entity* e = shownEntity();
    // Leaves before the clip is pushed, so pushes and pops stay paired.
    if (!e || !e->pchar) return;
    // The scroll bar is handled last, once the content height is known, so this is the offset left
    // by the previous frame.
    const int offset = st.alignmentScroll.offset;
    UIBox clip = page;
    clipperPush(&clip);
    float cy = page.y - float(offset);
    if (e == entPlayerPtr()) {
        // Placed in window coordinates at scale 1.
        CheckboxParams box{};
        box.x = wx + 20;
        box.y = wy + 110 - float(offset);
        box.z = z + 1;
        box.scale = 1;
        box.label = "DisplayAlignmentStatsToOthersText";
        // The check box works on this integer through its address, so it must outlive the call; a
        // local would lose the setting between frames.
        box.state = &st.displayAlignmentStats;
        box.changed = &displayAlignmentChanged;
        box.enabled = 1;
        drawCheckbox(0, &box);
        cy += kCheckboxRow * s;
    }
    // The hook gets cy by address so that it can move it past what it drew; the table starts
    // wherever it is left.
    if (const auto standing = VTR_HOOK_MEMBER(infoHooks(), alignmentStanding)) standing(e, page.x, &cy, z, page.width, s);
    // Built anew each frame because the time played keeps running.
    const std::string table = infoAlignmentTable(infoAlignmentStats(), timerServerSecondsSince2000(), isVillain(e));
    if (!st.alignment) st.alignment = smfblock_Create();
    const float height = float(smf_ParseAndFormat(table.c_str(), st.alignment, page.x, cy, z, page.width, 10000, false,
                                                  false, false, nullptr, nullptr));
    smf_Display(st.alignment, page.x, cy, z, page.width, 10000, false, false, nullptr, nullptr);
    clipperPop();
    // The content was laid out shifted up by the offset, so the offset is added back to get its
    // full height. With page.y 100, offset 40, a row of 22 and a table of 300: 60 + 22 + 300 + 40
    // - 100 = 322.
    const int content = int(cy + height + float(offset) - page.y);
    st.alignmentScroll.windowId = kInfoWindow;
    doScrollBar(&st.alignmentScroll, int(page.height), content, 0, page.y - wy, z, nullptr, &page, 1, 1);
}

// A critter's drops: the useful ones with the recipes each serves, then the useless ones.
void drawDropsPage(const UIBox& page, float z, float s) {
    const InfoState& info = infoState();
    UIBox clip = page;
    clipperPush(&clip);
    const float line = uiTextHeight(kUiFontDefault, s);
    float cy = page.y;
    // Draws one drop at the current cy and answers the height of its icon, or 0 without one. It
    // leaves cy alone, since the two loops below advance it differently.
    auto entry = [&](const Salvage* salvage, const char* label) {
        float used = 0;
        if (AtlasTex* icon = salvage->pchIcon && *salvage->pchIcon ? uiArt(salvage->pchIcon) : nullptr) {
            // The larger side becomes 48 units: a 96 by 64 icon is scaled by 0.5 to 48 by 32. The
            // 1.0 guards against dividing by zero.
            const float k = kDropIcon / std::max({1.0f, artWidth(icon), artHeight(icon)});
            displaySpriteClipped(icon, page.x, cy, z + 1, k * s, k * s, kWhite);
            used = artHeight(icon) * k * s;
        }
        const std::string name = tr(salvage->pchDisplayName);
        uiTextPrint(kUiFontDefault, page.x + (kDropIcon + 4) * s, cy + line, z, s, s, 0, kWhite, kWhite,
                    localizedPrintf(label, name.c_str()));
        return used;
    };
    for (size_t u = 0; u < info.useful.size(); ++u) {
        const Salvage* salvage = info.drops[size_t(info.useful[u])];
        const float iconHeight = entry(salvage, "SalvageDropUseful");
        float ty = cy + line;
        // dropRecipeStart runs parallel to useful, and each range ends where the next begins. With
        // starts 0 and 3 and 5 recipes in all, the first drop has recipes 0 to 2 and the last has
        // 3 and 4.
        const int from = info.dropRecipeStart[u];
        const int to = u + 1 < info.useful.size() ? info.dropRecipeStart[u + 1] : int(info.dropRecipes.size());
        for (int r = from; r < to; ++r) {
            const DetailRecipe* recipe = info.dropRecipes[size_t(r)];
            const std::string name = tr(recipe->pchDisplayName);
            char text[300];
            // A level of zero is left out of the text.
            if (recipe->level) std::snprintf(text, sizeof text, "%s (%i)", name.c_str(), recipe->level);
            else std::snprintf(text, sizeof text, "%s", name.c_str());
            ty += line;
            uiTextPrint(kUiFontDefault, page.x + (kDropIcon + 4) * s, ty, z, s, s, 0, kWhite, kWhite, text);
        }
        // The next drop starts below whichever is lower, the icon or the last recipe line.
        cy = std::max(cy + iconHeight, ty) + kBadgeGap * s;
    }
    for (int index : info.useless) {
        const float iconHeight = entry(info.drops[size_t(index)], "SalvageDropUseless");
        cy += std::max(iconHeight, line) + kBadgeGap * s;
    }
    clipperPop();
}

}  // namespace

InfoIconPlace infoHeaderIconPlace(float iconWidth, float iconHeight, bool framed, float headerHeight) {
    // Scales the larger side to the wanted size and centres the result in the icon column and the
    // header height. A framed 128 by 64 picture in a header of 75 gets scale 0.5, x = (80 - 64) /
    // 2 = 8 and y = (75 - 32) / 2 = 21.5. An icon without size keeps scale 1.
    const float side = framed ? kIconFramed : kIconPlain;
    const float larger = std::max(iconWidth, iconHeight);
    const float scale = larger > 0 ? side / larger : 1;
    return {(kIconColumn - iconWidth * scale) / 2, (headerHeight - iconHeight * scale) / 2, scale};
}

bool infoSplitName(const std::string& name, float maxWidth, float (*width)(const char* text), std::string* first,
                   std::string* second) {
    if (!width || width(name.c_str()) <= maxWidth) return false;
    // Looks for the first space from the middle on, so the first half tends to be the longer.
    // "Doctor Blue Star" has 16 characters, the search starts at 8 and finds 11, giving "Doctor
    // Blue" and "Star". Without such a space the outputs stay untouched and the caller shrinks the
    // whole name.
    const size_t space = name.find(' ', name.size() / 2);
    if (space == std::string::npos) return false;
    if (first) *first = name.substr(0, space);
    if (second) *second = name.substr(space + 1);
    return true;
}

int infoCountBadges(const uint32_t words[kInfoBadgeWords], uint32_t* categories) {
    int count = 0;
    uint32_t held = 0;
    for (int index = 0; index < kInfoBadgeWords * 32; ++index) {
        if (!(words[index / 32] & (1u << (index % 32)))) continue;
        InfoBadge badge{};
        // Owned bits without a definition are not counted, which matches the list drawBadgePage
        // builds.
        if (!badgeOf(index, &badge)) continue;
        ++count;
        // The range check keeps the shift inside the 32-bit mask as well as within the categories
        // that get a section.
        if (badge.category >= 1 && badge.category <= kBadgeCategories) held |= 1u << badge.category;
    }
    if (categories) *categories = held;
    return count;
}

float infoBadgeZoomStep(float zoom, bool hovered, float ticks) {
    // Growth stops at 1, but shrinking has no floor here: a result below the minimum is the
    // caller's sign to drop the entry. With one tick, 0.95 grows to 1.0 and 0.8 shrinks to 0.7.
    return hovered ? std::min(1.0f, zoom + 0.1f * ticks) : zoom - 0.1f * ticks;
}

int infoWindow() {
    loadArt();
    InfoState& info = infoDrawState();
    // An owned power shown must still sit at its place in the build.
    if (info.power >= 0 || info.powerSet >= 0) {
        Character* c = VTR_CALL_HOOK(infoHooks(), playerCharacter);
        // The bounds are checked before each lookup, and the remembered power is compared by
        // address without being read, as it may no longer exist. Clearing also empties the name,
        // so the next block closes the window.
        const bool there = c && info.powerSet >= 0 && info.powerSet < eaSize(&c->powerSets) &&
                           c->powerSets[info.powerSet] && info.power >= 0 &&
                           info.power < eaSize(&c->powerSets[info.powerSet]->ppPowerList) &&
                           c->powerSets[info.powerSet]->ppPowerList[info.power] == info.ownedPower;
        if (!there) info_Clear();
    }
    // An empty name means there is nothing to show. The new state is sent just when the window was
    // not closed already, not on every frame.
    if (info.name.empty()) {
        if (windowGetMode(kInfoWindow) != kWdwClosed) {
            windowSetMode(kInfoWindow, kWdwClosed);
            windowSendState(kInfoWindow);
        }
        return 0;
    }
    float x, y, z, w, h, s;
    uint32_t colour, back;
    if (!windowGetDims(kInfoWindow, &x, &y, &z, &w, &h, &s, &colour, &back)) return 0;
    // The band uses the height measured in the previous frame, because the text that decides it is
    // laid out further down. After a change of subject the frame fits from the next frame on.
    const float band = info.headerHeight * s;
    drawJoinedFrame(x, y, z, s, w, band, h - band, colour, nullptr, back, nullptr);
    drawHeaderPicture(x, y, z + 1, s, info.headerHeight, colour);
    // Until the window is fully open it shows its frame and picture, without text or body.
    if (windowGetMode(kInfoWindow) != kWdwOpen) return 0;
    info.headerHeight = drawHeaderText(d().header, x, y, z + 2, w, s);

    float top = (info.headerHeight + 4) * s;
    const float bottom = h - 5 * s;
    // The description serves when there are no pages, or when several exist and none is selected.
    // A single page is shown without a strip.
    std::string text = info.description;
    if (info.pages.size() == 1) {
        text = info.pages[0].text;
    } else if (info.pages.size() > 1) {
        syncTabs();
        void* selected = drawTabControl(d().tabs, x + 13 * s, y + (info.headerHeight - 3) * s, z + 2, w - 23 * s,
                                        15 * s, s, colour, colour, 0);
        // A null answer leaves the stored selection as it was.
        if (selected) info.selectedPage = pageOfData(selected);
        top += 15 * s;
        if (info.selectedPage >= 0 && size_t(info.selectedPage) < info.pages.size())
            text = info.pages[size_t(info.selectedPage)].text;
    }
    const float bodyHeight = bottom - top;
    const UIBox page{x + 7 * s, y + top, w - 15 * s, bodyHeight - 10 * s};
    // Some pages hold a keyword instead of prose, and that keyword selects a special drawing here.
    switch (infoPageKind(text.c_str())) {
    case 1: drawBadgePage(page, z + 2, s); break;
    case 2: drawAlignmentPage(page, x, y, z + 2, s); break;
    case 3: drawDropsPage(page, z + 2, s); break;
    case 4:
        if (const auto numbers = VTR_HOOK_MEMBER(infoHooks(), powerNumbers))
            numbers(info.powerDefinition, info.ownedPower, x + 10 * s, y + top, z + 2, w - 20 * s, bodyHeight - s);
        break;
    default: {
        Draw& st = d();
        showText(st.view, st.viewText, kInfoWindow, text);
        // These positions are relative to the window, so x and y are left out, unlike in the page
        // box above.
        st.view->x = int(7 * s);
        st.view->y = int(top - 3 * s);
        st.view->z = 2;
        smfView_SetSize(st.view, int(w - 15 * s), int(bodyHeight + 3 * s));
        smfView_Draw(st.view);
        break;
    }
    }
    return 0;
}

float infoPanelEase(float value, float target, float ticks) {
    const float distance = std::fabs(target - value);
    // The step has a fixed part and a part that grows with the distance. From 850 to 822 in one
    // tick it is 20 + 0.2 * 28 = 25.6, giving 824.4; the next step exceeds the remaining 2.4 and
    // lands on the target without overshooting.
    const float step = (20 + 0.2f * distance) * ticks;
    if (step >= distance) return target;
    return value + (target > value ? step : -step);
}

const InfoPanelBox& infoEmbeddedBox() { return d().panel; }

void infoDrawEmbedded(int screenMode) {
    loadArt();
    Draw& st = d();
    const InfoPanelBox target = screenMode == 0 ? InfoPanelBox{850, 617, 330, 195, 1} : InfoPanelBox{822, 593, 330, 215, 1};
    InfoPanelBox& p = st.panel;
    // The first call puts the box straight at its target with scale 0, so it grows in place. Later
    // changes of screen mode slide it from where it is.
    if (!st.panelPlaced) {
        p = target;
        p.scale = 0;
        st.panelPlaced = true;
    }
    p.x = infoPanelEase(p.x, target.x, TIMESTEP);
    p.y = infoPanelEase(p.y, target.y, TIMESTEP);
    p.width = infoPanelEase(p.width, target.width, TIMESTEP);
    p.height = infoPanelEase(p.height, target.height, TIMESTEP);
    p.scale = std::min(1.0f, p.scale + 2 * TIMESTEP);
    const InfoState& info = infoState();
    // Returning after the easing keeps the box moving while nothing is shown, so infoEmbeddedBox
    // stays current.
    if (info.name.empty()) return;
    const float s = p.scale, z = 50;
    drawHeaderPicture(p.x, p.y, z, s, std::max(kHeaderMin, info.headerHeight), windowSkinColour() | 0xFFu);
    const float header = drawHeaderText(st.panelHeader, p.x, p.y, z + 1, p.width, s);
    const float divider = p.y + header * s;
    if (st.dividerLeft) displaySpriteClipped(st.dividerLeft, p.x, divider, z, s, s, kWhite);
    if (st.dividerRight)
        displaySpriteClipped(st.dividerRight, p.x + p.width - artWidth(st.dividerRight) * s, divider, z, s, s, kWhite);
    showText(st.panelView, st.panelText, 0, info.description);
    // This view belongs to no window (id 0), so it takes screen positions through its origin,
    // while the window's own view uses x and y.
    st.panelView->originX = int(p.x);
    st.panelView->originY = int(divider + 4 * s);
    st.panelView->originZ = int(z);
    st.panelView->scrollBarX = int(p.x + p.width);
    // While the panel is still growing the header may leave no room, so the height is held at zero
    // or more.
    smfView_SetSize(st.panelView, int(p.width), int(std::max(0.0f, p.y + p.height - divider - 4 * s)));
    smfView_Draw(st.panelView);
}

int infoTabsRemovePage(const char* name) {
    Draw& s = d();
    // Before the first build there may be no control at all. Nothing is lost then, as syncTabs
    // fills the strip from the page list.
    return s.tabsBuilt ? uiTabControlRemoveByName(name, s.tabs) : 0;
}

void infoDrawResetForTests() {
    Draw& s = d();
    for (Header* h : {&s.header, &s.panelHeader}) {
        // The blocks, views and tabs go before the state is reset, since the reset overwrites the
        // last pointers to them. The views also point into strings that the reset empties.
        smfblock_Destroy(h->title);
        smfblock_Destroy(h->second);
    }
    smfblock_Destroy(s.badgeName);
    smfblock_Destroy(s.alignment);
    smfView_Destroy(s.view);
    smfView_Destroy(s.panelView);
    uiTabControlDestroy(s.tabs);
    s = Draw{};
}
