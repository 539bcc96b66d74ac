// The two vision phase name lists: tables, loading and the size check.
#include "character/visionphases.h"

#include <cstddef>
#include <cstdio>

#include "character/defnames.h"
#include "core/earray.h"
#include "system/error.h"
#include "textparser/parserload.h"
#include "textparser/textparser.h"

namespace {

// Loads two lists of vision phase names through one shared parse table into two globals, and
// reports an ordinary list that has outgrown a 32-bit mask.
constexpr char kPath[] = "defs/visionPhases.def";
constexpr char kExclusivePath[] = "defs/visionPhasesExclusive.def";

bool loadNames(const char* path, VisionPhaseNames* names) {
    char binName[kDefBinNameSize];
    std::snprintf(binName, sizeof binName, "%s", makeBinName(path));
    return ParserLoadFilesShared(binName, names, makeSharedName(binName), nullptr, path, 0,
                                 ParseVisionPhaseNames, sizeof *names, nullptr, nullptr, nullptr,
                                 nullptr);
}

}  // namespace

const ParseTableRow ParseVisionPhaseNames[] = {
    {"VisionPhaseName", TOK_FIXEDSTRING | INDIRECT | EARRAY,
     offsetof(VisionPhaseNames, ppchNames), 0, nullptr, 0},
    {},
};

VisionPhaseNames g_VisionPhaseNames;
VisionPhaseNames g_VisionPhaseNamesExclusive;

// Exactly 32 names pass and 33 fail; a null list passes. The report names kPath, so it fits the
// ordinary list only.
bool visionphases_Check(const VisionPhaseNames* names) {
    if (names && eaSize(&names->ppchNames) > kVisionPhaseMax) {
        errorFilenamef(kPath, "Too many vision phases in definition file!");
        return false;
    }
    return true;
}

// The &= operator does not short-circuit, so the exclusive list is still loaded after the ordinary
// one fails; the answer is true only when all three steps succeed.
bool load_VisionPhaseNames() {
    bool ok = loadNames(kPath, &g_VisionPhaseNames);
    ok &= visionphases_Check(&g_VisionPhaseNames);
    ok &= loadNames(kExclusivePath, &g_VisionPhaseNamesExclusive);
    return ok;
}
