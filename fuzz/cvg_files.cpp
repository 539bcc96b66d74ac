// Fuzzes the ".cvg" reader: a group that parses passes the name checks without harm, and its
// written text reads back into a group that writes the same text; the full check, the level
// range and adding it to the group list (then emptied) take it without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "costume/customvillaingroup.h"
#include "costume/cvgload.h"
#include "fuzzutil.h"
#include "system/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CustomVillainGroup* group = cvg_ReadText(text.c_str());
    if (!group) return 0;
    cvg_ValidateNames(group);
    const std::string written = cvg_WriteText(group);
    CustomVillainGroup* again = cvg_ReadText(written.c_str());
    fuzz::check(again != nullptr);
    fuzz::check(cvg_WriteText(again) == written);
    uint32_t out = 0;
    cvg_Validate(again, nullptr, true, &out);
    int low = 0, high = 0;
    cvg_LevelRange(again, &low, &high);
    cvg_AddLoaded(again);
    cvg_FreeAll();
    cvg_Destroy(again);
    cvg_Destroy(group);
    return 0;
}
