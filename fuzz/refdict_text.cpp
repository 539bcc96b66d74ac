// Fuzzes reference texts (data files carry them, optionally behind a version prefix): every
// text sets a handle whose text reads back the same, and clearing it leaves nothing behind.
#include "core/estring.h"
#include "core/refdict.h"
#include "fuzzutil.h"
#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// Nothing is ever loaded: every reference waits for its referent.
void* findNothing(const void*) { return nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RefDictionary* dictionary = [] {
        errorSetCallback(fuzz::quiet);
        return refGetDictionary(refRegisterStringDictionary("FuzzTexts", findNothing, false));
    }();
    static RefDictionary* nullDictionary = refGetDictionary(kRefNullDictionaryName);
    std::string input(reinterpret_cast<const char*>(data), size);
    const char* text = input.c_str();   // stops at the first zero byte, as a parsed field does
    int version = -1;
    const char* rest = text;
    if (refParseVersionPrefix(&rest, &version)) {
        fuzz::check(rest > text && *rest == '_' && version >= 0);
    } else {
        fuzz::check(rest == text && version == 0);
    }

    void* handle = nullptr;
    fuzz::check(refSetHandleFromText(dictionary, rest, &handle));
    char* back = nullptr;
    fuzz::check(refHandleToText(&back, &handle));
    fuzz::check(std::strcmp(back, rest) == 0);
    estrDestroy(&back);
    refClearHandle(&handle);
    fuzz::check(!refHandleIsSet(&handle));
    fuzz::check(refLookupReferent(dictionary, rest) == nullptr);

    void* other = nullptr;
    fuzz::check(!refSetHandleFromText(nullDictionary, text, &other));
    fuzz::check(!refHandleIsSet(&other));
    return 0;
}
