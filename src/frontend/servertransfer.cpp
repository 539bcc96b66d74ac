// The server transfer window.
#include "frontend/servertransfer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "core/language/msgformat.h"
#include "core/mempool.h"
#include "frontend/charselect.h"
#include "frontend/login.h"
#include "frontend/serverlist.h"
#include "protocol/dbclient.h"
#include "system/timing.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uifont.h"
#include "widgets/uidialog.h"
#include "widgets/uilistview.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu, kGreen = 0x00FF00FFu;
constexpr float kListX = 102, kListY = 231, kListW = 360, kListH = 400, kListZ = 140;

struct Transfer {
    int step = kTransferIdle;
    int64_t requestTime = 0;
    bool listArrived = false;
    MemoryPool* pool = nullptr;
    DestinationShard** destinations = nullptr;  // EArray from the pool
    UIListView* list = nullptr;
    char error[kTransferErrorSize] = {};
    char chosen[kTransferNameSize] = {};
    void (*done)() = nullptr;
    int64_t (*clock)() = nullptr;
};
Transfer g;

int64_t now() {
    return g.clock ? g.clock() : int64_t(timerSecondsSince2000()) + int64_t(g_gameVars.timeoffset);
}

void copyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

void freeList() {
    if (g.list) listViewDestroy(g.list);
    g.list = nullptr;
    eaDestroy(&g.destinations);
    if (g.pool) destroyMemoryPool(g.pool);
    g.pool = nullptr;
}

void finish() {
    if (g.step == kTransferIdle && g.done) g.done();
}

void okPressed(void*) {
    g.step = kTransferIdle;
    finish();
}

void fail(const char* key) {
    copyText(g.error, sizeof g.error, key);
    g.step = kTransferError;
}

uint32_t buttonColour() {
    switch (uiSkin()) {
    case 2: return 0x4E4E4EFFu;
    case 1: return 0xFF2222FFu;
    default: return 0x2A77FFFFu;
    }
}

int byName(const void* a, const void* b) {
    return strcasecmp(static_cast<const DestinationShard*>(a)->name, static_cast<const DestinationShard*>(b)->name);
}
int bySlots(const void* a, const void* b) {
    return static_cast<const DestinationShard*>(b)->freeSlots - static_cast<const DestinationShard*>(a)->freeSlots;
}

UIBox drawRow(UIBox box, UIListView* list, float x, float y, float z, uint32_t, void* item, int) {
    const auto* d = static_cast<const DestinationShard*>(item);
    const uint32_t c = list->selected == item ? kGreen : kWhite;
    ListViewHeaderIter it;
    listViewHeaderIterBegin(list->header.get(), &it);
    float first = x, second = x + 160;
    if (listViewHeaderIterNext(&it, list->scale)) first = x + it.x;
    if (listViewHeaderIterNext(&it, list->scale)) second = x + it.x;
    uiTextPrint(kUiFontDefault, first + 30, y + 18, z + 1, 1, 1, 0, c, c, d->name);
    char slots[16];
    std::snprintf(slots, sizeof slots, "%d", d->freeSlots);
    const float w = uiTextWidth(kUiFontDefault, 1, slots);
    uiTextPrint(kUiFontDefault, second + 90 - w, y + 18, z + 1, 1, 1, 0, c, c, slots);
    return box;
}

void buildList() {
    g.list = listViewCreate();
    listViewAddColumn(g.list->header.get(), "DestShard", "charTransferShard", 160, 160, 0);
    listViewAddColumn(g.list->header.get(), "FreeSlots", "charTransferFreeSlots", 120, 120, 0);
    listViewSetColumnSort("DestShard", g.list, &byName);
    listViewSetColumnSort("FreeSlots", g.list, &bySlots);
    listViewSetMinWidth(g.list->header.get(), uint32_t(kListW));
    listViewSetMinHeight(g.list, uint32_t(kListH));
    listViewSetColour(g.list, buttonColour());
    listViewSetHeaderColour(g.list, buttonColour());
    g.list->rowCallback = &drawRow;
    for (int i = 0; i < eaSize(&g.destinations); ++i) listViewAddItem(g.list, g.destinations[i]);
    listViewSort(g.list, &bySlots, 0);
    listViewSelectIndex(0, g.list);
}

void pickWindow() {
    char banner[kTransferErrorSize];
    copyText(banner, sizeof banner, localizedPrintf("charTransferPickShardBanner", loginServerDisplayName()));
    uiTextPrint(kUiFontDefault, 282, 191, 140, 1, 1, 7, kWhite, kWhite, banner);
    drawFramePlain(0x44444444u, 0x44444444u, 1, 12, 82, 159, 130, 400, 550, 1);
    drawFramePlain(0x44444444u, 0x44444444u, 1, 12, 82, 159, 130, 400, 64, 1);
    const uint32_t c = buttonColour();
    if (drawStdButton(165, 684, 140, 50, 20, c, "CancelString", 1, 0) == kStdButtonClicked) {
        serverTransferSetDestination(kTransferIdle);
        return;
    }
    if (drawStdButton(400, 684, 140, 50, 20, c, "OkString", 1, 0) == kStdButtonClicked) {
        serverTransferSetDestination(kTransferSent);
        return;
    }
    if (g.list) listViewDisplay(g.list, kListX, kListY);
}

}  // namespace

void serverTransferStart() {
    freeList();
    g.step = kTransferWaiting;
    loginPlaySound("select");
    g.requestTime = now();
    g.listArrived = false;
    g.error[0] = 0;
    g.pool = createMemoryPool("DestinationShard", __FILE__, __LINE__);
    initMemoryPool(g.pool, sizeof(DestinationShard), 16);
    dbRequestTransferDestinations();
}

void serverTransferFrame() {
    switch (g.step) {
    case kTransferWaiting:
        if (g.listArrived) {
            if (eaSize(&g.destinations) > 0) {
                buildList();
                g.step = kTransferPicking;
            } else {
                fail("charTransferNoDestShard");
            }
        } else if (now() - g.requestTime >= kTransferWaitSeconds) {
            fail("charTransferPreBusy");
        }
        break;
    case kTransferPicking: pickWindow(); break;
    case kTransferError: dialogStd(DIALOG_OK, 0, 0, g.error, nullptr, &okPressed, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr); break;
    case kTransferSent:
        dialogStd(DIALOG_OK, 0, 0, "charTransferInProgressWait", nullptr, &okPressed, nullptr, nullptr, 0, nullptr, nullptr,
                  0, 0, 0, nullptr);
        break;
    default: break;
    }
}

void serverTransferAddDestination(const char* name, int c1, int c2, int c3, int c4) {
    if (g.step != kTransferWaiting || !g.pool || !name) return;
    const int extra = std::clamp(dbState()->list.fourthValue, 0, kCharSelectExtraMax);
    const int64_t free = std::min(int64_t(c4) - c2, int64_t(extra) + c3 - c1);
    if (free <= 0) return;
    char kept[kTransferNameSize];
    copyText(kept, sizeof kept, name);
    if (strcasecmp(kept, loginCurrentServerName()) == 0) return;
    for (int i = 0; i < eaSize(&g.destinations); ++i)
        if (strcasecmp(g.destinations[i]->name, kept) == 0) return;
    auto* d = static_cast<DestinationShard*>(mpAlloc(g.pool));
    std::memcpy(d->name, kept, sizeof kept);
    d->freeSlots = int32_t(std::min<int64_t>(free, INT32_MAX));
    eaPush(&g.destinations, d);
}

void serverTransferListEnd(const char* errorText) {
    if (g.step != kTransferWaiting) return;
    if (errorText && *errorText) {
        fail(errorText);
        return;
    }
    g.listArrived = true;
}

void serverTransferSetDestination(int outcome) {
    const DestinationShard* pick = g.list && g.list->selected ? static_cast<const DestinationShard*>(g.list->selected)
                                   : eaSize(&g.destinations) > 0 ? g.destinations[0]
                                                                 : nullptr;
    copyText(g.chosen, sizeof g.chosen, pick ? pick->name : "");
    freeList();
    if (outcome == kTransferIdle || outcome == kTransferError) {
        g.step = outcome;
    } else if (outcome == kTransferSent) {
        const DbSlot* s = charSelectCurrent();
        dbTransferCharacter(dbState()->accountId, s ? s->name : "", 0, g.chosen);
        g.step = kTransferSent;
    } else {
        g.step = kTransferIdle;
    }
    finish();
}

void serverTransferSetDone(void (*done)()) { g.done = done; }
int serverTransferStep() { return g.step; }
int serverTransferDestinationCount() { return eaSize(&g.destinations); }
const DestinationShard* serverTransferDestination(int index) {
    return index >= 0 && index < eaSize(&g.destinations) ? g.destinations[index] : nullptr;
}
const char* serverTransferErrorText() { return g.error; }
const char* serverTransferChosen() { return g.chosen; }
void serverTransferSetClock(int64_t (*seconds)()) { g.clock = seconds; }
void serverTransferSelect(int index) {
    if (g.list) listViewSelectIndex(index, g.list);
}
void serverTransferResetForTests() {
    freeList();
    void (*done)() = g.done;
    g = Transfer{};
    g.done = done;
}
