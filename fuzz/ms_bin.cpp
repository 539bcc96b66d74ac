// Fuzzes the message-store bin reader with any bytes: a bin is refused whole or read whole, and
// what is read writes a bin that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/language/msgstore.h"
#include "core/simplebuf.h"
#include "core/stashtable.h"
#include "fuzzutil.h"
#include "system/error.h"

namespace {

// The sizes are compared first, so memcmp never runs past the shorter buffer.
bool sameBytes(const SimpleBuf* a, const SimpleBuf* b) {
    return a->size == b->size && std::memcmp(a->data, b->data, a->size) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorSetCallback(fuzz::quiet);
    SimpleBuf* in = SimpleBufSetData(data, size);
    MessageStore* store = msCreate(false);
    // Any input may be refused, so the result selects the checks and is not itself checked.
    if (msReadBin(store, in)) {
        StashTableIterator it;
        StashElement element;
        stashGetIterator(store->messages, &it);
        while (stashGetNextElement(&it, &element)) {
            const char* key = static_cast<const char*>(stashElementGetKey(element));
            msFindMessage(store, key);
            msEntrySecondText(store, msFindEntry(store, key));
        }
        SimpleBuf* first = SimpleBufOpenWrite(nullptr);
        fuzz::check(msWriteBin(store, first));
        MessageStore* copy = msCreate(false);
        // The second reader is built over the first writer's data, so first stays open until again
        // has been closed.
        SimpleBuf* again = SimpleBufSetData(first->data, first->size);
        fuzz::check(msReadBin(copy, again));
        SimpleBuf* second = SimpleBufOpenWrite(nullptr);
        fuzz::check(msWriteBin(copy, second));
        // Both sides come from msWriteBin, not from the fuzz input, so an accepted bin may differ
        // from the writer's own byte layout. What must hold is that write, read, write gives the
        // same bytes.
        fuzz::check(sameBytes(first, second));
        SimpleBufClose(second);
        SimpleBufClose(again);
        destroyMessageStore(copy);
        SimpleBufClose(first);
    } else {
        // A refusal has to leave both tables null, even when the bad bytes come late in the bin.
        fuzz::check(store->messages == nullptr && store->texts == nullptr);
    }
    destroyMessageStore(store);
    SimpleBufClose(in);
    return 0;
}
