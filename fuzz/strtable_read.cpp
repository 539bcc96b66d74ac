// Fuzzes the string-table reader with arbitrary bytes (the tables come from message-store files)
// and checks that whatever it accepts writes back to the same bytes.
#include "fuzzutil.h"
#include "core/simplebuf.h"
#include "core/strtable.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SimpleBuf* in = SimpleBufSetData(data, size);
    StringTable* table = strTableRead(in);
    if (table) {
        SimpleBuf* out = SimpleBufOpenWrite(nullptr);
        size_t written = strTableWrite(out, table);
        if (written != in->position || std::memcmp(out->data, data, written) != 0) std::abort();
        // Texts of a read table can be added again: growth goes to blocks of its own.
        for (int i = 0, n = strTableCount(table); i < n; ++i)
            strTableAdd(table, strTableGetString(table, i));
        SimpleBufClose(out);
        strTableDestroy(table);
    }
    SimpleBufClose(in);
    return 0;
}
