// The capability facts the reports read, from the render thread's record after its flush.
#include "renderer/rendercaps.h"

#include "renderthread/rtcaps.h"
#include "renderthread/rtwin.h"
#include "system/strprintf.h"

void rdrCapsFacts(RenderCapsFacts* out) {
    *out = RenderCapsFacts{};
    out->flags = rdr_caps.rdrCapsFlags;
    out->chip = rdr_caps.chip;
    const RtGlStrings& strings = rtGlStrings();
    bufPrintf(out->glVendor, sizeof out->glVendor, "%s", strings.vendor);
    bufPrintf(out->glRenderer, sizeof out->glRenderer, "%s", strings.renderer);
    bufPrintf(out->glVersion, sizeof out->glVersion, "%s", strings.version);
}
