// Fuzzes the ".critter" reader: a critter that parses passes the field checks without harm, and
// its written text reads back into a record that writes the same text (a clone writes it too);
// the full check with repairs and the editor's error text then take it without harm.
#include <cstddef>
#include <cstdint>
#include <string>

#include "costume/pcccritter.h"
#include "costume/pccload.h"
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
    PCC_Critter* critter = pcc_ReadText(text.c_str());
    if (!critter) return 0;
    pcc_ValidateFields(critter);
    const std::string written = pcc_WriteText(critter);
    PCC_Critter* again = pcc_ReadText(written.c_str());
    fuzz::check(again != nullptr);
    fuzz::check(pcc_WriteText(again) == written);
    PCC_Critter* copy = pcc_Clone(again);
    fuzz::check(pcc_WriteText(copy) == written);
    uint32_t repaired = 0;
    const uint32_t flags = pcc_ValidateCritter(nullptr, copy, true, &repaired);
    std::string errors;
    pcc_FormatErrors(errors, copy, flags | repaired, true, "architect");
    pcc_Destroy(copy);
    pcc_Destroy(again);
    pcc_Destroy(critter);
    return 0;
}
