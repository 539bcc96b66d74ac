// Memory banks: a fixed set of slots whose heap buffers only grow and are lent out again and
// again, so that large, short-lived buffers (big packets) stop costing heap calls.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/arrayold.h"

struct MemoryPool;

inline constexpr uint32_t kMemoryBankSlotInUse = 1;   // bit 0 of a slot's flags

// One slot: its buffer stays with the slot between loans and is freed only with the bank.
struct MemoryBankSlot {
    void* buffer;
    size_t capacity;   // bytes
    uint32_t flags;
};

struct MemoryBank {
    ArrayOld* loans;           // the active loans (from the pool "Array")
    MemoryPool* loanPool;      // "MemoryLoanImp"
    MemoryBankSlot* slots;
    int slotCount;
    int age;                   // the age the next loan gets
};

struct MemoryLoanImp {
    MemoryBank* bank;
    int slot;
    uint32_t timeStamp;        // scaled CPU ticks when the loan was taken
    int age;
};

// A zeroed bank record, to be filled by memBankInit and released by memBankDestroy.
MemoryBank* memBankCreate();
// Loan list, the loan pool "MemoryLoanImp" (slotCount records a chunk) and slotCount empty
// slots. A slot count below 1 is taken as 1.
void memBankInit(int slotCount, MemoryBank* bank);
// Frees every slot's buffer and the bank itself; loans still out become invalid. NULL: nothing.
void memBankDestroy(MemoryBank* bank);

// The first free slot (the slot array doubles when every slot is lent), with a buffer of at
// least size bytes. NULL, with nothing lent, when the heap cannot give the buffer that size.
MemoryLoanImp* memBankTakeLoan(MemoryBank* bank, size_t size);
// 1 when the buffer holds at least size bytes afterwards (contents kept); 0 when the heap
// refuses, and the old buffer and its contents stay.
int memLoanResize(MemoryLoanImp* loan, size_t size);
void* memLoanGetMemory(MemoryLoanImp* loan);
// Valid until the bank's next loan, which may move the slot array.
MemoryBankSlot* memLoanGetSlot(MemoryLoanImp* loan);
// The slot keeps its buffer for the next loan; the loan record goes back to its pool.
void memLoanReturn(MemoryLoanImp* loan);

// Console reports and the self-test.
void memLoanPrint(MemoryLoanImp* loan);
void memBankPrint(MemoryBank* bank);
void memBankTest();

