// Fuzzes the requires vocabulary through chareval_EvalString: any text evaluated for a player,
// its pet, a critter or no character at all. Whatever the words, every operator pushes one
// value, the run ends within the evaluator's step bound and nothing outlives it.
//
// The first byte picks the character (low two bits; 3 is none); the rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "charevalfuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    evalfuzz::setUp();
    if (size < 1) return 0;
    const int who = data[0] & 3;
    const Character* c = who < 3 ? &evalfuzz::g_characters[who] : nullptr;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    chareval_EvalString(text.c_str(), c, (data[0] & 4) ? "defs/fuzz.powers" : nullptr);
    fuzz::check(!chareval_Running(chareval_GetContext()));
    return 0;
}
