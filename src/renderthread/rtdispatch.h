// The render thread's dispatch of commands 3 to 121 through one table; every other id, and an
// id without a case, does nothing.
#pragma once

void rtDispatchCommand(int id, void* payload);
// Whether an id has a case (tests).
bool rtCommandHasCase(int id);
