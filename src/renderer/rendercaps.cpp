// The capability facts the reports read.
#include "renderer/rendercaps.h"

void rdrCapsFacts(RenderCapsFacts* out) { *out = RenderCapsFacts{}; }
