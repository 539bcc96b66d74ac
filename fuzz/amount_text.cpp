// Fuzzes the amount prompt's reading of its field: any typed text gives an amount within the
// prompt's limits, and the amount written back in the field's form reads as itself.
#include "fuzzutil.h"
#include "widgets/uiamountprompt.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the limits as the prompt sets them: 1 .. max, or max .. 1.
    const int max = int(data[0]) * 64 + int(data[1]) - 100;
    const int lo = max < 1 ? max : 1, hi = max < 1 ? 1 : max;
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    const int amount = amountPromptParse(text.c_str(), lo, hi);
    fuzz::check(amount >= lo && amount <= hi);
    char shown[16];
    amountPromptFormat(amount, shown, sizeof shown);
    fuzz::check(amountPromptParse(shown, lo, hi) == amount);
    return 0;
}
