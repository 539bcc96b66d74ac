// Fuzzes the map server's sound commands as they reach the sound system: a play (name, id,
// volume) or a fade (id, seconds) from the input's bytes, any float included. What is queued
// plays at a volume within 0..1, fades for a time within its bound, and the queue stays bounded.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "file/file.h"
#include "fuzzutil.h"
#include "sound/sndcommands.h"
#include "sound/sndfiles.h"
#include "sound/sound.h"

namespace {

// A sound index of two names in a scratch game folder (the files are never played).
bool setUp() {
    const std::filesystem::path root = fuzz::tempPath("vtr_fuzz_sound_commands");
    std::filesystem::create_directories(root / "data/sound/ogg");
    for (const char* name : {"Veraviri.ogg", "Tovazir_loop.ogg"}) std::ofstream(root / "data/sound/ogg" / name) << "x";
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(root);
    fileDataDirInit();
    sndInit();
    sndStopThread();   // requests stay queued for the checks
    // The index holds the names; libFuzzer reads its corpus from where it was started.
    std::filesystem::current_path(here);
    return true;
}

void drain() {
    for (SoundPlaySpatialInfo* r = sndTakeRequests(); r;) {
        SoundPlaySpatialInfo* next = r->next;
        if (r->sound >= 0) {
            fuzz::check(r->volume >= 0.0f && r->volume <= 1.0f);
        } else {
            fuzz::check(r->innerRadius >= 0.0f && r->innerRadius <= kSndMaxFadeSeconds);
        }
        destroySoundPlaySpatialInfo(r);
        r = next;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    (void)ready;
    if (size > 4096) return 0;
    size_t at = 0;
    auto take = [&](void* out, size_t n) {
        std::memset(out, 0, n);
        const size_t k = std::min(n, size - at);
        std::memcpy(out, data + at, k);
        at += k;
    };
    // Each command: one byte of kind, four of id, four of float, then (plays) a name to a zero byte.
    while (at < size) {
        uint8_t kind = 0;
        int32_t id = 0;
        float value = 0.0f;
        take(&kind, 1);
        take(&id, 4);
        take(&value, 4);
        if (kind & 1) {
            std::string name;
            while (at < size && data[at]) name += char(data[at++]);
            if (at < size) ++at;
            sndServerPlay(name.c_str(), id, value);
        } else {
            // Many fades at once: the queue still ends at its bound.
            for (int i = 0; i < ((kind & 2) ? 5000 : 1); ++i) sndServerFade(id, value);
        }
        fuzz::check(sndQueuedCount() <= kSndStopQueueLimit);
    }
    drain();
    return 0;
}
