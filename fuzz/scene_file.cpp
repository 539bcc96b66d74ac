// Fuzzes the scene-file loader over arbitrary file contents: whatever the file holds, the scene
// ends with its after-rules applied: no zero MaxHeight, no half-named swap.
#include "world/scene.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/earray.h"
#include "fuzzutil.h"
#include "system/error.h"

namespace {

bool named(const char* text) {
    return text && *text;
}

void checkSwaps(SceneSwap** list) {
    for (int i = 0; i < eaSize(&list); ++i)
        fuzz::check(named(list[i]->source) && named(list[i]->dest));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 16)) return 0;
    static const std::string file =
        (fuzz::tempPath("vtr_fuzz_scene.txt")).string();
    static const std::string path = "/" + file;  // the file layer's form of an absolute disk path
    static bool setUp = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)setUp;
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    sceneLoad(path.c_str());
    const SceneSettings* s = sceneSettings();
    fuzz::check(s->maxHeight != 0);
    checkSwaps(s->texSwaps);
    checkSwaps(s->materialSwaps);
    return 0;
}
