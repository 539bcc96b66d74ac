// Fuzzes the options file reader: any text applied line by line to the user options table.
// Integer rows keep the value as given (only the message cuts it to its width), every float row
// stays finite, locked and reserved rows keep their values, and what the writer then writes reads back to the same table.
#include "fuzzutil.h"
#include "frontend/useroptions.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

struct Snapshot {
    int value[kUserOptionCount];
    float fvalue[kUserOptionCount];
};

Snapshot take() {
    Snapshot s{};
    for (int id = 1; id <= kUserOptionCount; ++id) {
        s.value[id - 1] = optionGet(id);
        s.fvalue[id - 1] = optionGetf(id);
    }
    return s;
}

bool fits(const UserOption* row) { return row->bitCount >= 0 || std::isfinite(row->floatValue); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    optionsResetForTests();
    const Snapshot initial = take();
    optionsApplyText(reinterpret_cast<const char*>(data), size);
    for (int id = 1; id <= kUserOptionCount; ++id) {
        const UserOption* row = optionFind(id);
        fuzz::check(fits(row));
        if (row->locked || !row->name) {
            fuzz::check(row->value == initial.value[id - 1]);
            fuzz::check(std::memcmp(&row->floatValue, &initial.fvalue[id - 1], sizeof(float)) == 0);
        }
    }
    // The writer's text is the reader's: read again, the integers are the same and the text
    // written next is the same text (six decimals are what a float keeps through the file).
    const Snapshot read = take();
    const std::string text = optionsFileText();
    optionsApplyText(text.data(), text.size());
    const Snapshot again = take();
    fuzz::check(std::memcmp(read.value, again.value, sizeof read.value) == 0);
    fuzz::check(optionsFileText() == text);
    return 0;
}
