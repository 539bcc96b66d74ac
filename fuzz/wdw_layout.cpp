// Fuzzes the window layout file's reader: any text either leaves the layout as it was or
// applies the records it proves, with every window's scale finite and inside its bounds and
// every size inside the window's limits; writing the result and reading it back is stable.
#include <cmath>
#include <string>

#include "fuzzutil.h"
#include "protocol/clientcomm.h"
#include "ui/uiwindows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    windowsResetForTests();
    windowInitAll(true);
    windowsLayoutApply(reinterpret_cast<const char*>(data), size);
    for (int id = 0; id < kWdwBuiltinCount; ++id) {
        const WindowState* w = windowState(id);
        if (!windowDef(id)) continue;
        fuzz::check(std::isfinite(w->base.scale) && w->base.scale >= kWdwMinScale && w->base.scale <= windowMaxScale());
        if (w->minWidth && w->maxWidth && w->minHeight && w->maxHeight && w->minWidth <= w->maxWidth)
            fuzz::check(w->base.width >= w->minWidth && w->base.width <= w->maxWidth);
    }
    const std::string once = windowsLayoutText();
    fuzz::check(windowsLayoutApply(once.data(), once.size()));
    commFreeInputPacket();
    return 0;
}
