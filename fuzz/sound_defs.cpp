// Fuzzes the sound instance-group definitions as the parser reads them: every group read has a
// name field and a list that can be walked, and the set frees cleanly.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/earray.h"
#include "fuzzutil.h"
#include "program/sounddefs.h"
#include "sound/sndfiles.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {
volatile size_t g_sink;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    SoundDefs defs{};
    ParserReadText(text.c_str(), ParseSoundDefs, &defs);
    for (int g = 0; g < eaSize(&defs.groups); ++g) {
        const SoundInstanceGroup* group = defs.groups[g];
        fuzz::check(group != nullptr);
        for (int i = 0; i < eaSize(&group->sounds); ++i) g_sink = g_sink + (group->sounds[i] ? std::strlen(group->sounds[i]) : 0);
    }
    StructClearFields(ParseSoundDefs, &defs);
    return 0;
}
