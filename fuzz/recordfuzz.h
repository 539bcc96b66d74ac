// Shared by the fuzz programs over parse-table records: the token types' readers of bin-file
// bytes and of packets driven one row at a time, and an allocator that counts what a deep copy
// into one block asks for (a copy must take exactly the bytes the record measures).
#pragma once

#include "core/simplebuf.h"
#include "fuzzutil.h"
#include "net/packet.h"
#include "textparser/parserbin.h"
#include "textparser/textparser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace fuzz {

struct CountingArena {
    size_t total = 0;
    std::vector<void*> blocks;
    static void* allocate(void* self, size_t size) {
        auto* arena = static_cast<CountingArena*>(self);
        arena->total += size;
        arena->blocks.push_back(std::calloc(1, size ? size : 1));
        return arena->blocks.back();
    }
    CountingArena() = default;
    CountingArena(const CountingArena&) = delete;
    CountingArena& operator=(const CountingArena&) = delete;
    ~CountingArena() {
        for (void* b : blocks)
            std::free(b);
    }
};

// Each of the table's first rows rows reads its binary form in turn until one fails.
inline void readRowsBinary(const ParseTableRow* table, int rows, void* rec, const uint8_t* data,
                           size_t size) {
    SimpleBuf* in = SimpleBufSetData(data, size);
    int bytes = 0;
    for (int row = 0; row < rows; ++row)
        if (!tokenWalker(table[row].type).readbin(in, table, row, rec, 0, &bytes)) break;
    check(bytes >= 0 && size_t(bytes) <= size);
    SimpleBufClose(in);
}

// The bytes as a received packet of id 5; each row reads its wire form in turn (absolute
// values unless deltas), with receive-id slots when asked, released afterwards.
inline void readRowsPacket(const ParseTableRow* table, int rows, void* rec, const uint8_t* data,
                           size_t size, bool deltas, bool slots) {
    Packet* pkt = pktCreate(__FILE__, __LINE__);
    while (pkt->stream.capacity < size)
        pktGrowBuffer(&pkt->stream);
    if (size) std::memcpy(pkt->stream.data, data, size);
    pkt->stream.size = uint32_t(size);
    pkt->stream.bitLength = uint32_t(size * 8);
    bsChangeMode(&pkt->stream, kBsModeRead);
    pkt->id = 5;
    std::vector<ParseRecvSlot> ids(size_t(rows), 0);
    for (int row = 0; row < rows && !pktEnd(pkt); ++row)
        tokenWalker(table[row].type)
            .recvdiff(pkt, table, row, rec, 0, !deltas, slots ? &ids[size_t(row)] : nullptr);
    for (int row = 0; row < rows; ++row)
        tokenWalker(table[row].type).freerecvids(table, row, &ids[size_t(row)]);
    pktFree(pkt);
}

// The record's image as a bin file holds it after the header; every record must have one.
inline std::vector<unsigned char> tableImage(const ParseTableRow* table, const void* rec) {
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    check(ParserWriteBinaryTable(out, table, rec, &bytes, 0, 0));
    std::vector<unsigned char> image(out->data, out->data + out->size);
    SimpleBufClose(out);
    return image;
}

// Reads a record image into rec (initialised by the caller); false when it is refused.
inline bool readTableImage(const ParseTableRow* table, const unsigned char* data, size_t size, void* rec) {
    SimpleBuf* in = SimpleBufSetData(data, size);
    int bytes = 0;
    bool ok = ParserReadBinaryTable(in, table, rec, &bytes);
    SimpleBufClose(in);
    return ok;
}

}  // namespace fuzz
