// Fuzzes base64 decoding with arbitrary texts, and checks that what it decodes encodes and
// decodes back to the same bytes.
#include "fuzzutil.h"
#include "system/textutil.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    uint8_t* bytes = nullptr;
    int length = -1;
    base64Decode(&bytes, &length, text.c_str());
    if (length < 0 || size_t(length) > std::strlen(text.c_str()) * 3 / 4) __builtin_trap();

    char* encoded = nullptr;
    base64Encode(bytes, &encoded, length);
    uint8_t* again = nullptr;
    int againLength = -1;
    base64Decode(&again, &againLength, encoded);
    if (againLength != length || std::memcmp(again, bytes, size_t(length)) != 0) __builtin_trap();
    std::free(bytes);
    std::free(encoded);
    std::free(again);
    return 0;
}
