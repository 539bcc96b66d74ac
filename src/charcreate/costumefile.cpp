// Costume and power-customisation files. Files are read and written as disk paths (never the
// data folders), written whole through a temporary file renamed over the old one, and read as
// hostile: a shared costume file may hold anything.
#include "charcreate/costumefile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/mainloop.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/powercust.h"
#include "character/powerdefs.h"
#include "charcreate/bodyconfig.h"
#include "charcreate/costumecolors.h"
#include "charcreate/costumemodel.h"
#include "charcreate/creation.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/register.h"
#include "charcreate/sgcostume.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "core/stringutil.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumemenu.h"
#include "costume/costumevalidate.h"
#include "costume/playerfile.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "file/fileops.h"
#include "system/error.h"
#include "system/osutil.h"
#include "system/sysinfo.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/structops.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"

namespace {

// The two weapon regions of an origin set (the fourth and fifth of its first five) are kept
// from the current costume: a file cannot hand a character weapons its powers do not give.
constexpr int kKeptRegionFirst = 3;
constexpr int kKeptRegionLast = 4;
// With fewer regions than this nothing is kept; with exactly four only the region at index 3 is.
constexpr int kKeptRegionMinimum = 4;

// Filled by one load and left standing after it, so that callers can read the faults and the bad
// parts. Each load starts by clearing them, but leaves forceLoad and kept as the caller set them.
CostumeLoadState g_load;
std::string g_base;  // tests only
// The path and kind outlive costumeFileSave because the overwrite question is answered later,
// through a callback that is given neither.
std::string g_savePath;
int g_saveKind = kCostumeFileCostume;
// The menu opened after a successful write; a negative value stays on the present screen.
int g_saveReturnMenu = -1;

std::string programFolder(const char* name) {
    if (!g_base.empty()) return g_base + "/" + name;
    char exe[1024];
    getExecutableDir(exe, sizeof exe);
    return std::string(exe) + "/" + name;
}

// A null name matches nothing, not even another null, so two parts without a region do not count
// as sharing one.
bool sameNoCase(const char* a, const char* b) { return a && b && nocase::compare(a, b) == 0; }

// A text of exactly the limit is still accepted.
bool tooLong(const char* s) { return s && std::strlen(s) > size_t(kCostumeFileStringLimit); }

Costume* currentCostume() {
    // A kept costume takes precedence over the one worn as the source of replacement parts and
    // height.
    if (g_load.kept) return g_load.kept;
    Entity* e = costumeEditEntity();
    return e ? e->costume : nullptr;
}

int partSlotsBoth(const Costume* a, const Costume* b) {
    // The smallest of the three counts, so a slot below it can be indexed in both costumes and is
    // a real body part.
    return std::min({eaSize(&a->parts), eaSize(&b->parts), bodyPartCount()});
}

void copyPartFrom(Costume* to, const Costume* from, int slot) {
    StructCopyFields(ParseCostumePart, from->parts[slot], to->parts[slot], 0, 0);
    // The colours are copied by hand as well, so the slot takes all of them whatever the field
    // table carries.
    std::memcpy(to->parts[slot]->color, from->parts[slot]->color, sizeof to->parts[slot]->color);
}

// The second path component of an effect name ("weapons/Blade/..." gives "Blade").
std::string secondComponent(const char* fx) {
    if (!fx) return {};
    const std::string s = fx;
    const size_t first = s.find_first_of("/\\");
    // A name without a separator gives an empty string, and "a/b" gives "b". Both kinds of slash
    // count.
    if (first == std::string::npos) return {};
    const size_t second = s.find_first_of("/\\", first + 1);
    return s.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// Over-long texts cleared (names) or set to "none" (art); 256 for the header's, 4 for a part's.
int checkStrings(Costume* c, std::vector<int>* badParts) {
    int flags = 0;
    for (const char** field : {&c->entTypeFile, &c->filePrefix})
        if (tooLong(*field)) {
            *field = nullptr;
            flags |= kCostumeLoadUnreadable;
        }
    for (int slot = 0; slot < eaSize(&c->parts); ++slot) {
        CostumePart* p = c->parts[slot];
        bool touched = false;
        for (const char** field : {&p->name, &p->displayName, &p->bodySetName, &p->sourceFile, &p->regionName})
            if (tooLong(*field)) {
                *field = nullptr;
                touched = true;
            }
        for (const char** field : {&p->geometry, &p->fx, &p->texture1, &p->texture2})
            if (tooLong(*field)) {
                *field = costume_NoneOrName(nullptr);
                touched = true;
            }
        if (!touched) continue;
        // A slot is listed once, even when several of its texts are too long.
        if (std::find(badParts->begin(), badParts->end(), slot) == badParts->end()) badParts->push_back(slot);
        // The part flag is left out once a header text has marked the whole file unreadable.
        if (!(flags & kCostumeLoadUnreadable)) flags |= kCostumeLoadLongPart;
    }
    return flags;
}

}  // namespace

// Goes through the kept regions slot by slot and puts the worn part over the file's wherever
// either costume has a part of that region. The file's part stays only when both parts are in the
// region, the body types agree and the effects share their second path component. Besides changing
// scratch it records stance information in g_load. scratch must not be null; a null current leaves
// it unchanged.
void costumeFileKeepPowerParts(Costume* scratch, const Costume* current) {
    const CostumeOriginSet* origin = costumeCurrentOrigin();
    if (!origin || !current || eaSize(&origin->regions) < kKeptRegionMinimum) return;
    const int slots = partSlotsBoth(scratch, current);
    for (int r = kKeptRegionFirst; r <= kKeptRegionLast && r < eaSize(&origin->regions); ++r) {
        const char* region = origin->regions[r]->name;
        for (int slot = 0; slot < slots; ++slot) {
            const CostumePart* mine = scratch->parts[slot];
            const CostumePart* worn = current->parts[slot];
            const bool inFile = sameNoCase(mine->regionName, region);
            const bool inWorn = sameNoCase(worn->regionName, region);
            // One side is enough. A weapon only in the file is replaced by what the character
            // wears in that slot, and a worn weapon missing from the file is put back.
            if (!inFile && !inWorn) continue;
            if (inFile && inWorn && scratch->bodyType == current->bodyType) {
                const std::string a = secondComponent(mine->fx), b = secondComponent(worn->fx);
                // "weapons/Blade/a" and "weapons/Blade/b" agree, so the file's variant stays. Two
                // effects without a separator both give an empty text and agree too.
                if (nocase::compare(a.c_str(), b.c_str()) == 0) {
                    g_load.stanceKept = true;
                    const int code = sgStanceOfPart(worn);
                    // A code counts only with every weapon bit set; a partial match adds nothing
                    // to the stance.
                    if ((code & kSgStanceWeaponBits) == kSgStanceWeaponBits) g_load.stanceCode |= code;
                    continue;
                }
            }
            copyPartFrom(scratch, current, slot);
        }
    }
}

namespace {

int critterMode() { return costumeCritterValue() > 0 ? 1 : 0; }

// An entity without a player record is checked as slot 0.
int slotIndex(const Entity* e) { return e && e->pl ? e->pl->curCostume : 0; }

int validate(Entity* e, Costume* scratch, const Costume* current) {
    // Tested first, and alone: with a wrong number of parts no other check is run.
    if (eaSize(&scratch->parts) != kCostumePartSlots) return kCostumeLoadPartCount;
    int flags = checkStrings(scratch, &g_load.badParts);
    int body = -1, originSet = -1;
    costume_GetBodyTypeSetIndex(scratch, e, &body, &originSet);
    // A negative index means no body set was found, and the editor's present one stays.
    if (body >= 0) costumeEditor().curBodySet = body;
    // Done before costume_Validate, so the costume that is judged already holds the character's
    // own weapon parts.
    costumeFileKeepPowerParts(scratch, current);
    int* bad = nullptr;
    int* colors = nullptr;
    flags |= costume_Validate(e, scratch, slotIndex(e), &bad, &colors, critterMode());
    // checkStrings may have listed some of these slots already, so only new ones are added.
    for (int i = 0; i < eaSize(&bad); ++i)
        if (std::find(g_load.badParts.begin(), g_load.badParts.end(), bad[i]) == g_load.badParts.end())
            g_load.badParts.push_back(bad[i]);
    for (int i = 0; i < eaSize(&colors); ++i) g_load.badColors.push_back(colors[i]);
    eaiDestroy(&bad);
    eaiDestroy(&colors);
    return flags;
}

// Puts the current costume's part in each slot the entity may not use, then checks again. The
// former fault lists are cleared first, so what they hold afterwards is what the replacement could
// not cure. Without a current costume no part is replaced and only the checks run.
int repair(Entity* e, Costume* scratch, const Costume* current) {
    g_load.badParts.clear();
    g_load.badColors.clear();
    if (current) {
        const int slots = partSlotsBoth(scratch, current);
        for (int slot = 0; slot < slots; ++slot)
            if (!costume_PartIsAllowed(scratch->bodyType, slot, scratch->parts[slot], e, critterMode(), 0))
                copyPartFrom(scratch, current, slot);
    }
    int* colors = nullptr;
    // Only the yes or no of this check is used; the colours listed for the caller come from
    // costume_Validate below.
    int flags = costume_CheckPalettes(e, scratch, &colors) ? 0 : kCostumeLoadBadColor;
    eaiDestroy(&colors);
    int* bad = nullptr;
    colors = nullptr;
    flags |= costume_Validate(e, scratch, slotIndex(e), &bad, &colors, critterMode());
    for (int i = 0; i < eaSize(&bad); ++i) g_load.badParts.push_back(bad[i]);
    for (int i = 0; i < eaSize(&colors); ++i) g_load.badColors.push_back(colors[i]);
    eaiDestroy(&bad);
    eaiDestroy(&colors);
    return flags;
}

void wearCopy(Entity* e, const Costume* from) {
    if (!e->costume) {
        entSetCostume(e, costume_Clone(from));
        return;
    }
    Costume* copy = costume_Clone(from);
    // Swaps contents and not pointers: the entity's costume stays at the same address, so other
    // holders of that pointer see the new look, and the old contents go with copy.
    std::swap(*const_cast<Costume*>(e->costume), *copy);
    costume_Destroy(copy);
}

void followWorn(Entity* e) {
    // Null without a player record or with a slot number out of range; the steps below then run
    // without the substitution.
    Costume** slot = e->pl && e->pl->curCostume >= 0 && e->pl->curCostume < kEntCostumeSlots
                         ? &e->pl->costumes[e->pl->curCostume]
                         : nullptr;
    Costume* former = slot ? *slot : nullptr;
    // While the menu, the sliders and the parts are brought in line, the player's current slot
    // points at the costume being worn.
    if (slot) *slot = const_cast<Costume*>(e->costume);
    // A costume put on whole keeps its own colours: linked colours would paint over them.
    costumeColors().colorsLinked = false;
    costumeMenuFollowBodyType(e, false);
    bodySlidersFollowCostume();
    costumeMenuReapplyParts();
    // Gives the slot its own costume back. A return between the substitution and this line would
    // leave two owners for one costume.
    if (slot) *slot = former;
}

// Checks scratch, wears a copy of it and lets the editor follow. True means the costume went on,
// possibly with faults left in g_load.errors; false means a fatal fault, found before the worn
// costume was replaced. scratch stays the caller's to free.
bool loadScratch(Entity* e, Costume* scratch) {
    Costume* current = currentCostume();
    // Covers the scales from kCostumeBoneScale through the face triples, three values to a set;
    // those before it are not clamped. A value of 1.7 becomes 1, and values that are not finite
    // are left for the test below.
    for (int i = kCostumeBoneScale; i < kCostumeFaceScales + 3 * kCostumeFaceScaleSets; ++i)
        if (std::isfinite(scratch->scales[i])) scratch->scales[i] = std::clamp(scratch->scales[i], -1.0f, 1.0f);
    int flags = 0;
    // Not-a-number passes every range test; such a file has no scale to show.
    for (float v : scratch->scales)
        if (!std::isfinite(v)) flags |= kCostumeLoadScale;
    flags |= validate(e, scratch, current);
    g_load.errors = flags;
    if (flags > kCostumeLoadFatalAbove) return false;
    // Added after the fatal test, so a different body type is reported but cannot stop the load by
    // itself.
    if (current && scratch->bodyType != current->bodyType) g_load.errors |= kCostumeLoadBodyType;
    // A forced load repairs only while all faults are below the repairable limit. The result
    // replaces the earlier flags, the body type's included.
    if (g_load.forceLoad && g_load.errors != 0 && g_load.errors < kCostumeLoadRepairable)
        g_load.errors = repair(e, scratch, current);
    wearCopy(e, scratch);
    followWorn(e);
    if (g_load.stanceCode) previewAddStanceBits(e, g_load.stanceCode);
    int* differ = nullptr;
    // followWorn may have changed parts that the editor has no choice for. Comparing scratch with
    // the worn costume finds them, and an unforced load reports them as bad parts.
    costume_DiffParts(scratch, e->costume, &differ);
    if (!g_load.forceLoad) {
        for (int i = 0; i < eaSize(&differ); ++i)
            if (std::find(g_load.badParts.begin(), g_load.badParts.end(), differ[i]) == g_load.badParts.end())
                g_load.badParts.push_back(differ[i]);
        if (eaSize(&differ) > 0) g_load.errors |= kCostumeLoadBadPart;
    }
    eaiDestroy(&differ);
    // With faults the preview shows the file as it is, not as the editor could offer it.
    if (g_load.errors) wearCopy(e, scratch);
    return true;
}

void startLoad(Costume** scratch) {
    g_load.errors = 0;
    g_load.badParts.clear();
    g_load.badColors.clear();
    g_load.stanceKept = false;
    g_load.stanceCode = 0;
    costumeEditor().pickedGeoSet = nullptr;
    *scratch = static_cast<Costume*>(std::calloc(1, sizeof(Costume)));
    // The zeroed block is given its table defaults before parsing, so fields that the file leaves
    // out have a defined value. freeScratch is its counterpart.
    StructInitFields(sizeof(Costume), *scratch, ParseCostume);
}

void freeScratch(Costume* scratch) {
    // The fields are released before the block that holds them.
    StructClearFields(ParseCostume, scratch);
    std::free(scratch);
}

// The file holds colours as red, green and blue; worn colours are opaque.
void opaqueColours(Costume* c) {
    c->skinColor |= 0xFF000000u;
    for (int slot = 0; slot < eaSize(&c->parts); ++slot)
        for (uint32_t& colour : c->parts[slot]->color) colour |= 0xFF000000u;
}

// Keeps an existing character's height: only the body editor changes it.
void keepHeight(Entity* e, Costume* scratch) {
    const Costume* current = currentCostume();
    // A character with a database id, outside the body editor, keeps the present height; a new one
    // takes the file's.
    if (e && e->dbId > 0 && creation().bodyEditMode == 0 && current)
        scratch->scales[kCostumeScale] = current->scales[kCostumeScale];
}

void okDialog(const char* key) {
    dialogStd(DIALOG_OK, kDialogDefaultWidth, 0, localizedPrintf(key), nullptr, nullptr, nullptr, nullptr, 0,
              nullptr, nullptr, 0, 0, 0, nullptr);
}

// After a write: kinds 0 and 1 tell and go back, 2 and 3 stay for the other half. A failed
// write is told, and the screen stays so the player can try another name.
void afterWrite(bool written, int kind) {
    if (!written) {
        okDialog("CostumeSaveFailed");
        return;
    }
    if (kind == kCostumeFileCostume || kind == kCostumeFilePowerCust) {
        okDialog("CostumeSaved");
        if (g_saveReturnMenu >= 0) start_menu(g_saveReturnMenu);
    }
}

// Runs when the player answers yes, long after costumeFileSave returned, hence the stored path and
// kind.
void overwriteYes(void*) { afterWrite(costumeFileWrite(g_savePath.c_str(), g_saveKind), g_saveKind); }

bool parseList(const char* text, PowerCustList* list) {
    if (!text || !*text || !ParserReadText(text, ParsePowerCustList, list)) return false;
    // Over-long names and tokens drop their entry.
    for (int i = eaSize(&list->ppPowerCust) - 1; i >= 0; --i) {
        PowerCustomization* entry = list->ppPowerCust[i];
        if (tooLong(entry->pchPowerName) || tooLong(entry->pchToken)) {
            eaRemove(&list->ppPowerCust, i);
            // Once it is out of the list nothing else would free the entry.
            powerCust_Destroy(entry);
        }
    }
    // Comes after the removal, so only names within the limit are looked up.
    powerCustList_ResolvePowers(list);
    powerCustList_Sort(list);
    return true;
}

}  // namespace

CostumeLoadState& costumeLoad() { return g_load; }

void costumeFileWear(Entity* e, const Costume* from) {
    if (e && from) wearCopy(e, from);
}

void costumeFileFollowWorn(Entity* e) {
    if (e) followWorn(e);
}

bool costumeDialogShown() {
    const int mode = windowGetMode(kWdwDialog);
    // A dialog still waiting in the queue counts as shown, even while the window is closed.
    return (mode != kWdwClosed && mode != kWdwModeNone) || dialogFront() != nullptr;
}

const char* costume_GetDir() {
    static std::string dir;
    // The text lives in a static string, so the returned pointer holds only until the next call.
    dir = programFolder("costumes");
    return dir.c_str();
}

const char* powerCust_GetDir() {
    static std::string dir;
    dir = programFolder("PowerCust");
    return dir.c_str();
}

void costumeFileSetBaseForTests(const char* base) { g_base = base ? base : ""; }

// The three power kinds share one folder and are told apart by the ending of the file name.
const char* costumeFileFolder(int kind) { return kind == kCostumeFileCostume ? costume_GetDir() : powerCust_GetDir(); }
const char* costumeFileSuffix(int kind) { return kind == kCostumeFileCostume ? ".costume" : ".powerCust"; }
const char* costumeFileExtra(int kind) {
    return kind == kCostumeFilePowerCustPrimary ? "Primary" : kind == kCostumeFilePowerCustSecondary ? "Secondary" : "";
}

std::string costumeFilePath(const char* name, int kind) {
    // "Hero" as a primary power file ends in "PowerCust/Hero.powerCustPrimary"; as a costume it
    // ends in "costumes/Hero.costume".
    return std::string(costumeFileFolder(kind)) + "/" + (name ? name : "") + costumeFileSuffix(kind) +
           costumeFileExtra(kind);
}

std::string costumeFileRealPath(const char* folder, const char* fileName) {
    const std::string want = fileName ? fileName : "";
    std::error_code ec;
    // A folder that is missing or cannot be read sets ec, which ends the loop and leaves the name
    // as typed.
    for (std::filesystem::directory_iterator it(folder ? folder : "", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name == want) break;
        // Returns the spelling found on disk, so saving "hero" over an existing "Hero" asks about
        // that file and does not create a second one.
        if (nocase::compare(name.c_str(), want.c_str()) == 0) return std::string(folder) + "/" + name;
    }
    return std::string(folder ? folder : "") + "/" + want;
}

bool costumeFileNameAllowed(const char* name) {
    if (!name || !*name) return false;
    // The player-name rules of chat and social, strict, at 20 characters.
    const RegisterHooks& rules = registerHooks();
    if (VTR_HOOK_INSTALLED(rules, nameCheck) && rules.nameCheck(name, true, kCostumeFileNameChars) != 0) return false;
    // A name is a file name in a folder: the name rules' file-name test, and nothing a path or
    // the folder walk reads.
    const bool illegal = VTR_HOOK_INSTALLED(rules, fileNameIllegal) ? rules.fileNameIllegal(name)
                                                                    : name[0] == '.' || std::strpbrk(name, "*,?:\\");
    // These two tests hold whichever rule answered above: "a..b" and "a/b" are refused even when a
    // hook accepts them.
    return !illegal && !std::strstr(name, "..") && !std::strchr(name, '/');
}

void costumeFileSave(const char* name, int kind) {
    creatorPlaySound("N_Error");
    if (!costumeFileNameAllowed(name)) {
        okDialog("InvalidName");
        return;
    }
    std::string fileName = std::string(name) + costumeFileSuffix(kind) + costumeFileExtra(kind);
    // The folder must exist before the search for an existing name and before the write.
    makeDirectories(costumeFileFolder(kind));
    g_savePath = costumeFileRealPath(costumeFileFolder(kind), fileName.c_str());
    g_saveKind = kind;
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as an
    // existing file and brings up the question.
    if (!std::filesystem::exists(std::filesystem::symlink_status(g_savePath, ec))) {
        afterWrite(costumeFileWrite(g_savePath.c_str(), kind), kind);
        return;
    }
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, localizedPrintf("FileExists"), nullptr, &overwriteYes, nullptr,
              nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

void costumeFileSetReturnMenu(int menu) { g_saveReturnMenu = menu; }

// Collects the edited entity's entries whose power belongs to the class's primary or secondary
// category; any kind but primary means secondary. The pointers are shared and not copied, so the
// caller may free the array but not the entries.
void costumeFileCategoryEntries(int kind, PowerCustList* shared) {
    Entity* e = costumeEditEntity();
    PowerCustList* list = e ? e->powerCust : nullptr;  // the list being edited
    const CharacterClass* cls = e && e->pchar ? e->pchar->characterClass : nullptr;
    if (!list || !cls) return;
    const PowerCategory* want =
        cls->pcat[kind == kCostumeFilePowerCustPrimary ? kClassCategory_Primary : kClassCategory_Secondary];
    for (int i = 0; i < eaSize(&list->ppPowerCust); ++i) {
        PowerCustomization* entry = list->ppPowerCust[i];
        const BasePowerSet* set = entry->power ? entry->power->psetParent : nullptr;
        // An entry whose power was not resolved has no set and is left out.
        if (want && set && set->pcatParent == want) eaPush(&shared->ppPowerCust, entry);
    }
}

bool costumeFileWrite(const char* path, int kind) {
    Entity* e = costumeEditEntity();
    if (!e) return false;
    if (kind == kCostumeFileCostume) return e->costume && playerFileWrite(path, ParseCostume, e->costume);
    if (kind == kCostumeFilePowerCust) {
        // With nothing customised an empty list is written, so the save still makes a valid file.
        PowerCustList empty{};
        return playerFileWrite(path, ParsePowerCustList, e->powerCust ? e->powerCust : &empty);
    }
    PowerCustList shared{};
    costumeFileCategoryEntries(kind, &shared);
    const bool ok = playerFileWrite(path, ParsePowerCustList, &shared);
    eaDestroy(&shared.ppPowerCust);  // the entries are the entity's
    return ok;
}

// Only parses: g_load, the entity and the colours' alpha are left alone. Null for empty or
// unparsable text; otherwise the caller owns the result.
Costume* costumeFileParse(const char* text) {
    if (!text || !*text) return nullptr;
    auto* c = static_cast<Costume*>(std::calloc(1, sizeof(Costume)));
    StructInitFields(sizeof(Costume), c, ParseCostume);
    if (!ParserReadText(text, ParseCostume, c)) {
        freeScratch(c);
        return nullptr;
    }
    return c;
}

bool costumeFileLoadText(const char* text) {
    Entity* e = costumeEditEntity();
    Costume* scratch = nullptr;
    // Runs before any test, so a failed load does not leave the previous file's bad parts on show.
    startLoad(&scratch);
    if (!e || !text || !*text || !ParserReadText(text, ParseCostume, scratch)) {
        g_load.errors = kCostumeLoadUnreadable;
        freeScratch(scratch);
        return false;
    }
    // The alpha is filled in before loadScratch, so checks and preview both see opaque colours.
    opaqueColours(scratch);
    keepHeight(e, scratch);
    const bool ok = loadScratch(e, scratch);
    freeScratch(scratch);
    return ok;
}

// With ownCostume the path is ignored and the player's own costume goes through the same checks as
// a file; otherwise the file's text is loaded.
bool costumeFileLoad(const char* path, bool ownCostume) {
    if (!ownCostume) {
        std::string text;
        // An unreadable file is a file that does not parse.
        return costumeFileLoadText(path && playerFileReadWhole(path, &text) ? text.c_str() : nullptr);
    }
    Entity* e = costumeEditEntity();
    Costume* scratch = nullptr;
    startLoad(&scratch);
    if (!e) {
        freeScratch(scratch);
        return false;
    }
    // While a critter is being edited the costume comes from the player and not from the edited
    // entity.
    Entity* owner = costumeCritterValue() > 0 ? entPlayerPtr() : e;
    const Costume* own = owner ? entCurrentCostume(owner) : nullptr;
    if (!own && owner) own = owner->costume;
    if (own) {
        Costume* copy = costume_Clone(own);
        // Hands the clone's contents to scratch; the initialised but empty ones leave with copy.
        std::swap(*scratch, *copy);
        costume_Destroy(copy);
    } else {
        Errorf("%s", localizedPrintf("NoCostumeString"));
    }
    const bool ok = loadScratch(e, scratch);
    freeScratch(scratch);
    return ok;
}

bool powerCustFileReadText(const char* text, PowerCustList* list) { return list && parseList(text, list); }

bool powerCustFileRead(const char* path, PowerCustList* list) {
    std::string text;
    // False for a null path, an unreadable file, a null list or text that does not parse.
    return path && playerFileReadWhole(path, &text) && powerCustFileReadText(text.c_str(), list);
}

void costumeFileResetForTests() {
    g_load.errors = 0;
    g_load.badParts.clear();
    g_load.badColors.clear();
    g_load.forceLoad = false;
    g_load.stanceKept = false;
    g_load.stanceCode = 0;
    // Unlike startLoad, this also releases the kept costume and clears forceLoad, so no test
    // inherits them.
    if (g_load.kept) costume_Destroy(g_load.kept);
    g_load.kept = nullptr;
    g_savePath.clear();
    g_saveKind = kCostumeFileCostume;
    g_saveReturnMenu = -1;
}
