// Fences for a handshake in which one side passes often and the other seldom: process-wide
// barriers from the kernel.
#include "platform/fence.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fence_detail {
std::atomic<bool> g_heavyWorks{false};
std::atomic<unsigned> g_fenceWord{0};
}  // namespace fence_detail

namespace {

bool membarrier(int cmd) { return syscall(__NR_membarrier, cmd, 0u, 0) == 0; }

}  // namespace

void fenceHeavy() {
    if (membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED)) return;
    // Not registered yet (the first call), or not offered by this kernel. Until the flag is set
    // every fenceLight is a full fence, so a full fence here pairs with any of them.
    if (membarrier(MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED) && membarrier(MEMBARRIER_CMD_PRIVATE_EXPEDITED)) {
        fence_detail::g_heavyWorks.store(true, std::memory_order_relaxed);
        return;
    }
    fenceFull();
}
