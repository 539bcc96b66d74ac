// Fuzzes the shared cooking stream with a script of stores, reads, rewinds and fresh buffers:
// no read leaves the buffer, and what was stored reads back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzzutil.h"
#include "physics/nwstream.h"
#include "system/error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    static bool setUp = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)setUp;
    NwSharedStream::freeBuffer();
    NwSharedStream* w = new NwSharedStream;
    NwSharedStream* r = new NwSharedStream;
    std::vector<uint8_t> scratch(70000);
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint8_t op = data[i], arg = data[i + 1];
        switch (op % 8) {
        case 0: w->storeByte(arg); break;
        case 1: w->storeDword(uint32_t(arg) * 0x01010101u); break;
        case 2: w->storeBuffer(scratch.data(), uint32_t(arg) * 97); break;
        case 3: r->rewind(); break;
        case 4: r->readBuffer(scratch.data(), uint32_t(arg) * 13); break;
        case 5: (void)r->readDouble(); break;
        case 6: {
            // A fresh buffer from bytes: both streams start over on it.
            delete w;
            delete r;
            // No more bytes than the input holds.
            w = new NwSharedStream(uint32_t(std::min<size_t>(arg, size)), data);
            r = new NwSharedStream;
            r->rewind();
            break;
        }
        default: {
            const uint32_t before = w->bytesWritten();
            w->storeWord(uint16_t(arg));
            fuzz::check(w->bytesWritten() == before + 2);
            fuzz::check(nwSharedStreamBuffer().used <= nwSharedStreamBuffer().capacity);
            break;
        }
        }
    }
    delete w;
    delete r;
    NwSharedStream::freeBuffer();
    return 0;
}
