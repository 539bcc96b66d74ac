// Fuzzes the raw-data decoder with any token and any byte count, tolerant or strict.
//
// The first byte's bit 0 picks tolerant mode and the next byte is the count of bytes to
// decode; the rest is the token. Nothing is written past the count; a strict decode that
// succeeds gives bytes whose encoding decodes to them again; and any bytes (the token's own,
// taken as data) survive encoding and strict decoding.
#include "core/stuffbuff.h"
#include "file/file.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr unsigned char kGuard = 0xA5;

std::string encode(const unsigned char* bytes, int count) {
    StuffBuff buffer{};
    growBufInit(0, &buffer);
    FileWrapper* out = fileOpenStuffBuff(&buffer);
    parserEncodeRaw(count, out, bytes);
    std::string text = buffer.text ? std::string(buffer.text, size_t(buffer.length)) : "";
    x_fclose(out);
    growBufFree(&buffer);
    return text;
}

// Decodes into count bytes followed by guard bytes, which must stay as they are.
bool decode(const std::string& token, int count, bool tolerant, std::vector<unsigned char>* out) {
    out->assign(size_t(count) + 8, kGuard);
    bool ok = parserDecodeRaw(out->data(), nullptr, token.c_str(), count, tolerant);
    for (size_t i = size_t(count); i < out->size(); ++i)
        fuzz::check((*out)[i] == kGuard);
    out->resize(size_t(count));
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorSetCallback(fuzz::quiet);
    fuzz::quietConsole();
    if (size < 2 || size > (1u << 14)) return 0;
    const bool tolerant = data[0] & 1;
    const int count = data[1];
    // A token holds no NUL: the text stops at the first.
    std::string token(reinterpret_cast<const char*>(data) + 2, size - 2);
    token.resize(std::strlen(token.c_str()));

    std::vector<unsigned char> bytes;
    if (decode(token, count, tolerant, &bytes) && !tolerant) {
        std::vector<unsigned char> again;
        fuzz::check(decode(encode(bytes.data(), count), count, false, &again));
        fuzz::check(again == bytes);
    }

    std::vector<unsigned char> back;
    fuzz::check(decode(encode(data + 2, int(size - 2)), int(size - 2), false, &back));
    fuzz::check(std::memcmp(back.data(), data + 2, size - 2) == 0);
    parserClearErrorFlag();
    return 0;
}
