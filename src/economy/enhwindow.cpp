/*
 * Sizes the enhancement inventory's rows and carries out moves and deletions, changing the local
 * character first and then sending the server the matching message. A deletion that needs an
 * answer leaves its target in g_pending, which the dialog's yes handler reads and then clears. The
 * same handler and message text identify the question when enhDeleteQueued looks for it, so both
 * places must keep using the same pair.
 */
#include "economy/enhwindow.h"

#include <algorithm>

#include "character/boost.h"
#include "character/boostinv.h"
#include "character/character.h"
#include "core/language/msgformat.h"
#include "economy/econdraw.h"
#include "economy/uienhancement.h"
#include "protocol/clientcmds.h"
#include "widgets/uidialog.h"

namespace {

// Capped at the array's length, so a larger reported size cannot lead past the end of boosts.
bool usable(const Character* c, int slot) { return slot >= 0 && slot < std::min(c->boostInventorySize, kCharacterBoostSlots); }
bool valid(int slot) { return slot >= 0 && slot < kCharacterBoostSlots; }

void markStale(Boost* b) {
    if (b && b->pDisplay) static_cast<uiEnhancement*>(b->pDisplay)->stale = 1;
}

// The slot a queued delete question asks about; the character is the player's at answer time.
struct PendingDelete {
    Character* c = nullptr;
    int slot = -1;
} g_pending;

void deleteConfirmed(void*) {
    if (g_pending.c) enhDelete(g_pending.c, g_pending.slot);
    g_pending = PendingDelete{};
}

}  // namespace

int enhRowCount(const Character* c) {
    if (!c) return 0;
    const int size = std::clamp(c->boostInventorySize, 0, kCharacterBoostSlots);
    // Rounded up: 25 usable slots give (25 + 9) / 10 = 3 rows.
    int rows = (size + kEnhRowSlots - 1) / kEnhRowSlots;
    // Searched from the top, so the first hit decides. With 25 usable slots and an enhancement in
    // slot 42, 42 / 10 + 1 = 5 rows are offered.
    if (size < kCharacterBoostSlots)
        for (int s = kCharacterBoostSlots - 1; s >= size; --s)
            if (c->boosts[s]) {
                rows = std::max(rows, s / kEnhRowSlots + 1);
                break;
            }
    return rows;
}

std::vector<EnhRowTab> enhRowTabs(const Character* c) {
    const int rows = enhRowCount(c);
    if (rows <= 1) return {{"AllString", "1"}};
    std::vector<EnhRowTab> out;
    for (int r = 1; r <= rows; ++r) out.push_back({std::to_string(r), std::to_string(r)});
    return out;
}

bool enhDrop(Character* c, int from, int to) {
    if (!c || !valid(from) || !valid(to) || from == to || !c->boosts[from] || !usable(c, to)) return false;
    // A swap puts the target's enhancement into from, so from must be usable as well.
    if (c->boosts[to] && !usable(c, from)) return false;
    character_SwapInventoryBoosts(c, from, to);
    // Moving into an empty slot leaves from null here, which markStale accepts.
    markStale(c->boosts[from]);
    markStale(c->boosts[to]);
    uiNet_sendSetInventoryBoost(from, to);
    return true;
}

void enhDelete(Character* c, int slot) {
    if (!c || !valid(slot)) return;
    character_DestroyBoost(c, slot);
    uiNet_sendRemoveInventoryBoost(slot);
    econPlayInterfaceSound("Delete");
    dialogClearQueue(0);
}

bool enhDeleteQueued() { return dialogInQueue(localizedPrintf("ReallyDeleteEnhancement"), &deleteConfirmed); }

void enhRemove(Character* c, int slot, bool hidePrompt) {
    if (hidePrompt) {
        enhDelete(c, slot);
        return;
    }
    g_pending = PendingDelete{c, slot};
    // Ticking the box sets the option, so later removals skip the question.
    static uint8_t hidden = 0;
    static DialogCheckBox hide{"HideDeletePrompt", &hidden, "HideDeletePrompt"};
    dialogStd(DIALOG_YES_NO, kDialogDefaultWidth, 0, localizedPrintf("ReallyDeleteEnhancement"), nullptr,
              &deleteConfirmed, nullptr, nullptr, 0, nullptr, &hide, 1, 0, 0, nullptr);
}
