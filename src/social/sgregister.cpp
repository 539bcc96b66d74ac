// The supergroup registration screen's model.
#include "social/sgregister.h"
#include "core/standin.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/cmdparse.h"
#include "app/mainloop.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "core/stringutil.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/supergroup.h"
#include "font/smfutil.h"
#include "protocol/clientcmds.h"
#include "protocol/gamecmdservices.h"
#include "social/chatroute.h"
#include "social/sgperms.h"
#include "social/sgroster.h"
#include "social/socialhooks.h"
#include "ui/uimenu.h"
#include "widgets/uidialog.h"

namespace {

// Runs the supergroup form, founding a new group or editing the player's own, and sends the result
// to the server. g_reg is the shared state: typed text sits in g_reg.text, fieldToCopy moves it
// into g_reg.copy, and sgRegSubmit sends that copy. sgRegistrationOpen picks founding or editing
// and has to come before the frames; sgRegistrationFrame then steps the registration state and
// runs the timers. Emblem and colour choices also go straight into the player's live record. The
// state number is kept behind sgRegistrationState, so the outcome of a submission shows up here as
// a changed state.
SgRegistration g_reg;

struct FieldRow {
    int limit;
    bool multiline;
    int permission;  // -1 never editable while editing
};
constexpr int kPermDescription = 1, kPermMotto = 2, kPermMotd = 9, kPermAutoDemote = 11, kPermRanks = 13,
              kPermCostume = 18;
// Rows follow SgRegField order, so row 9 is influence and row 10 the demotion time; a new field
// needs its row at the same position. The -1 of name and influence stops sgRegEditable before it
// asks about any rank.
constexpr FieldRow kFields[SUPER_TOTAL_TEXT_FIELDS] = {
    {64, false, -1},          {256, false, kPermMotto},      {64, false, kPermRanks}, {64, false, kPermRanks},
    {64, false, kPermRanks},  {64, false, kPermRanks},       {64, false, kPermRanks}, {64, false, kPermRanks},
    {256, true, kPermMotd},   {20, false, -1},               {20, false, kPermAutoDemote},
    {512, true, kPermDescription}};

// The rank whose title field i (2-7) holds: field 2 is rank 5, field 7 rank 0.
int rankOfField(int field) { return SUPER_MEMBER - field; }
bool titleField(int field) { return field >= SUPER_LEADER && field <= SUPER_MEMBER; }

// Maps a field to its buffer in the record and reports the buffer's size. Influence and the
// demotion time are numbers in the record, so they yield null and leave the size untouched; test
// the pointer first.
char* recordText(Supergroup* sg, int field, size_t* size) {
    switch (field) {
    case SUPER_NAME: *size = sizeof sg->name; return sg->name;
    case SUPER_MOTTO: *size = sizeof sg->motto; return sg->motto;
    case SUPER_MESSAGE: *size = sizeof sg->motd; return sg->motd;
    case SUPER_DESCRIPTION: *size = sizeof sg->description; return sg->description;
    default:
        if (!titleField(field)) return nullptr;
        *size = sizeof sg->ranks[0].title;
        return sg->ranks[rankOfField(field)].title;
    }
}

// Cutting to size - 1 bytes leaves room for the terminator, which the + 1 below copies along. A
// size of 0 would wrap round, so pass the real size of the array.
void copyText(char* to, size_t size, const std::string& text) {
    const std::string cut = chatCutText(text.c_str(), size - 1);
    std::memcpy(to, cut.c_str(), cut.size() + 1);
}

void fieldToCopy(int field) {
    size_t size = 0;
    if (char* to = recordText(&g_reg.copy, field, &size)) copyText(to, size, g_reg.text[field]);
}

// The reverse of fieldToCopy. The two numeric fields are converted by hand: 1,296,000 seconds
// divided by 86,400 shows as 15, and a part day is dropped.
void fillBoxes() {
    for (int f = 0; f < SUPER_TOTAL_TEXT_FIELDS; ++f) {
        size_t size = 0;
        if (char* from = recordText(&g_reg.copy, f, &size)) sgRegSetText(f, from);
    }
    sgRegSetText(SUPER_DEMOTETIMEOUT, std::to_string(g_reg.copy.demoteTimeout / 86400u).c_str());
    sgRegSetText(SUPER_INFLUENCE, std::to_string(g_reg.copy.prestige).c_str());
}

// Returns a reference so that callers can replace or null the player's own pointer. Without a
// player it hands out a static slot, nulled on each call, so the result can be tested the same
// way.
Supergroup*& playerRecord() {
    static Supergroup* none = nullptr;
    Entity* me = entPlayerPtr();
    none = nullptr;
    return me ? me->supergroup : none;
}

void info(const char* text) {
    dialogStd(DIALOG_OK, kDialogDefaultWidth, 0, text, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0,
              0, 0, nullptr);
}

// The founding defaults of the working copy.
void prepareFounding() {
    // Indexed by rank, lowest first, while the form runs from the top title down: entry 0 lands in
    // box 7.
    static const char* const kTitles[kSgRankAll + 1] = {"defaultMemberTitle",    "defaultLieutenantTitle",
                                                       "defaultCaptainTitle",   "defaultCommanderTitle",
                                                       "defaultLeaderTitle",    "defaultSuperLeaderTitle"};
    for (int r = 0; r <= kSgRankAll; ++r)
        copyText(g_reg.copy.ranks[r].title, sizeof g_reg.copy.ranks[r].title, localizedPrintf(kTitles[r]));
    sgroup_SetDefaultRankPermissions(&g_reg.copy);
    const uint32_t first = sgPaletteColour(0);
    g_reg.copy.colours[0] = g_reg.copy.colours[1] = first;
    g_reg.copy.prestige = 0;
    g_reg.copy.demoteTimeout = kSgDefaultDemoteSeconds;
    // Comes last because it reads the titles, prestige and demotion time just set in the copy.
    fillBoxes();
}

// An empty string counts as only spaces too, since the search finds nothing in it.
bool onlySpaces(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

}  // namespace

SgRegistration& sgRegistration() { return g_reg; }
int sgRegState() { return sgRegistrationState(); }

int sgRegFieldLimit(int field) { return field >= 0 && field < SUPER_TOTAL_TEXT_FIELDS ? kFields[field].limit : 0; }
bool sgRegFieldMultiline(int field) {
    return field >= 0 && field < SUPER_TOTAL_TEXT_FIELDS && kFields[field].multiline;
}

// The member entries go before the array that points to them. The copy's other pointers are not
// freed, because sgRegCopyRecord leaves them null.
void sgRegFreeCopy(Supergroup* copy) {
    for (int i = 0; i < eaSize(&copy->roster); ++i) sgMemberInfoDestroy(copy->roster[i]);
    eaDestroy(&copy->roster);
    *copy = Supergroup{};
}

// The target is emptied before the source is read, so the two must not be the same record.
void sgRegCopyRecord(Supergroup* to, const Supergroup* from) {
    sgRegFreeCopy(to);
    if (!from) return;
    Supergroup plain = *from;
    // A plain struct assignment would share these arrays with the player's record, and
    // sgRegFreeCopy would later free the roster the record still uses. The roster alone is rebuilt
    // below, entry by entry.
    plain.roster = nullptr;
    plain.tokens = nullptr;
    plain.specialItems = nullptr;
    plain.badges = nullptr;
    plain.recipeItems = nullptr;
    plain.taskStatus = nullptr;
    *to = plain;
    for (int i = 0; i < eaSize(&from->roster); ++i) {
        SupergroupMemberInfo* m = sgMemberInfoCreate();
        *m = *from->roster[i];
        eaPush(&to->roster, m);
    }
}

int sgRegOwnRank() {
    if (g_reg.creating) return kSgRankAll;
    const Entity* me = entPlayerPtr();
    return me ? sgMemberRank(me, me->dbId) : 0;
}

// Founding opens every field but influence. Editing checks the player's live record, not the
// working copy, so unsaved changes to the form have no effect on the rights.
bool sgRegEditable(int field) {
    if (g_reg.creating) return field != SUPER_INFLUENCE;
    const Entity* me = entPlayerPtr();
    const Supergroup* sg = me ? me->supergroup : nullptr;
    if (!sg) return false;
    const int rank = sgRegOwnRank();
    auto grants = [&](int bit) { return bit >= 0 && sgroup_RankHasPermission(sg, rank, bit); };
    if (field >= 0 && field < SUPER_TOTAL_TEXT_FIELDS) return grants(kFields[field].permission);
    if (field == SUPER_EMBLEM || field == SUPER_COLOR) return grants(kPermCostume);
    if (field == SUPER_RANKS) return sgPermissionsFlag() != 0;
    return false;
}

// Wraps once round the fields. When founding, a start of 9 skips influence and gives 10, and a
// start of 12 begins again at 0.
int sgRegFocusFrom(int start) {
    if (start >= SUPER_TOTAL_TEXT_FIELDS || start < 1) start = 0;
    for (int f = start; f < SUPER_TOTAL_TEXT_FIELDS; ++f)
        if (sgRegEditable(f)) return f;
    for (int f = 0; f < start; ++f)
        if (sgRegEditable(f)) return f;
    return -1;
}

// Moves the focus without committing the field it leaves; the typed text stays in g_reg.text until
// sgRegSubmit copies every box.
void sgRegFocus(int field) { g_reg.current = field >= 0 && sgRegEditable(field) ? field : -1; }

void sgRegTab() {
    // Read before sgRegCommit, which sets the current field to -1. With no focus, -1 + 1 starts
    // the search at field 0.
    const int from = g_reg.current;
    if (from >= 0) sgRegCommit();
    g_reg.current = sgRegFocusFrom(from + 1);
}

void sgRegSetText(int field, const char* text) {
    if (field < 0 || field >= SUPER_TOTAL_TEXT_FIELDS) return;
    g_reg.text[field] = chatCutText(text, size_t(kFields[field].limit));
}

// Repairs the box itself, so after either result it holds a usable number. "45" passes; "46", "7"
// and the three-character "015" all become "15".
bool sgRegValidateDemotion() {
    std::string& t = g_reg.text[SUPER_DEMOTETIMEOUT];
    bool ok = !t.empty() && t.size() <= 2;
    // The length limit keeps atoi far from overflow, and the digit test rules out signs and
    // spaces. The cast is needed because isdigit is undefined for negative char values.
    for (char c : t) ok = ok && std::isdigit(static_cast<unsigned char>(c));
    if (ok) {
        const int days = std::atoi(t.c_str());
        ok = days >= kSgDemoteDaysMin && days <= kSgDemoteDaysMax;
    }
    if (ok) return true;
    t = "15";
    g_reg.flash[SUPER_DEMOTETIMEOUT] = kSgFlash;
    return false;
}

// For the demotion field just the check has an effect: it has no text buffer in the record, so
// fieldToCopy does nothing and sgRegSubmit converts the number later.
void sgRegCommit() {
    if (g_reg.current == SUPER_DEMOTETIMEOUT) sgRegValidateDemotion();
    if (g_reg.current >= 0) fieldToCopy(g_reg.current);
    g_reg.current = -1;
}

// The name and all six titles need a character other than a space; motto, message and description
// may stay blank.
bool sgRegAcceptAvailable() {
    if (onlySpaces(g_reg.text[SUPER_NAME])) return false;
    for (int f = SUPER_LEADER; f <= SUPER_MEMBER; ++f)
        if (onlySpaces(g_reg.text[f])) return false;
    return true;
}

void sgRegAccept() {
    if (!sgRegAcceptAvailable()) {
        g_reg.flash[SUPER_NAME] = kSgFlash;
        for (int f = SUPER_LEADER; f <= SUPER_MEMBER; ++f) g_reg.flash[f] = kSgFlash;
        return;
    }
    for (int f = SUPER_NAME; f <= SUPER_MEMBER; ++f) {
        // The motto lies between the name and the titles in field order but is not checked for bad
        // words.
        if (f == SUPER_MOTTO) continue;
        if (!profanityFirstBadWord(g_reg.text[f].c_str())) continue;
        // Escaped for display, so markup typed into a title appears as plain text in the dialog.
        const std::string shown = strEscapeMarkup(g_reg.text[f]);
        info(localizedPrintf("InvalidRankName", shown.c_str()));
        return;
    }
    sgRegCommit();
    // Counted down in drawn frames by sgRegistrationFrame: 3, 2, 1, then the colour request goes
    // out on the third.
    g_reg.colourCountdown = 3;
    sgRegSubmit();
}

void sgRegSubmit() {
    const int state = sgRegistrationState();
    // A submission goes out from the not-started and editing states, so a second click while one
    // is pending sends nothing. After a refusal the next frame returns to editing, which opens the
    // way again.
    if (state == kSgRegSubmitted || state == kSgRegAccepted || state == kSgRegRefused) return;
    std::string emblem = sgEmblemName(g_reg.emblem) ? sgEmblemName(g_reg.emblem) : "";
    // The record holds the emblem without its extension: "Star.tga" becomes "Star". The length
    // test leaves a bare ".tga" as it is.
    if (emblem.size() > 4 && nocase::equal(emblem.c_str() + emblem.size() - 4, ".tga")) emblem.resize(emblem.size() - 4);
    copyText(g_reg.copy.emblem, sizeof g_reg.copy.emblem, emblem);
    g_reg.copy.valueH = 0;
    // Checks again because the box may never have been committed; the conversion below relies on
    // it. "30" becomes 2,592,000 seconds, and the largest value, 45 days, is 3,888,000.
    sgRegValidateDemotion();
    g_reg.copy.demoteTimeout = uint32_t(std::atoi(g_reg.text[SUPER_DEMOTETIMEOUT].c_str())) * 86400u;
    for (int f = 0; f < SUPER_TOTAL_TEXT_FIELDS; ++f) fieldToCopy(f);
    uiNet_sendSgroupCreate(&g_reg.copy);
    sgRegistrationSetState(kSgRegSubmitted);
}

void sgRegCancel() {
    Supergroup*& record = playerRecord();
    // While founding, the player's record is a placeholder made by sgRegistrationFrame, so it goes
    // when the form is cancelled. An accepted one is kept. Nulling through the reference clears
    // the player's own pointer, which would otherwise point at freed memory.
    if (g_reg.creating && sgRegistrationState() != kSgRegAccepted && record) {
        sgroup_Free(record);
        record = nullptr;
    }
    sgRegistrationSetState(kSgRegNotStarted);
    g_reg.current = -1;
}

void sgRegistrationOpen() {
    if (const auto shapeshifted = VTR_HOOK_MEMBER(commGameCmdServices(), playerShapeshifted); shapeshifted && shapeshifted()) {
        info("CantChangeSGShapshifted");
        return;
    }
    if (const Supergroup* record = playerRecord()) {
        sgRegCopyRecord(&g_reg.copy, record);
        g_reg.creating = false;
        fillBoxes();
        const char* emblem = record->emblem;
        for (int i = 0; i < sgEmblemCount(); ++i)
            if (sgEmblemName(i) && nocase::equal(sgEmblemName(i), emblem)) g_reg.emblem = i;
        uiNet_sendRequestSgPermissions();
    } else {
        // The defaults are not filled in here: the first drawn frame does that when it finds the
        // player without a record.
        g_reg.creating = true;
        sgPermissionsSetGranted();
    }
    sgRegistrationSetState(kSgRegNotStarted);
    // Has to follow the choice of creating, since sgRegEditable answers differently for founding
    // and editing.
    g_reg.current = sgRegFocusFrom(0);
    start_menu(kMenuSupergroupRegistration);
}

// Leaves the creating flag, the emblem index and the timers as they were.
void sgRegistrationReset() {
    for (std::string& t : g_reg.text) t.clear();
    sgRegFreeCopy(&g_reg.copy);
    g_reg.current = -1;
}

bool sgRegistrationFrame(float seconds) {
    bool draw = false;
    switch (sgRegistrationState()) {
    case kSgRegNotStarted: sgRegistrationSetState(kSgRegEditing); [[fallthrough]];
    case kSgRegEditing:
    case kSgRegSubmitted: draw = true; break;
    case kSgRegAccepted: {
        const Entity* me = entPlayerPtr();
        const bool roster = me && me->sgMemberList;
        // Acceptance alone is not enough: the costume menu opens once both the member list and the
        // record are present. Without the list, sgstats asks for it when the timer has run out.
        if (roster && me->supergroup) {
            sgRegistrationReset();
            sgRegistrationSetState(kSgRegNotStarted);
            setGameState(2);
            start_menu(kMenuSupergroupCostume);
        } else if (!roster) {
            if (g_reg.rerequestTimer <= 0) {
                cmdParseDefault("sgstats");
                draw = true;
                g_reg.rerequestTimer += 30;
            }
        } else {
            draw = true;
        }
        break;
    }
    case kSgRegRefused:
        info("SupergroupInvalidName");
        // Going back to editing in the same frame makes the refusal dialog appear once.
        sgRegistrationSetState(kSgRegEditing);
        g_reg.rerequestTimer = 0;
        draw = true;
        break;
    default: break;
    }
    g_reg.rerequestTimer -= seconds;
    if (!draw) return false;
    Supergroup*& record = playerRecord();
    if (!record) {
        // An editor whose record has vanished no longer has a supergroup to edit, so the form
        // gives way to the game menu.
        if (!g_reg.creating) {
            start_menu(MENU_GAME);
            return false;
        }
        // Creating the record ends this condition, so the defaults are filled in once and later
        // frames don't overwrite what the player types.
        record = sgroup_Create();
        prepareFounding();
    }
    if (g_reg.colourCountdown > 0 && --g_reg.colourCountdown == 0) uiNet_sendRequestSgColors();
    // Falls by 3 a second and stops at 0, so a flash started at 6.2831855 lasts about 2.1 seconds.
    // Frames that aren't drawn return earlier and leave it standing.
    for (float& f : g_reg.flash) f = f > 0 ? std::max(0.0f, f - 0.1f * seconds * 30) : 0;
    return true;
}

int sgEmblemCount() {
    const SocialSupergroupHooks& h = socialSupergroupHooks();
    return VTR_CALL_HOOK(h, emblemCount);
}

// Null for a bad index or a hook that isn't installed, so callers test the result before making a
// string of it.
const char* sgEmblemName(int index) {
    const SocialSupergroupHooks& h = socialSupergroupHooks();
    if (index < 0 || index >= sgEmblemCount() || !VTR_HOOK_INSTALLED(h, emblemName)) return nullptr;
    return h.emblemName(index);
}

std::string sgEmblemTexture(const char* name) {
    std::string n = name ? name : "";
    // Dropped first so that the extension added below is not doubled: "Star.tga" gives
    // "emblem_Star.tga". A null name gives "emblem_.tga", as reading n[0] of an empty string
    // yields the terminator.
    if (n.size() > 4 && nocase::equal(n.c_str() + n.size() - 4, ".tga")) n.resize(n.size() - 4);
    return n[0] == '!' ? n + ".tga" : "emblem_" + n + ".tga";
}

void sgRegChooseEmblem(int index) {
    if (index < 0 || index >= sgEmblemCount()) return;
    g_reg.emblem = index;
    std::string name = sgEmblemName(index) ? sgEmblemName(index) : "";
    if (name.size() > 4 && nocase::equal(name.c_str() + name.size() - 4, ".tga")) name.resize(name.size() - 4);
    // The live record changes at once; the working copy gets its emblem from the index in
    // sgRegSubmit.
    if (Supergroup* record = playerRecord()) copyText(record->emblem, sizeof record->emblem, name);
}

int sgPaletteCount() {
    const SocialSupergroupHooks& h = socialSupergroupHooks();
    return VTR_CALL_HOOK(h, paletteCount);
}

// Components run from 0 to 255 and are truncated, then clamped: 255, 128, 0 packs to 0xff8000ff. A
// bad index or a failing hook gives opaque black.
uint32_t sgPaletteColour(int index) {
    const SocialSupergroupHooks& h = socialSupergroupHooks();
    float rgb[3] = {0, 0, 0};
    if (index < 0 || index >= sgPaletteCount() || !VTR_HOOK_INSTALLED(h, paletteColour) || !h.paletteColour(index, rgb)) return 0x000000ffu;
    auto byte = [](float v) { return uint32_t(std::clamp(int(v), 0, 255)); };
    return byte(rgb[0]) << 24 | byte(rgb[1]) << 16 | byte(rgb[2]) << 8 | 0xffu;
}

void sgRegChooseColour(int which, uint32_t colour) {
    if (which < 0 || which > 1) return;
    g_reg.copy.colours[which] = colour;
    if (Supergroup* record = playerRecord()) record->colours[which] = colour;
}

void sgRegistrationResetForTests() {
    // Freed first, because the assignment below would overwrite the one pointer to the copied
    // roster.
    sgRegFreeCopy(&g_reg.copy);
    g_reg = SgRegistration{};
}
