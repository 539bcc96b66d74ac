// Fuzzes unescaping with arbitrary texts (escaped words arrive in chat relays, demo files and
// command lines), and checks that escaping any bytes and unescaping them gives them back.
#include "fuzzutil.h"
#include "core/stuffbuff.h"
#include "system/textutil.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int length = 0;
    const char* decoded = unescapeStringTemp(text.c_str(), &length);
    if (!decoded || length < 0 || size_t(length) > std::strlen(text.c_str())) __builtin_trap();

    std::string escaped = escapeStringLen(int(size), data);
    const char* back = unescapeStringTemp(escaped.c_str(), &length);
    if (size_t(length) != size || std::memcmp(back, data, size) != 0) __builtin_trap();
    return 0;
}
