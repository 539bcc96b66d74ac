// Modal alerts and questions of the client, with their console fallbacks.
#include "app/winmsg.h"

#include "platform/media/msgbox.h"

#include <cstdio>

void winMsgAlert(const char* text) {
    // The console line comes first: a box may never be seen on a headless machine.
    std::fputs(text, stderr);
    std::fflush(stderr);
    platMessageBox(kAlertCaption, text);
}
