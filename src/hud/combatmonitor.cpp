// The combat monitor's list, its client command, its console commands and its window.
#include "hud/combatmonitor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "character/attribdesc.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "entity/entity.h"
#include "entity/entplayerfull.h"
#include "hud/combatnumbers.h"
#include "movement/player.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uimouse.h"

namespace {

// Keeps the watched attributes in the player's fixed array, where a key of 0 marks a free entry.
// The toggle, remove, clear and move calls edit entries in place and then go through
// combatMonitorSend, which renumbers the orders and writes the list. The window sorts the array
// itself at each draw, so array neighbours are then screen neighbours, and the move calls rely on
// that. The right-click menu gets the description under the mouse as its data and leads back to
// the same calls.
ContextMenu* g_menu = nullptr;
float g_labelWidth = 0;
char g_stopText[256];

CombatMonitorStat* list() { return entPlayerCombatMonitor(); }

// An empty needle matches any non-null text, an empty one too; a null on either side never
// matches.
bool containsNoCase(const char* hay, const char* needle) {
    if (!hay || !needle) return false;
    const size_t n = std::strlen(needle);
    for (const char* p = hay; *p; ++p)
        if (strncasecmp(p, needle, n) == 0) return true;
    return n == 0;
}

template <class Match>
AttribDescription* findBackwards(Match match) {
    AttribCategory** cats = g_AttribCategoryList.ppCategories;
    for (int c = eaSize(&cats) - 1; c >= 0; --c) {
        AttribDescription** ds = cats[c]->ppAttrib;
        for (int i = eaSize(&ds) - 1; i >= 0; --i)
            if (match(ds[i])) return ds[i];
    }
    return nullptr;
}

// Orders travel as 4 bits: the watched entries are numbered 1..n in their display order first,
// so an order never reaches 16 and the list keeps its order on the server.
void renumber() {
    // Only the orders change here: the indices are sorted while the entries stay in their slots,
    // so pointers into the list stay good. Watched entries with orders 7, 3 and 12 get 2, 1 and 3;
    // equal orders keep their slot order.
    CombatMonitorStat* l = list();
    int idx[kCombatMonitorCount];
    int n = 0;
    for (int i = 0; i < kCombatMonitorCount; ++i)
        if (l[i].iKey) idx[n++] = i;
    std::stable_sort(idx, idx + n, [&](int a, int b) { return l[a].iOrder < l[b].iOrder; });
    for (int r = 0; r < n; ++r) l[idx[r]].iOrder = r + 1;
}

AttribDescription* menuDesc(void* data) { return static_cast<AttribDescription*>(data); }
const char* stopText(void* data) {
    const AttribDescription* d = menuDesc(data);
    // The returned text lives in g_stopText until the next call overwrites it.
    std::snprintf(g_stopText, sizeof g_stopText, "%s",
                  localizedPrintf("StopDisplayString", d && d->pchDisplayName ? localizedPrintf(d->pchDisplayName) : ""));
    return g_stopText;
}

// Built on first use and kept. The entries hold no attribute of their own: each callback receives
// the description passed when the menu is displayed.
ContextMenu* menu() {
    if (g_menu) return g_menu;
    g_menu = contextMenu_Create(nullptr);
    contextMenu_addTitle(g_menu, "CombatMonitorString");
    contextMenu_addCode(g_menu, nullptr, nullptr, [](void*) { combatNumbersOpen(); }, nullptr,
                        "OpenCombatNumbersString", nullptr);
    contextMenu_addCodeVariableText(g_menu, nullptr, nullptr, [](void* d) { combatMonitorRemove(menuDesc(d)); },
                                    nullptr, &stopText, nullptr, nullptr);
    contextMenu_addCode(g_menu, nullptr, nullptr, [](void* d) { combatMonitorMoveUp(menuDesc(d)); }, nullptr,
                        "MoveUpString", nullptr);
    contextMenu_addCode(g_menu, nullptr, nullptr, [](void* d) { combatMonitorMoveDown(menuDesc(d)); }, nullptr,
                        "MoveDownString", nullptr);
    contextMenu_addDivider(g_menu);
    contextMenu_addCode(g_menu, nullptr, nullptr, [](void*) { combatMonitorClearAll(); }, nullptr,
                        "StopDisplayAllString", nullptr);
    return g_menu;
}

// The value of the entity the server describes when it has a character, else the player's.
const char* valueText(AttribDescription* d, uint32_t* colour) {
    // The character supplies only maxima and influence; the number itself comes from the
    // description's fVal. With neither character present c is null, which combatNumberText
    // accepts.
    Entity* viewed = attribdesc_DescribedEntity();
    Entity* player = playerPtr();
    const Character* c = viewed && viewed->pchar ? viewed->pchar : player ? player->pchar : nullptr;
    return combatNumberText(d, c, d ? d->fVal : 0.0f, colour);
}

}  // namespace

// Type 1 with offset 40 gives 500. Null gives 0, the mark of a free entry.
int combatMonitorKey(const AttribDescription* d) { return d ? d->eType * kAttribDescKeyStride + d->iOffset : 0; }

AttribDescription* combatMonitorFindAttrib(const char* text) {
    if (!text) return nullptr;
    if (AttribDescription* d = findBackwards([&](const AttribDescription* a) {
            return a->pchDisplayName && containsNoCase(localizedPrintf(a->pchDisplayName), text);
        }))
        return d;
    return findBackwards([&](const AttribDescription* a) { return containsNoCase(a->pchName, text); });
}

void combatMonitorSend() {
    // Renumbering comes before the packet check, so the local orders are compact even when there
    // is no packet to write to.
    renumber();
    Packet* p = commInputPacket();
    if (!p) return;
    pktSendBitsPack(p, 1, CLIENTINP_UPDATE_COMBAT_STATS);
    attribdesc_Send(list(), p);
}

// Stops watching an attribute that is already in the list, otherwise adds it last. In a full list
// the entry with the lowest order gives up its slot.
void combatMonitorToggle(const AttribDescription* d) {
    if (!d) return;
    CombatMonitorStat* l = list();
    const int key = combatMonitorKey(d);
    renumber();
    int largest = 0;
    CombatMonitorStat* candidate = nullptr;
    for (int i = 0; i < kCombatMonitorCount; ++i) {
        if (l[i].iKey == key) {
            l[i].iKey = 0;
            combatMonitorSend();
            return;
        }
        largest = std::max(largest, l[i].iOrder);
        if (!candidate || !l[i].iKey || l[i].iOrder < candidate->iOrder) candidate = &l[i];
    }
    // With ten watched entries the orders are 1 to 10, so the one with order 1 is overwritten and
    // the new key gets 11. The renumbering in combatMonitorSend then turns 2 to 11 into 1 to 10.
    candidate->iKey = key;
    candidate->iOrder = largest + 1;
    combatMonitorSend();
}

// The freed entry keeps its old order until combatMonitorSort sets it to 0. The list is sent even
// when the key wasn't in it.
void combatMonitorRemove(const AttribDescription* d) {
    if (!d) return;
    const int key = combatMonitorKey(d);
    for (int i = 0; i < kCombatMonitorCount; ++i)
        if (list()[i].iKey == key) list()[i].iKey = 0;
    combatMonitorSend();
}

void combatMonitorClearAll() {
    for (int i = 0; i < kCombatMonitorCount; ++i) list()[i].iKey = 0;
    combatMonitorSend();
}

// Swaps orders, not entries, with the slot before, so the array must already be sorted; the next
// sort moves the entries. Orders 1, 2, 3 become 1, 3, 2 when the third moves up. The first slot
// has nothing before it and stays.
void combatMonitorMoveUp(const AttribDescription* d) {
    const int key = combatMonitorKey(d);
    CombatMonitorStat* l = list();
    for (int i = 1; d && i < kCombatMonitorCount; ++i)
        if (l[i].iKey == key && l[i - 1].iKey) std::swap(l[i].iOrder, l[i - 1].iOrder);
    combatMonitorSend();
}

void combatMonitorMoveDown(const AttribDescription* d) {
    const int key = combatMonitorKey(d);
    CombatMonitorStat* l = list();
    // The last watched entry stays put, because the slot after it is free or past the end. A null
    // description skips the loop, but the list is still sent.
    for (int i = 0; d && i + 1 < kCombatMonitorCount; ++i)
        if (l[i].iKey == key && l[i + 1].iKey) std::swap(l[i].iOrder, l[i + 1].iOrder);
    combatMonitorSend();
}

void combatMonitorSort() {
    CombatMonitorStat* l = list();
    for (int i = 0; i < kCombatMonitorCount; ++i)
        if (!l[i].iKey) l[i].iOrder = 0;
    // Unlike renumber, this moves the entries themselves, so a pointer or index into the list may
    // name another attribute afterwards.
    std::stable_sort(l, l + kCombatMonitorCount, [](const CombatMonitorStat& a, const CombatMonitorStat& b) {
        if ((a.iKey != 0) != (b.iKey != 0)) return a.iKey != 0;
        return a.iOrder < b.iOrder;
    });
}

// Values are stored as received; the order of the slots is settled by the sort at the next draw.
void combatMonitorSet(const int keys[10], const int orders[10]) {
    for (int i = 0; i < kCombatMonitorCount; ++i) list()[i] = CombatMonitorStat{keys[i], orders[i]};
}

int combatMonitorWindow() {
    if (!playerPtr()) return 0;
    CombatMonitorStat* l = list();
    combatMonitorSort();
    menu();
    int count = 0;
    for (int i = 0; i < kCombatMonitorCount; ++i) count += l[i].iKey != 0;
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, s = 1;
    uint32_t colour = 0, back = 0;
    windowGetDims(kWdwCombatMonitor, &x, &y, &z, &wd, &ht, &s, &colour, &back);
    if (!count) {
        const int mode = windowGetMode(kWdwCombatMonitor);
        // The mode test keeps an empty list from starting the shrink, and sending the window
        // state, again at every draw.
        if (mode != kWdwShrinking && mode != kWdwClosed) {
            windowSetMode(kWdwCombatMonitor, kWdwShrinking);
            if (menuIsCurrent(MENU_GAME)) windowSendState(kWdwCombatMonitor);
        }
    } else {
        windowSetMode(kWdwCombatMonitor, kWdwGrowing);
        float label = 0, width = 0;
        for (int i = 0; i < count; ++i)
            if (const AttribDescription* d = attribdesc_FindByKey(l[i].iKey))
                label = std::max(label, float(textWidth(fontGet(), s, s, d->pchDisplayName ? d->pchDisplayName : "")));
        // The widest name plus a gap, in scaled units; both the width below and the value column
        // use it.
        g_labelWidth = label + 10 * s;
        for (int i = 0; i < count; ++i) {
            AttribDescription* d = attribdesc_FindByKey(l[i].iKey);
            if (!d) continue;
            uint32_t ignored = 0;
            const char* value = valueText(d, &ignored);
            width = std::max(width, g_labelWidth + 5 * s + float(textWidthNoTranslate(value, fontGet(), s, s)));
        }
        // The width was measured at scale s, so it is divided by s again, with 1 standing in for a
        // scale of 0. The height is counted in unscaled rows: three entries give 49.
        windowSetDims(kWdwCombatMonitor, x, y, width / (s > 0 ? s : 1), float(count * 15 + 4));
    }
    // Read again so that the frame and the clip use the size just set.
    if (!windowGetDims(kWdwCombatMonitor, &x, &y, &z, &wd, &ht, &s, &colour, &back)) return 0;
    drawFrame(4, 2, x, y, z, wd, ht, s, colour, back, kFrameModeNormal);
    UIBox clip{x, y, wd, ht};
    clipperPush(&clip);
    float row = y + 2 * s;
    for (int i = 0; i < count; ++i, row += 15 * s) {
        AttribDescription* d = attribdesc_FindByKey(l[i].iKey);
        // A key without a description leaves its row blank: the loop still advances, matching the
        // height, which counts every watched key.
        if (!d) continue;
        fontColor(0xffffffffu, 0xffffffffu);
        printText(x + 5 * s, row + 15 * s, z + 1, s, s, d->pchDisplayName ? d->pchDisplayName : "");
        // Must start out white, because combatNumberText leaves the colour alone when the
        // attribute's state calls for none.
        uint32_t colour = 0xffffffffu;
        const char* value = valueText(d, &colour);
        fontColor(colour, colour);
        printTextRaw(x + g_labelWidth, row + 15 * s, z + 1, s, s, 0, value);
        const CBox box{x, row, x + wd, row + 15 * s};
        if (mouseClickHit(&box, kMouseButtonRight)) contextMenu_displayAtMouseEx(menu(), d);
    }
    clipperPop();
    return 0;
}

void combatMonitorInstall() { windowSetDrawFunction(kWdwCombatMonitor, &combatMonitorWindow); }

void combatMonitorResetForTests() {
    for (int i = 0; i < kCombatMonitorCount; ++i) list()[i] = CombatMonitorStat{};
    g_labelWidth = 0;
}
