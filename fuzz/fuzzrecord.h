// Shared by the fuzz programs of definition files: one record read from its text form or from
// the binary image a cache holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/simplebuf.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"

namespace fuzz {

inline bool readRecord(const ParseTableRow* table, bool binary, const uint8_t* data, size_t size, void* rec) {
    if (!binary) {
        const std::string text(reinterpret_cast<const char*>(data), size);
        return ParserReadText(text.c_str(), table, rec);
    }
    SimpleBuf* in = SimpleBufSetData(data, size);
    int bytes = 0;
    const bool ok = ParserReadBinaryTable(in, table, rec, &bytes);
    SimpleBufClose(in);
    return ok;
}

}  // namespace fuzz
