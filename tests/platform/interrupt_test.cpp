// Console interrupts: the handlers run, the last added first, and the signal then ends the
// process as it would have; a signal the process ignores stays ignored.
#include "platform/interrupt.h"

#include "support/child.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Checks interrupt handling in child processes, because the raised signal may end the process and
// added handlers would otherwise stay in the test runner. The child adds handlers that write to
// stderr and raises a signal; the parent then compares exit code and output. Small codes returned
// by the child mark a step that went wrong.
void first() { std::fputs("first handler\n", stderr); }
void second() { std::fputs("second handler\n", stderr); }

TEST(Interrupt, HandlersRunLastAddedFirstAndTheSignalThenEndsTheProcess) {
    for (int signo : {SIGINT, SIGTERM, SIGHUP}) {
        vtrtest::ProcessResult r = vtrtest::runChild([signo] {
            if (!interruptAddHandler(first) || !interruptAddHandler(second)) return 2;
            std::raise(signo);
            sleep(10);
            return 3;
        });
        // Death by a signal is expected as 128 plus its number: SIGINT is 2, so 130.
        EXPECT_EQ(r.exitCode, 128 + signo) << r.err;
        EXPECT_EQ(r.err, "second handler\nfirst handler\n");
    }
}

TEST(Interrupt, AnIgnoredSignalStaysIgnored) {
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        // Must come before the handler is added, which has to leave the ignored signal alone.
        std::signal(SIGHUP, SIG_IGN);
        if (!interruptAddHandler(first)) return 2;
        std::raise(SIGHUP);
        usleep(50000);
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

TEST(Interrupt, TheTableHoldsEightHandlers) {
    vtrtest::ProcessResult r = vtrtest::runChild([] {
        // The same function takes a new slot each time; duplicates are not merged.
        for (int i = 0; i < kInterruptHandlersMax; ++i)
            if (!interruptAddHandler(first)) return 2;
        return interruptAddHandler(first) || interruptAddHandler(nullptr) ? 3 : 0;
    });
    EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
