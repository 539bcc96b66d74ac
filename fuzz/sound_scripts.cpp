// Fuzzes sound scripts as map data names and holds them: the name up to the first zero byte,
// the script text after it. A name taken as safe never leaves the script folder; every entry
// parsed has at most 32 names and a current name among them; the timing and the merge of its
// entries run without fault.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzzutil.h"
#include "sound/sndambient.h"

namespace {

bool hasParentStep(const std::string& name) {
    size_t start = 0;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '/' || name[i] == '\\') {
            if (i - start == 2 && name[start] == '.' && name[start + 1] == '.') return true;
            start = i + 1;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const fuzz::TwoParts in = fuzz::splitAtZero(data, size);
    const std::string name = in.first;
    if (sndScriptNameIsSafe(name.c_str())) {
        fuzz::check(!name.empty() && name[0] != '/' && name[0] != '\\');
        fuzz::check(!(name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':'));
        fuzz::check(!hasParentStep(name));
    }
    std::string errors;
    std::vector<SoundScriptEntry> entries = sndParseScript(in.rest.c_str(), &errors);
    std::vector<AmbientCandidate> list;
    for (SoundScriptEntry& e : entries) {
        fuzz::check(e.names.size() <= size_t(kSndScriptMaxNames));
        fuzz::check(e.names.empty() || e.current < e.names.size());
        fuzz::check(e.kind == kSndScriptPeriodic || e.kind == kSndScriptWindow);
        for (float hour : {0.0f, 3.5f, 12.0f, 23.9f}) sndScriptIsDue(e, hour);
        if (e.names.empty()) continue;
        AmbientCandidate c;
        c.tracker = &e;
        c.entry = &e;
        c.name = e.names[e.current];
        c.volume = e.volume;
        c.position[0] = e.radius;
        list.push_back(c);
    }
    const float listener[3] = {0.0f, 0.0f, 0.0f};
    sndAmbientMerge(list, listener);
    sndAmbientSort(list);
    fuzz::check(list.size() <= entries.size());
    return 0;
}
