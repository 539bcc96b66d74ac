// The chat layout record: defaults, upgrades, its wire form, the conversions to and from the
// live model, the client commands that carry it and "chat.txt".
#include "social/chatsettings.h"
#include "core/standin.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/cmdparse.h"
#include "core/nocase.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "core/tokenize.h"
#include "file/fileops.h"
#include "net/bitstream.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "social/chatcmds.h"
#include "social/chatmodel.h"
#include "social/chatroute.h"
#include "social/chattabopts.h"
#include "social/chattypes.h"
#include "system/log.h"
#include "widgets/uidialog.h"
#include "widgets/uitabcontrol.h"

namespace {

// Callbacks into the layers above. chatSettingsReset leaves them alone, so they outlive a cleared
// layout.
ChatSettingsHooks g_hooks;
// The one layout record. chatSettingsFromUI fills it from the live windows and tabs,
// chatSettingsApply rebuilds those from it, and the wire and file code read and write nothing
// else.
ChatSettings g_record{};
// The input type and channel name sit beside the record, not in it. The type travels as its own
// number on the wire and is absent from chat.txt; the name is recovered from the record's
// currentChannel.
int g_inputType = 0;
std::string g_inputChannel;

// Chat types above 31, so they live in typeMask[1] and cannot go through maskOf.
constexpr int kSideHero = 43, kSideVillain = 44, kSideRoreduzaro = 50;
constexpr int kMaxTabChannels = 15;
constexpr int kFileLineMax = 1000;

// Clears the whole field first, so no old bytes reach the wire or the file. The result is
// terminated only while keep is below size, which callers must ensure; a longer text is cut at
// keep bytes, and a null one leaves the field empty.
void copyName(char* field, size_t size, const char* text, int keep) {
    std::memset(field, 0, size);
    if (!text) return;
    const size_t n = std::min(std::strlen(text), size_t(keep));
    std::memcpy(field, text, n);
}

// Builds the low mask word only, so the types must be 0 to 31: a shift by 32 or more is undefined.
uint32_t maskOf(std::initializer_list<int> types) {
    uint32_t m = 0;
    for (int t : types) m |= 1u << t;
    return m;
}

// Type 43 goes to word 1 (43 >> 5), bit 11 (43 & 31). Types outside 0 to 63 are ignored.
void setType(ChatTabSettings& tab, int type) {
    if (type >= 0 && type < 64) tab.typeMask[type >> 5] |= 1u << (type & 31);
}
bool hasType(const ChatTabSettings& tab, int type) {
    return type >= 0 && type < 64 && (tab.typeMask[type >> 5] >> (type & 31)) & 1u;
}

// A default tab of window 0 showing the kind's types, or the explicit 32-bit mask when one is given.
void defaultTab(ChatSettings* r, int slot, std::initializer_list<int> types, int pane, const char* name,
                const uint32_t* mask = nullptr) {
    ChatTabSettings& t = r->tabs[slot];
    // The tab must be claimed by window 0's mask as well as named, since chatSettingsApply skips a
    // slot that fails either test.
    r->windows[0].tabMask |= 1u << slot;
    r->windows[0].divider = 0.5f;
    copyName(t.name, sizeof t.name, name, 17);
    // An explicit mask fills the first word only and the type list is then ignored, so such a tab
    // starts with no type above 31.
    if (mask) t.typeMask[0] = *mask;
    else
        for (int type : types) setType(t, type);
    t.pane = pane;
    // The first of these three types that the tab shows becomes its default, so the order is the
    // priority. A tab showing none of them keeps the zeroed default fields.
    for (int d : {kChatLocal, kChatTeam, kChatHelp}) {
        if (hasType(t, d)) {
            t.defaultKind = kChatDefaultType;
            t.defaultValue = d;
            break;
        }
    }
}

const EntPlayer* playerRecord() {
    const Entity* e = entPlayerPtr();
    return e ? e->pl : nullptr;
}

// Only a progress other than 0 and 6 counts, and a missing player record reads as 0.
bool isRoreduzaro() {
    const EntPlayer* pl = playerRecord();
    const int p = pl ? pl->roreduzaroProgress : 0;
    return p != 0 && p != 6;
}

int sideEventType() {
    if (isRoreduzaro()) return kSideRoreduzaro;
    const EntPlayer* pl = playerRecord();
    // Without a player record the hero side is assumed, so defaults can be built before the player
    // exists.
    return !pl || pl->playerType == 0 ? kSideHero : kSideVillain;
}

bool isMastermind() { return VTR_CALL_HOOK(g_hooks, isMastermind); }

// Negative values travel as their 32-bit pattern, -1 as 0xFFFFFFFF; chatSettingsRead casts them
// back to int32_t.
void sendPacked(Packet* p, int32_t v) { pktSendBitsPack(p, 1, uint32_t(v)); }

// The bit of the record's tab slot named so, 0 for none.
uint32_t slotBitOfName(const char* name) {
    if (!name) return 0;
    // Names are compared without case and the first match wins: a tab in slot 3 gives 1 << 3 = 8.
    // The lookup uses the record, so a tab that has not been gathered into it yields 0.
    for (int k = 0; k < kChatSettingsTabs; ++k)
        if (g_record.tabs[k].name[0] && nocase::equal(g_record.tabs[k].name, name)) return 1u << k;
    return 0;
}

int channelSlotOfName(const char* name) {
    if (!name || !*name) return -1;
    for (int i = 0; i < kChatSettingsChannels; ++i)
        if (nocase::equal(g_record.channels[i].name, name)) return i;
    return -1;
}

ChatFilter* paneTab(const UITabControl* pane, int index) {
    // A null pane and an index out of range both give null, so callers can pass a window's bottom
    // pane without testing it first.
    if (!pane || index < 0 || index >= int(pane->tabs.size())) return nullptr;
    return static_cast<ChatFilter*>(pane->tabs[size_t(index)]->data);
}

ChatFilter* paneSelected(const UITabControl* pane) {
    return pane ? static_cast<ChatFilter*>(uiTabControlGetCurrentData(pane)) : nullptr;
}

void legacyTeamUi(bool useOld) {
    VTR_CALL_HOOK(g_hooks, optionSet, "UseOldTeamUI", useOld ? 1 : 0);
    pktSendBitsPack(commInputPacket(), 1, CLIENTINP_LEGACYTEAMUI_NOTE);
}

void report(int type, const char* key, const char* path) { addSystemChatMsgf(type, key, path); }

// A number of the file: signed decimal, masked to its 32 bits.
bool fileNumber(const char* word, uint32_t* out) {
    if (!word || !*word) return false;
    char* end = nullptr;
    // Parsing in 64 bits lets both spellings of a mask through: -1 and 4294967295 each become
    // 0xFFFFFFFF.
    const long long v = std::strtoll(word, &end, 10);
    // The word must be used up entirely, so "12x" fails instead of reading as 12.
    if (end == word || *end) return false;
    *out = uint32_t(uint64_t(v));
    return true;
}

bool fileFloat(const char* word, float* out) {
    if (!word || !*word) return false;
    char* end = nullptr;
    const float v = std::strtof(word, &end);
    if (end == word || *end) return false;
    *out = v;
    return true;
}

// A name of the file: within its field, and without quotes or control characters, which the
// written line could not carry back.
bool fileName(const char* word, int keep) {
    if (std::strlen(word) > size_t(keep)) return false;
    for (const char* p = word; *p; ++p)
        if (*p == '"' || static_cast<unsigned char>(*p) < 0x20 || *p == 0x7f) return false;
    return true;
}

// The self-comparison is false only for NaN, which becomes 0. A received or loaded divider can be
// NaN, as neither reader checks its range.
float clampDivider(float d) { return d == d ? std::min(1.0f, std::max(0.0f, d)) : 0.0f; }

}  // namespace

void chatSetSettingsHooks(const ChatSettingsHooks& hooks) { g_hooks = hooks; }
const ChatSettingsHooks& chatSettingsHooks() { return g_hooks; }

ChatSettings& chatSettings() { return g_record; }
int chatInputChannelType() { return g_inputType; }
void chatSetInputChannelType(int type) { g_inputType = type; }
const std::string& chatInputChannelName() { return g_inputChannel; }
void chatSetInputChannelName(const char* name) { g_inputChannel = std::string(name ? name : "").substr(0, 21); }

// Replaces the whole record, channels included, and also sets the global input type even when r is
// not the global record.
void chatSettingsDefaults(ChatSettings* r) {
    *r = ChatSettings{};
    const int side = sideEventType();
    const EntPlayer* pl = playerRecord();
    // One nonzero legacy mask is enough to take this path; the other tab may then start with an
    // empty mask.
    if (pl && (pl->chatLegacyMasks[0] || pl->chatLegacyMasks[1])) {
        // An older character keeps the filters of its old layout.
        defaultTab(r, 0, {}, 1, "DefaultTopChat", &pl->chatLegacyMasks[0]);
        defaultTab(r, 1, {}, 2, "DefaultBotChat", &pl->chatLegacyMasks[1]);
    } else {
        // Types such as 10, 11, 14 and 20 stand in both lists, so their lines appear in the top
        // and the bottom tab. The side type is one of 43, 44 or 50, chosen above.
        defaultTab(r, 0, {3, 4, 5, 6, 10, 11, 12, 14, 15, 16, 18, 20, 22, 26, 45, 47, 51, side}, 1,
                   "DefaultGlobalChat");
        defaultTab(r, 1, {7, 8, 9, 10, 11, 13, 14, 17, 20, 30, 31, 46, 49, 52}, 2, "DefaultChatChat");
    }
    defaultTab(r, 2, {3, 20, 26, 51}, 1, "DefaultHelpChat");
    defaultTab(r, 3, {1, 2, 15, 19, 20, 23, 24, 25, 32}, 1, "DefaultCombatChat");
    if (isMastermind())
        defaultTab(r, 4, {37, 38, 39, 40, 41, 42}, 1, "DefaultPetCombat");
    g_inputType = kChatActiveTabChannel;
    // Marks the team window notice as already given, so a fresh layout does not bring up the
    // dialog in chatSettingsReceive.
    r->flags |= kChatSettingsTeamUiNoticed;
}

// Each step runs once per record: its flag is tested first and set afterwards, so types the player
// later switches off are not added again. A step adds types only to tabs that already show a
// related type.
void chatSettingsUpgrade(ChatSettings* r) {
    struct Step {
        uint32_t flag;
        int shows;
        uint32_t add;
        int shows2;
        uint32_t add2;
    };
    // Only the first step uses the add masks. The others add a type above 31, which a single
    // 32-bit mask cannot hold, so they take it from highTypes below.
    const Step steps[] = {
        {kChatSettingsCombatUpgrade, 1, maskOf({19, 22, 23, 24, 25}), 3, maskOf({22})},
        {kChatSettingsArchitectUpgrade, 3, 0, -1, 0},
        {kChatSettingsLeagueUpgrade, 3, 0, -1, 0},
        {kChatSettingsLfgUpgrade, 3, 0, -1, 0},
    };
    // Indexed by step, with entry 0 a filler. Step 1 gives each tab showing type 3 the type 47,
    // which is bit 15 of the second word.
    const int highTypes[] = {0, 47, 49, 51};
    for (int s = 0; s < 4; ++s) {
        if (r->flags & steps[s].flag) continue;
        for (ChatTabSettings& t : r->tabs) {
            if (s == 0) {
                if (hasType(t, steps[s].shows)) t.typeMask[0] |= steps[s].add;
                if (hasType(t, steps[s].shows2)) t.typeMask[0] |= steps[s].add2;
            } else if (hasType(t, steps[s].shows)) {
                setType(t, highTypes[s]);
            }
        }
        r->flags |= steps[s].flag;
    }
}

// The field order is the wire format and must match chatSettingsRead exactly, as nothing in the
// stream names a field. The help bit that chatSettingsRead can expect is not written here.
void chatSettingsWrite(Packet* p, const ChatSettings& r, int inputType) {
    sendPacked(p, inputType);
    sendPacked(p, r.currentChannel);
    sendPacked(p, int32_t(r.flags));
    sendPacked(p, r.hiddenPrimary);
    for (const ChatWindowSettings& w : r.windows) {
        sendPacked(p, int32_t(w.topSelected));
        sendPacked(p, int32_t(w.bottomSelected));
        sendPacked(p, int32_t(w.tabMask));
        pktSendF32(p, w.divider);
    }
    for (const ChatTabSettings& t : r.tabs) {
        pktSendString(p, t.name);
        uint8_t bytes[8];
        // Lays the two mask words out low byte first, whatever the machine's byte order. Type 43,
        // bit 11 of word 1, lands in byte 5 as bit 3.
        for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(t.typeMask[i / 4] >> (8 * (i % 4)));
        pktSendBitsArray(p, 64, bytes);
        sendPacked(p, int32_t(t.userChannelMask));
        sendPacked(p, t.pane);
        // The value goes before the kind, both here and in chat.txt.
        sendPacked(p, t.defaultValue);
        sendPacked(p, t.defaultKind);
    }
    for (const ChatChannelSettings& c : r.channels) {
        pktSendString(p, c.name);
        sendPacked(p, c.reserved);
        pktSendBits(p, 32, c.colour);
        pktSendBits(p, 32, c.colour2);
    }
}

bool chatSettingsRead(Packet* p, bool withHelpBit, ChatSettings* out, int* inputType, bool* helpTab) {
    // Everything is read into a local record and copied out only at the end, so a failed read
    // leaves all the outputs untouched.
    ChatSettings r{};
    const bool help = withHelpBit && pktGetBits(p, 1) == 1;
    const int type = int32_t(pktGetBitsPack(p, 1));
    r.currentChannel = int32_t(pktGetBitsPack(p, 1));
    r.flags = pktGetBitsPack(p, 1);
    r.hiddenPrimary = int32_t(pktGetBitsPack(p, 1));
    for (ChatWindowSettings& w : r.windows) {
        w.topSelected = pktGetBitsPack(p, 1);
        w.bottomSelected = pktGetBitsPack(p, 1);
        w.tabMask = pktGetBitsPack(p, 1);
        w.divider = pktGetF32(p);
    }
    for (ChatTabSettings& t : r.tabs) {
        // A name longer than the field is cut here, whereas chatSettingsFromText rejects it.
        copyName(t.name, sizeof t.name, pktGetString(p), kChatSettingsTabName);
        uint8_t bytes[8] = {};
        pktGetBitsArray(p, 64, bytes);
        for (int i = 0; i < 8; ++i) t.typeMask[i / 4] |= uint32_t(bytes[i]) << (8 * (i % 4));
        t.userChannelMask = pktGetBitsPack(p, 1);
        t.pane = int32_t(pktGetBitsPack(p, 1));
        t.defaultValue = int32_t(pktGetBitsPack(p, 1));
        t.defaultKind = int32_t(pktGetBitsPack(p, 1));
    }
    for (ChatChannelSettings& c : r.channels) {
        copyName(c.name, sizeof c.name, pktGetString(p), kChatSettingsChannelName);
        c.reserved = int32_t(pktGetBitsPack(p, 1));
        c.colour = pktGetBits(p, 32);
        c.colour2 = pktGetBits(p, 32);
    }
    // One check after the last read covers all of them, which is why the values above are stored
    // without being acted on.
    if (bsGetErrorFlags(&p->stream) != kBsErrorNone) return false;
    *out = r;
    if (inputType) *inputType = type;
    if (helpTab) *helpTab = help;
    return true;
}

// Gathers the live layout into the record. Windows and tabs are rebuilt from nothing, but the
// channel entries stay, so that a channel keeps its slot and colours can still be found by name.
void chatSettingsFromUI() {
    ChatSettings& r = g_record;
    for (ChatWindowSettings& w : r.windows) w = ChatWindowSettings{};
    for (ChatTabSettings& t : r.tabs) t = ChatTabSettings{};
    // The window bits are cleared because the current tab's window is OR-ed in below; a leftover
    // value would mix with the new one. Valid marks the tab names as real names, not message keys.
    r.flags = (r.flags | kChatSettingsValid) & ~kChatSettingsWindowBits;
    if (VTR_HOOK_INSTALLED(g_hooks, hiddenPrimary)) r.hiddenPrimary = g_hooks.hiddenPrimary();

    // Marks the slots whose names belong to joined channels before any slot is handed out, so an
    // earlier channel in the list cannot take the slot of a later one.
    bool inUse[kChatSettingsChannels] = {};
    for (int i = 0; i < kChatSettingsChannels; ++i)
        for (const ChatChannel* c : chatJoinedChannels())
            if (r.channels[i].name[0] && nocase::equal(r.channels[i].name, c->name.c_str())) inUse[i] = true;
    int given = 0;
    for (ChatChannel* c : chatJoinedChannels()) {
        // A channel that finds no slot keeps -1, and the tab loop below leaves it out of the
        // masks.
        c->slot = -1;
        if (given >= kChatSettingsChannels) continue;
        int slot = -1;
        // Slots are sought in three passes: the one already bearing the name, an empty one, then
        // one whose channel is no longer joined. With slots A, B and an empty third, joined
        // channels B and C get slots 1 and 2; with no empty slot, C would replace A.
        for (int i = 0; i < kChatSettingsChannels && slot < 0; ++i)
            if (std::strcmp(r.channels[i].name, c->name.c_str()) == 0) slot = i;
        for (int i = 0; i < kChatSettingsChannels && slot < 0; ++i)
            if (!r.channels[i].name[0]) slot = i;
        for (int i = 0; i < kChatSettingsChannels && slot < 0; ++i)
            if (!inUse[i]) slot = i;
        if (slot < 0) continue;
        inUse[slot] = true;
        ChatChannelSettings& s = r.channels[slot];
        copyName(s.name, sizeof s.name, c->name.c_str(), kChatSettingsChannelName);
        s.reserved = 0;
        s.colour = c->colour;
        s.colour2 = c->colour2;
        c->slot = slot;
        ++given;
    }

    // Counts tab slots across all windows, each window's top pane before its bottom one. A tab's
    // slot is therefore its place in this walk and can change between two calls.
    int k = 0;
    const ChatFilter* current = chatCurrentTab();
    for (int wi = 0; wi < kChatWindowCount; ++wi) {
        ChatWindow* w = chatWindowByIndex(wi);
        ChatWindowSettings& ws = r.windows[wi];
        ws.divider = w->divider;
        for (int pane = 0; pane < 2; ++pane) {
            const UITabControl* control = pane ? w->bottom : w->top;
            for (int i = 0; control && i < int(control->tabs.size()); ++i) {
                ChatFilter* tab = paneTab(control, i);
                if (!tab || k >= kChatSettingsTabs) continue;
                ws.tabMask |= 1u << k;
                // The selection is stored as the slot's bit, not its index: slot 2 is stored as 4.
                // An unselected pane stays 0.
                if (paneSelected(control) == tab) (pane ? ws.bottomSelected : ws.topSelected) = 1u << k;
                if (tab == current) {
                    r.flags |= uint32_t(wi) << kChatSettingsWindowShift;
                    if (pane) r.flags |= kChatSettingsBottomPane;
                    else r.flags &= ~kChatSettingsBottomPane;
                }
                ChatTabSettings& t = r.tabs[k];
                if (tab->name.size() > size_t(kChatSettingsTabName))
                    logPrintf(0, 0, 0, "Bad chat tab name received: %s\n", tab->name.c_str());
                copyName(t.name, sizeof t.name, tab->name.c_str(), kChatSettingsTabName);
                t.typeMask[0] = tab->typeMask[0];
                t.typeMask[1] = tab->typeMask[1];
                t.pane = pane ? 2 : 1;
                t.defaultKind = tab->defaultKind;
                // The meaning of defaultValue depends on the kind: a chat type number here, but a
                // channel slot's bit further down, so a default channel in slot 3 is stored as 8.
                if (tab->defaultKind == kChatDefaultType) t.defaultValue = tab->defaultType;
                if (tab->channels.size() > size_t(kMaxTabChannels))
                    logPrintf(0, 0, 0, "Filter %s has too many chat channels (%d)", tab->name.c_str(),
                              int(tab->channels.size()));
                // Channels beyond the limit are logged above and dropped from the record, though
                // the live tab keeps them.
                for (size_t c = 0; c < tab->channels.size() && c < size_t(kMaxTabChannels); ++c) {
                    const ChatChannel* ch = tab->channels[c];
                    if (ch->slot < 0) continue;
                    t.userChannelMask |= 1u << ch->slot;
                    if (tab->defaultKind == kChatDefaultChannel && tab->defaultChannel == ch)
                        t.defaultValue = int32_t(1u << ch->slot);
                }
                ++k;
            }
        }
    }
    // With no matching name, currentChannel keeps its earlier value.
    const int slot = channelSlotOfName(g_inputChannel.c_str());
    if (slot >= 0) r.currentChannel = slot;
}

// Rebuilds the live windows, tabs and channels from the record. With keepPending, as after a
// server record, the channels are only noted by name on their tabs; without it, as after a file
// load, they are attached or joined at once.
void chatSettingsApply(bool keepPending) {
    ChatSettings& r = g_record;
    VTR_CALL_HOOK(g_hooks, setHiddenPrimary, r.hiddenPrimary);
    // Depends on g_inputType already being set for this record, and checks the index because it
    // may come straight from the wire or a file.
    if (g_inputType == kChatUserChannelInput && r.currentChannel >= 0 && r.currentChannel < kChatSettingsChannels)
        g_inputChannel = std::string(r.channels[r.currentChannel].name).substr(0, 24);
    else
        g_inputChannel.clear();

    // The panes must be emptied before the fill: the loop below takes a tab found in any window as
    // one it has already placed.
    for (int wi = 0; wi < kChatWindowCount; ++wi) chatWindowClearPanes(chatWindowByIndex(wi));
    chatChannelsToPending(keepPending);
    if (keepPending) {
        while (!chatReservedChannels().empty()) chatChannelDestroy(chatReservedChannels().back());
    }
    const uint32_t window = (r.flags & kChatSettingsWindowBits) >> kChatSettingsWindowShift;
    const bool currentBottom = (r.flags & kChatSettingsBottomPane) != 0;
    ChatFilter* current = nullptr;

    for (int wi = 0; wi < kChatWindowCount; ++wi) {
        const ChatWindowSettings& ws = r.windows[wi];
        ChatWindow* w = chatWindowByIndex(wi);
        // The record keeps what it was given; the window's panes need a share of 0 to 1.
        w->divider = clampDivider(ws.divider);
        for (int k = 0; k < kChatSettingsTabs; ++k) {
            const ChatTabSettings& ts = r.tabs[k];
            if (!(ws.tabMask & (1u << k)) || !ts.name[0]) continue;
            // Tabs are matched by name, so a live tab is reused instead of doubled. If two slots
            // carry one name, the first one placed wins and the second is skipped.
            ChatFilter* tab = chatFilterFindByName(ts.name);
            if (!tab) tab = chatFilterCreate(ts.name);
            else if (chatFilterInAnyWindow(tab)) continue;
            // Only bit 2 counts: panes 0 and 1 go to the top, 2 and 3 to the bottom.
            const bool bottom = (ts.pane & 2) != 0;
            chatWindowAddFilter(w, tab, bottom);
            tab->typeMask[0] = ts.typeMask[0];
            tab->typeMask[1] = ts.typeMask[1];
            // A reused tab still holds its old default, so it is cleared before the record's is
            // set.
            tab->defaultKind = kChatDefaultNone;
            tab->defaultChannel = nullptr;
            tab->defaultType = 0;
            if (ts.defaultKind == kChatDefaultType) {
                tab->defaultKind = kChatDefaultType;
                tab->defaultType = ts.defaultValue;
            }
            for (int i = 0; i < kChatSettingsChannels; ++i) {
                const ChatChannelSettings& cs = r.channels[i];
                ChatChannel* joined = cs.name[0] ? chatJoinedChannelFind(cs.name) : nullptr;
                // Colours are restored for any joined channel the record names, even if this tab
                // does not carry it, so this comes before the mask test.
                if (joined) {
                    joined->colour = cs.colour;
                    joined->colour2 = cs.colour2;
                }
                if (!(ts.userChannelMask & (1u << i)) || !cs.name[0]) continue;
                // Compares against the slot's bit, the form chatSettingsFromUI stores: for slot 3
                // the value must be 8.
                const bool isDefault = ts.defaultKind == kChatDefaultChannel && uint32_t(ts.defaultValue) == (1u << i);
                if (keepPending) {
                    chatFilterAddPendingName(tab, cs.name, isDefault);
                } else if (joined) {
                    chatFilterAttachChannel(tab, joined);
                    if (isDefault) {
                        tab->defaultKind = kChatDefaultChannel;
                        tab->defaultChannel = joined;
                    }
                } else {
                    chatChannelJoinChecked(tab, cs.name, "join", nullptr);
                }
            }
            UITabControl* pane = bottom ? w->bottom : w->top;
            const uint32_t selected = bottom ? ws.bottomSelected : ws.topSelected;
            if (selected == (1u << k)) {
                // Selected only after the tab has been added to the pane, since the selection
                // looks it up by its data.
                uiTabControlSelectByData(pane, tab);
                // A tab becomes current only if it is the selected one of the very pane the flags
                // name.
                if (uint32_t(wi) == window && bottom == currentBottom) current = tab;
            }
        }
    }
    // Tabs no window took; the tab being edited closes through the options' cancel.
    std::vector<ChatFilter*> orphans;
    // Collected first and destroyed in a second loop, because destroying a tab while walking the
    // tab list could invalidate the walk.
    for (ChatFilter* t : chatFilters())
        if (!chatFilterInAnyWindow(t)) orphans.push_back(t);
    for (ChatFilter* t : orphans) {
        if (t == chatTabOptionsEditedTab()) continue;
        chatFilterDestroy(t);
    }
    // Comes last, once the windows are complete. If the record names no selected tab in the
    // current pane, this step leaves the choice alone.
    if (current) chatFilterSelect(current);
}

void chatSettingsReceive(Packet* packet, Entity*) {
    ChatSettings r{};
    int type = 0;
    bool help = false;
    if (!chatSettingsRead(packet, true, &r, &type, &help)) {
        logPrintf(0, 0, 0, "Chat settings: short or broken record ignored");
        return;
    }
    g_record = r;
    // Must precede chatSettingsApply, which reads the input type to decide whether to restore the
    // channel name.
    g_inputType = type;
    // Without the valid flag the tab names are still message keys such as "DefaultGlobalChat" and
    // all are translated. With only the help bit set, just the help tab's key is.
    const bool untranslated = !(r.flags & kChatSettingsValid);
    for (ChatTabSettings& t : g_record.tabs) {
        if (!t.name[0]) continue;
        if (untranslated || (help && nocase::equal(t.name, "DefaultHelpChat")))
            copyName(t.name, sizeof t.name, gcmdTranslateKey(t.name).c_str(), kChatSettingsTabName);
    }
    if (!(r.flags & kChatSettingsTeamUiNoticed)) {
        dialogQueue("NotifyLegacyTeamUILocation", DIALOG_TWO_BUTTONS, 0, 0, "KeepNewTeamUI",
                    [](void*) { legacyTeamUi(false); }, "UseOldTeamUI", [](void*) { legacyTeamUi(true); }, nullptr,
                    nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
    }
    chatSettingsApply(true);
    // Sends the translated names back, so that the next record arrives with real names and the
    // valid flag.
    if (untranslated || help) chatSettingsSendToServer();
}

// Gathers the live state first, then upgrades and writes, so direct edits to the record's windows
// or tabs are overwritten unless chatSettingsApply has made them live.
void chatSettingsSendToServer() {
    chatSettingsFromUI();
    if (!(g_record.flags & kChatSettingsValid)) chatSettingsDefaults(&g_record);
    chatSettingsUpgrade(&g_record);
    Packet* p = commInputPacket();
    pktSendBitsPack(p, 1, CLIENTINP_SEND_CHAT_SETTINGS);
    chatSettingsWrite(p, g_record, g_inputType);
}

// The short form of the settings: one slot bit per pane, top then bottom for each window, followed
// by the current window and a bit for its bottom pane. The bits refer to slots of the record as
// last gathered.
void chatSendSelectedTabs() {
    Packet* p = commInputPacket();
    pktSendBitsPack(p, 1, CLIENTINP_SEND_SELECTED_CHAT_TABS);
    const ChatFilter* current = chatCurrentTab();
    int currentWindow = 0;
    bool currentBottom = false;
    for (int wi = 0; wi < kChatWindowCount; ++wi) {
        ChatWindow* w = chatWindowByIndex(wi);
        for (int pane = 0; pane < 2; ++pane) {
            const ChatFilter* sel = paneSelected(pane ? w->bottom : w->top);
            // An empty pane, or a tab whose name the record lacks, is sent as 0 so that the count
            // of fields stays fixed.
            pktSendBitsPack(p, 1, sel ? slotBitOfName(sel->name.c_str()) : 0);
            if (current && sel == current) {
                currentWindow = wi;
                currentBottom = pane == 1;
            }
        }
    }
    pktSendBitsPack(p, 1, uint32_t(currentWindow));
    pktSendBits(p, 1, currentBottom ? 1 : 0);
}

void chatSendChannel(int type, const char* name) {
    // Set before anything is sent, because chatSettingsFromUI derives currentChannel from this
    // name.
    chatSetInputChannelName(name);
    int slot = 0;
    if (type == kChatUserChannelInput) {
        slot = channelSlotOfName(g_inputChannel.c_str());
        // A channel without a slot cannot be named by the short command, so the whole record goes
        // out instead; gathering it can give the channel a slot. The type is set first because the
        // record's message carries it.
        if (slot < 0) {
            g_inputType = type;
            chatSettingsSendToServer();
            return;
        }
    }
    g_inputType = type;
    Packet* p = commInputPacket();
    pktSendBitsPack(p, 1, CLIENTINP_SET_CHAT_CHANNEL);
    pktSendBitsPack(p, 1, uint32_t(type));
    pktSendBitsPack(p, 1, uint32_t(slot));
}

void chatTabsSwitchSideEvents(bool toHero) {
    // Such a player's tabs carry type 50 instead of 43 or 44, so there is nothing to swap.
    if (isRoreduzaro()) return;
    const int from = toHero ? kSideVillain : kSideHero, to = toHero ? kSideHero : kSideVillain;
    for (int wi = 0; wi < kChatWindowCount; ++wi) {
        ChatWindow* w = chatWindowByIndex(wi);
        for (const UITabControl* pane : {w->top, w->bottom}) {
            for (int i = 0; pane && i < int(pane->tabs.size()); ++i) {
                ChatFilter* t = paneTab(pane, i);
                // Only tabs showing the old side's events change, so a tab where the player turned
                // them off stays without the new ones.
                if (!t || !chatTypeMaskHas(t->typeMask, from)) continue;
                chatTypeMaskSet(t->typeMask, from, false);
                chatTypeMaskSet(t->typeMask, to, true);
            }
        }
    }
    chatSettingsSendToServer();
}

// ---- "chat.txt"

std::string chatSettingsDefaultPath() { return std::string(cmdPlayerFolder()) + "/chat.txt"; }

// Writes one line for the general values, then one per window, tab and channel, the order
// chatSettingsFromText expects. Masks and colours are printed signed, so 0x80000000 appears as
// -2147483648 and is read back to the same bits.
std::string chatSettingsToText(const ChatSettings& r) {
    std::string out;
    char line[256];
    std::snprintf(line, sizeof line, "%i %i %i\n", r.currentChannel, int32_t(r.flags), r.hiddenPrimary);
    out += line;
    for (const ChatWindowSettings& w : r.windows) {
        std::snprintf(line, sizeof line, "%i %i %i %f\n", int32_t(w.topSelected), int32_t(w.bottomSelected),
                      int32_t(w.tabMask), double(w.divider));
        out += line;
    }
    for (const ChatTabSettings& t : r.tabs) {
        // The precision limits the read to the field, even if a name fills it without a
        // terminator.
        std::snprintf(line, sizeof line, "%i %i \"%.*s\" %i %i %i %i\n", int32_t(t.typeMask[0]), int32_t(t.typeMask[1]),
                      int(strnlen(t.name, sizeof t.name)), t.name, int32_t(t.userChannelMask), t.pane, t.defaultValue,
                      t.defaultKind);
        out += line;
    }
    for (const ChatChannelSettings& c : r.channels) {
        std::snprintf(line, sizeof line, "\"%.*s\" %i %i %i\n", int(strnlen(c.name, sizeof c.name)), c.name, c.reserved,
                      int32_t(c.colour), int32_t(c.colour2));
        out += line;
    }
    return out;
}

// Works on a copy of the record passed in and stores it only after the last line, so a bad file
// changes nothing. Lines after the expected number are ignored.
bool chatSettingsFromText(const char* text, ChatSettings* out) {
    if (!text) return false;
    ChatSettings r = *out;
    std::string copy(text);
    char* cursor = copy.data();
    int lineNo = 0;
    while (lineNo < kChatSettingsFileLines) {
        // Reached when the text ends too early. The last line needs no line end, since the loop
        // stops before looking for another.
        if (!cursor || !*cursor) return false;
        // One line of at most 1000 characters.
        char* end = cursor + std::strcspn(cursor, "\r\n");
        if (end - cursor > kFileLineMax) return false;
        char* next = *end ? end + 1 : end;
        // A CR LF pair counts as one line end. Blank lines are not skipped: one has too few words
        // and fails the file.
        if (*end == '\r' && *next == '\n') ++next;
        *end = 0;
        char* words[8] = {};
        // Room for eight words, one more than a tab line's seven, so that a surplus word shows up
        // as a wrong count.
        const int n = tokenizeLine(cursor, words, 8, nullptr);
        cursor = *next ? next : nullptr;
        uint32_t v[7] = {};
        if (lineNo == 0) {
            if (n != 3) return false;
            for (int i = 0; i < 3; ++i)
                if (!fileNumber(words[i], &v[i])) return false;
            r.currentChannel = int32_t(v[0]);
            r.flags = v[1];
            r.hiddenPrimary = int32_t(v[2]);  // the window's setter keeps it at 0 or more
        } else if (lineNo <= kChatSettingsWindows) {
            ChatWindowSettings& w = r.windows[lineNo - 1];
            float divider = 0;
            if (n != 4 || !fileNumber(words[0], &v[0]) || !fileNumber(words[1], &v[1]) || !fileNumber(words[2], &v[2]) ||
                !fileFloat(words[3], &divider))
                return false;
            w.topSelected = v[0];
            w.bottomSelected = v[1];
            w.tabMask = v[2];
            w.divider = divider;
        } else if (lineNo <= kChatSettingsWindows + kChatSettingsTabs) {
            ChatTabSettings& t = r.tabs[lineNo - 1 - kChatSettingsWindows];
            if (n != 7 || !fileName(words[2], kChatSettingsTabName)) return false;
            for (int i : {0, 1, 3, 4, 5, 6})
                if (!fileNumber(words[i], &v[i])) return false;
            t.typeMask[0] = v[0];
            t.typeMask[1] = v[1];
            copyName(t.name, sizeof t.name, words[2], kChatSettingsTabName);
            t.userChannelMask = v[3];
            t.pane = int32_t(v[4]);  // applied by its bit of value 2
            t.defaultValue = int32_t(v[5]);
            t.defaultKind = int32_t(v[6]);  // kinds other than 1 and 2 apply as none
        } else {
            ChatChannelSettings& c = r.channels[lineNo - 1 - kChatSettingsWindows - kChatSettingsTabs];
            if (n != 4 || !fileName(words[0], kChatSettingsChannelName)) return false;
            for (int i : {1, 2, 3})
                if (!fileNumber(words[i], &v[i])) return false;
            copyName(c.name, sizeof c.name, words[0], kChatSettingsChannelName);
            c.reserved = int32_t(v[1]);
            c.colour = v[2];
            c.colour2 = v[3];
        }
        ++lineNo;
    }
    *out = r;
    return true;
}

// Writes the record as it stands; live changes get into it through chatSettingsFromUI.
bool chatSaveSettings(const char* path) {
    const std::string where = path ? path : chatSettingsDefaultPath();
    const std::string text = chatSettingsToText(g_record);
    if (!fileWriteReplacing(where.c_str(), text.data(), text.size())) {
        addSystemChatMsg("UnableChatSave", kChatError, 0);
        return false;
    }
    report(kChatSystem, "ChatSettingsSaved", where.c_str());
    return true;
}

bool chatLoadSettings(const char* path) {
    const std::string where = path ? path : chatSettingsDefaultPath();
    // Opened in binary, so line ends arrive unconverted and chatSettingsFromText handles both
    // kinds itself.
    std::ifstream in(where, std::ios::binary);
    if (!in) {
        // A missing default file is no error worth a message; only a path the caller asked for is
        // reported.
        if (path) report(kChatError, "CantReadChat", where.c_str());
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // Parsed into a copy, so an invalid file leaves both the record and the live tabs as they
    // were.
    ChatSettings scratch = g_record;
    if (!chatSettingsFromText(buffer.str().c_str(), &scratch)) {
        addSystemChatMsgf(kChatError, "InvalidChatFile");
        return false;
    }
    g_record = scratch;
    chatSettingsApply(false);
    // Must follow chatSettingsApply: sending gathers the record from the live windows again, and
    // would otherwise replace the loaded layout with the old one.
    chatSettingsSendToServer();
    report(kChatSystem, "ChatSettingsLoaded", where.c_str());
    VTR_CALL_HOOK(chatModelHooks(), flagWindowsLayout);
    return true;
}

// Clears the stored state only; live windows and tabs are not touched.
void chatSettingsReset() {
    g_record = ChatSettings{};
    g_inputType = 0;
    g_inputChannel.clear();
}
