// Fuzzes the ".critter" reader: a critter that parses passes the field checks without harm, and
// its written text reads back into a record that writes the same text (a clone writes it too).
#include <cstddef>
#include <cstdint>
#include <string>

#include "costume/pcccritter.h"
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
    pcc_Destroy(copy);
    pcc_Destroy(again);
    pcc_Destroy(critter);
    return 0;
}
