// Fuzzes the formatted-text utilities over any bytes: escaping then decoding gives the input
// back, encoding and decoding stay in bounds, and the profanity filter keeps a text's length.
#include "font/smfutil.h"
#include "badwords.h"
#include "fuzzutil.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    fuzz::check(smfDecodeEntities(smfEscapeForDisplay(input)) == input);
    (void)smfDecodeEntities(smfEncodeSpaces(input));

    profanitySetWordSet(fuzz::badWords());
    const std::vector<std::string> phrases = {"zorp", "blurgle", ""};
    profanitySetPhrases(&phrases);
    std::string text(input.c_str());  // up to the first zero byte
    const size_t length = text.size();
    (void)profanityCheckText(text.c_str());
    (void)profanityFirstBadWord(text.c_str());
    profanityCensor(text.data());
    fuzz::check(std::strlen(text.c_str()) == length);
    return 0;
}
