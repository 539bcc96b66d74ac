#include "social/lfg.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "font/smfutil.h"
#include "net/packet.h"
#include "protocol/clientcmds.h"
#include "protocol/socialcmds.h"
#include "social/chatinput.h"
#include "social/chatroute.h"
#include "social/socialhooks.h"
#include "widgets/uidialog.h"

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

void sendIndices(Packet* packet, bool all, const std::vector<int>& values) {
    if (!all)
        for (size_t i = values.size(); i-- > 0;) pktSendBitsPack(packet, 1, uint32_t(values[i]));
    pktSendBitsPack(packet, 1, kPackedEnd);
}

int listSize(int (*count)()) { return count ? count() : 0; }

const char* translated(const char* key) { return key ? localizedPrintf(key) : ""; }

std::string className(int index) {
    const SocialCharacterHooks& h = socialCharacterHooks();
    const CharacterClass* c = h.classAt ? h.classAt(index) : nullptr;
    return c && h.classDisplayName ? translated(h.classDisplayName(c)) : "";
}

std::string originName(int index) {
    const SocialCharacterHooks& h = socialCharacterHooks();
    return h.originDisplayName ? translated(h.originDisplayName(index)) : "";
}

int nameOrder(const LfgResult& a, const LfgResult& b) { return strcasecmp(a.name, b.name); }

}  // namespace

void lfgSendSearchFields(Packet* packet, const LfgSearch& s) {
    pktSendBits(packet, 1, s.name.empty() ? 0 : 1);
    if (!s.name.empty()) pktSendString(packet, s.name.substr(0, kLfgNameBoxMax).c_str());
    sendIndices(packet, s.allClasses, s.classes);
    sendIndices(packet, s.allOrigins, s.origins);
    if (s.allMaps) {
        pktSendBits(packet, 1, 0);
    } else {
        pktSendBits(packet, 1, 1);
        for (size_t i = s.maps.size(); i-- > 0;) {
            pktSendBits(packet, 1, 1);
            pktSendString(packet, s.maps[i].c_str());
        }
        pktSendBits(packet, 1, 0);
    }
    if (s.allLevels || s.levelLower.empty()) {
        pktSendBits(packet, 1, 0);
    } else {
        const auto [lo, hi] = std::minmax_element(s.levelLower.begin(), s.levelLower.end());
        pktSendBits(packet, 1, 1);
        pktSendBitsPack(packet, 1, uint32_t(*lo));
        pktSendBitsPack(packet, 1, uint32_t(*hi + kLfgLevelSpan));
    }
    int bits = 0;
    if (!s.allStatuses)
        for (int b : s.statuses) bits |= b;
    pktSendBitsPack(packet, 1, uint32_t(bits));
}

void lfgSendSearch(const LfgSearch& search) {
    uiNet_sendSearch([](Packet* packet, const void* data) { lfgSendSearchFields(packet, *static_cast<const LfgSearch*>(data)); },
                     &search);
}

int lfgMode() { return g_mode; }
void lfgSetMode(int window) { g_mode = window == 115 ? 115 : 6; }

void lfgInvite(const char* name) {
    const std::string arg = chatQuotedArg(name);
    cmdParseDefault(((g_mode == 115 ? "li " : "i ") + arg).c_str());
}

int lfgSelected() { return g_selected; }
void lfgSelect(int index) { g_selected = index >= 0 && size_t(index) < g_results.size() ? index : -1; }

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
    if (r.classIndex < 0 || r.classIndex >= listSize(h.classCount)) return false;
    if (r.originIndex < 0 || r.originIndex >= listSize(h.originCount)) return false;
    g_results.push_back(r);
    return true;
}

void lfgSetMatchCount(int reported, bool truncated) {
    g_matchCount = std::max(reported, 0);
    g_truncated = truncated;
}

const std::vector<LfgResult>& lfgResults() { return g_results; }
int lfgMatchCount() { return g_matchCount; }
bool lfgTruncated() { return g_truncated; }

const char* lfgCountKey() {
    if (g_results.empty()) return "NoLfgString";
    if (g_matchCount == 1) return "OneMatchFound";
    return g_truncated ? "MatchesFoundTrunc" : "MatchesFound";
}

bool lfgResultLess(int column, const LfgResult& a, const LfgResult& b) {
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
    g_selected = -1;
    std::stable_sort(g_results.begin(), g_results.end(),
                     [column](const LfgResult& a, const LfgResult& b) { return lfgResultLess(column, a, b); });
}

std::string lfgShownComment(const char* comment) {
    std::string out = comment ? comment : "";
    if (!chatOption("AllowProfanity") && !out.empty()) profanityCensor(out.data());
    return out;
}

int hideFlags() { return g_hideFlags; }
void hideSetFlags(int word) { g_hideFlags = word; }
void hideSendFlags(int word) { cmdParsef("hideset %i", word); }

void hideOptionsOpen() {
    for (int i = 0; i < kHideFlagCount; ++i) {
        g_hideBoxes[i] = (g_hideFlags >> i) & 1;
        std::snprintf(g_hideChecks[i].label, sizeof g_hideChecks[i].label, "%s", kHideFlagKeys[i]);
        g_hideChecks[i].value = &g_hideBoxes[i];
        g_hideChecks[i].optionName = nullptr;
    }
    dialogStd(DIALOG_OK, kDialogDefaultWidth, 0, localizedPrintf("HideOptions"), nullptr,
              [](void*) {
                  int word = g_hideFlags & ~kHideAll;
                  for (int i = 0; i < kHideFlagCount; ++i)
                      if (g_hideBoxes[i]) word |= 1 << i;
                  g_hideFlags = word;
                  hideSendFlags(word);
              },
              nullptr, nullptr, 0, nullptr, g_hideChecks, kHideFlagCount, 0, 0, nullptr);
}

void lfgReset() {
    lfgClearResults();
    g_mode = 6;
}
