#include "renderer/rdrframe.h"

#include "file/conprint.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"

#include <cstdint>
#include <strings.h>

namespace {

const char* const kNormalMapTestModes[] = {
    "off", "use bumpmap1", "use dxt5nm-multiply1", "use none", "view bumpmap1", "view dxt5nm-multiply1",
    "show test_materials",
};

}  // namespace

int rdrNormalMapTestMode(const char* name) {
    if (!name) return -1;
    constexpr int count = int(sizeof kNormalMapTestModes / sizeof kNormalMapTestModes[0]);
    for (int i = 0; i < count; ++i)
        if (strcasecmp(name, kNormalMapTestModes[i]) == 0) return i;
    if (name[0] >= '0' && name[0] < char('0' + count) && name[1] == '\0') return name[0] - '0';
    return -1;
}

void rdrSetNormalMapTest(const char* name) {
    const int32_t mode = rdrNormalMapTestMode(name);
    if (mode < 0) {
        conPrintf("Invalid normal map test mode: '%s'\n", name ? name : "");
        return;
    }
    rdrQueue(RDRCMD_SET_NORMAL_MAP_TEST, &mode, sizeof mode);
}
