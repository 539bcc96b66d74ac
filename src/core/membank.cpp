// Memory banks: a fixed set of slots whose heap buffers only grow and are lent out again and
// again, so that large, short-lived buffers (big packets) stop costing heap calls.
#include "core/membank.h"

#include <cstdlib>
#include <cstring>

#include "core/mempool.h"
#include "system/strprintf.h"
#include "system/timing.h"

namespace {

// Keeps the low 32 bits. Differences are taken in unsigned arithmetic, so they survive one wrap: a
// start of 0xFFFFFFFE and an end of 5 give 7.
uint32_t nowScaledTicks() { return uint32_t(timerCpuTicksScaled64()); }

// Grows the slot array to n slots with the new ones empty; false (nothing changed) when the
// heap refuses.
bool growSlots(MemoryBank* bank, int n) {
    // The array may move here. Loans hold a slot index rather than an address, so they stay good
    // across the move.
    auto* slots = static_cast<MemoryBankSlot*>(std::realloc(bank->slots, size_t(n) * sizeof(MemoryBankSlot)));
    if (!slots) return false;
    // realloc leaves the added part undefined. Zero there means not in use, no buffer and no
    // capacity, which is the state firstFreeSlot and fitSlot rely on. n must not be below the
    // current count.
    std::memset(slots + bank->slotCount, 0, size_t(n - bank->slotCount) * sizeof(MemoryBankSlot));
    bank->slots = slots;
    bank->slotCount = n;
    return true;
}

int firstFreeSlot(const MemoryBank* bank) {
    for (int i = 0; i < bank->slotCount; ++i)
        if (!(bank->slots[i].flags & kMemoryBankSlotInUse)) return i;
    return -1;
}

// Only ever grows: a slot's buffer keeps its largest size for every later loan.
bool fitSlot(MemoryBankSlot* slot, size_t size) {
    // A size of 0 fits even a slot that has never had a buffer, so such a loan's memory can be
    // null.
    if (slot->capacity >= size) return true;
    // A null buffer makes this a plain allocation. The result goes to a local first, because after
    // a refusal the slot must still hold its old buffer.
    void* buffer = std::realloc(slot->buffer, size);
    if (!buffer) return false;
    slot->buffer = buffer;
    slot->capacity = size;
    return true;
}

}  // namespace

MemoryBank* memBankCreate() { return static_cast<MemoryBank*>(std::calloc(1, sizeof(MemoryBank))); }

void memBankInit(int slotCount, MemoryBank* bank) {
    if (slotCount < 1) slotCount = 1;
    bank->loans = arrayOldCreate();
    bank->loanPool = createMemoryPool("MemoryLoanImp", __FILE__, __LINE__);
    initMemoryPool(bank->loanPool, sizeof(MemoryLoanImp), size_t(slotCount));
    bank->slots = static_cast<MemoryBankSlot*>(std::calloc(size_t(slotCount), sizeof(MemoryBankSlot)));
    // If the heap refuses the array, the count is 0 and the first loan tries to grow it to one
    // slot.
    bank->slotCount = bank->slots ? slotCount : 0;
    bank->age = 0;
}

void memBankDestroy(MemoryBank* bank) {
    if (!bank) return;
    arrayOldDestroy(bank->loans);
    if (bank->loanPool) mpDestroy(bank->loanPool);
    // Covers lent and free slots alike, since a buffer belongs to its slot and not to the loan.
    for (int i = 0; i < bank->slotCount; ++i) std::free(bank->slots[i].buffer);
    std::free(bank->slots);
    std::free(bank);
}

MemoryLoanImp* memBankTakeLoan(MemoryBank* bank, size_t size) {
    // Each loan occupies one slot, so as many loans as slots means none is free. With 2 slots, the
    // third loan grows the array to 4.
    if (bank->loans->count >= bank->slotCount) {
        int doubled = bank->slotCount > 0 ? bank->slotCount * 2 : 1;
        if (!growSlots(bank, doubled)) return nullptr;
    }
    int index = firstFreeSlot(bank);
    if (index < 0) return nullptr;
    MemoryBankSlot* slot = &bank->slots[index];
    // Grow before lending, so that a refused buffer leaves the bank exactly as it was.
    if (!fitSlot(slot, size)) return nullptr;
    slot->flags |= kMemoryBankSlotInUse;

    auto* loan = static_cast<MemoryLoanImp*>(mpAlloc(bank->loanPool));
    loan->bank = bank;
    loan->slot = index;
    loan->timeStamp = nowScaledTicks();
    // The first loan gets age 0, and the bank's age then equals the number of loans made so far.
    loan->age = bank->age++;
    arrayOldPush(bank->loans, loan);
    return loan;
}

int memLoanResize(MemoryLoanImp* loan, size_t size) {
    // Growing may move the buffer, so a pointer taken earlier from memLoanGetMemory must be
    // fetched again. A smaller size changes nothing.
    return fitSlot(memLoanGetSlot(loan), size) ? 1 : 0;
}

void* memLoanGetMemory(MemoryLoanImp* loan) { return memLoanGetSlot(loan)->buffer; }

// Worked out from the index at each call, because growSlots may have moved the array since the
// last one.
MemoryBankSlot* memLoanGetSlot(MemoryLoanImp* loan) { return &loan->bank->slots[loan->slot]; }

void memLoanReturn(MemoryLoanImp* loan) {
    MemoryBank* bank = loan->bank;
    // Only the flag is cleared. The buffer and its capacity stay for whichever loan takes this
    // slot next.
    bank->slots[loan->slot].flags &= ~kMemoryBankSlotInUse;
    int at = arrayOldFind(bank->loans, loan);
    if (at >= 0) arrayOldRemoveFast(bank->loans, at);
    mpFree(bank->loanPool, loan);
}

void memLoanPrint(MemoryLoanImp* loan) {
    consolePrintf("Loan record begin\n");
    consolePrintf("Loan age is %i\n", loan->age);
    consolePrintf("Loan time was %f seconds ago\n", double(timerSecondsFromTicks(nowScaledTicks() - loan->timeStamp)));
    consolePrintf("Loan record end\n");
}

void memBankPrint(MemoryBank* bank) {
    for (int i = 0; i < bank->loans->count; ++i) {
        memLoanPrint(static_cast<MemoryLoanImp*>(bank->loans->items[i]));
        consolePrintf("\n");
    }
    consolePrintf("There are %i active loans\n", bank->loans->count);
    consolePrintf("The bank can have up to %i outstanding loans\n", bank->slotCount);
    consolePrintf("The last allocation age is %i\n", bank->age);
}

// Takes three loans from two slots, so the third has to double the array. When all succeed, two
// are returned and the last report shows 1 active loan, room for 4 and age 3; memBankDestroy
// releases the rest.
void memBankTest() {
    constexpr int kTestSlots = 2;
    constexpr size_t kTestLoanSize = 1024;
    constexpr int kFillByte = 123;

    MemoryBank* bank = memBankCreate();
    memBankInit(kTestSlots, bank);
    MemoryLoanImp* loans[3];
    for (int i = 0; i < 3; ++i) {
        consolePrintf("Taking out loan %i\n", i + 1);
        loans[i] = memBankTakeLoan(bank, kTestLoanSize);
    }
    consolePrintf("\n");
    for (int i = 0; i < 3; ++i) {
        if (loans[i]) consolePrintf("Got loan %i successfully\n", i + 1);
        else consolePrintf("loan %i failed\n", i + 1);
    }
    consolePrintf("\n");
    for (int i = 0; i < 2; ++i) {
        consolePrintf("Filling loan %i memory\n", i + 1);
        if (loans[i]) std::memset(memLoanGetMemory(loans[i]), kFillByte, kTestLoanSize);
        consolePrintf("Memory write test succeeded\n");
    }
    consolePrintf("\n");
    memBankPrint(bank);
    for (int i = 0; i < 2; ++i) {
        consolePrintf("\n");
        consolePrintf("Freeing loan %i\n", i + 1);
        if (loans[i]) memLoanReturn(loans[i]);
        memBankPrint(bank);
    }
    memBankDestroy(bank);
}
