#include "ui/uihelp.h"
#include "core/standin.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "app/cmdparse.h"
#include "app/services.h"
#include "core/earray.h"
#include "core/language/locale.h"
#include "core/language/msgformat.h"
#include "core/staticdefine.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "file/conprint.h"
#include "file/file.h"
#include "graphics/atlas.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicombobox.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uismfview.h"

namespace {

// ---- The file form

struct HelpItemText {
    char* name;
    int type;
    char* text;
    char* villainText;
    char* roreduzaroText;
    HelpItemText** subItems;
};
struct HelpCategoryText {
    char* name;
    int type;
    HelpItemText** items;
};
struct HelpFileText {
    HelpCategoryText** categories;
};

constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;

constexpr StaticDefine kTypes[] = {staticDefineIntRows(),
                                   staticDefineInt("All", kHelpAll),
                                   staticDefineInt("HeroOnly", kHelpHeroOnly),
                                   staticDefineInt("VillianOnly", kHelpVillainOnly),
                                   staticDefineInt("RoreduzaroOnly", kHelpRoreduzaroOnly),
                                   staticDefineEnd()};

const ParseTableRow kSubItemTable[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Name", kString, offsetof(HelpItemText, name), 0, nullptr, 0},
    {"Type", TOK_INT, offsetof(HelpItemText, type), 0, kTypes, 0},
    {"Text", kString, offsetof(HelpItemText, text), 0, nullptr, 0},
    {"V_Text", kString, offsetof(HelpItemText, villainText), 0, nullptr, 0},
    {"P_Text", kString, offsetof(HelpItemText, roreduzaroText), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow kItemTable[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Name", kString, offsetof(HelpItemText, name), 0, nullptr, 0},
    {"Type", TOK_INT, offsetof(HelpItemText, type), 0, kTypes, 0},
    {"Text", kString, offsetof(HelpItemText, text), 0, nullptr, 0},
    {"V_Text", kString, offsetof(HelpItemText, villainText), 0, nullptr, 0},
    {"P_Text", kString, offsetof(HelpItemText, roreduzaroText), 0, nullptr, 0},
    {"SubItem", kList, offsetof(HelpItemText, subItems), sizeof(HelpItemText), kSubItemTable, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow kCategoryTable[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Name", kString, offsetof(HelpCategoryText, name), 0, nullptr, 0},
    {"Type", TOK_INT, offsetof(HelpCategoryText, type), 0, kTypes, 0},
    {"Item", kList, offsetof(HelpCategoryText, items), sizeof(HelpItemText), kItemTable, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};
const ParseTableRow kHelpFileTable[] = {
    {"Category", kList, offsetof(HelpFileText, categories), sizeof(HelpCategoryText), kCategoryTable, 0},
    {},
};

std::string str(const char* s) { return s ? s : ""; }
int type(int t) { return t >= kHelpAll && t <= kHelpRoreduzaroOnly ? t : kHelpAll; }

HelpItem itemFrom(const HelpItemText* t) {
    HelpItem item;
    item.name = str(t->name);
    item.type = type(t->type);
    item.text = str(t->text);
    item.villainText = str(t->villainText);
    item.roreduzaroText = str(t->roreduzaroText);
    for (int i = 0; i < eaSize(&t->subItems); ++i) item.subItems.push_back(itemFrom(t->subItems[i]));
    return item;
}

// ---- State

constexpr float kRowHeight = 15;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kYellow = 0xFFFF00FFu, kRed = 0xFF0000FFu, kGreen = 0x00FF00FFu;

struct State {
    std::vector<HelpCategory> categories;
    int selectedCategory = -1, selectedItem = -1;
    bool selectionChanged = false;
    ComboBox status;
    SMFView* view = nullptr;
    ScrollBar bar{};
    const void* asked = nullptr;  // the character already asked
    HelpHooks hooks;
    std::string shownText;
};

State& st() {
    static State s;
    return s;
}

const char* tr(const std::string& key) {
    const char* found = localizedFindMessage(key.c_str());
    return found ? found : key.c_str();
}

}  // namespace

void helpSetHooks(const HelpHooks& hooks) { st().hooks = hooks; }
const HelpHooks& helpHooks() { return st().hooks; }
const std::vector<HelpCategory>& helpCategories() { return st().categories; }

bool helpParse(const char* text, std::vector<HelpCategory>* out) {
    if (!text || !*text) return false;
    HelpFileText file{};
    const bool ok = ParserReadText(text, kHelpFileTable, &file);
    for (int i = 0; ok && i < eaSize(&file.categories); ++i) {
        const HelpCategoryText* c = file.categories[i];
        HelpCategory cat;
        cat.name = str(c->name);
        cat.type = type(c->type);
        for (int j = 0; j < eaSize(&c->items); ++j) cat.items.push_back(itemFrom(c->items[j]));
        out->push_back(std::move(cat));
    }
    StructClearFields(kHelpFileTable, &file);
    return ok;
}

bool help_Load() {
    State& s = st();
    s.categories.clear();
    s.selectedCategory = s.selectedItem = -1;
    const std::string path = std::string("/texts/") + locGetName(locGetRegistryLocale()) + "/help/help.txt";
    int length = 0;
    char* data = static_cast<char*>(fileAlloc(path.c_str(), &length));
    std::vector<HelpCategory> read;
    const bool ok = data && length > 0 && helpParse(std::string(data, size_t(length)).c_str(), &read);
    std::free(data);
    if (ok) s.categories = std::move(read);
    else conPrintf("Couldn't load help!!\n");
    s.status = ComboBox{};
    comboboxInitTitle(&s.status, "HelperStatus", 25, 40, 20, 200, 200, 100, kHelpWindow, 0, 0);
    comboboxAddElementSimple(&s.status, 0, nullptr, "HelperStatusNone", kHelperNone);
    comboboxAddElementSimple(&s.status, 0, nullptr, "HelperStatusHelpMe", kHelperWantsHelp);
    comboboxAddElementSimple(&s.status, 0, nullptr, "HelperStatusHelper", kHelperHelps);
    return ok;
}

bool helpViewer(HelpViewer* out) {
    const EntMovementServices& movement = entSvcMovement();
    Entity* player = VTR_CALL_HOOK(movement, playerPtr);
    if (!player || !player->pl) return false;
    out->villain = player->pl->playerType == 1;
    out->roreduzaro = player->pl->roreduzaroProgress;
    out->helperStatus = VTR_HOOK_INSTALLED(st().hooks, helperStatus) ? st().hooks.helperStatus() : kHelperNone;
    out->character = player;
    return true;
}

bool helpCategoryVisible(const HelpCategory& c, const HelpViewer& v) {
    switch (c.type) {
    case kHelpHeroOnly: return !v.villain;
    case kHelpVillainOnly: return v.villain;
    case kHelpRoreduzaroOnly: return v.roreduzaro != 0 && v.roreduzaro != 6;
    default: return true;
    }
}

bool helpItemVisible(const HelpItem& item, const HelpViewer& v) {
    switch (item.type) {
    case kHelpHeroOnly: return !v.villain;
    case kHelpVillainOnly: return v.villain;
    case kHelpRoreduzaroOnly: return v.roreduzaro == 1 || v.roreduzaro == 2;
    default: return true;
    }
}

const std::string& helpItemText(const HelpItem& item, const HelpViewer& v) {
    if ((v.roreduzaro == 1 || v.roreduzaro == 2) && !item.roreduzaroText.empty()) return item.roreduzaroText;
    if (v.villain && !item.villainText.empty()) return item.villainText;
    return item.text;
}

void helperStatusSet(int value) { cmdParsef("sethelperstatus %i", value); }

void helperStatusAsk() {
    HelpViewer v;
    if (helpViewer(&v)) st().asked = v.character;
    dialogHelperStatus("DoYouWantToFlagForHelp");
}

void helpSelect(int category, int item) {
    State& s = st();
    if (s.selectedCategory != category || s.selectedItem != item) s.selectionChanged = true;
    s.selectedCategory = category;
    s.selectedItem = item;
}

void helpOpenArenaTopic() {
    windowToggle(kHelpWindow);
    constexpr int kArenaCategory = 9;  // the tenth
    if (int(st().categories.size()) > kArenaCategory) st().categories[kArenaCategory].expanded = 1;
}

int helpWindow() {
    State& s = st();
    uiArt("map_tab_active.tga");
    uiArt("map_tab_inactive.tga");
    if (!s.view) s.view = smfView_Create(kHelpWindow);

    HelpViewer v;
    const bool viewer = helpViewer(&v);
    if (viewer && v.helperStatus == kHelperUnset && s.asked != v.character &&
        !(VTR_HOOK_INSTALLED(s.hooks, mapForbidsQuestion) && s.hooks.mapForbidsQuestion()))
        helperStatusAsk();

    float x = 0, y = 0, z = 0, w = 0, h = 0, sc = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(kHelpWindow, &x, &y, &z, &w, &h, &sc, &colour, &back)) return 0;
    drawFramePlain(back, colour, 3, 10, x, y, z, w, h, sc);
    drawFilledRect(colour, x + 253 * sc, y + 3 * sc, 1, int(z), h - 6 * sc);
    if (windowGetMode(kHelpWindow) != kWdwOpen) return 0;

    UIBox clip;
    uiBoxSet(&clip, x + 3 * sc, y + 46 * sc, w - 6 * sc, h - 49 * sc);
    clipperPush(&clip);
    float rowY = y + 43 * sc - float(s.bar.offset);
    int rows = 0;
    const float listTop = y + 46 * sc, listBottom = y + h;
    for (size_t ci = 0; ci < s.categories.size(); ++ci) {
        HelpCategory& c = s.categories[ci];
        if (viewer && !helpCategoryVisible(c, v)) continue;
        char label[256];
        std::snprintf(label, sizeof label, c.expanded ? "[ - ] %s" : "[ + ] %s", tr(c.name));
        CBox box;
        BuildCBox(&box, x + 3 * sc, rowY - kRowHeight * sc, 250 * sc, kRowHeight * sc);
        const bool over = mouseCollision(&box);
        const uint32_t top = c.expanded ? kYellow : kWhite;
        const uint32_t bottom = over ? kGreen : c.expanded ? kRed : kWhite;
        uiTextPrint(kUiFontDefault, x + 20 * sc, rowY, z + 1, sc, sc, 0, top, bottom, label);
        if (mouseClickHit(&box, kMouseButtonLeft)) c.expanded = !c.expanded;
        rowY += kRowHeight * sc;
        ++rows;
        if (!c.expanded) continue;
        for (size_t ii = 0; ii < c.items.size(); ++ii) {
            const HelpItem& item = c.items[ii];
            if (viewer && !helpItemVisible(item, v)) continue;
            if (rowY >= listTop && rowY - kRowHeight * sc <= listBottom) {
                BuildCBox(&box, x + 3 * sc, rowY - kRowHeight * sc, 250 * sc, kRowHeight * sc);
                const bool selected = int(ci) == s.selectedCategory && int(ii) == s.selectedItem;
                const bool hover = mouseCollision(&box);
                const uint32_t t = selected ? kYellow : kWhite;
                const uint32_t b = selected ? kRed : hover ? kGreen : kWhite;
                uiTextPrint(kUiFontDefault, x + 40 * sc, rowY, z + 1, sc, sc, 0, t, b, tr(item.name));
                if (mouseClickHit(&box, kMouseButtonLeft)) helpSelect(int(ci), int(ii));
            }
            rowY += kRowHeight * sc;
            ++rows;
        }
    }
    clipperPop();
    s.bar.windowId = kHelpWindow;
    doScrollBar(&s.bar, int(h - 49 * sc), int(float(rows + 1) * kRowHeight * sc), x + 253 * sc, y + 46 * sc, z,
                nullptr, nullptr, sc, sc);

    if (s.selectionChanged) {
        smfView_SetRelayout(s.view);
        smfView_SetReparse(s.view);
        s.selectionChanged = false;
    }
    s.view->x = int(268 * sc);
    s.view->y = int(45 * sc);
    smfView_SetSize(s.view, int(w - 280 * sc), int(h - 55 * sc));
    if (s.selectedCategory >= 0 && size_t(s.selectedCategory) < s.categories.size()) {
        const HelpCategory& c = s.categories[size_t(s.selectedCategory)];
        if (s.selectedItem >= 0 && size_t(s.selectedItem) < c.items.size()) {
            const HelpItem& item = c.items[size_t(s.selectedItem)];
            uiTextPrint(kUiFontTitle, x + 268 * sc, y + 20 * sc, z + 1, sc, sc, 0, kWhite, kWhite, tr(c.name));
            uiTextPrint(kUiFontDefault, x + 268 * sc, y + 35 * sc, z + 1, sc, sc, 0, kWhite, kWhite, tr(item.name));
            s.shownText = tr(viewer ? helpItemText(item, v) : item.text);
            s.view->text = s.shownText.c_str();
            smfView_Draw(s.view);
        }
    }

    uiTextPrint(kUiFontDefault, x + 25 * sc, y + 28 * sc, z + 1, sc, sc, 0, kWhite, kWhite,
                tr("CurrentHelperStatusColon"));
    if (viewer && !s.status.open) comboboxSetCurrentById(&s.status, v.helperStatus);
    const int before = comboboxGetSelectedId(&s.status);
    comboboxSetPosition(&s.status, 140, 15, 20);
    comboboxDisplay(&s.status);
    const int after = comboboxGetSelectedId(&s.status);
    if (s.status.changed && after != before && after > 0) helperStatusSet(after);
    return 0;
}

void helpInstall() {
    windowSetDrawFunction(kHelpWindow, &helpWindow);
    UiServices ui = svcUi();
    ui.helpLoad = [] { help_Load(); };
    svcSetUi(ui);
}

void helpResetForTests() {
    State& s = st();
    if (s.view) smfView_Destroy(s.view);
    s.view = nullptr;
    s.categories.clear();
    s.selectedCategory = s.selectedItem = -1;
    s.asked = nullptr;
    s.hooks = HelpHooks{};
    s.status = ComboBox{};
    s.bar = ScrollBar{};
}
