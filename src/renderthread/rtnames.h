// Inside the render thread: the pools of GL texture and buffer names.
#pragma once

// Both pools empty again (a new queue, tests).
void rtNamePoolsReset();
