// Fuzzes the profanity word lists: the input up to its first zero byte is read as the word list,
// the rest as the protected-name list; then the checks run over both parts of the input.
#include "font/smfutil.h"
#include "fuzzutil.h"
#include "social/profanity.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::TwoParts input = fuzz::splitAtZero(data, size);
    StashTable set = stashTableCreateWithStringKeys(16, kStashCreateCopyKeys | kStashCreateCaseSensitive, __FILE__, __LINE__);
    std::string words = input.first;
    profanityReadWords(set, words.data());
    std::vector<std::string> phrases;
    profanityReadPhrases(&phrases, input.rest.c_str());
    for (const std::string& p : phrases) fuzz::check(!p.empty() && p.find_first_of("\r\n") == std::string::npos);
    profanitySetWordSet(set);
    profanitySetPhrases(&phrases);
    for (const std::string* text : {&input.first, &input.rest}) {
        std::string censored = *text;
        profanityCensor(censored.data());
        fuzz::check(std::strlen(censored.c_str()) == std::strlen(text->c_str()));
        profanityCheckText(text->c_str());
        profanityFirstBadWord(text->c_str());
    }
    profanitySetWordSet(nullptr);
    profanitySetPhrases(nullptr);
    stashTableDestroy(set);
    return 0;
}
