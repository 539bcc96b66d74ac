// Memory banks: slot reuse and growth, the packet layer's growth pattern, and the reports.
#include "core/membank.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "system/timing.h"

namespace {

int64_t g_counter = 0;
int64_t fakeCounter() { return g_counter; }
uint32_t fakeMillis() { return 0; }
int64_t fakeFileTime() { return kFileTime2000; }

// A counter of 10,000 ticks a second, which the tick clock uses unscaled.
class MemoryBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_counter = 1000;
        TimerClock clock{&fakeCounter, 10000, &fakeMillis, &fakeFileTime, &fakeFileTime};
        timerSetClock(&clock);
        bank_ = memBankCreate();
    }
    void TearDown() override {
        memBankDestroy(bank_);
        timerSetClock(nullptr);
    }
    MemoryBank* bank_ = nullptr;
};

TEST_F(MemoryBankTest, ThirdLoanOfTwoSlotsDoublesTheSlotArray) {
    memBankInit(2, bank_);
    MemoryLoanImp* a = memBankTakeLoan(bank_, 100);
    MemoryLoanImp* b = memBankTakeLoan(bank_, 100);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(bank_->slotCount, 2);
    MemoryLoanImp* c = memBankTakeLoan(bank_, 100);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(bank_->slotCount, 4);
    EXPECT_EQ(a->slot, 0);
    EXPECT_EQ(b->slot, 1);
    EXPECT_EQ(c->slot, 2);
    EXPECT_EQ(bank_->slots[3].buffer, nullptr);
    EXPECT_EQ(bank_->slots[3].flags, 0u);
    EXPECT_EQ(bank_->loans->count, 3);
    // Every buffer is the loan's own.
    std::memset(memLoanGetMemory(a), 1, 100);
    std::memset(memLoanGetMemory(b), 2, 100);
    std::memset(memLoanGetMemory(c), 3, 100);
    EXPECT_EQ(static_cast<unsigned char*>(memLoanGetMemory(a))[99], 1);
    EXPECT_EQ(static_cast<unsigned char*>(memLoanGetMemory(b))[99], 2);
}

TEST_F(MemoryBankTest, ReturnedSlotIsReusedWithItsBufferAndAgesKeepCounting) {
    memBankInit(2, bank_);
    MemoryLoanImp* a = memBankTakeLoan(bank_, 4096);
    MemoryLoanImp* b = memBankTakeLoan(bank_, 16);
    EXPECT_EQ(a->age, 0);
    EXPECT_EQ(b->age, 1);
    void* buffer = memLoanGetMemory(a);
    memLoanReturn(a);
    EXPECT_EQ(bank_->loans->count, 1);
    EXPECT_EQ(bank_->loans->items[0], b);
    EXPECT_EQ(bank_->slots[0].flags & kMemoryBankSlotInUse, 0u);
    EXPECT_EQ(bank_->slots[0].buffer, buffer);   // kept for the next loan

    MemoryLoanImp* c = memBankTakeLoan(bank_, 1000);
    EXPECT_EQ(c->slot, 0);
    EXPECT_EQ(memLoanGetMemory(c), buffer);
    EXPECT_EQ(memLoanGetSlot(c)->capacity, 4096u);
    EXPECT_EQ(c->age, 2);
    memLoanReturn(b);
    memLoanReturn(c);
    EXPECT_EQ(memBankTakeLoan(bank_, 1)->age, 3);
    EXPECT_EQ(bank_->age, 4);
    EXPECT_EQ(bank_->slotCount, 2);
}

// The packet layer's bank: a 1,472-byte packet that outgrows its buffer borrows twice that,
// then doubles the loan, and the grown block serves the next big packet as it is.
TEST_F(MemoryBankTest, PacketGrowthKeepsContentsAndTheGrownBlock) {
    constexpr size_t kPacketBuffer = 1472;
    memBankInit(8, bank_);
    MemoryLoanImp* loan = memBankTakeLoan(bank_, 2 * kPacketBuffer);
    ASSERT_NE(loan, nullptr);
    EXPECT_EQ(memLoanGetSlot(loan)->capacity, 2944u);
    auto* bytes = static_cast<unsigned char*>(memLoanGetMemory(loan));
    for (size_t i = 0; i < 2944; ++i) bytes[i] = static_cast<unsigned char>(i * 7);

    ASSERT_EQ(memLoanResize(loan, 2 * 2944), 1);
    EXPECT_EQ(memLoanGetSlot(loan)->capacity, 5888u);
    bytes = static_cast<unsigned char*>(memLoanGetMemory(loan));
    for (size_t i = 0; i < 2944; ++i) ASSERT_EQ(bytes[i], static_cast<unsigned char>(i * 7)) << i;
    // A smaller size never shrinks the buffer.
    EXPECT_EQ(memLoanResize(loan, 100), 1);
    EXPECT_EQ(memLoanGetSlot(loan)->capacity, 5888u);
    memLoanReturn(loan);

    MemoryLoanImp* next = memBankTakeLoan(bank_, 2944);
    EXPECT_EQ(next->slot, 0);
    EXPECT_EQ(memLoanGetMemory(next), bytes);
    EXPECT_EQ(memLoanGetSlot(next)->capacity, 5888u);
    EXPECT_EQ(bank_->slotCount, 8);
}

TEST_F(MemoryBankTest, SlotCountBelowOneStillLends) {
    memBankInit(0, bank_);
    MemoryLoanImp* a = memBankTakeLoan(bank_, 8);
    MemoryLoanImp* b = memBankTakeLoan(bank_, 8);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a->slot, b->slot);
    memBankDestroy(nullptr);
}

TEST_F(MemoryBankTest, PrintReportsLoansWithTheirAge) {
    memBankInit(4, bank_);
    memBankTakeLoan(bank_, 10);
    g_counter += 25000;   // 2.5 seconds
    testing::internal::CaptureStdout();
    memBankPrint(bank_);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Loan record begin\n"
              "Loan age is 0\n"
              "Loan time was 2.500000 seconds ago\n"
              "Loan record end\n"
              "\n"
              "There are 1 active loans\n"
              "The bank can have up to 4 outstanding loans\n"
              "The last allocation age is 1\n");
}

TEST_F(MemoryBankTest, SelfTestPrintsEveryStep) {
    auto loanRecord = [](int age) {
        return "Loan record begin\nLoan age is " + std::to_string(age) +
               "\nLoan time was 0.000000 seconds ago\nLoan record end\n\n";
    };
    auto summary = [](int loans) {
        return "There are " + std::to_string(loans) +
               " active loans\nThe bank can have up to 4 outstanding loans\n"
               "The last allocation age is 3\n";
    };
    testing::internal::CaptureStdout();
    memBankTest();
    std::string out = testing::internal::GetCapturedStdout();
    // Loan 1 leaves by the last entry (loan 3) taking its place in the list.
    EXPECT_EQ(out,
              "Taking out loan 1\nTaking out loan 2\nTaking out loan 3\n\n"
              "Got loan 1 successfully\nGot loan 2 successfully\nGot loan 3 successfully\n\n"
              "Filling loan 1 memory\nMemory write test succeeded\n"
              "Filling loan 2 memory\nMemory write test succeeded\n\n" +
                  loanRecord(0) + loanRecord(1) + loanRecord(2) + summary(3) +
                  "\nFreeing loan 1\n" + loanRecord(2) + loanRecord(1) + summary(2) +
                  "\nFreeing loan 2\n" + loanRecord(2) + summary(1));
}

}  // namespace
