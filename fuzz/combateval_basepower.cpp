// Fuzzes the combat vocabulary through combateval_EvalBasePower: the input's words (split at
// blanks and line ends, at most 200) run with a player as the source, a critter as the target
// and one of the dictionary's powers, or none. Every operator pushes one value and the run ends
// within the evaluator's step bound.
//
// The first byte picks the power (bit 0: none, bit 1: the second) and whether the source is
// set (bit 2); the rest is the words.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "charevalfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    evalfuzz::setUp();
    if (size < 1) return 0;
    const BasePower* power = (data[0] & 1) ? nullptr : g_PowerDictionary.ppPowers[(data[0] >> 1) & 1];
    Entity* source = (data[0] & 4) ? nullptr : evalfuzz::entity(0);
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> words;
    std::string word;
    for (char ch : text) {
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += ch;
        }
        if (words.size() == 200) break;
    }
    if (!word.empty() && words.size() < 200) words.push_back(word);
    const char** list = nullptr;
    for (const std::string& w : words) eaPush(&list, w.c_str());
    combateval_EvalBasePower(source, nullptr, power, list);
    fuzz::check(!chareval_Running(combateval_GetContext()));
    eaDestroy(&list);
    return 0;
}
