// Fuzzes the ".types" parameter-type parser with any text over a small store: declarations
// attach or are refused, and the declared parameters survive the bin.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/arrayold.h"
#include "core/language/msgstore.h"
#include "core/simplebuf.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "system/log.h"

namespace {

// Fixed messages give the declarations something to attach to: Greet with its v_, p_ and l_
// variants, and Count, whose braces hold a choice on N.
constexpr char kMessages[] =
    "\"Greet\", \"Hello {Hero}\"\r\n\"v_Greet\", \"Hail {Hero}\"\r\n\"p_Greet\", \"x\"\r\n\"l_Greet\", \"y\"\r\n"
    "\"Count\", \"{N=1 item|items}\"\r\n";

// A missing entry and an entry without parameters both give 0, so the comparison below treats them
// alike.
int paramCount(MessageStore* store, const char* key) {
    MessageEntry* entry = msFindEntry(store, key);
    return entry && entry->params ? entry->params->count : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorSetCallback(fuzz::quiet);
    fuzz::quietConsole();
    logSetCallback([](int, const char*) {});
    if (size > (1u << 20)) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    // Cuts the text at its first NUL, since the parser gets a plain C string with no length.
    text = text.c_str();

    MessageStore* store = msCreate(false);
    initMessageStore(store, 0, nullptr);
    msLoadFromMemory(store, kMessages);
    // The call must succeed on any text; a bad declaration may not fail the whole read.
    fuzz::check(msReadTypesFromMemory(store, text.c_str()));

    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    fuzz::check(msWriteBin(store, out));
    MessageStore* copy = msCreate(false);
    SimpleBuf* in = SimpleBufSetData(out->data, out->size);
    fuzz::check(msReadBin(copy, in));
    for (const char* key : {"Greet", "v_Greet", "p_Greet", "l_Greet", "Count"}) {
        // Compares how many parameters each key has, not their names or types.
        fuzz::check(paramCount(store, key) == paramCount(copy, key));
    }
    SimpleBufClose(in);
    SimpleBufClose(out);
    destroyMessageStore(copy);
    destroyMessageStore(store);
    return 0;
}
