// Fuzzes the launcher's pipe messages: each input is one message, as the pipe hands it over
// (cut at its first zero byte). The stages and fractions must stay in their ranges.
#include "app/launcher.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzutil.h"
#include "system/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        errorSetCallback(fuzz::quiet);  // answers find no pipe to write to
        fuzz::quietConsole();
        // The stages without the pipe: a fuzz run leaves no socket behind.
        lwcSetDesiredStage(1);
        return true;
    }();
    (void)ready;
    std::string message(reinterpret_cast<const char*>(data), size > kLwcMessageMax ? kLwcMessageMax : size);
    lwcHandleMessage(message.c_str());
    const LwcState* s = lwcState();
    fuzz::check(s->desiredStage >= 1 && s->desiredStage <= kLwcLastStage);
    fuzz::check(s->nextStageFraction >= 0 && s->nextStageFraction <= 1);
    fuzz::check(s->totalFraction >= 0 && s->totalFraction <= 1);
    fuzz::check(s->nextStageEnd == s->nextStageEnd && s->totalEnd == s->totalEnd);  // never NaN
    return 0;
}
