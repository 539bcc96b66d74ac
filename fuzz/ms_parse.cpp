// Fuzzes the ".ms" message-file parser with any text: every line loads or is refused alone,
// every loaded message formats, and the bin written from the store reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/simplebuf.h"
#include "core/stashtable.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "system/log.h"

namespace {

std::string formatted(MessageStore* store, const char* key, int flags) {
    char buffer[4096];
    msPrintfEx(store, buffer, sizeof buffer, key, nullptr, flags);
    return buffer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorSetCallback(fuzz::quiet);
    fuzz::quietConsole();
    logSetCallback([](int, const char*) {});
    if (size > (1u << 20)) return 0;
    // The first byte picks the store kind; the rest is the file.
    bool twoTexts = size && (data[0] & 1);
    std::string text(reinterpret_cast<const char*>(data) + (size ? 1 : 0), size ? size - 1 : 0);
    text = text.c_str();  // the file layer hands over text cut at its first zero byte

    MessageStore* store = msCreate(false);
    store->twoTexts = twoTexts;
    initMessageStore(store, 0, nullptr);
    fuzz::check(messageStoreParseFile(store, 0, text.c_str(), "fuzz.ms"));

    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    fuzz::check(msWriteBin(store, out));
    MessageStore* copy = msCreate(false);
    SimpleBuf* in = SimpleBufSetData(out->data, out->size);
    bool read = msReadBin(copy, in);
    fuzz::check(read == (msMessageCount(store) > 0));

    StashTableIterator it;
    StashElement element;
    stashGetIterator(store->messages, &it);
    while (stashGetNextElement(&it, &element)) {
        const char* key = static_cast<const char*>(stashElementGetKey(element));
        fuzz::check(formatted(store, key, 0) == formatted(copy, key, 0));
        if (twoTexts) formatted(store, key, MSPRINTF_SECOND_TEXT);
    }
    SimpleBufClose(in);
    SimpleBufClose(out);
    destroyMessageStore(copy);
    destroyMessageStore(store);
    return 0;
}
