/*
 * Runs the group search from filter boxes to result list, and keeps the player's hide flags.
 * Filter boxes are built on first use, read into an LfgSearch and written to a packet field by
 * field. Results are then added one at a time, checked against the class and origin lists, and
 * sorted on request. The selection is an index into the results, so clearing or sorting them drops
 * it, and picking, inviting and telling all work from it. The hide flags share no state with the
 * search.
 */
#include "social/lfg.h"
#include "core/standin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "entity/entclient.h"
#include "font/smfutil.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/socialcmds.h"
#include "social/chatinput.h"
#include "social/chatroute.h"
#include "social/socialhooks.h"
#include "ui/uiart.h"
#include "widgets/uicombobox.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uidialog.h"
#include "widgets/uiedit.h"

const LfgStatus kLfgStatuses[kLfgStatusCount] = {
    {0, "NotSeeking", "NotSeekingTitle", "search_none.tga", 0xa0a0a0ffu},
    {1, "SearchAny", "SearchAnyTitle", "search_any.tga", 0xffffffffu},
    {2, "SearchHunt", "SearchHuntTitle", "search_patrol.tga", 0xff8888ffu},
    {4, "SearchDoor", "SearchDoorTitle", "search_mission.tga", 0x00ff00ffu},
    {8, "SearchTF", "SearchTFTitle", "search_task.tga", 0xffff00ffu},
    {16, "SearchTrial", "SearchTrialTitle", "search_trial.tga", 0x5050ffffu},
    {32, "SearchArena", "SearchArenaTitle", "search_arena.tga", 0xff33ffffu},
    {kLfgNoGroup, "NoGroup", "NoGroupTitle", "search_none.tga", 0xff0000ffu},
};

const char* const kHideFlagKeys[kHideFlagCount] = {"HideSearch",    "HideSG",    "HideFriends", "HideGFriends",
                                                   "HideGChannels", "HideTells", "HideInvites"};

const int kLfgLevelLower[kLfgLevelRanges] = {1, 6, 11, 16, 21, 26, 31, 36, 41};

// Row order decides which bit wins: 6 holds bits 2 and 4 and gives "SearchHunt". Row 0 is left out
// of the loop because its zero bits can match nothing; it is the fallback.
const LfgStatus& lfgStatusFor(int bits) {
    for (int i = 1; i < kLfgStatusCount; ++i)
        if (bits & kLfgStatuses[i].bits) return kLfgStatuses[i];
    return kLfgStatuses[0];
}

namespace {

constexpr uint32_t kPackedEnd = 0xffffffffu;  // -1 as the 32-bit pattern

int g_mode = 6;
int g_selected = -1;
std::vector<LfgResult> g_results;
int g_matchCount = 0;
bool g_truncated = false;
int g_hideFlags = 0;
uint8_t g_hideBoxes[kHideFlagCount];
DialogCheckBox g_hideChecks[kHideFlagCount];

// Values go out last to first and the end mark closes the list, so {2, 5} is sent as 5, 2, end.
// Selecting all sends the end mark alone, the same as an empty list.
void sendIndices(Packet* packet, bool all, const std::vector<int>& values) {
    if (!all)
        for (size_t i = values.size(); i-- > 0;) pktSendBitsPack(packet, 1, uint32_t(values[i]));
    pktSendBitsPack(packet, 1, kPackedEnd);
}

// A count hook that is not installed gives an empty list, so the loops over classes and origins
// simply do nothing.
int listSize(int (*count)()) { return count ? count() : 0; }

const char* translated(const char* key) { return key ? localizedPrintf(key) : ""; }

std::string className(int index) {
    const SocialCharacterHooks& h = socialCharacterHooks();
    const CharacterClass* c = VTR_CALL_HOOK(h, classAt, index);
    return c && VTR_HOOK_INSTALLED(h, classDisplayName) ? translated(h.classDisplayName(c)) : "";
}

std::string originName(int index) {
    const SocialCharacterHooks& h = socialCharacterHooks();
    return VTR_HOOK_INSTALLED(h, originDisplayName) ? translated(h.originDisplayName(index)) : "";
}

int nameOrder(const LfgResult& a, const LfgResult& b) { return strcasecmp(a.name, b.name); }

constexpr const char* kFilterTitles[kLfgFilterCount] = {"Archetype...", "Origin...", "Map...", "Level...", "LF..."};
constexpr float kFilterWidth = 90, kFilterListWidth = 180, kFilterListHeight = 300;
constexpr int kWindowSearchId = 26;

ComboBox g_filters[kLfgFilterCount];
bool g_filtersBuilt = false;
UIEdit* g_nameBox = nullptr;
int g_sortColumn = kLfgColName;

// The first three characters (not bytes) of a UTF-8 text.
std::string firstThree(const std::string& text) {
    size_t i = 0;
    // Each step takes one lead byte and then its continuation bytes, those of the form 10xxxxxx.
    // In "Añejo" the ñ is two bytes, so i ends at 4 and the result is "Añe", never half a
    // character.
    for (int n = 0; i < text.size() && n < 3; ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xc0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

// The class, origin and map lists come from hooks and are read once. Hooks installed after the
// first build show up only after lfgReset has cleared the boxes.
void buildFilters() {
    if (g_filtersBuilt) return;
    g_filtersBuilt = true;
    for (int f = 0; f < kLfgFilterCount; ++f)
        comboboxInitTitle(&g_filters[f], kFilterTitles[f], 0, 0, 0, kFilterWidth, kFilterListWidth, kFilterListHeight,
                          kWindowSearchId, 0, 1);
    const SocialCharacterHooks& h = socialCharacterHooks();
    // The element id is the value the search sends later: the index for classes and origins, the
    // lower bound for levels, the bits for statuses. Maps are sent by their text instead.
    for (int i = 0; i < listSize(h.classCount); ++i)
        comboboxAddElementSimple(&g_filters[kLfgFilterClass], 0, lfgClassIcon(i), lfgClassLabel(i).c_str(), i);
    for (int i = 0; i < listSize(h.originCount); ++i)
        comboboxAddElementSimple(&g_filters[kLfgFilterOrigin], 0, lfgOriginIcon(i), lfgOriginLabel(i).c_str(), i);
    if (const auto fill = VTR_HOOK_MEMBER(socialHudHooks(), fillZoneCombo)) fill(&g_filters[kLfgFilterMap]);
    for (int i = 0; i < kLfgLevelRanges; ++i) {
        char label[32];
        // The bounds are 5 apart but each range spans 10 levels, so neighbours overlap: 1-10,
        // 6-15, 11-20.
        std::snprintf(label, sizeof label, "%d-%d", kLfgLevelLower[i], kLfgLevelLower[i] + kLfgLevelSpan);
        comboboxAddElementSimple(&g_filters[kLfgFilterLevel], 0, nullptr, label, kLfgLevelLower[i]);
    }
    for (const LfgStatus& st : kLfgStatuses)
        comboboxAddElementSimple(&g_filters[kLfgFilterStatus], 0, uiArt(st.icon), st.key, st.bits);
    // The labels are the boxes' own text, not message keys.
    for (int f : {kLfgFilterClass, kLfgFilterOrigin, kLfgFilterMap, kLfgFilterLevel})
        for (size_t i = 1; i < g_filters[f].elements.size(); ++i) g_filters[f].elements[i]->flags |= kComboRawText;
}

// Whether box f's all entry is selected, and its other selected elements in list order.
bool allOf(int f) {
    const ComboBox& cb = g_filters[f];
    // A box without elements counts as all, so a list that could not be filled does not narrow the
    // search.
    return cb.elements.empty() || cb.elements[0]->selected;
}
template <class Fn>
void eachSelected(int f, Fn fn) {
    const ComboBox& cb = g_filters[f];
    for (size_t i = 1; i < cb.elements.size(); ++i)
        if (cb.elements[i]->selected) fn(*cb.elements[i]);
}

}  // namespace

ComboBox* lfgFilter(int which) {
    if (which < 0 || which >= kLfgFilterCount) return nullptr;
    buildFilters();
    return &g_filters[which];
}

// Created on first request and kept until lfgReset destroys it, so callers should fetch it again
// after a reset rather than hold the pointer.
UIEdit* lfgNameBox() {
    if (!g_nameBox) {
        g_nameBox = uiEditCreateSimple();
        uiEditSetLimit(g_nameBox, kEditLimitChars, kLfgNameBoxMax);
        uiEditSetSingleLine(g_nameBox, true);
    }
    return g_nameBox;
}

std::string lfgClassLabel(int index) {
    const SocialCharacterHooks& h = socialCharacterHooks();
    const CharacterClass* c = VTR_CALL_HOOK(h, classAt, index);
    const char* internal = c && VTR_HOOK_INSTALLED(h, className) ? h.className(c) : nullptr;
    if (internal && !std::strcmp(internal, "Class_Veraviri_Soldier")) return firstThree(translated("VeraviriSpider"));
    if (internal && !std::strcmp(internal, "Class_Veraviri_Widow")) return firstThree(translated("VeraviriWidow"));
    return firstThree(className(index));
}

std::string lfgOriginLabel(int index) { return firstThree(originName(index)); }

AtlasTex* lfgClassIcon(int index) {
    const SocialCharacterHooks& h = socialCharacterHooks();
    const CharacterClass* c = VTR_CALL_HOOK(h, classAt, index);
    const char* icon = c && VTR_HOOK_INSTALLED(h, classIcon) ? h.classIcon(c) : nullptr;
    return icon ? uiArt(icon) : nullptr;
}

AtlasTex* lfgOriginIcon(int index) {
    const SocialCharacterHooks& h = socialCharacterHooks();
    const char* icon = VTR_CALL_HOOK(h, originIcon, index);
    return icon ? uiArt(icon) : nullptr;
}

LfgSearch lfgSearchFromFilters() {
    buildFilters();
    LfgSearch s;
    // The box is read only if it already exists; a search made before the window asked for it has
    // an empty name.
    if (g_nameBox) {
        std::string name;
        uiEditGetUTF8Text(g_nameBox, &name);
        s.name = name;
    }
    s.allClasses = allOf(kLfgFilterClass);
    eachSelected(kLfgFilterClass, [&](const ComboElement& e) { s.classes.push_back(e.id); });
    s.allOrigins = allOf(kLfgFilterOrigin);
    eachSelected(kLfgFilterOrigin, [&](const ComboElement& e) { s.origins.push_back(e.id); });
    s.allMaps = allOf(kLfgFilterMap);
    eachSelected(kLfgFilterMap, [&](const ComboElement& e) { s.maps.push_back(e.text); });
    s.allLevels = allOf(kLfgFilterLevel);
    eachSelected(kLfgFilterLevel, [&](const ComboElement& e) { s.levelLower.push_back(e.id); });
    s.allStatuses = allOf(kLfgFilterStatus);
    eachSelected(kLfgFilterStatus, [&](const ComboElement& e) { s.statuses.push_back(e.id); });
    return s;
}

void lfgSearchNow() {
    lfgSelect(-1);
    lfgSendSearch(lfgSearchFromFilters());
}

int lfgSortColumn() { return g_sortColumn; }

void lfgSetSortColumn(int column) {
    // Clamping keeps the column within the enum. The choice is remembered, but results added later
    // are appended unsorted until a sort is run again.
    g_sortColumn = std::clamp(column, int(kLfgColStatus), int(kLfgColComment));
    lfgSortResults(g_sortColumn);
}

// The fields carry no tags, so their order and the flag bits are the whole format; changing either
// breaks the reader on the other end.
void lfgSendSearchFields(Packet* packet, const LfgSearch& s) {
    pktSendBits(packet, 1, s.name.empty() ? 0 : 1);
    if (!s.name.empty()) pktSendString(packet, s.name.substr(0, kLfgNameBoxMax).c_str());
    sendIndices(packet, s.allClasses, s.classes);
    sendIndices(packet, s.allOrigins, s.origins);
    if (s.allMaps) {
        pktSendBits(packet, 1, 0);
    } else {
        pktSendBits(packet, 1, 1);
        // A 1 bit goes before each map and a 0 bit ends the list, so maps A and B are sent as 1, 1
        // B, 1 A, 0. The leading 1 says that a list follows.
        for (size_t i = s.maps.size(); i-- > 0;) {
            pktSendBits(packet, 1, 1);
            pktSendString(packet, s.maps[i].c_str());
        }
        pktSendBits(packet, 1, 0);
    }
    // The empty test is also needed because the minimum and maximum below are dereferenced.
    if (s.allLevels || s.levelLower.empty()) {
        pktSendBits(packet, 1, 0);
    } else {
        // Several ranges are sent as one interval from the lowest bound to the highest range's
        // end. Choosing 6-15 and 21-30 sends 6 and 30, which takes in the levels between them too.
        const auto [lo, hi] = std::minmax_element(s.levelLower.begin(), s.levelLower.end());
        pktSendBits(packet, 1, 1);
        pktSendBitsPack(packet, 1, uint32_t(*lo));
        pktSendBitsPack(packet, 1, uint32_t(*hi + kLfgLevelSpan));
    }
    int bits = 0;
    // The chosen statuses merge into one word, so 2 and 4 are sent as 6. All statuses is sent as
    // 0.
    if (!s.allStatuses)
        for (int b : s.statuses) bits |= b;
    pktSendBitsPack(packet, 1, uint32_t(bits));
}

void lfgSendSearch(const LfgSearch& search) {
    // The lambda captures nothing and gets the search through the data pointer, so it can be
    // passed as a plain function.
    uiNet_sendSearch([](Packet* packet, const void* data) { lfgSendSearchFields(packet, *static_cast<const LfgSearch*>(data)); },
                     &search);
}

int lfgMode() { return g_mode; }
// Any window other than the league's counts as the team window.
void lfgSetMode(int window) { g_mode = window == 115 ? 115 : 6; }

void lfgInvite(const char* name) {
    const std::string arg = chatQuotedArg(name);
    cmdParseDefault(((g_mode == 115 ? "li " : "i ") + arg).c_str());
}

int lfgSelected() { return g_selected; }
// An index outside the results becomes -1, so the other functions need only test for a negative
// selection before indexing.
void lfgSelect(int index) { g_selected = index >= 0 && size_t(index) < g_results.size() ? index : -1; }

void lfgPick(int index) {
    lfgSelect(index);
    if (g_selected < 0) return;
    // The row stays selected even when no entity with that name is found. The player's own entity
    // is found but not targeted.
    Entity* e = entFindPlayerByName(g_results[size_t(g_selected)].name);
    if (e && e != entOwnPlayer() && VTR_HOOK_INSTALLED(socialTargetHooks(), setEntity)) socialTargetHooks().setEntity(e);
}

void lfgMenu(int index) {
    lfgPick(index);
    if (g_selected < 0) return;
    // Looked up again because lfgPick does not return the entity. There is no test for the own
    // player here, so the menu can open on them.
    Entity* e = entFindPlayerByName(g_results[size_t(g_selected)].name);
    if (e && VTR_HOOK_INSTALLED(socialTargetHooks(), openEntityMenu)) socialTargetHooks().openEntityMenu(e);
}

void lfgFollowTarget() {
    const SocialTargetView t = socialTargetView();
    if (!t.name) return;
    // Names are compared without regard to case and the first match wins. If none matches, the
    // present selection stays.
    for (size_t i = 0; i < g_results.size(); ++i)
        if (!strcasecmp(g_results[i].name, t.name)) {
            g_selected = int(i);
            return;
        }
}

bool lfgTellSelected() {
    if (g_selected < 0) return false;
    chatStartInput(("/tell " + std::string(g_results[size_t(g_selected)].name) + ", ").c_str(), false);
    return true;
}

bool lfgInviteSelected() {
    if (g_selected < 0) return false;
    lfgInvite(g_results[size_t(g_selected)].name);
    return true;
}

void lfgClearResults() {
    g_selected = -1;
    g_results.clear();
    g_matchCount = 0;
    g_truncated = false;
}

bool lfgAddResult(const LfgResult& r) {
    const SocialCharacterHooks& h = socialCharacterHooks();
    // Sorting later passes these indices to the class and origin hooks, so a result outside the
    // lists is refused here. With no count hook installed every result is refused.
    if (r.classIndex < 0 || r.classIndex >= listSize(h.classCount)) return false;
    if (r.originIndex < 0 || r.originIndex >= listSize(h.originCount)) return false;
    g_results.push_back(r);
    return true;
}

void lfgSetMatchCount(int reported, bool truncated) {
    // This is the reported total, kept apart from the number of rows held; a negative report
    // becomes 0.
    g_matchCount = std::max(reported, 0);
    g_truncated = truncated;
}

const std::vector<LfgResult>& lfgResults() { return g_results; }
int lfgMatchCount() { return g_matchCount; }

const char* lfgCountKey() {
    // Having no rows decides first, whatever total was reported. A total of one is tested before
    // truncation.
    if (g_results.empty()) return "NoLfgString";
    if (g_matchCount == 1) return "OneMatchFound";
    return g_truncated ? "MatchesFoundTrunc" : "MatchesFound";
}

bool lfgResultLess(int column, const LfgResult& a, const LfgResult& b) {
    // A negative order puts a first. Status and level sort from high to low, so level 50 comes
    // before 20, and the text columns sort ascending without regard to case. Ties in status,
    // level, class and origin fall back to the name; equal maps or comments stay equal.
    int order = 0;
    switch (column) {
        case kLfgColStatus: order = a.lfgStatus != b.lfgStatus ? (a.lfgStatus > b.lfgStatus ? -1 : 1) : nameOrder(a, b); break;
        case kLfgColLevel: order = a.level != b.level ? (a.level > b.level ? -1 : 1) : nameOrder(a, b); break;
        case kLfgColClass: order = strcasecmp(className(a.classIndex).c_str(), className(b.classIndex).c_str()); break;
        case kLfgColOrigin: order = strcasecmp(originName(a.originIndex).c_str(), originName(b.originIndex).c_str()); break;
        case kLfgColName: order = nameOrder(a, b); break;
        case kLfgColMap: order = strcasecmp(a.mapName, b.mapName); break;
        default: order = strcasecmp(a.comment, b.comment); break;
    }
    if (!order && (column == kLfgColClass || column == kLfgColOrigin)) order = nameOrder(a, b);
    return order < 0;
}

void lfgSortResults(int column) {
    // Sorting moves rows, so the old index would point at another player. The stable sort keeps
    // rows that compare equal in their previous order.
    g_selected = -1;
    std::stable_sort(g_results.begin(), g_results.end(),
                     [column](const LfgResult& a, const LfgResult& b) { return lfgResultLess(column, a, b); });
}

std::string lfgShownComment(const char* comment) {
    std::string out = comment ? comment : "";
    // The censor writes into the local copy, so the stored comment stays as received and the
    // option takes effect whenever the text is next asked for.
    if (!chatOption("AllowProfanity") && !out.empty()) profanityCensor(out.data());
    return out;
}

int hideFlags() { return g_hideFlags; }
void hideSetFlags(int word) { g_hideFlags = word; }
void hideSendFlags(int word) { cmdParsef("hideset %i", word); }

void hideOptionsOpen() {
    for (int i = 0; i < kHideFlagCount; ++i) {
        // Box i stands for bit i, so a word of 5 ticks boxes 0 and 2. The boxes are kept at file
        // level because the OK handler reads them after this function has returned.
        g_hideBoxes[i] = (g_hideFlags >> i) & 1;
        std::snprintf(g_hideChecks[i].label, sizeof g_hideChecks[i].label, "%s", kHideFlagKeys[i]);
        g_hideChecks[i].value = &g_hideBoxes[i];
        g_hideChecks[i].optionName = nullptr;
    }
    dialogStd(DIALOG_OK, kDialogDefaultWidth, 0, localizedPrintf("HideOptions"), nullptr,
              [](void*) {
                  // Bits above the seven boxes are carried over from the current word. With 0x85
                  // stored and only box 1 ticked, the result is 0x80 | 2 = 0x82.
                  int word = g_hideFlags & ~kHideAll;
                  for (int i = 0; i < kHideFlagCount; ++i)
                      if (g_hideBoxes[i]) word |= 1 << i;
                  g_hideFlags = word;
                  hideSendFlags(word);
              },
              nullptr, nullptr, 0, nullptr, g_hideChecks, kHideFlagCount, 0, 0, nullptr);
}

// The hide flags are left as they are. Clearing g_filtersBuilt makes the next lfgFilter or search
// fill the emptied boxes again from the hooks.
void lfgReset() {
    lfgClearResults();
    g_mode = 6;
    for (ComboBox& cb : g_filters) comboboxClear(&cb);
    g_filtersBuilt = false;
    if (g_nameBox) uiEditDestroy(g_nameBox);
    g_nameBox = nullptr;
    g_sortColumn = kLfgColName;
}
