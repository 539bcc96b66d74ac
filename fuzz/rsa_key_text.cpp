// Fuzzes the colon-separated hexadecimal key reader (keys come from settings) with arbitrary
// texts, and the account-status key setter that validates them.
#include "fuzzutil.h"
#include "net/rsa.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rsaSetLogHook(fuzz::quiet);
    std::string text(reinterpret_cast<const char*>(data), size);
    uint8_t* bytes = nullptr;
    int length = -1;
    if (rsaOpenSSLToBytes(text.c_str(), &bytes, &length)) {
        if (length < 0 || size_t(length) > std::strlen(text.c_str()) / 2) __builtin_trap();
    } else if (bytes) {
        __builtin_trap();
    }
    std::free(bytes);
    if (rsaSetAccountStatusKey(0, text.c_str())) rsaSetAccountStatusKey(0, nullptr);
    return 0;
}
