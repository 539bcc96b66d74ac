// Real-time scheduling of the audio thread.
#include "platform/media/audiothread.h"

#include <pthread.h>
#include <sched.h>

int audioThreadRaisePriority() {
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}
