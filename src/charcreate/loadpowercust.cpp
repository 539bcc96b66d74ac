// The load power customisation screen. Reading a file is the file module's (costumefile), the
// checks and lists the character code's, the preview power customisation's.
#include "charcreate/loadpowercust.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/input.h"
#include "app/mainloop.h"
#include "character/classes.h"
#include "character/powercust.h"
#include "character/powerdefs.h"
#include "charcreate/costumefile.h"
#include "charcreate/costumemodel.h"
#include "charcreate/creation.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/powercustmodel.h"
#include "charcreate/powercustpreview.h"
#include "charcreate/previewcamera.h"
#include "charcreate/uiutilmenu.h"
#include "core/earray.h"
#include "core/language/menumessages.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "costume/playerfile.h"
#include "entity/entity.h"
#include "entity/entpowercust.h"
#include "file/foldercache.h"
#include "font/smf.h"
#include "ui/screenscale.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"

namespace {

namespace fs = std::filesystem;

// Lists the saved power customisation files, tries a chosen one on the edited character and keeps
// or undoes the result on leaving. powerCustScanFolder feeds names to powerCustLoadFile, which
// reads and checks them into g.files. powerCustLoadMenu draws the screen and takes its clicks; its
// first call of a visit clones the character's list into g.kept. loadPowerCustSelect starts from
// that clone and copies the file's entries over it, so the preview shows the file before anything
// is settled. powerCustLoadLeave then drops the clone or swaps it back, and must end a visit so
// that the next one takes a new clone.
constexpr const char* kSuffixes[] = {".powerCust", ".powerCustPrimary", ".powerCustSecondary"};
constexpr float kListX = 37, kListWidth = 290, kDetailsX = 350, kDetailsWidth = 370, kPanelY = 135,
                kPanelHeight = 530;
// The steps are the distance from row to row and the heights are the clickable boxes, which leaves
// gaps of 2 and 3 units where a click hits no row.
constexpr float kFileRowStep = 20, kFileRowHeight = 18, kDetailRowStep = 28, kDetailRowHeight = 25;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// The lists in g.files and the clone in g.kept are raw pointers owned here. Whatever drops one
// must destroy it first.
LoadPowerCustState g;
SelectionEntry g_delete{};

void toScreen(float* x, float* y) { scaleToScreen(x, y, true); }

float screenScale() {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    return std::min(sx, sy);
}

// The length test comes first, as the pointer into the name would otherwise start before its
// beginning. Case is ignored: "fire.POWERCUST" matches ".powerCust".
bool endsWithNoCase(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && nocase::compare(s.c_str() + s.size() - n, suffix) == 0;
}

// Each suffix needs its own test: "x.powerCustPrimary" does not end in ".powerCust".
bool powerCustName(const std::string& name) {
    for (const char* suffix : kSuffixes)
        if (endsWithNoCase(name, suffix)) return true;
    return false;
}

// Only the folder's own plain files: a link could point anywhere.
bool plainFile(const fs::path& path) {
    // symlink_status describes the link itself instead of following it. The error code keeps a
    // missing or unreadable path from throwing; its status is not that of a regular file, so the
    // answer is false.
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

// Raw ticks of the filesystem clock, whose epoch depends on the platform. They serve to compare
// two file times and are no calendar date.
int64_t modifiedTime(const fs::path& path) {
    std::error_code ec;
    const auto t = fs::last_write_time(path, ec);
    return ec ? 0 : int64_t(t.time_since_epoch().count());
}

Entity* edited() { return costumeEditEntity(); }

PowerCustList* editedList() {
    Entity* e = edited();
    return e ? e->powerCust : nullptr;
}

// Copies the look, both colours and the token, and leaves the target's power as it is. Null on
// either side does nothing, so a lookup that found no entry can be passed straight in.
void copyEntry(PowerCustomization* to, const PowerCustomization* from) {
    if (!to || !from) return;
    std::memcpy(to->color1, from->color1, sizeof to->color1);
    std::memcpy(to->color2, from->color2, sizeof to->color2);
    powerCust_SetToken(to, from->pchToken);
}

// Takes a valid index. The list is freed by hand because erasing the record leaves it alive. A
// selection behind the erased row moves down with its file: with 3 selected, erasing 1 makes it 2,
// while erasing 3 clears both the selection and the previewed power.
void eraseEntry(size_t index) {
    powerCustList_Destroy(g.files[index].list);
    g.files.erase(g.files.begin() + long(index));
    if (g.selected == int(index)) {
        g.selected = -1;
        powerCustEdit().loadScreenPower = nullptr;
    } else if (g.selected > int(index)) {
        --g.selected;
    }
    if (g.shownSelected >= int(g.files.size())) g.shownSelected = -1;
}

// The arguments are ignored and the whole folder is scanned again: files that have not become
// newer are read and dropped, so their rows stay as they are.
void folderChanged(const char*, int) { powerCustScanFolder(); }

void deleteYes(void*) { powerCustDeleteFile(); }

uint32_t hoverColour() {
    const int skin = menuMessagesGetUiSkin();
    return skin == 1 ? 0xff944fffu : skin == 2 ? 0xaaaa00ffu : 0x4f94ffffu;
}

uint32_t panelFill() { return menuMessagesGetUiSkin() == 0 ? 0x00000088u : 0x50505088u; }

// Looks through the hero and the villain classes alike, for a category that some class has in the
// given place. A null category matches nothing.
bool isClassCategory(const PowerCategory* cat, int which) {
    for (const CharacterClasses* classes : {&g_CharacterClasses, &g_VillainClasses})
        for (int i = 0; i < eaSize(&classes->ppClasses); ++i)
            if (const CharacterClass* c = classes->ppClasses[i]; c && cat && c->pcat[which] == cat) return true;
    return false;
}

std::string displayName(const char* key) { return key && *key ? localizedPrintf(key) : ""; }

// Four sprites stacked on one centre, each one z step above the last; just the fill base takes the
// tint. Without a colour that base is left out, which shows an empty bullet. Colour bytes 255,
// 128, 0 become 0xFF8000FF, with alpha always full.
void bullet(float cx, float cy, float z, float s, const uint8_t colour[4], bool hasColour) {
    const uint32_t tint = hasColour ? (uint32_t(colour[0]) << 24 | uint32_t(colour[1]) << 16 |
                                       uint32_t(colour[2]) << 8 | 0xFFu)
                                    : 0;
    const char* parts[] = {"Bullet_002_Border.tga", "Bullet_002_Fill_Base.tga", "Bullet_002_Fill_Outline.tga",
                           "Bullet_002_Fill_Highlight.tga"};
    for (int i = 0; i < 4; ++i) {
        if (i == 1 && !hasColour) continue;
        AtlasTex* tex = uiArt(parts[i]);
        displaySpriteClipped(tex, cx - artWidth(tex) * s / 2, cy - artHeight(tex) * s / 2, z + float(i), s, s,
                             i == 1 ? tint : kWhite);
    }
}

// Boxes are tested row by row, but the names are gathered into one text block and laid out once
// after the loop. Box and text positions must therefore use the same start, step and scroll
// offset: unscrolled, row 2 begins 50 units below the panel's top.
void filePanel(float s) {
    float x = kListX, y = kPanelY;
    toScreen(&x, &y);
    drawBlueFrame(kBlueFrame12, x, y, 4, kListWidth * s, kPanelHeight * s, 0x2A77FFFFu, panelFill());
    const UIBox clip = {x + 3 * s, y + 3 * s, (kListWidth - 6) * s, (kPanelHeight - 6) * s};
    clipperPush(&clip);
    std::string names;
    for (int i = 0; i < int(g.files.size()); ++i) {
        const float top = y + (10 + kFileRowStep * float(i)) * s - g.offset[0];
        const CBox box = {x + 3 * s, top, x + (kListWidth - 3) * s, top + kFileRowHeight * s};
        const bool over = mouseCollision(&box);
        // Safe inside the loop because selecting changes indexes and colours but never adds or
        // removes files.
        if (mouseClickHit(&box, kMouseButtonLeft)) loadPowerCustSelect(i);
        if (g.selected == i) drawBoxBorder(&box, kWhite, 5000, 0, 1);
        else if (over) drawBoxBorder(&box, hoverColour(), 5000, 0, 1);
        names += loadPowerCustFileRowText(g.files[size_t(i)].fileName) + "<br>";
    }
    if (!g.namesBlock) g.namesBlock = smfblock_Create();
    smf_ParseAndFormat(names.c_str(), g.namesBlock, x + 10 * s, y + 10 * s - g.offset[0], 5001, (kListWidth - 20) * s,
                       kFileRowStep * s * float(g.files.size() + 1), false, false, false, &smfDefaultAttribs, nullptr);
    // Popped before the scroll bar is drawn, as the bar stands on the panel's right edge, outside
    // the clip box.
    clipperPop();
    g.scroll[0].windowId = -1;
    // The view is 524 units high: 25 files need 510 and fit, 26 need 530 and scroll. The new
    // offset is stored after the rows are drawn, so it moves them on the next frame.
    doScrollBar(&g.scroll[0], int(clip.height), int((10 + kFileRowStep * float(g.files.size())) * s),
                x + kListWidth * s, clip.y, 5002, nullptr, &clip, s, s);
    g.offset[0] = float(g.scroll[0].offset);
}

// Shows the selected file's entries grouped by power set, in the order loadPowerCustSetOrder
// gives. An entry without a power, or whose set is not in that order, gets no row.
void detailsPanel(float s) {
    float x = kDetailsX, y = kPanelY;
    toScreen(&x, &y);
    drawBlueFrame(kBlueFrame12, x, y, 4, kDetailsWidth * s, kPanelHeight * s, 0x2A77FFFFu, panelFill());
    // Leaves before the clip box is pushed, so push and pop stay balanced when no file is
    // selected.
    if (g.selected < 0 || g.selected >= int(g.files.size())) return;
    const PowerCustList* file = g.files[size_t(g.selected)].list;
    const UIBox clip = {x + 3 * s, y + 3 * s, (kDetailsWidth - 6) * s, (kPanelHeight - 6) * s};
    clipperPush(&clip);
    int row = 0;
    std::string lines;
    for (const BasePowerSet* set : loadPowerCustSetOrder(file)) {
        for (int i = 0; i < eaSize(&file->ppPowerCust); ++i) {
            const PowerCustomization* entry = file->ppPowerCust[i];
            if (!entry || !entry->power || entry->power->psetParent != set) continue;
            const BasePower* power = entry->power;
            // A power missing from the character's own list is drawn faded and without a border.
            // Its row still takes clicks, so that loadPowerCustPickPower can tell the player why
            // it cannot be used.
            const bool owned = powerCustList_Find(editedList(), power) != nullptr;
            const float top = y + (13 + kDetailRowStep * float(row)) * s - g.offset[1];
            const CBox box = {x + 3 * s, top, x + (kDetailsWidth - 3) * s, top + kDetailRowHeight * s};
            const bool over = mouseCollision(&box);
            if (mouseClickHit(&box, kMouseButtonLeft)) loadPowerCustPickPower(power);
            if (owned && powerCustEdit().loadScreenPower == power) drawBoxBorder(&box, kWhite, 5000, 0, 1);
            else if (owned && over) drawBoxBorder(&box, hoverColour(), 5000, 0, 1);
            const PowerCategory* cat = set ? set->pcatParent : nullptr;
            lines += std::string("<color ") + (owned ? "white" : "#77777777") + ">" +
                     strEscapeMarkup(displayName(cat ? cat->pchDisplayName : nullptr)) + "->" +
                     strEscapeMarkup(displayName(set ? set->pchDisplayName : nullptr)) + "->" +
                     strEscapeMarkup(displayName(power->pchDisplayName)) + "</color><br>";
            AtlasTex* bar = uiArt("Gradient_28px.tga");
            // Stretches the gradient to 50 by 28 units whatever the texture's size. The lower
            // bound of 1 prevents a division by zero for a texture without a size.
            displaySpriteClipped(bar, x + 3 * s, top, 5001, 50 * s / std::max(1.0f, artWidth(bar)),
                                 28 * s / std::max(1.0f, artHeight(bar)), owned ? kWhite : 0xFFFFFF77u);
            const bool themed = !powerCust_TokenIsNone(entry->pchToken);
            bullet(x + 16.5f * s, top + kDetailRowHeight * s / 2, 5002, s, entry->color1, themed);
            bullet(x + 41.5f * s, top + kDetailRowHeight * s / 2, 5002, s, entry->color2, themed);
            // Counts drawn rows across all the sets, not positions in the file, so the skipped
            // entries leave no gaps.
            ++row;
        }
    }
    if (!g.detailsBlock) g.detailsBlock = smfblock_Create();
    smf_ParseAndFormat(lines.c_str(), g.detailsBlock, x + 56 * s, y + 13 * s - g.offset[1], 5003,
                       (kDetailsWidth - 60) * s, kDetailRowStep * s * float(row + 1), false, false, false,
                       &smfDefaultAttribs, nullptr);
    clipperPop();
    g.scroll[1].windowId = -1;
    doScrollBar(&g.scroll[1], int(clip.height), int((13 + kDetailRowStep * float(row)) * s),
                x + kDetailsWidth * s, clip.y, 5004, nullptr, &clip, s, s);
    g.offset[1] = float(g.scroll[1].offset);
}

void previewFrame() {
    const BasePower* power = powerCustEdit().loadScreenPower;
    const BasePowerSet* set = power ? power->psetParent : nullptr;
    // The preview is rebuilt when the picked power or its set changes and merely ticked otherwise.
    // firstFrame sets both remembered pointers to null after building, so the first frame does not
    // build twice.
    if (power != g.previewedPower || set != g.previewedSet) {
        g.previewedPower = power;
        g.previewedSet = set;
        powerCustRebuildPreview();
    }
    powerCustPreviewTick();
    float rx = 1024 - 159, ry = 640;
    toScreen(&rx, &ry);
    avatarRotateButtons(rx, ry, true, true);
    const float view[3] = {0, 2.6f, previewCamera().zoomedIn ? 13.5f : 20.5f};
    costumeCameraMove(view, false);
    setGameState(2);
}

// Must run before the rest of the frame: the panels and the preview rely on the clone, the cleared
// selection and the text blocks made here.
void firstFrame() {
    g.started = true;
    if (g.rescanPending) {
        powerCustWatchFolder();
        powerCustScanFolder();
        g.rescanPending = false;
    }
    if (!g.namesBlock) g.namesBlock = smfblock_Create();
    if (!g.detailsBlock) g.detailsBlock = smfblock_Create();
    // A clone left from a visit that did not end through powerCustLoadLeave is freed before the
    // pointer is overwritten.
    if (g.kept) powerCustList_Destroy(g.kept);
    PowerCustList* list = editedList();
    g.kept = list ? powerCustList_Clone(list) : nullptr;
    g.selected = g.shownSelected = -1;
    powerCustEdit().loadScreenPower = nullptr;
    g.previewedPower = nullptr;
    g.previewedSet = nullptr;
    // The old preview goes first, and loadScreenPower is already null here, so the new one starts
    // with no power picked.
    powerCustClearPreview();
    powerCustBuildPreview();
}

}  // namespace

LoadPowerCustState& loadPowerCust() { return g; }

// Escaping keeps a file name such as "<b>" visible as text instead of being read as markup in the
// shared block.
std::string loadPowerCustFileRowText(const std::string& fileName) {
    return "<color white>" + strEscapeMarkup(fileName) + "</color>";
}

// The new list belongs to this function until g.files takes it over; the other ways out after its
// creation destroy it. A name with a slash is refused, which keeps the path inside the folder.
void powerCustLoadFile(const char* folder, const char* fileName) {
    if (!folder || !fileName || !*fileName || std::strchr(fileName, '/')) return;
    const fs::path path = fs::path(folder) / fileName;
    if (!powerCustName(fileName) || !plainFile(path)) return;
    PowerCustList* list = powerCustList_Create();
    if (!powerCustFileRead(path.string().c_str(), list)) {
        powerCustList_Destroy(list);
        return;
    }
    const int64_t time = modifiedTime(path);
    // Every list read is checked, a changed file's too: one that no longer fits the character
    // leaves the list like a new file would.
    const bool valid = powerCustList_IsValid(edited(), list);
    for (size_t i = 0; i < g.files.size(); ++i) {
        PowerCustFileEntry& entry = g.files[i];
        // Names are matched without regard to case, so "Fire.powerCust" and "fire.powercust" share
        // one row.
        if (nocase::compare(entry.fileName.c_str(), fileName) != 0) continue;
        // A newer valid file replaces the list in place, so its row and the selection keep their
        // index. A file that is not newer leaves the row alone and its fresh copy is dropped.
        if (time > entry.modified) {
            if (valid) {
                powerCustList_Destroy(entry.list);
                entry.list = list;
                entry.modified = time;
                return;
            }
            // Erasing invalidates the entry reference and shifts the vector being walked, so the
            // loop must not go on; the return below ends it.
            eraseEntry(i);
        }
        powerCustList_Destroy(list);
        return;
    }
    if (!valid) {
        powerCustList_Destroy(list);
        return;
    }
    g.files.push_back({fileName, time, list});
}

void powerCustScanFolder() {
    const char* folder = powerCust_GetDir();
    std::vector<std::string> names;
    std::error_code ec;
    // The error code makes a missing folder end the loop with no names instead of throwing.
    for (fs::directory_iterator it(folder ? folder : "", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] != '.') names.push_back(name);
    }
    // Directory order is unspecified, so the names are sorted before loading. Files new to the
    // list are appended, which puts one found by a later scan behind the rows already there.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) powerCustLoadFile(folder, name.c_str());
}

void powerCustWatchFolder() {
    const char* folder = powerCust_GetDir();
    if (!folder) return;
    // With folder updates off no callback is registered and the folder is merely created, so
    // changes on disk show up at the next explicit scan.
    if (!FolderCacheUpdatesOn()) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        return;
    }
    playerFolderWatch(folder, kPowerCustFolderLocation, "*.powerCust", &folderChanged);
}

void powerCustDeleteFile() {
    // Runs when the dialog is answered, after the menu's own test, so the selection is checked
    // again.
    if (g.selected < 0 || g.selected >= int(g.files.size())) return;
    // Copied, not referenced, because eraseEntry destroys the record that holds the name before
    // the file is removed.
    const std::string fileName = g.files[size_t(g.selected)].fileName;
    const fs::path path = fs::path(powerCust_GetDir()) / fileName;
    eraseEntry(size_t(g.selected));
    // Only the plain file the list named; a link put there since is left alone.
    std::error_code ec;
    if (fileName.find('/') == std::string::npos && plainFile(path)) fs::remove(path, ec);
    g.selected = -1;
    powerCustEdit().loadScreenPower = nullptr;
}

// Keeping leaves the tried entries in the character's list and drops the clone. Undoing swaps the
// two arrays first, so that destroying g.kept then frees the tried entries.
void powerCustLoadLeave(bool keep) {
    PowerCustList* list = editedList();
    // The entity keeps its own list record (the tailor's edit may hold it): undoing puts the
    // kept entries back into it.
    if (!keep && list && g.kept) std::swap(list->ppPowerCust, g.kept->ppPowerCust);
    if (g.kept) powerCustList_Destroy(g.kept);
    // Must be null afterwards, or the next firstFrame would destroy the same clone again.
    g.kept = nullptr;
    g.started = false;
    powerCustEdit().loadScreenPower = nullptr;
    powerCustClearPreview();
    start_menu(MENU_POWER_CUST);
}

// Restores the character's entries from the clone by position, then overlays the file's by power,
// skipping those the character lacks. If file 1 colours power A and file 2 power B, choosing 1 and
// then 2 leaves A as it was at the start and B as in file 2.
void loadPowerCustSelect(int index) {
    if (index < 0 || index >= int(g.files.size())) return;
    g.selected = index;
    PowerCustList* list = editedList();
    // Back to the list as it was, so a second file is tried on the start, not on the first.
    if (list && g.kept)
        for (int i = 0; i < eaSize(&list->ppPowerCust) && i < eaSize(&g.kept->ppPowerCust); ++i)
            copyEntry(list->ppPowerCust[i], g.kept->ppPowerCust[i]);
    powerCustEdit().loadScreenPower = nullptr;
    const PowerCustList* file = g.files[size_t(index)].list;
    for (int i = 0; file && i < eaSize(&file->ppPowerCust); ++i) {
        const PowerCustomization* from = file->ppPowerCust[i];
        if (from && from->power) copyEntry(powerCustList_Find(list, from->power), from);
    }
    g.shownSelected = index;
}

bool loadPowerCustPickPower(const BasePower* power) {
    if (!power) return false;
    // A power without an entry in the character's list has nothing to show the file's colours on.
    // The dialog says so and the earlier pick stays.
    if (!powerCustList_Find(editedList(), power)) {
        dialogStd(DIALOG_OK, 0, 0, localizedPrintf("PowerCustCantApply"), nullptr, nullptr, nullptr, nullptr, 0,
                  nullptr, nullptr, 0, 0, 0, nullptr);
        return false;
    }
    powerCustEdit().loadScreenPower = power;
    return true;
}

// Collects the distinct sets in order of first appearance up to the limit, then moves primary sets
// to the front and secondary sets behind them.
std::vector<const BasePowerSet*> loadPowerCustSetOrder(const PowerCustList* list) {
    std::vector<const BasePowerSet*> sets;
    for (int i = 0; list && i < eaSize(&list->ppPowerCust) && int(sets.size()) < kLoadPowerCustMaxSets; ++i) {
        const PowerCustomization* entry = list->ppPowerCust[i];
        const BasePowerSet* set = entry && entry->power ? entry->power->psetParent : nullptr;
        if (set && std::find(sets.begin(), sets.end(), set) == sets.end()) sets.push_back(set);
    }
    // Carried from the first pass into the second, so secondary sets land after the primaries.
    // Pool, secondary, primary becomes primary, secondary, pool. The swaps do not preserve the
    // order of the remaining sets: pool 1, pool 2, primary ends as primary, pool 2, pool 1.
    size_t front = 0;
    for (int which : {kClassCategory_Primary, kClassCategory_Secondary})
        for (size_t i = front; i < sets.size(); ++i)
            if (isClassCategory(sets[i]->pcatParent, which)) std::swap(sets[i], sets[front++]);
    return sets;
}

void powerCustLoadMenu() {
    float bx = 0, by = 0;
    toScreen(&bx, &by);
    displaySpriteClipped(uiArt("background.tga"), bx, by, 2, 1, 1, kWhite);
    creationNavMode = kNavNone;
    // The phase counts down and wraps after one full turn. fmod keeps the sign, so starting from 0
    // it stays between -6.28318 and 0.
    creationTabPhase = std::fmod(creationTabPhase - 0.01f * TIMESTEP, 6.28318f);
    creationTabFlash = 0;
    if (!g.started) firstFrame();
    const float s = screenScale();
    g_delete.name = g_delete.help = "DeleteString";
    g_delete.pictures[0] = "icon_loadsave_delete_0";
    int sw = 1024, sh = 768;
    screenTargetSize(&sw, &sh);
    const bool noFile = g.selected < 0;
    // The button is drawn on the left of the condition, so it also appears, faded, when no file is
    // selected; a click then does nothing.
    if (drawCircularButton(&g_delete, float(sw) - 224 * s, 710 * s, 5000, 1, noFile ? 0xFFFFFF55u : kWhite, kCircleBase,
                           nullptr) == kCreatorClicked &&
        !noFile) {
        // This just asks. The file goes when Yes calls deleteYes, which acts on the selection of
        // that moment.
        dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, localizedPrintf("DeletePowerCustConfirmString"), nullptr,
                  &deleteYes, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
        creatorPlaySound("N_Error");
    }
    // Runs before the panels, so a power clicked in the details panel reaches the preview on the
    // next frame.
    previewFrame();
    float tx = 50, ty = 120;
    toScreen(&tx, &ty);
    uiTextPrint(kUiFontTitle, tx, ty, 5001, 1.3f * s, 1.3f * s, 0, kWhite, kWhite, localizedPrintf("LoadingPowerCust"));
    filePanel(s);
    detailsPanel(s);
    // Returns at once because leaving has dropped the clone and started another menu, so the Load
    // button must not be handled as well.
    if (drawNextBackButtons(2, 0, "CancelString")) {
        powerCustLoadLeave(false);
        return;
    }
    if (drawNextBackButtons(3, 0, "LoadString")) powerCustLoadLeave(true);
}

void loadPowerCustInstall() { menuSetHandler(MENU_LOAD_POWER_CUST, &powerCustLoadMenu); }

// Everything owned through raw pointers is freed first, since assigning a fresh state would just
// forget the pointers.
void loadPowerCustResetForTests() {
    for (PowerCustFileEntry& e : g.files) powerCustList_Destroy(e.list);
    if (g.kept) powerCustList_Destroy(g.kept);
    if (g.namesBlock) smfblock_Destroy(g.namesBlock);
    if (g.detailsBlock) smfblock_Destroy(g.detailsBlock);
    g = LoadPowerCustState{};
    g_delete = SelectionEntry{};
}
