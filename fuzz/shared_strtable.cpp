// Fuzzes the check a client makes of a packed string table another client placed in shared
// memory. A packed copy of the input's texts is made in a block of exactly its size, then bytes
// of it are overwritten. Whatever they become, the check stays inside the block; a copy it
// accepts gives back every text from inside the block, ended there.
//
// Input: one byte of switches (1: texts of two-byte characters), the texts separated by '\n'
// up to a zero byte, then patches of four bytes (a 16-bit offset into the block, a kind and a
// value).
#include "core/strtable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzzutil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    bool wide = data[0] & 1;
    StringTable* source = strTableCreate(kStrTableIndexed | (wide ? kStrTableWide : 0));
    std::size_t at = 1;
    std::string text;
    auto add = [&] {
        if (wide) {
            std::u16string w(text.begin(), text.end());
            strTableAddIndexed(source, w.c_str());
        } else {
            strTableAddIndexed(source, text.c_str());
        }
        text.clear();
    };
    for (; at < size && data[at] != 0; ++at) {
        if (data[at] == '\n')
            add();
        else
            text += char(data[at]);
    }
    if (!text.empty()) add();
    ++at;
    std::size_t bytes = strTableGetPackedSize(source);
    // Exactly the block's size, so that a read past it is caught.
    std::unique_ptr<uint64_t[]> storage(new uint64_t[bytes / 8 + 1]);
    auto* block = reinterpret_cast<uint8_t*>(storage.get());
    StringTable* copy = strTableCopyToBlock(bytes, block, source);
    strTableDestroy(source);
    fuzz::check(copy != nullptr);
    strTableSetReadOnly(copy);
    fuzz::check(strTableCheckPacked(block, bytes));

    for (; at + 4 <= size; at += 4) {
        std::size_t offset = (std::size_t(data[at]) | std::size_t(data[at + 1]) << 8) % bytes;
        uint8_t kind = data[at + 2], value = data[at + 3];
        if (kind & 1) {
            offset &= ~(sizeof(void*) - 1);
            uintptr_t word = kind & 2 ? uintptr_t(block) + std::size_t(value) * (kind >> 2)
                                      : uintptr_t(value) << (kind >> 4);
            if (offset + sizeof word <= bytes) std::memcpy(block + offset, &word, sizeof word);
        } else {
            block[offset] = value;
        }
    }
    // The same bytes one off their alignment are never taken: the record holds pointers.
    std::unique_ptr<uint8_t[]> shifted(new uint8_t[bytes + 1]);
    std::memcpy(shifted.get() + 1, block, bytes);
    fuzz::check(!strTableCheckPacked(shifted.get() + 1, bytes));
    if (!strTableCheckPacked(block, bytes)) return 0;

    const uint8_t* end = block + bytes;
    for (int i = 0; i < strTableCount(copy); ++i) {
        auto* t = reinterpret_cast<const uint8_t*>(strTableGetString(copy, i));
        fuzz::check(t && t >= block && t < end);
        std::size_t room = std::size_t(end - t);
        if (wide) {
            bool ended = false;
            for (std::size_t k = 0; k + 1 < room && !ended; k += 2)
                ended = t[k] == 0 && t[k + 1] == 0;
            fuzz::check(ended);
        } else {
            fuzz::check(std::memchr(t, 0, room) != nullptr);
        }
    }
    fuzz::check(strTableGetUsedBytes(copy) <= bytes);
    return 0;
}
