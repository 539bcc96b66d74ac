// The origin, playstyle and archetype steps. The lists are built from the loaded class and origin
// definitions; the playstyle only filters the archetype list and is never sent.
#include "charcreate/creatorchoices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "app/launcher.h"
#include "app/mainloop.h"
#include "character/character.h"
#include "character/classes.h"
#include "character/origins.h"
#include "charcreate/creation.h"
#include "charcreate/creatorframes.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/namecheck.h"
#include "charcreate/redirect.h"
#include "charcreate/spritehelpers.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "entity/entity.h"
#include "entity/initclient.h"
#include "font/smf.h"
#include "entity/entclient.h"
#include "file/file.h"
#include "system/error.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "widgets/uibox.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
// Room for 31 bytes and the terminator; archetypeLeave cuts its composed key to this size.
constexpr int kDialogKeyBytes = 32;

// Fills the leading picture slots in the order given and leaves the rest null through the
// value-initialised struct. The list must not be longer than the pictures array, since the loop
// doesn't check. The strings are kept as pointers, so they have to outlive the entry; the literals
// passed here do.
SelectionEntry entry(int id, const char* name, const char* help, std::initializer_list<const char*> pictures) {
    SelectionEntry e{};
    e.id = id;
    e.name = name;
    e.help = help;
    int i = 0;
    for (const char* p : pictures) e.pictures[i++] = p;
    return e;
}

// The id of each entry equals its index. The code relies on that: the id selects the class bucket,
// the click sound and the row's height on the screen. Pictures 0 to 2 belong to the tab, and
// picture 3 is the large one playstyleMenu draws.
SelectionEntry g_playstyles[kPlaystyleCount] = {
    entry(0, "TankString", "PSTankDesc", {"Icon_ps_tank_0", "Icon_ps_tank_1", "Icon_ps_tank_2", "playstyle_char_tank"}),
    entry(1, "MeleeString", "PSMeleeDesc",
     {"Icon_ps_meleedamage_0", "Icon_ps_meleedamage_1", "Icon_ps_meleedamage_2", "playstyle_char_meleedamage"}),
    entry(2, "RangeDamageString", "PSRangedDesc",
     {"Icon_ps_rangedamage_0", "Icon_ps_rangedamage_1", "Icon_ps_rangedamage_2", "playstyle_char_rangedamage"}),
    entry(3, "CrowdControlString", "PSCrowdControlDesc",
     {"Icon_ps_crowedcontrol_0", "Icon_ps_crowedcontrol_1", "Icon_ps_crowedcontrol_2",
      "playstyle_char_crowedcontrol"}),
    entry(4, "SupportString", "PSSupportDesc",
     {"Icon_ps_support_0", "Icon_ps_support_1", "Icon_ps_support_2", "playstyle_char_support"}),
    entry(5, "PetString", "PSPetsDesc", {"Icon_ps_pet_0", "Icon_ps_pet_1", "Icon_ps_pet_2", "playstyle_char_pet"}),
};
// Indexed by the playstyle's id, so the order must match g_playstyles.
const char* const kPlaystyleSounds[kPlaystyleCount] = {"N_Playstyle_Tank",         "N_Playstyle_MeleeDamage",
                                                       "N_Playstyle_RangedDamage", "N_Playstyle_CrowdControl",
                                                       "N_Playstyle_Support",      "N_Playstyle_Pets"};

// One class of the archetype table ("menu/archetypes.txt"): the playstyles it is listed under,
// its six ratings, the word of its pictures, and whether its ratings are shown as "?".
struct ArchetypeRow {
    std::string name;
    // Playstyle ids, checked against 0 to kPlaystyleCount - 1 when the row is read, which is why
    // they can index the buckets directly. Empty when the file says "-": such a class appears only
    // while no playstyle is chosen.
    std::vector<int> buckets;
    int ratings[kRatingBars];
    std::string picture;
    bool unrated;
};
// Used for a class without a table row. archetypeRatings reports them as unknown, so the bars move
// to six different heights while their numbers are shown as unknown.
const int kNoClassRatings[kRatingBars] = {0, 2, 4, 6, 8, 10};
std::vector<ArchetypeRow> g_table;
// Set by archetypeTableRead even when nothing could be read, so an empty table is a final answer
// and the file isn't opened again on every frame.
bool g_tableLoaded = false;

// In the column order of the ratings in the table file: label b belongs to ratings[b] and bars[b].
const char* const kRatingLabels[kRatingBars] = {"ArchetypeSurvivabilityString", "ArchetypeMeleeDamageString",
                                                "ArchetypeRangedDamageString",  "ArchetypeCrowdControlString",
                                                "ArchetypeSupportString",       "ArchetypePetsString"};

// Matched by position to the loaded origin definitions, not by name, so reordering those
// definitions needs the same reordering here. Origins past the end of this table get no pictures.
const char* const kOriginIcons[][3] = {
    {"Icon_org_science_0", "Icon_org_science_1", "Icon_org_science_2"},
    {"Icon_org_mutation_0", "Icon_org_mutation_1", "Icon_org_mutation_2"},
    {"Icon_org_magic_0", "Icon_org_magic_1", "Icon_org_magic_2"},
    {"Icon_org_technology_0", "Icon_org_technology_1", "Icon_org_technology_2"},
    {"Icon_org_natural_0", "Icon_org_natural_1", "Icon_org_natural_2"},
};

// The class entries on show, with the playstyle and world they were built for. The two values act
// as the cache key: archetypeListBuild does nothing while both still match the creation state. The
// entries are owned here, and CreationState::archetype points at one of them.
struct ListState {
    bool built = false;
    const SelectionEntry* playstyle = nullptr;
    int world = 0;
    std::vector<SelectionEntry*> entries;
};

// Everything the three steps keep between frames besides the choices themselves, which live in
// CreationState. That state points into list.entries and origins, so these can't be freed without
// replacing or clearing those pointers.
struct Choices {
    bool bucketsBuilt = false;
    std::vector<const CharacterClass*> buckets[kPlaystyleCount];
    ListState list;
    std::vector<SelectionEntry*> origins;
    SelectionEntry worlds[2] = {
        entry(0, "HeroVillainWorldString", nullptr, {"icon_org_logo_freedom_0", "icon_org_logo_freedom_1"}),
        entry(1, "DizavozirWorldString", nullptr, {"icon_org_logo_dizavozir_0", "icon_org_logo_dizavozir_1"}),
    };
    RatingBar bars[kRatingBars] = {};
    float scroll = 0;
    float picturePhase = 0;
    const SelectionEntry* shownPlaystyle = nullptr;
    float playstyleFade = 0;
    const SelectionEntry* shownWorld = nullptr;
    // Starts full, unlike the other fades. As shownWorld starts null, the first frames fade the
    // introduction out, swap in the chosen world, then fade it back in.
    float worldFade = 1;
    const SelectionEntry* shownOrigin = nullptr;
    float originFade = 0;
    bool originFirstFrame = true;
    SMFBlock* texts[4] = {};  // introduction, origin description, playstyle help, class help
};
Choices g;

// playstyleBucket returns a reference, so the empty answer for a bad id needs an object that
// outlives the call.
const std::vector<const CharacterClass*> kNone;

// The definition is an untyped pointer, so this cast is right only for entries made by
// archetypeListBuild. Origin entries go through originOf; playstyle and world entries carry no
// definition.
const CharacterClass* classOf(const SelectionEntry* e) {
    return e ? static_cast<const CharacterClass*>(e->definition) : nullptr;
}
const CharacterOrigin* originOf(const SelectionEntry* e) {
    return e ? static_cast<const CharacterOrigin*>(e->definition) : nullptr;
}

int classCount() { return eaSize(&g_CharacterClasses.ppClasses); }

// Deletes the entries but not the class or origin definitions they point to, which belong to the
// loaded tables.
void freeList(std::vector<SelectionEntry*>* list) {
    for (SelectionEntry* e : *list) delete e;
    list->clear();
}

void queueDialog(const char* key) {
    dialogStd(DIALOG_OK, 0, 0, key, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

// Moves by half per unit of TIMESTEP, so a full fade takes two units. The clamp matters beyond the
// range: it lands on exactly 0 and 1, and shownFade and originMenu compare against those values.
float fadeToward(float fade, bool rising) { return std::clamp(fade + (rising ? 0.5f : -0.5f) * TIMESTEP, 0.0f, 1.0f); }

// Clearing each pointer lets text() create the block afresh the next time it is drawn.
void freeTexts() {
    for (SMFBlock*& b : g.texts) {
        if (b) smfblock_Destroy(b);
        b = nullptr;
    }
}

// Created on first use, so g.texts[i] stays null until the box has been drawn once; code that
// touches the array directly has to check for that.
SMFBlock* text(int i) {
    if (!g.texts[i]) g.texts[i] = smfblock_Create();
    return g.texts[i];
}

// Converts creator layout coordinates to screen pixels in place. Call it once per point: a second
// call would scale the result again, and any arithmetic in layout units has to come before it.
void pos(float* x, float* y) { scaleToScreen(x, y, true); }

// The title with its dark copy behind it.
void title(const char* key, float x, float y, int alpha) {
    // The conversion comes first, so the shadow's offset of 2 is in screen pixels and doesn't grow
    // with the layout scale.
    pos(&x, &y);
    const char* t = localizedPrintf(key);
    const uint32_t shadow = colourWithAlpha(0x00000099u, alpha), fg = colourWithAlpha(kWhite, alpha);
    uiTextPrint(kUiFontTitle18, x + 2, y + 2, 6, 1, 1, 0, shadow, shadow, t);
    uiTextPrint(kUiFontTitle18, x, y, 6, 1, 1, 0, fg, fg, t);
}

void textBox(int which, const char* key, float x, float y, float w, float h, int alpha) {
    pos(&x, &y);
    drawCreatorTextBox(text(which), x, y, 1, w, h, key, 0, alpha);
}

// The shown entry of a description and its fade: swapped only while faded out.
void shownFade(const SelectionEntry** shown, float* fade, const SelectionEntry* hovered, const SelectionEntry* chosen) {
    // Hovering wins over the choice. Example: A is shown at fade 1 and the mouse moves to B. The
    // fade falls while A stays up; on the call after it reaches 0 B replaces A, and the fade rises
    // again. With neither hovered nor chosen, the fade falls to 0 and the next call sets *shown to
    // null, which the menus use to show their prompt.
    const SelectionEntry* candidate = hovered ? hovered : chosen;
    if (*fade == 0) *shown = candidate;
    *fade = fadeToward(*fade, *shown == candidate && candidate);
}

// The drop shadow around a class picture at (x, y), screen pixels: the corner piece turned to
// each corner, the edge pieces stretched between them, all just under the picture.
void pictureShadow(float x, float y, AtlasTex* picture) {
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    AtlasTex* corner = uiArt("archetypeshots_dropshadow_corner1");
    AtlasTex* across = uiArt("archetypeshots_dropshadow_corner1_horizontal");
    AtlasTex* down = uiArt("archetypeshots_dropshadow_corner1_vertical");
    const float w = artWidth(picture) * sx, h = artHeight(picture) * sy;
    const float left = x - artWidth(corner) * sx, top = y - artHeight(corner) * sy, right = x + w, bottom = y + h;
    // Clockwise from the top left, in step with cx and cy: the one corner picture is unmirrored,
    // then flipped across, both ways, and down.
    const int mirrors[4] = {0, kMirrorX, kMirrorX | kMirrorY, kMirrorY};
    const float cx[4] = {left, right, right, left}, cy[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i)
        displaySpriteMirrorFlags(mirrors[i], kWhite, kAnchorStart, kAnchorStart, corner, cx[i], cy[i], 5, 1, 1);
    // How far the edge pieces must stretch to span the picture: a picture 200 wide with an edge
    // piece 10 wide gives 20. The floor of 1 avoids a division by zero when the art has no size.
    const float xs = artWidth(picture) / std::max(1.0f, artWidth(across));
    const float ys = artHeight(picture) / std::max(1.0f, artHeight(down));
    displaySpriteMirrorFlags(0, kWhite, kAnchorStart, kAnchorStart, across, x, top, 5, xs, 1);
    displaySpriteMirrorFlags(kMirrorY, kWhite, kAnchorStart, kAnchorStart, across, x, bottom, 5, xs, 1);
    displaySpriteMirrorFlags(0, kWhite, kAnchorStart, kAnchorStart, down, left, y, 5, 1, ys);
    displaySpriteMirrorFlags(kMirrorX, kWhite, kAnchorStart, kAnchorStart, down, right, y, 5, 1, ys);
}

// Run as the origin part of creationReset. It also drops the text blocks of the playstyle and
// archetype steps, because all four share g.texts. The origin entries are kept, so a new start
// doesn't rebuild them.
void originReset() {
    g.shownWorld = nullptr;
    g.worldFade = 1;
    g.shownOrigin = nullptr;
    g.originFade = 0;
    g.originFirstFrame = true;
    freeTexts();
}

// The class list isn't freed here: its cache key decides in archetypeListBuild whether it still
// fits. The bars go back to their default value with no step, so archetypeRatingStep leaves them
// alone until a class is clicked.
void archetypeReset() {
    g.scroll = 0;
    g.picturePhase = 0;
    g.shownPlaystyle = nullptr;
    g.playstyleFade = 0;
    for (RatingBar& b : g.bars) b = RatingBar{};
}

// A list of small numbers separated by commas, each within lo..hi; false when anything else.
bool numbers(const std::string& text, int lo, int hi, std::vector<int>* out) {
    out->clear();
    // A lone "-" is the written form of an empty list. An empty string is refused instead, as its
    // first part is empty.
    if (text == "-") return true;
    size_t at = 0;
    // The comparison includes the end of the text so that a trailing comma is caught: for "3," the
    // second pass starts at 2, finds an empty part and fails. For "3,5" the last part sets at to
    // 4, past the size of 3, and the loop ends.
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        const std::string part = text.substr(at, comma - at);
        // Only digits pass, so signs and blanks are refused, and the limit of three digits keeps
        // atoi far from overflow.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
        const int v = std::atoi(part.c_str());
        if (v < lo || v > hi) return false;
        out->push_back(v);
        at = comma + 1;
    }
    return true;
}

}  // namespace

// Replaces the whole table with the rows of the text. A bad line is reported and skipped while the
// good ones stay, so a false result can still leave a usable table. Null text leaves an empty
// table that counts as loaded, so archetypeTable won't read the file over it.
bool archetypeTableRead(const char* text, const char* path) {
    g_table.clear();
    g_tableLoaded = true;
    if (!text) return false;
    bool clean = true;
    int lineNumber = 0;
    const char* p = text;
    while (*p) {
        // The last line may lack a newline; p then moves to the terminator and the loop ends.
        const char* end = std::strchr(p, '\n');
        std::string line(p, end ? size_t(end - p) : std::strlen(p));
        p = end ? end + 1 : p + line.size();
        // Counted before blank and comment lines are skipped, so the reported number matches the
        // file.
        ++lineNumber;
        // A comment may follow data on the same line; the rest of the line is cut before it is
        // split into words.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::vector<std::string> words;
        for (size_t at = 0; at < line.size();) {
            // The carriage return counts as a blank, so files with Windows line ends don't get it
            // stuck to their last word.
            const size_t start = line.find_first_not_of(" \t\r", at);
            if (start == std::string::npos) break;
            const size_t stop = std::min(line.find_first_of(" \t\r", start), line.size());
            words.push_back(line.substr(start, stop - start));
            at = stop;
        }
        if (words.empty()) continue;
        ArchetypeRow row{};
        std::vector<int> ratings;
        // The count of ratings is checked separately, as numbers() accepts "-" and lists of other
        // lengths. That check also protects the copy into the fixed array below. A fifth word is
        // accepted only when it is "?".
        const bool shaped = (words.size() == 4 || (words.size() == 5 && words[4] == "?")) &&
                            numbers(words[1], 0, kPlaystyleCount - 1, &row.buckets) &&
                            numbers(words[2], 0, 10, &ratings) && ratings.size() == kRatingBars;
        if (!shaped) {
            ErrorFilenamef(path ? path : "", "Line %d: expected: class, playstyles, six ratings, picture word [?]",
                           lineNumber);
            clean = false;
            continue;
        }
        row.name = words[0];
        std::copy(ratings.begin(), ratings.end(), row.ratings);
        row.picture = words[3] == "-" ? "" : words[3];
        row.unrated = words.size() == 5;
        g_table.push_back(std::move(row));
    }
    return clean;
}

namespace {

// Loads on first use. A file that can't be read is treated as empty text: no row is reported as
// bad, the playstyle buckets stay empty and classes get the default ratings.
const std::vector<ArchetypeRow>& archetypeTable() {
    if (!g_tableLoaded) {
        int length = 0;
        char* text = static_cast<char*>(fileAlloc(kArchetypeTablePath, &length));
        archetypeTableRead(text ? text : "", kArchetypeTablePath);
        std::free(text);
    }
    return g_table;
}

}  // namespace

size_t archetypeTableSize() { return archetypeTable().size(); }

SelectionEntry* playstyleEntries() { return g_playstyles; }

// These classes are tied to certain origins and to the first world. archetypeListBuild hides them
// in the other one, and the two leave functions below keep class and origin in agreement.
bool classIsEpic(const CharacterClass* cls) {
    return cls && (class_MatchesName(cls, "Ruzirare") || class_MatchesName(cls, "VeraviriSoldier") ||
                   class_MatchesName(cls, "VeraviriWidow"));
}

// Sorts the loaded classes into the playstyles once; later calls return at once, so playstyleMenu
// can call it every frame. The classes must be loaded before the first call. Going through the
// classes in the outer loop gives each bucket the order of the class definitions, not that of the
// table file, and a class with buckets "1,4" lands in both.
void playstyleBucketsBuild() {
    if (g.bucketsBuilt) return;
    g.bucketsBuilt = true;
    for (int i = 0; i < classCount(); ++i) {
        const CharacterClass* cls = g_CharacterClasses.ppClasses[i];
        if (!cls || !cls->pchName) continue;
        for (const ArchetypeRow& row : archetypeTable())
            if (strcasecmp(row.name.c_str(), cls->pchName) == 0)
                for (int b : row.buckets) g.buckets[b].push_back(cls);
    }
    for (SelectionEntry& e : g_playstyles) selectionEntryLoadTextures(&e);
}

const std::vector<const CharacterClass*>& playstyleBucket(int id) {
    playstyleBucketsBuild();
    return id >= 0 && id < kPlaystyleCount ? g.buckets[id] : kNone;
}

const std::vector<SelectionEntry*>& archetypeList() { return g.list.entries; }

// Rebuilds the entries when the playstyle or world differs from the last build, and carries the
// chosen class over by its definition, since the entries themselves are new. If the class isn't in
// the new list, the choice and the powers picked for it are dropped and the player is told.
void archetypeListBuild() {
    CreationState& s = creation();
    ListState& l = g.list;
    if (l.built && l.playstyle == s.playstyle && l.world == s.roreduzaro) return;
    // Read before the old entries are replaced, because s.archetype points to one of them.
    const CharacterClass* chosen = classOf(s.archetype);
    std::vector<SelectionEntry*> old;
    // The old entries are set aside rather than deleted here: s.archetype still refers to one
    // until it is redirected below, and only then are they freed.
    old.swap(l.entries);
    std::vector<const CharacterClass*> source;
    if (s.playstyle) {
        source = playstyleBucket(s.playstyle->id);
    } else {
        for (int i = 0; i < classCount(); ++i) source.push_back(g_CharacterClasses.ppClasses[i]);
    }
    const SelectionEntry* kept = nullptr;
    for (const CharacterClass* cls : source) {
        // World 0 keeps every class; in world 1 the epic ones are left out, so switching worlds
        // can remove the chosen class.
        if (!cls || (s.roreduzaro && classIsEpic(cls))) continue;
        auto* e = new SelectionEntry{};
        e->id = int(l.entries.size());
        e->name = cls->pchName;
        e->help = cls->pchDisplayHelp;
        e->pictures[0] = cls->pchIcon;
        e->definition = cls;
        l.entries.push_back(e);
        if (cls == chosen) kept = e;
    }
    s.archetype = kept;
    if (chosen && !kept) {
        queueDialog("ArchetypeDeselectedNonexistentText");
        creationResetPowers();
    }
    freeList(&old);
    l.built = true;
    l.playstyle = s.playstyle;
    l.world = s.roreduzaro;
    g.scroll = 0;
}

// Fills out in every case; the result says whether the numbers may be shown. A row marked "?"
// yields its own ratings with false, so its bars move to them while the figures stay hidden. The
// search runs to the end, so with several rows of one name the last one counts.
bool archetypeRatings(const CharacterClass* cls, int out[kRatingBars]) {
    const int* row = kNoClassRatings;
    bool known = false;
    if (cls && cls->pchName) {
        for (const ArchetypeRow& r : archetypeTable()) {
            if (strcasecmp(r.name.c_str(), cls->pchName) != 0) continue;
            row = r.ratings;
            known = !r.unrated;
        }
    }
    std::copy(row, row + kRatingBars, out);
    return known;
}

RatingBar* archetypeRatingBars() { return g.bars; }

void archetypeRatingTargets(const CharacterClass* cls) {
    int ratings[kRatingBars];
    archetypeRatings(cls, ratings);
    for (int i = 0; i < kRatingBars; ++i) {
        RatingBar& b = g.bars[i];
        // Maps ratings 0 to 10 onto the slider's range of -1 to 1: 0 gives -1, 5 gives 0 and 10
        // gives 1.
        b.target = float(ratings[i]) * 0.2f - 1;
        // A twentieth of the distance from where the bar is now, so all bars arrive together
        // whatever their distance, and a click during a move continues from the current position.
        // From 0 to a target of 1 the step is 0.05.
        b.step = (b.target - b.value) * 0.05f;
    }
}

// One call is one step, without regard to TIMESTEP, so the twenty steps take twenty frames.
// Returns true while a bar moved, including the step that arrives; the menu plays its slider sound
// on that.
bool archetypeRatingStep() {
    bool moved = false;
    for (RatingBar& b : g.bars) {
        // The exact comparison works because arriving assigns the target itself.
        if (b.value == b.target || b.step == 0) continue;
        const float next = b.value + b.step;
        // Within half a step counts as there, so twenty steps arrive whatever the rounding.
        const bool there = (b.step > 0 ? next >= b.target : next <= b.target) ||
                           std::fabs(b.target - next) < std::fabs(b.step) * 0.5f;
        b.value = there ? b.target : next;
        moved = true;
    }
    return moved;
}

float& archetypeScroll() { return g.scroll; }

// Built when the list is empty, then reused, so entry pointers stay valid and can be compared with
// CreationState::origin. The name and help still belong to the origin definitions.
const std::vector<SelectionEntry*>& originList() {
    if (g.origins.empty()) {
        const int n = eaSize(&g_CharacterOrigins.ppOrigins);
        for (int i = 0; i < n; ++i) {
            const CharacterOrigin* o = g_CharacterOrigins.ppOrigins[i];
            auto* e = new SelectionEntry{};
            e->id = i;
            e->name = o->pchName;
            e->help = o->pchDisplayHelp;
            if (i < int(std::size(kOriginIcons)))
                for (int p = 0; p < 3; ++p) e->pictures[p] = kOriginIcons[i][p];
            e->definition = o;
            g.origins.push_back(e);
        }
    }
    return g.origins;
}

SelectionEntry* worldEntries() { return g.worlds; }

// Stores the world at once; the dialog only informs and doesn't hold the choice back. The class
// list follows when archetypeMenu next builds it, and originLeave handles an epic class that no
// longer fits.
void worldChoose(int world) {
    creation().roreduzaro = world ? 1 : 0;
    int stage = 0;
    if (world && stageInfoPending(&stage, nullptr) && stage >= 1 && stage <= 3) queueDialog("LWCRoreduzaroWarning");
}

// Exact, case-sensitive match, searched from the back, so the last of several equal names wins. An
// unknown name leaves the present origin as it is.
void originChooseByName(const char* name) {
    if (!name) return;
    const std::vector<SelectionEntry*>& list = originList();
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i]->name && std::strcmp(list[i]->name, name) == 0) {
            creation().origin = list[i];
            return;
        }
    }
}

// Runs when the archetype step is left. Here the class wins over the origin, the reverse of
// originLeave, so whichever step was left last has its say. The origin is settled first because
// character_Create below takes it.
void archetypeLeave() {
    CreationState& s = creation();
    const CharacterClass* cls = classOf(s.archetype);
    if (cls && classIsEpic(cls) &&
        (!s.origin || !class_AllowsOrigin(cls, originOf(s.origin)) || s.roreduzaro)) {
        // The origin is only replaced when the class allows exactly one; with several there is no
        // single answer and the choice stays.
        if (eaSize(&cls->ppchAllowedOrigins) == 1) {
            const char* name = cls->ppchAllowedOrigins[0];
            originChooseByName(name);
            char full[256];
            std::snprintf(full, sizeof full, "OriginChangedto%sText", name ? name : "");
            // The key is a 31-byte field: a name in any script keeps whole characters.
            char key[kDialogKeyBytes];
            // The fixed parts of the key take 15 and 4 bytes, so a name of up to 12 bytes fits
            // whole: 15 + 12 + 4 = 31. Longer names are cut.
            utf8CopyWhole(key, sizeof key, full);
            queueDialog(key);
        }
    }
    // Compares with the class last applied, so passing through the step without a change keeps the
    // character and its powers.
    if (cls != s.appliedClass) {
        // The first class has no earlier powers to clear. A change from one class to another, or
        // to none, does, and it must happen before the character is created anew.
        if (s.appliedClass) creationResetPowers();
        Entity* e = entPlayerPtr();
        if (cls && e && e->pchar) character_Create(e->pchar, e, originOf(s.origin), cls);
        s.appliedClass = cls;
    }
}

// Runs when the origin step is left. Other classes pass untouched; an epic one stays only if an
// origin is chosen, the class allows it and the world is the first. Otherwise the class is dropped
// together with its powers, and the player is told.
void originLeave() {
    CreationState& s = creation();
    const CharacterClass* cls = classOf(s.archetype);
    if (!cls || !classIsEpic(cls)) return;
    if (s.origin && class_AllowsOrigin(cls, originOf(s.origin)) && !s.roreduzaro) return;
    s.archetype = nullptr;
    creationResetPowers();
    queueDialog("ArchetypeDeselectedText");
}

void originMenu() {
    CreationState& s = creation();
    const float brightness = 0.5f + 0.5f * redirectPulse(kRedirectOrigin);
    // A nonzero result means a step tab has already switched the menu, so the rest of this frame
    // must not draw or act for the old one.
    if (drawCreationScreenBase(kNavNew)) return;
    if (g.originFirstFrame) {
        g.originFirstFrame = false;
        initPlayerEntity();
        if (g.origins.empty()) {
            for (SelectionEntry* e : originList()) selectionEntryLoadTextures(e);
            for (SelectionEntry& w : g.worlds) selectionEntryLoadTextures(&w);
        }
    } else {
        initClientSetNewCharacterPending();
    }
    // The worlds.
    const SelectionEntry* hoveredWorld = nullptr;
    for (int w = 0; w < 2; ++w) {
        // Layout units: the two tabs are centred at heights 175 and 285.
        float x = 512 - 270, y = 230 + (w ? 55.0f : -55.0f);
        pos(&x, &y);
        const int r = drawOriginSelectTab(&g.worlds[w], x, y, s.roreduzaro == w, 0, 1);
        if (r >= kCreatorHover) hoveredWorld = &g.worlds[w];
        if (r == kCreatorClicked) worldChoose(w);
    }
    const SelectionEntry* chosenWorld = &g.worlds[s.roreduzaro];
    const SelectionEntry* before = g.shownWorld;
    // Taken before shownFade changes it, so the test below can spot the single frame in which a
    // full text starts to fade because the other world is hovered. Without the comparison with 1
    // the sound would repeat during the fade.
    const float fadeBefore = g.worldFade;
    shownFade(&g.shownWorld, &g.worldFade, hoveredWorld, chosenWorld);
    if (fadeBefore == 1 && g.worldFade < 1 && before == g.shownWorld && hoveredWorld && hoveredWorld != before)
        creatorPlaySound("N_MouseEnter");
    // The origins.
    const SelectionEntry* hoveredOrigin = nullptr;
    const std::vector<SelectionEntry*>& origins = originList();
    for (size_t i = 0; i < origins.size(); ++i) {
        float x = 512 - 430, y = 420 + 57 * float(i);
        pos(&x, &y);
        const int r = drawSelectionTab(origins[i], s.origin == origins[i], x, y, 5, 354, 1, 0, brightness, 0);
        if (r >= kCreatorHover) hoveredOrigin = origins[i];
        if (r == kCreatorClicked) {
            char sound[96];
            std::snprintf(sound, sizeof sound, "N_Origin_%s", origins[i]->name);
            creatorPlaySound(sound);
            s.origin = origins[i];
        }
    }
    shownFade(&g.shownOrigin, &g.originFade, hoveredOrigin, s.origin);
    for (float y : {85.0f, 385.0f}) {
        float x = 512 - 82, yy = y;
        pos(&x, &yy);
        drawDescriptionFrame(x, yy, 4, 550, 295, kDescClosed, 0, 1, 0.5f, 0);
    }
    title("CharacterOriginString", 512 + 60, 109, 255);
    title("PowerOriginString", 512 + 60, 409, 255);
    const bool other = g.shownWorld == &g.worlds[1];
    textBox(0, other ? "DizavozirIntroString" : "HeroIntroString", 512 - 22, 125, 470, 300, int(g.worldFade * 255));
    // With no origin shown the prompt uses the same block with the opposite fade. Both sides meet
    // at fade 0, where shownFade swaps.
    if (g.shownOrigin) textBox(1, g.shownOrigin->help, 512 - 22, 425, 470, 300, int(g.originFade * 255));
    else textBox(1, "SelectPowerOriginString", 512 - 22, 425, 470, 300, int((1 - g.originFade) * 255));
    if (drawNextBackButtons(0, 0, nullptr)) {
        // Back to the character list; the player entity stays for the next start.
        uiHookCall<&UiFrontendHooks::showCharacterList>(uiFrontendHooks());
        start_menu(MENU_LOGIN);
        return;
    }
    // With g_editNpc set the step passes itself: it takes the first origin if none is chosen and
    // moves on in the same frame. The return keeps the Next button from acting after the menu has
    // changed.
    if (g_editNpc) {
        if (!s.origin && !origins.empty()) s.origin = origins.front();
        creationNextStep();
        return;
    }
    drawNextBackButtons(1, 0, nullptr);
}

// The playstyle is optional: a click on the chosen one clears it, and Next isn't held back without
// one. Nothing is applied on leaving, since archetypeListBuild compares the playstyle itself when
// the next step draws.
void playstyleMenu() {
    CreationState& s = creation();
    if (drawCreationScreenBase(kNavNew)) return;
    playstyleBucketsBuild();
    const SelectionEntry* hovered = nullptr;
    for (SelectionEntry& e : g_playstyles) {
        float x = 512 - 84, y = 130 + 57 * float(e.id);
        pos(&x, &y);
        const int r = drawSelectionTab(&e, s.playstyle == &e, x, y, 10, 356, 1, 0, 1, 0);
        if (r >= kCreatorHover) hovered = &e;
        if (r != kCreatorClicked) continue;
        if (s.playstyle == &e) {
            s.playstyle = nullptr;
            creatorPlaySound("N_Deselect");
        } else {
            s.playstyle = &e;
            creatorPlaySound(kPlaystyleSounds[e.id]);
        }
        // The block doesn't exist until a playstyle's help has been drawn, hence the check.
        if (g.texts[2]) g.texts[2]->textChanged = true;
    }
    shownFade(&g.shownPlaystyle, &g.playstyleFade, hovered, s.playstyle);
    const int alpha = int(g.playstyleFade * 255);
    if (g.shownPlaystyle) {
        float px = 512 + 198, py = 350;
        pos(&px, &py);
        displaySpriteAnchored(colourWithAlpha(kWhite, alpha), uiArt(g.shownPlaystyle->pictures[3]), px, py, 7, 1, 1,
                              kAnchorCentre, kAnchorCentre);
    }
    float fx = 512, fy = 480;
    pos(&fx, &fy);
    drawDescriptionFrame(fx, fy, 4, 950, 200, kDescClosed, 0, 1, 0.5f, 1);
    if (g.shownPlaystyle) {
        title(g.shownPlaystyle->name, 512 - 450, 504, alpha);
        textBox(2, g.shownPlaystyle->help, 512 - 430, 520, 445, 150, alpha);
    } else {
        title("PlaystyleSelectString", 512 - 450, 504, int((1 - g.playstyleFade) * 255));
    }
    if (drawNextBackButtons(0, 0, nullptr)) return;
    if (g_editNpc) {
        // Clearing the filter makes the next step list all classes, so its automatic choice is the
        // first class overall.
        s.playstyle = nullptr;
        creationNextStep();
        return;
    }
    drawNextBackButtons(1, 0, nullptr);
}

// Draws the scrolling class list, the pictures and the rating bars of the chosen class. The list
// is built first, because everything after it relies on s.archetype pointing into the current
// entries or being null.
void archetypeMenu() {
    CreationState& s = creation();
    if (drawCreationScreenBase(kNavNew)) return;
    archetypeListBuild();
    const std::vector<SelectionEntry*>& list = g.list.entries;
    const int count = int(list.size());
    // The scroll offset runs from 0 at the top down to this negative limit, 54 units a row. With
    // three rows more than fit it is -162; when all fit it is 0.
    const float lowest = std::min(0.0f, float(kArchetypeRows - count) * 54);
    bool scrolling = false;
    bool upShown = false, downShown = false;
    if (count > kArchetypeRows) {
        float bx = 512 - 446, by = 103;
        pos(&bx, &by);
        float sx = 1, sy = 1;
        creatorScreenScale(&sx, &sy);
        CBox area;
        cornerBoxFromScreen(&area, bx, by, 400 * sx, kArchetypeRows * 54 * sy);
        if (mouseCollision(&area)) g.scroll += mouseScrollAmount();
        g.scroll = std::clamp(g.scroll, lowest, 0.0f);
        // Decided after the wheel and before the arrows scroll, so an arrow stays up for the whole
        // frame in which it brings the list to its end.
        upShown = g.scroll < 0;
        downShown = g.scroll > lowest;
        AtlasTex* arrow = uiArt("chat_separator_arrow_down.tga");
        for (int dir = 0; dir < 2; ++dir) {
            if (!(dir ? downShown : upShown)) continue;
            float ax = 512 - 446 + 180, ay = dir ? 454.0f : 130.0f;
            pos(&ax, &ay);
            CBox row;
            // The reaction area is the full width of the list and one row high, centred on the
            // arrow, not just the arrow's picture.
            cornerBoxFromScreen(&row, bx, ay - 27 * sy, 400 * sx, 54 * sy);
            const bool over = mouseCollision(&row);
            if (over) {
                g.scroll = std::clamp(g.scroll + (dir ? -10.0f : 10.0f) * TIMESTEP, lowest, 0.0f);
                scrolling = true;
            }
            displaySpriteMirrorFlags(dir ? 0 : kMirrorY, colourWithAlpha(kWhite, over ? 255 : 136), kAnchorCentre,
                                     kAnchorCentre, arrow, ax, ay, 6, (over ? 2.1f : 2) * sx, (over ? 2.1f : 2) * sy);
        }
    }
    // The moving rating bars use the same sound owner further down. This must stay ahead of them,
    // or the silence would end their loop in each frame without scrolling.
    if (scrolling) creatorPlayOn("N_Scroll_Loop", kCreationSoundLoopOwner);
    else creatorSilenceChannel(kCreationSoundLoopOwner);
    const float pulse = 0.5f + 0.5f * redirectPulse(kRedirectClass);
    for (int i = 0; i < count; ++i) {
        float x = 512 - 446, y = 130 + 54 * float(i) + g.scroll;
        // Kept in layout units, because pos() turns y into pixels and the tests below compare with
        // layout heights.
        const float rawY = y;
        // A row is dropped once its centre leaves the list area, so a row at the edge can still be
        // drawn partly outside it.
        if (rawY < 103 || rawY > 103 + kArchetypeRows * 54) continue;
        pos(&x, &y);
        // A row whose centre is within half a row of a visible arrow is dimmed to a quarter and
        // ignores clicks, as the arrow's area lies over it. With no arrow at that end the row
        // works as usual.
        const bool underArrow = (upShown && std::fabs(rawY - 130) < 27) || (downShown && std::fabs(rawY - 454) < 27);
        const int r = drawSelectionTab(list[i], s.archetype == list[i], x, y, 5, 354, 1, 0,
                                       underArrow ? pulse * 0.25f : pulse, 0);
        if (r != kCreatorClicked || underArrow) continue;
        char sound[96];
        std::snprintf(sound, sizeof sound, "N_Archetype_%s", list[i]->name);
        creatorPlaySound(sound);
        // Clicking the chosen class again plays its sound but doesn't restart the bars or the
        // pictures.
        if (s.archetype != list[i]) {
            s.archetype = list[i];
            archetypeRatingTargets(classOf(list[i]));
            g.picturePhase = 0;
        }
    }
    float fx = 512, fy = 480;
    pos(&fx, &fy);
    drawDescriptionFrame(fx, fy, 4, 950, 210, kDescClosed, 0, 1, 0.5f, 1);
    if (s.archetype) {
        const CharacterClass* cls = classOf(s.archetype);
        // Runs from 0 up to 3 and wraps: the whole part is the picture shown and the rest is how
        // far its turn has gone, 100 units of TIMESTEP each.
        g.picturePhase = std::fmod(g.picturePhase + 0.01f * TIMESTEP, 3.0f);
        const int shown = int(g.picturePhase);
        const float fraction = g.picturePhase - float(shown);
        const char* word = nullptr;
        for (const ArchetypeRow& r : archetypeTable())
            if (cls && cls->pchName && !r.picture.empty() && strcasecmp(r.name.c_str(), cls->pchName) == 0)
                word = r.picture.c_str();
        if (word) {
            float px = 512 - 62, py = 115;
            pos(&px, &py);
            char name[96];
            std::snprintf(name, sizeof name, "archetypeshots_%s_%d", word, shown);
            AtlasTex* picture = uiArt(name);
            pictureShadow(px, py, picture);
            displaySpriteAnchored(kWhite, picture, px, py, 5.1f, 1, 1, kAnchorStart, kAnchorStart);
            // The next picture is laid over the current one and fades in during the last quarter
            // of the turn. At phase 1.9 picture 1 is shown, and picture 2 covers it with alpha of
            // about 153, from (0.9 - 0.75) * 4 = 0.6. After picture 2 the remainder leads back to
            // picture 0.
            std::snprintf(name, sizeof name, "archetypeshots_%s_%d", word, (shown + 1) % 3);
            displaySpriteAnchored(colourWithAlpha(kWhite, int(255 * std::max(0.0f, (fraction - 0.75f) * 4))),
                                  uiArt(name), px, py, 5.2f, 1, 1, kAnchorStart, kAnchorStart);
        }
        int ratings[kRatingBars];
        const bool known = archetypeRatings(cls, ratings);
        for (int b = 0; b < kRatingBars; ++b) {
            float x = 512 + 38, y = 525 + 28 * float(b);
            pos(&x, &y);
            // The bar is drawn at its moving value, while the number is the final rating from the
            // start, or unknown.
            drawRatingSlider(x, y, 5, 1, 400, 250, g.bars[b].value, kRatingLabels[b], -1,
                             known ? ratings[b] : kRatingUnknown);
        }
        textBox(3, s.archetype->help, 512 - 430, 520, 450, 300, 255);
        title(s.archetype->name, 512 - 450, 504, 255);
    } else {
        title("ArchetypeSelectString", 512 - 450, 504, 255);
    }
    if (archetypeRatingStep()) creatorPlayOn("N_Slider_Loop", kCreationSoundLoopOwner);
    if (drawNextBackButtons(0, 0, nullptr)) return;
    if (g_editNpc) {
        // The list can be empty, in which case no class is chosen and the step still moves on.
        if (!s.archetype && !list.empty()) s.archetype = list.front();
        creationNextStep();
        return;
    }
    drawNextBackButtons(1, 0, nullptr);
}

// Hooks these steps into the creation tables; until it has run, leaving a step doesn't reconcile
// class and origin or create the character. The null arguments keep the rows' own entry checks and
// actions.
void creatorChoicesInstall() {
    creationSetStepActions(kNavNew, MENU_ORIGIN, nullptr, nullptr, &originLeave);
    creationSetStepActions(kNavNew, MENU_ARCHETYPE, nullptr, nullptr, &archetypeLeave);
    creationSetResetStep(kResetOrigin, &originReset);
    creationSetResetStep(kResetArchetype, &archetypeReset);
}

// Frees the entries that CreationState may still point to as origin, archetype or playstyle filter
// results, so the creation state has to be reset along with this before it is read again. Emptying
// the table and buckets makes the next use load and sort them anew.
void creatorChoicesResetForTests() {
    freeList(&g.list.entries);
    freeList(&g.origins);
    g.list = ListState{};
    for (auto& b : g.buckets) b.clear();
    g.bucketsBuilt = false;
    g_table.clear();
    g_tableLoaded = false;
    originReset();
    archetypeReset();
}
