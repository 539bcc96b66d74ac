// Script-UI widgets, their waiting updates and the karma statistics.
#include "protocol/scriptui.h"

#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/mapcmds.h"
#include "system/log.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Holds heap-allocated widgets in two lists, one for script panels and one for karma statistics,
// and edits them as three map-server commands arrive. A create command builds a widget, appends it
// and then replays the updates that were waiting for its id; an update command edits the widget in
// place, or queues the change while the widget is unknown. Karma statistics use the same struct,
// so a reader can walk both lists alike. g_changed is raised when widgets come or go, while edits
// of an existing widget's text or hidden flag leave it alone.
const char* const kKarmaStatNames[kKarmaStatCount] = {
    "PowerClick", "BuffPowerClick", "TeamObjComplete",    "AllPlayObjComplete", "CurrentTotal",
    "Median",     "Average",        "ActiveKarmaPlayers", "NumBubbles",
};

// An update whose widget has not come yet.
struct PendingUpdate {
    int id;
    int index;  // kScriptUiIndexHidden: the hidden flag
    // Meaningful only together with kScriptUiIndexHidden; a waiting text leaves it false.
    bool flag;
    // An owned copy, because the update outlives the packet it was read from.
    std::string text;
    // Kept so that a replayed text is judged by the packet it came in, not by the moment it is
    // applied.
    uint32_t packetId;
};

// Both lists own their widgets: whatever leaves one of them has to go through scriptUiWidgetFree.
std::vector<ScriptUiWidget*> g_widgets;
std::vector<ScriptUiWidget*> g_karma;
std::vector<PendingUpdate> g_pending;
bool g_changed = false;

char* copyText(const char* text) {
    const size_t n = std::strlen(text) + 1;
    char* out = static_cast<char*>(std::malloc(n));
    std::memcpy(out, text, n);
    return out;
}

ScriptUiWidget* widgetCreate(int type, int id, int flags) {
    // The zeroed block is the valid empty widget: null arrays with a count of 0 are what realloc
    // in appendParam and free in clearParams start from.
    auto* w = static_cast<ScriptUiWidget*>(std::calloc(1, sizeof(ScriptUiWidget)));
    w->type = type;
    w->id = id;
    w->flags = flags;
    return w;
}

// Grows both arrays in step, so params[i] and paramPackets[i] describe the same parameter.
void appendParam(ScriptUiWidget* w, const char* text, uint32_t packetId) {
    const size_t n = size_t(w->paramCount) + 1;
    w->params = static_cast<char**>(std::realloc(w->params, n * sizeof(char*)));
    w->paramPackets = static_cast<uint32_t*>(std::realloc(w->paramPackets, n * sizeof(uint32_t)));
    w->params[n - 1] = copyText(text);
    w->paramPackets[n - 1] = packetId;
    w->paramCount = int(n);
}

void clearParams(ScriptUiWidget* w) {
    for (int i = 0; i < w->paramCount; ++i) std::free(w->params[i]);
    std::free(w->params);
    std::free(w->paramPackets);
    // The reset matters beyond freeing: receiveInfoStats appends to a widget right after clearing
    // it.
    w->params = nullptr;
    w->paramPackets = nullptr;
    w->paramCount = 0;
}

// A text from a packet not older than the one that set the parameter replaces it.
void updateParam(ScriptUiWidget* w, int index, const char* text, uint32_t packetId) {
    // The index must name an existing parameter; an update never adds one. For a parameter set by
    // packet 40, a text from packet 39 is dropped, while one from packet 40 or 41 replaces it.
    if (index < 0 || index >= w->paramCount || packetId < w->paramPackets[index]) return;
    std::free(w->params[index]);
    w->params[index] = copyText(text);
    w->paramPackets[index] = packetId;
}

void setHidden(ScriptUiWidget* w, bool hidden) {
    w->flags = hidden ? (w->flags | kScriptUiFlagHidden) : (w->flags & ~kScriptUiFlagHidden);
}

ScriptUiWidget* findIn(const std::vector<ScriptUiWidget*>& list, int id) {
    for (ScriptUiWidget* w : list)
        if (w->id == id) return w;
    return nullptr;
}

void freeList(std::vector<ScriptUiWidget*>* list) {
    for (ScriptUiWidget* w : *list) scriptUiWidgetFree(w);
    list->clear();
}

// The widgets the server left are freed at exit, so the leak checker sees none.
struct FreeAtExit {
    // Statics of one source file are destroyed in reverse order of definition. This object comes
    // after the lists, so both vectors still exist when it runs.
    ~FreeAtExit() {
        freeList(&g_widgets);
        freeList(&g_karma);
    }
} g_freeAtExit;

// The result points into the vector's own storage, so adding or removing a widget can invalidate
// it. Fetch it again after a change instead of keeping it.
ScriptUiWidget* const* listOut(const std::vector<ScriptUiWidget*>& list, int* count) {
    if (count) *count = int(list.size());
    return list.data();
}

void receiveScriptUi(Packet* packet, int) {
    const int id = int(pktGetBitsPack(packet, 1));
    g_changed = true;
    // A zero bit after the id means removal, and nothing more is read.
    if (!pktGetBits(packet, 1)) {
        for (size_t i = 0; i < g_widgets.size(); ++i) {
            if (g_widgets[i]->id != id) continue;
            scriptUiWidgetFree(g_widgets[i]);
            g_widgets.erase(g_widgets.begin() + std::ptrdiff_t(i));
            break;
        }
        // Updates still waiting for this id go too, otherwise a later widget reusing the id would
        // inherit them.
        scriptUiDropPending(id);
        return;
    }
    const int type = int(pktGetBitsPack(packet, 1));
    const bool hidden = pktGetBits(packet, 1) != 0;
    const uint32_t count = pktGetBitsPack(packet, 1);
    ScriptUiWidget* w = widgetCreate(type, id, hidden ? kScriptUiFlagHidden : 0);
    // Strings past the cap are read and dropped: a widget stays a bounded size.
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        const char* text = pktGetString(packet);
        if (w->paramCount < kScriptUiStringsMax) appendParam(w, text, packet->id);
    }
    g_widgets.push_back(w);
    if (type == kScriptUiTypeTimer) {
        // A timer without strings counts as ending at 0. The test below is unsigned: 3599 seconds
        // left sets no flag, 3600 does, and an end 5 seconds ago wraps to 4294967291 and sets it.
        const uint32_t end = w->paramCount ? uint32_t(std::strtoul(w->params[0], nullptr, 10)) : 0;
        // Taken as unsigned, a timer already past counts as long too.
        if (end - timerServerSecondsSince2000() > kScriptUiLongTimerSeconds) w->flags |= kScriptUiFlagLongTimer;
    }
    scriptUiApplyPending(w);
}

void receiveScriptUiUpdate(Packet* packet, int) {
    // Two nested lists without counts: a one bit announces each widget and, inside it, each text,
    // and a zero bit ends the list. The error flag is tested after the bit, so a broken stream
    // ends both loops.
    while (pktGetBits(packet, 1) && !packet->stream.errorFlags) {
        const int id = int(pktGetBitsPack(packet, 1));
        const bool hidden = pktGetBits(packet, 1) != 0;
        ScriptUiWidget* w = findIn(g_widgets, id);
        if (w) setHidden(w, hidden);
        else if (g_pending.size() < size_t(kScriptUiPendingMax))
            g_pending.push_back(PendingUpdate{id, kScriptUiIndexHidden, hidden, std::string(), packet->id});
        // The texts are read even when there is neither a widget nor room in the queue, since the
        // next widget's bits follow them.
        while (pktGetBits(packet, 1) && !packet->stream.errorFlags) {
            const int index = int(pktGetBitsPack(packet, 1));
            const char* text = pktGetString(packet);
            if (w) updateParam(w, index, text, packet->id);
            else if (g_pending.size() < size_t(kScriptUiPendingMax))
                g_pending.push_back(PendingUpdate{id, index, false, text, packet->id});
        }
    }
}

void receiveInfoStats(Packet* packet, int) {
    if (!pktGetBits(packet, 1)) {
        freeList(&g_karma);
        g_changed = true;
        return;
    }
    const uint32_t count = pktGetBitsAuto(packet);
    if (count > uint32_t(kKarmaStatCount))
        logPrintf(kLogPackets, 0, 0, "Karma statistics beyond the %d known dropped (%u sent)", kKarmaStatCount, count);
    for (uint32_t i = 0; i < count && !packet->stream.errorFlags; ++i) {
        const int value = int(pktGetBitsAuto(packet));
        // The value has already been read, so the stream stays in step: with 11 values sent, those
        // at 9 and 10 are consumed and ignored.
        if (i >= uint32_t(kKarmaStatCount)) continue;
        // A statistic's position doubles as its widget id, 0 to 8, which cannot meet the negative
        // ids of the header and list widgets.
        ScriptUiWidget* w = findIn(g_karma, int(i));
        if (w) {
            clearParams(w);
        } else {
            // The karma list is either empty or begins with the header and list widgets, so fewer
            // than two entries means they are still to be made.
            if (g_karma.size() < 2) {
                ScriptUiWidget* header = widgetCreate(kKarmaHeaderType, kKarmaHeaderId, 0);
                appendParam(header, "Karma", packet->id);
                appendParam(header, "Karma", packet->id);
                g_karma.push_back(header);
                ScriptUiWidget* list = widgetCreate(kKarmaListType, kKarmaListId, 0);
                appendParam(list, "KarmaList", packet->id);
                appendParam(list, "KarmaList", packet->id);
                g_karma.push_back(list);
            }
            w = widgetCreate(kKarmaStatType, int(i), 0);
            g_karma.push_back(w);
            g_changed = true;
        }
        // The longest int, -2147483648, takes 11 characters and a terminator.
        char number[16];
        bufPrintf(number, sizeof number, "%i", value);
        appendParam(w, kKarmaStatNames[i], packet->id);
        appendParam(w, number, packet->id);
    }
}

}  // namespace

void scriptUiInstallHandlers() {
    commSetGameCmdHandler(SERVER_SCRIPT_UI, &receiveScriptUi);
    commSetGameCmdHandler(SERVER_SCRIPT_UI_UPDATE, &receiveScriptUiUpdate);
    commSetGameCmdHandler(SERVER_SEND_KARMA_STATS, &receiveInfoStats);
}

ScriptUiWidget* const* scriptUiWidgets(int* count) { return listOut(g_widgets, count); }
ScriptUiWidget* const* scriptUiKarmaWidgets(int* count) { return listOut(g_karma, count); }
ScriptUiWidget* scriptUiFind(int id) { return findIn(g_widgets, id); }
int scriptUiPendingCount() { return int(g_pending.size()); }
bool scriptUiChanged() { return g_changed; }
void scriptUiSetChanged(bool changed) { g_changed = changed; }

// Accepts null. It does not take the widget out of its list; the caller does that.
void scriptUiWidgetFree(ScriptUiWidget* widget) {
    if (!widget) return;
    clearParams(widget);
    if (widget->tooltip) gameCall<&GameCmdServices::tooltipFree>(widget->tooltip);
    std::free(widget);
}

void scriptUiApplyPending(ScriptUiWidget* widget) {
    // From the newest: an older update never overwrites what a newer one set, the hidden flag
    // included.
    bool hiddenSet = false;
    // Counting down also keeps the erase below harmless to the walk: only entries at higher
    // positions move, and those were already visited.
    for (size_t i = g_pending.size(); i-- > 0;) {
        const PendingUpdate& u = g_pending[i];
        if (u.id != widget->id) continue;
        if (u.index == kScriptUiIndexHidden) {
            // Walking backwards, the first hidden flag met is the newest; the older ones are only
            // discarded.
            if (!hiddenSet) setHidden(widget, u.flag);
            hiddenSet = true;
        } else {
            updateParam(widget, u.index, u.text.c_str(), u.packetId);
        }
        // Has to stay last, because u refers to the entry being erased.
        g_pending.erase(g_pending.begin() + std::ptrdiff_t(i));
    }
}

void scriptUiDropPending(int id) {
    std::erase_if(g_pending, [id](const PendingUpdate& u) { return u.id == id; });
}

void scriptUiClearAll() {
    freeList(&g_widgets);
    freeList(&g_karma);
    g_pending.clear();
    g_changed = true;
}
