// Reliable delivery: queues, datagrams with piggy-backed acknowledgements, retransmission,
// duplicates, reassembly of split messages and ordered release.
#include "net/netlink.h"

#include "core/earray.h"
#include "core/queue.h"
#include "core/simpleset.h"
#include "net/crypt.h"
#include "net/netlinklist.h"
#include "net/packet.h"
#include "net/sock.h"
#include "net/sockasync.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/osutil.h"
#include "system/rand.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Free places the send queue must have before lnkBatchSend calls the write-ready callback. With a
// limit of 100 the callback runs once 70 or fewer messages are queued.
constexpr int kWriteReadyFreeSlots = 30;
// The budgets count from the start of the datagram, so the eight reserved bytes and the header
// fields ahead of the acknowledgements use part of them. The first id is written without looking
// at the budget.
constexpr int kAckBudgetBytes = 28;
constexpr int kAckBudgetBytesTyped = 192;
// lnkParseHeader sends an idle packet once more than this many acknowledgements wait, so from the
// 127th on, without waiting for outgoing traffic to carry them.
constexpr int kPendingAcksSendAtOnce = 126;
// Headers with fewer acknowledgements than this, so 1 to 9, have their round-trip samples grouped
// as one frame of the ping history.
constexpr int kPingFrameMaxAcks = 10;
// lnkRetransmit steers the throttle rate with these fractions. A rate of 10000 becomes 15000 when
// nothing had to be resent and 9000 after a loss.
constexpr int kRetransmitRateUpNum = 15;
constexpr int kRetransmitRateUpDen = 10;
constexpr int kRetransmitRateDownNum = 9;
constexpr int kRetransmitRateDownDen = 10;
// A run of errors from one address is reported when it is longer than this and another address
// takes over, or when it reaches kErrorRunMax.
constexpr int kErrorRunReport = 12;
constexpr int kErrorRunMax = 1000;
// Shared by deflater and inflater. zlib needs the inflater's window to be at least as large as the
// one used for deflating, so a change here affects both ends of a link.
constexpr int kZlibWindowBits = 15;
// A split message whose pieces stopped coming this long ago is given up: its pieces are lost
// (unreliable ones are never resent) and would otherwise be held for the life of the link.
// Ordered messages are reliable and are never given up: the pieces held were acknowledged,
// so the message could never be whole again, and every later ordered message would wait for
// it for good. The sender resends the missing pieces until they arrive or the link drops.
constexpr uint32_t kSplitGroupExpirySeconds = 60;
// Buffer growth steps are at least a sixteenth of a second apart, 62.5 milliseconds.
constexpr int kGrowthPerSecond = 16;

// Guards g_flushList and the kLinkFlagOnFlushList bit that mirrors membership. The mutex is not
// recursive, so code holding it must not call the add or remove functions.
std::mutex g_flushLock;
NetLink** g_flushList = nullptr;

// Counts refused reliable messages over the whole process. The port of the last report is kept so
// that repeated overflows to the same port print one line.
int g_overflowTotal = 0;
int g_overflowLastPort = -1;

// One record per error kind: the length of the current run from lastAddress, and the total since
// the start.
struct ErrorRun {
    int run;
    int total;
    uint32_t lastAddress;
};
ErrorRun g_errorRuns[kLinkErrKinds];
const char* const kErrorText[kLinkErrKinds] = {"Bad checksum", "Bad packet header (size mismatch)",
                                               "Too large of a packet", "Bad data"};

// Cut to 32 bits, so the value wraps. Elapsed times are taken by unsigned subtraction, which
// survives one wrap: 0x00000010 - 0xFFFFFFF0 gives 0x20. Do not compare two tick values with
// less-than.
uint32_t nowTicks() { return uint32_t(timerCpuTicksScaled64()); }

bool isTyped(const Packet* packet) { return (packet->flags & kPacketFlagTyped) != 0; }
// A split message takes one place of the send queue limit, held by piece 0. This test picks out
// the pieces that neither take nor release a place.
bool isLaterPiece(const Packet* packet) { return packet->siblingCount != 0 && packet->siblingIndex != 0; }

void traceLine(const char* what, const Packet* packet, int line) {
    netLogPrintf(kPacketTraceLevel, "ID: %i, msg: %s, addr: %x, req loc: %s, %i\n", packet->uid, what,
                 netTraceAddress(packet), __FILE__, line);
}

// Rounds up to whole bytes: 8 bits give 1 and 9 bits give 2.
uint32_t streamBytes(const Packet* packet) { return (packet->stream.bitLength + 7) / 8; }

// The zeroed structure makes zlib use its default allocators. The result is null when zlib
// refuses, and pktSend then compresses the packet without a shared stream.
z_stream_s* newDeflater() {
    auto* z = new z_stream_s{};
    if (deflateInit2(z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kZlibWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        delete z;
        return nullptr;
    }
    return z;
}

z_stream_s* newInflater() {
    auto* z = new z_stream_s{};
    if (inflateInit2(z, kZlibWindowBits) != Z_OK) {
        delete z;
        return nullptr;
    }
    return z;
}

// A shell packet over a bit stream that is not a packet's own, so that the header is written
// and read with the packet field operations (raw or typed as the datagram is).
struct StreamShell {
    // The stream is copied in here and copied back by the destructor. While a shell lives, the
    // target is out of date, so positions and lengths must be read from shell.stream.
    Packet shell{};
    BitStream* target;
    StreamShell(BitStream* stream, bool typed) : target(stream) {
        shell.stream = *stream;
        shell.flags = typed ? kPacketFlagTyped : 0;
    }
    ~StreamShell() { *target = shell.stream; }
};

}  // namespace

// ---- link list of flushing links

void lnkAddToFlushList(NetLink* link) {
    std::lock_guard<std::mutex> lock(g_flushLock);
    // Flag and array change together under the lock, so a link is in the list at most once however
    // often packets are queued on it.
    if (link->flags & kLinkFlagOnFlushList) return;
    link->flags |= kLinkFlagOnFlushList;
    eaPush(&g_flushList, link);
}

void lnkRemoveFromFlushList(NetLink* link) {
    std::lock_guard<std::mutex> lock(g_flushLock);
    if (!(link->flags & kLinkFlagOnFlushList)) return;
    link->flags &= ~kLinkFlagOnFlushList;
    eaFindAndRemove(&g_flushList, link);
}

int lnkHasQueuedPackets(NetLink* link) {
    // The unsent tail of a TCP frame counts as well. Without it lnkFlushAll could take the link
    // off the list while half a frame is still waiting.
    return queueGetCount(link->sendQueue) > 0 || queueGetCount(link->resendQueue) > 0 ||
           link->tcpSendRestLength > 0;
}

void lnkFlush(NetLink* link) {
    if (link->socket <= 0) return;
    // While an asynchronous send is pending the link is left alone.
    if (link->ioMode == kNetLinkIoAsynchronous && (link->flags & kLinkFlagAsyncSendPending)) return;
    lnkBatchSend(link);
}

void lnkFlushIfReady(NetLink* link) {
    if (link->flags & kLinkFlagDisconnected) return;
    lnkFlush(link);
}

void lnkFlushAll() {
    NetLink** links = nullptr;
    {
        // The walk runs over a copy because sending happens without the lock, and
        // lnkRemoveFromFlushList below takes that same lock and changes the list. The copy holds
        // plain pointers, so the links have to stay alive until the walk ends.
        std::lock_guard<std::mutex> lock(g_flushLock);
        eaCopy(eaUntyped(&links), eaUntyped(&g_flushList));
    }
    for (int i = 0; i < eaSize(&links); ++i) {
        lnkFlushIfReady(links[i]);
        // A link with something left stays listed and is tried again at the next call.
        if (!lnkHasQueuedPackets(links[i])) lnkRemoveFromFlushList(links[i]);
    }
    eaDestroy(&links);
}

// ---- queueing

int lnkQueueForSend(NetLink* link, Packet** packetRef, int isSiblingPiece) {
    // On success the queue owns the packet and the caller's pointer becomes null. On 0 the pointer
    // is unchanged and the caller still has to free the packet.
    Packet* packet = *packetRef;
    traceLine("queuing packet to send", packet, __LINE__);
    if (!isSiblingPiece) {
        // A limit of 0 means no limit. Later pieces of a split message skip this check, because
        // piece 0 has already taken the place for the whole message.
        if (link->sendQueueLimit != 0 && link->sendQueueCount >= link->sendQueueLimit) {
            // A refused unreliable packet is just dropped. A refused reliable one breaks a promise
            // to the peer, so it marks the link as overflowed and is reported.
            if (packet->flags & kPacketFlagReliable) {
                ++g_overflowTotal;
                link->sendQueueOverflowed = 1;
                const int port = netPortOf(&link->address);
                if (port != g_overflowLastPort) {
                    g_overflowLastPort = port;
                    consolePrintf("Send queue overflow to %s:%d (%d total)!\n", ipToString(link->address.address),
                                  port, g_overflowTotal);
                    netLogPrintf(1, "Overflow(s) adding packet uid: %d to sendQueue to %s:%d, %d total overflows",
                                 packet->uid, ipToString(link->address.address), port, g_overflowTotal);
                }
            }
            traceLine("cannot queue packet", packet, __LINE__);
            return 0;
        }
        ++link->sendQueueCount;
    }
    if (!queuePush(link->sendQueue, packet)) {
        // Gives back the place taken above, so the count matches what the queue holds.
        if (!isSiblingPiece) --link->sendQueueCount;
        traceLine("cannot queue packet", packet, __LINE__);
        return 0;
    }
    // Ids are handed out after the push succeeded, so a refused packet uses up no number. The sent
    // time is filed under the id, which lets lnkHandleAck measure the round trip of packets that
    // are not kept for resending.
    packet->id = packet->wireId = ++link->lastAssignedId;
    packet->flags |= kPacketFlagInSendQueue;
    packet->sendTime = nowTicks();
    sentTimeAdd(&link->sentTimes, int32_t(packet->id), packet->sendTime);
    // The receiver releases ordered messages strictly by consecutive number, so a number must not
    // be spent on a message that was not queued. Later pieces get none here, as the merged message
    // takes the number of piece 0. TCP links need no numbers.
    const uint32_t orderedReliable = kPacketFlagOrdered | kPacketFlagReliable;
    if (link->type == kNetLinkTypeUdp && (packet->flags & orderedReliable) == orderedReliable && !isSiblingPiece &&
        packet->orderedId == 0)
        packet->orderedId = ++link->orderedCounter;
    if (packet->flags & kPacketFlagReliable) ++link->reliablePacketsQueued;
    netLogPrintf(kPacketTraceLevel, "ID: %i, msg: queued packet, OutID: %i, addr: %x, req loc: %s, %i\n",
                 packet->uid, int(packet->id), netTraceAddress(packet), __FILE__, __LINE__);
    *packetRef = nullptr;
    lnkAddToFlushList(link);
    return 1;
}

int pktSend(Packet** packetRef, NetLink* link) {
    // Ownership passes to this function whatever the result: the caller's pointer is cleared at
    // once, and a packet that cannot be queued is freed.
    Packet* packet = *packetRef;
    *packetRef = nullptr;
    if (!packet) return 0;
    if (!link || link->socket <= 0 || link->type == kNetLinkTypeNone || !link->sendQueue) {
        pktFreeTraced(packet, __FILE__, __LINE__);
        return 0;
    }
    // Compression comes before the size check, so the decision to split rests on the bytes that
    // will really travel.
    if ((link->flags & kLinkFlagCompressionAllowed) && (packet->flags & kPacketFlagCompressed)) {
        const uint32_t before = streamBytes(packet);
        const uint32_t orderedReliable = kPacketFlagOrdered | kPacketFlagReliable;
        z_stream_s* deflater = nullptr;
        // One deflater runs through successive messages only where the peer gets all of them in
        // order, since each message then depends on those before it. Other packets are compressed
        // on their own, with a null stream, so that losing one does not spoil the next.
        if (link->type == kNetLinkTypeTcp || (packet->flags & orderedReliable) == orderedReliable) {
            if (!link->deflater) link->deflater = newDeflater();
            deflater = link->deflater;
        }
        bsCompress(&packet->stream, isTyped(packet), deflater);
        if (packet->stream.errorFlags) {
            pktFreeTraced(packet, __FILE__, __LINE__);
            return 0;
        }
        const float ratio = before ? float(streamBytes(packet)) / float(before) : 1.0f;
        // A running average with a weight of one sixteenth for the new value: 0.5 followed by 0.9
        // gives 0.525. A stored 0 means no sample yet, so the first ratio is taken as it is.
        link->compressionRatio =
            link->compressionRatio == 0 ? ratio : 0.9375f * link->compressionRatio + 0.0625f * ratio;
    }
    // The reserve leaves room in the datagram for the header and the acknowledgements that are
    // added when it is built.
    const uint32_t limit =
        uint32_t(packetGetMaxSize() - (isTyped(packet) ? kLinkSplitReserveTyped : kLinkSplitReserve));
    const uint32_t size = streamBytes(packet);
    // The comparison is strict, so a message of exactly the limit goes down the split path as a
    // group of one piece.
    if (size < limit) {
        // The size is read before the hand-over, because the queue owns the packet afterwards.
        const int64_t bytes = size;
        Packet* queued = packet;
        if (!lnkQueueForSend(link, &queued, 0)) {
            traceLine("cannot enqueue packet for send", packet, __LINE__);
            pktFreeTraced(packet, __FILE__, __LINE__);
            return 0;
        }
        link->bytesQueued += bytes;
        return 1;
    }
    traceLine("splitting packets for send", packet, __LINE__);
    const uint32_t group = ++link->siblingGroupCounter;
    // With a limit of 1000 bytes, 2500 bytes give (2500 + 999) / 1000 = 3 pieces of 1000, 1000 and
    // 500 bytes.
    const uint32_t count = (size + limit - 1) / limit;
    const uint32_t totalBits = packet->stream.bitLength;
    int result = 1;
    for (uint32_t i = 0; i < count; ++i) {
        Packet* piece = pktCreate(__FILE__, __LINE__);
        piece->link = link;
        piece->flags = (piece->flags & ~kPacketCopiedFlags) | (packet->flags & kPacketCopiedFlags);
        piece->stream.byteAligned = 0;
        piece->siblingGroupId = group;
        piece->siblingCount = count;
        piece->siblingIndex = i;
        // The start is a multiple of 8 bits, so each piece can be copied from a byte address. Only
        // the last piece may end inside a byte, which lnkMergeSiblings relies on when it joins
        // them.
        const uint32_t startBit = i * limit * 8;
        const uint32_t bits = std::min(limit * 8, totalBits - startBit);
        bsWriteBitsArray(&piece->stream, int(bits), packet->stream.data + startBit / 8);
        const int64_t bytes = streamBytes(piece);
        Packet* queued = piece;
        // A nonzero last argument marks pieces after the first, which take neither a queue place
        // nor an ordered number.
        if (!lnkQueueForSend(link, &queued, i != 0)) {
            traceLine("cannot enqueue packet for send", piece, __LINE__);
            pktFreeTraced(piece, __FILE__, __LINE__);
            result = 0;
            break;
        }
        link->bytesQueued += bytes;
    }
    pktFreeTraced(packet, __FILE__, __LINE__);
    return result;
}

// ---- the datagram

namespace {

// The acknowledgement fields through the shell packet w: see pktWriteAcks.
int writeAcks(Packet* w, const uint32_t* ids, int count, int* lastIndex, int byteBudget) {
    // The ids must be ascending and distinct. After the count comes the first id in 32 bits, then
    // for each later id the gap less one: 5, 6, 9 is written as 5, 0, 2. The result is how many
    // ids were written, which can be below the count already in the stream.
    pktSendBitsPackRaw(w, 1, uint32_t(count));
    if (count == 0) {
        *lastIndex = -1;
        return 0;
    }
    pktSendBitsRaw(w, 32, ids[0]);
    int written = 1;
    for (int i = 1; i < count; ++i) {
        const uint32_t gap = ids[i] - ids[i - 1] - 1;
        const uint32_t bits = bsGetCursorBitPosition(&w->stream) + uint32_t(pktGetLengthBitsPack(w, gap));
        // Stops before the id that would bring the stream up to the budget. The caller then has to
        // go back and write the list again with the smaller count.
        if ((bits + 7) / 8 >= uint32_t(byteBudget)) break;
        pktSendBitsPackRaw(w, 1, gap);
        ++written;
    }
    *lastIndex = written - 1;
    return written;
}

}  // namespace

int pktWriteAcks(BitStream* stream, const uint32_t* ids, int count, int* lastIndex, int byteBudget, int typed) {
    // The count is written in full even when the budget cuts the list short, so a caller must
    // compare the result with count and rewrite from an earlier position if it is lower.
    StreamShell s(stream, typed != 0);
    return writeAcks(&s.shell, ids, count, lastIndex, byteBudget);
}

void pktWriteHeader(Packet* packet, NetLink* link, BitStream* stream) {
    // The stream must already hold the 64 reserved bits, since the bit length is stored over the
    // first four bytes at the end. Writing the header also uses up the acknowledgements it
    // carries, so building a datagram changes the link even if the datagram is not sent.
    const bool typed = isTyped(packet);
    uint32_t command = 0;
    const bool piece = packet->siblingCount != 0;
    // The command at the start of the payload is peeked at, because a connect is written without
    // option bits. A piece may begin in the middle of a message, so its payload is not read and it
    // counts as something other than a connect.
    if (!piece) {
        bsRewind(&packet->stream);
        command = typed ? bsTypedReadBitsPack(&packet->stream, 1) : bsReadBitsPack(&packet->stream, 1);
        bsRewind(&packet->stream);
    }
    // Written raw before the shell is made, because the shell copies the stream at that moment and
    // would overwrite a later change when it is destroyed.
    bsWriteBits(stream, 1, typed ? 1 : 0);
    StreamShell s(stream, typed);
    Packet* w = &s.shell;
    pktSendBitsRaw(w, 32, packet->wireId);
    // A count of 0 says the message is whole, and index and group are then left out.
    // readIdAndSiblings reads the same fields in the same order.
    pktSendBitsPackRaw(w, 1, packet->siblingCount);
    if (packet->siblingCount) {
        pktSendBitsPackRaw(w, 1, packet->siblingIndex);
        pktSendBitsRaw(w, 32, packet->siblingGroupId);
    }
    // Acknowledgements: ascending and distinct, as many as the budget takes.
    int last = -1;
    if (link->pendingAckCount == 0) {
        writeAcks(w, nullptr, 0, &last, 0);
    } else {
        uint32_t ids[kLinkMaxPendingAcks];
        int n = link->pendingAckCount;
        // The pending list is in order of arrival and may hold repeats, while the gap coding needs
        // rising, distinct ids. Sorting a copy leaves the link's list intact until it is known
        // what fitted.
        std::copy(link->pendingAcks, link->pendingAcks + n, ids);
        std::sort(ids, ids + n);
        n = int(std::unique(ids, ids + n) - ids);
        const uint32_t mark = bsGetCursorBitPosition(&w->stream);
        const int budget = typed ? kAckBudgetBytesTyped : kAckBudgetBytes;
        const int written = writeAcks(w, ids, n, &last, budget);
        // The count in the stream is still n, so the stream is cut back to the mark and the part
        // that fitted is written again under its true count.
        if (written < n) {
            bsSetEndOfStreamPosition(&w->stream, mark);
            writeAcks(w, ids, written, &last, budget);
        }
        if (written > 0) {
            // The lowest ids were written, so whatever lies above the highest written one is still
            // owed. With 9, 5, 6, 5 pending and room for two, 5 and 6 go out and 9 stays.
            const uint32_t highest = ids[written - 1];
            int keep = 0;
            for (int i = 0; i < link->pendingAckCount; ++i)
                if (link->pendingAcks[i] > highest) link->pendingAcks[keep++] = link->pendingAcks[i];
            link->pendingAckCount = keep;
        }
    }
    // The two option fields depend on link flags, and readOptions reads them under the same flags.
    // Both ends must have settled the same flags, or everything after this point is read out of
    // step.
    const bool compressed = (packet->flags & kPacketFlagCompressed) != 0;
    if ((link->flags & kLinkFlagCompressionAllowed) && (piece || command != kLinkCmdConnect))
        pktSendBitsRaw(w, 1, compressed ? 1 : 0);
    if ((link->flags & kLinkFlagOrderedBits) && (piece || command != kLinkCmdConnect)) {
        const bool ordered = (packet->flags & kPacketFlagOrdered) != 0;
        pktSendBitsRaw(w, 1, ordered ? 1 : 0);
        if (ordered) pktSendBitsAutoRaw(w, packet->orderedId);
    }
    // zlib data is handled as bytes, so a compressed payload starts on a byte boundary.
    // lnkParseHeader makes the same step.
    if (compressed) bsAlignByte(&w->stream);
    pktSendBitsArrayRaw(w, int(packet->stream.bitLength), packet->stream.data);
    // The bit length goes into bytes 0-3, little-endian.
    const uint32_t bits = w->stream.bitLength;
    std::memcpy(w->stream.data, &bits, 4);
}

namespace {

bool lagDue(NetLink* link, const Packet* packet) {
    // Without simulated lag a packet is due at once.
    if (!(link->flags & kLinkFlagSimulate) || (link->simLagMs == 0 && link->simLagVarianceMs == 0)) return true;
    // The variation is added or taken away at random, so 100 ms with a variance of 20 waits
    // roughly 80 to 120 ms. It is drawn anew at each attempt and measured from sendTime, which a
    // retransmission sets again.
    int r = randInt(link->simLagVarianceMs);
    if (randParkMillerNext() & 1) r = -r;
    const float elapsed = timerSecondsFromTicks(nowTicks() - packet->sendTime);
    return elapsed >= float(link->simLagMs + r) * 0.001f;
}

}  // namespace

namespace {

// 1 when nothing of an earlier TCP frame is left to send.
int sendTcpRest(NetLink* link) {
    // The socket may take the rest in several bites, so offset and length move on with each one.
    // On a failure they keep their place and the next call continues from there.
    while (link->tcpSendRestLength > 0) {
        const int n = osSocketSend(link->socket, link->tcpSendRest + link->tcpSendRestOffset,
                                   int(link->tcpSendRestLength));
        if (n < 0) {
            const int error = osSocketLastError();
            // A full socket is a passing state and the rest is kept. Other errors end the link, as
            // the peer could not find the next frame after a broken one.
            if (error != kSocketErrWouldBlock && error != kSocketErrNoBuffers) lnkFlagDisconnected(link);
            return 0;
        }
        link->tcpSendRestOffset += uint32_t(n);
        link->tcpSendRestLength -= uint32_t(n);
    }
    return 1;
}

}  // namespace

namespace {

// Builds the packet's datagram in buffer (kPacketBufferSize bytes): its length on the wire; 0
// when it is not to go now (simulated lag, throttle); -1 when it cannot be built and is given up.
int buildDatagram(Packet* packet, NetLink* link, uint8_t* buffer) {
    // Checked before anything is written, because pktWriteHeader takes acknowledgements off the
    // link's list.
    if (!lagDue(link, packet)) return 0;
    traceLine("sending", packet, __LINE__);
    BitStream stream;
    initBitStream(&stream, buffer, kPacketBufferSize, 0, nullptr);
    // Two zero words hold the places of the bit length and the checksum, which are known only
    // after the rest is written.
    bsWriteBits(&stream, 32, 0);
    bsWriteBits(&stream, 32, 0);
    pktWriteHeader(packet, link, &stream);
    if (stream.errorFlags) {
        // Cannot happen with pieces cut below the datagram size; give the packet up rather
        // than stall the queue behind it.
        Errorf("Packet %i does not fit in a datagram", packet->uid);
        return -1;
    }
    const uint32_t bitLength = stream.bitLength;
    const uint32_t bytes = (bitLength + 7) / 8;
    // A packet over the budget stays queued. The fixed overhead for each datagram is charged along
    // with its bytes.
    if ((link->flags & kLinkFlagThrottle) && int64_t(bytes) + kLinkSentOverheadBytes > link->throttleBudget)
        return 0;
    const uint32_t length = lnkDatagramLength(bitLength);
    // The padding is covered by the checksum and goes on the wire, so it is zeroed to keep
    // leftovers of an earlier datagram in the buffer out of it.
    if (length > bytes) std::memset(buffer + bytes, 0, length - bytes);
    // The sum covers byte 8 to the padded end and is stored before enciphering, which starts at
    // byte 4 and so hides the checksum too. The first four bytes stay in clear, because a TCP
    // receiver needs the length before it can decipher anything. lnkCheckDatagram undoes the steps
    // in reverse.
    const uint32_t checksum = cryptAdler32(buffer + 8, length - 8);
    std::memcpy(buffer + 4, &checksum, 4);
    packet->checksum = checksum;
    netLogPrintf(kPacketTraceLevel, "ID: %i, msg: BitLength = %i, Checksum = 0x%x, req loc: %s, %i\n", packet->uid,
                 int(bitLength), checksum, __FILE__, __LINE__);
    if (link->encryptOutgoing) blowfishEncrypt(length - 4, buffer + 4, &link->blowfish);
    return int(length);
}

// After the socket took the datagram (ok) or refused it with error: the hook, the figures and
// the traces. 1 sent, 0 not.
int datagramDone(Packet* packet, NetLink* link, uint32_t length, bool ok, int error, uint32_t now) {
    // The hook runs for refused datagrams as well and learns the outcome from its last argument.
    if (link->sendHook) link->sendHook(link, packet, int(length), ok);
    if (ok) {
        link->throttleBudget -= int64_t(length) + kLinkSentOverheadBytes;
        link->bytesSent += length + kLinkSentOverheadBytes;
        rateMeterAddAt(&link->sentMeter, int32_t(length + kLinkSentOverheadBytes), now);
        ++link->packetsSent;
        netLogPrintf(kPacketTraceLevel, "ID: %i, msg: send succeeded, %i bytes, addr: %x, req loc: %s, %i\n",
                     packet->uid, int(length), netTraceAddress(packet), __FILE__, __LINE__);
        return 1;
    }
    netLogPrintf(kPacketTraceLevel, "ID: %i, msg: send failed, %i bytes, addr: %x, req loc: %s, %i\n", packet->uid,
                 int(length), netTraceAddress(packet), __FILE__, __LINE__);
    traceLine("unable to send packet", packet, __LINE__);
    // UDP links end on errors that mean a disconnect. On TCP other errors end the link too, apart
    // from a full socket or a lack of buffers, after which the packet can be tried again.
    if (sockIsDisconnectError(error) || (link->type == kNetLinkTypeTcp && error != kSocketErrWouldBlock &&
                                         error != kSocketErrNoBuffers))
        lnkFlagDisconnected(link);
    return 0;
}

}  // namespace

int pktSendRaw(Packet* packet, NetLink* link) {
    // The tail of an earlier frame has to go first, or the bytes of two frames would mix in the
    // stream.
    if (link->type == kNetLinkTypeTcp && !sendTcpRest(link)) return 0;
    uint8_t* buffer = pktGetSendBuffer();
    const int built = buildDatagram(packet, link, buffer);
    if (built == 0) return 0;
    // A packet that cannot be built is reported as gone, so the caller takes it off the queue.
    // With 0 it would stay at the head and block everything behind it.
    if (built < 0) return 1;
    const uint32_t length = uint32_t(built);
    int sent;
    if (link->type == kNetLinkTypeTcp) {
        sent = osSocketSend(link->socket, buffer, int(length));
        // If the socket takes 600 of 1000 bytes, the other 400 are copied aside and the frame
        // counts as sent. sendTcpRest delivers them before the next frame.
        if (sent >= 0 && sent < int(length)) {
            // The frame is committed: its rest goes before any later frame.
            link->tcpSendRestLength = length - uint32_t(sent);
            link->tcpSendRestOffset = 0;
            std::memcpy(link->tcpSendRest, buffer + sent, link->tcpSendRestLength);
            sent = int(length);
        }
    } else {
        sent = osSocketSendTo(link->socket, buffer, int(length), &link->address);
    }
    const bool ok = sent == int(length);
    return datagramDone(packet, link, length, ok, ok ? 0 : osSocketLastError(), nowTicks());
}

// ---- retransmission

uint32_t lnkRetransmitTimeout(int averagePingMs, int retransmitCount, int older) {
    // With an average ping of 100 ms the waits are 400, 800 and then 1600 ms, or 150, 300 and 600
    // ms for an older packet, before clamping. Backing off this way avoids flooding a link that is
    // already losing packets. The result is in timer ticks.
    int64_t ms = older ? int64_t(averagePingMs) * 3 / 2 : int64_t(averagePingMs) * 4;
    if (retransmitCount == 1) ms *= 2;
    else if (retransmitCount >= 2) ms *= 4;
    ms = std::clamp<int64_t>(ms, kLinkRetransmitMinMs, kLinkRetransmitMaxMs);
    return uint32_t(uint64_t(ms) * timerCpuSpeed() / 1000);
}

int lnkRetransmit(NetLink* link) {
    // The result is 1 when at least one packet was queued again. The early exits leave the
    // throttle rate as it is.
    if (!(link->flags & kLinkFlagRetransmit) || (link->flags & kLinkFlagNeverRetransmit)) return 0;
    if (eaSize(&link->awaiting) == 0) return 0;
    int ping = pingHistoryAverage(&link->pingHistory);
    // Without a measured ping the shortest wait stands in for it.
    if (ping <= 0) ping = kLinkRetransmitMinMs;
    if (!link->resendQueue) {
        link->resendQueue = createQueue();
        queueInitCapacity(link->resendQueue, kLinkQueueFirstSlots);
        queueSetMaxSize(link->resendQueue, kLinkResendQueueMax);
    }
    const uint32_t now = nowTicks();
    // The first packet still waiting is the reference. A packet further back with a lower id,
    // possible after simulated reordering, gets the shorter wait.
    uint32_t firstId = 0;
    for (int i = 0; i < eaSize(&link->awaiting); ++i)
        if (link->awaiting[i]) {
            firstId = link->awaiting[i]->id;
            break;
        }
    int queued = 0;
    for (int i = 0; i < eaSize(&link->awaiting) && !queueIsFull(link->resendQueue); ++i) {
        Packet* packet = link->awaiting[i];
        if (!packet) continue;
        const uint32_t timeout =
            lnkRetransmitTimeout(ping, packet->retransmitCount, packet->id < firstId ? 1 : 0);
        const uint32_t elapsed = now - packet->sendTime;
        if (elapsed <= timeout) continue;
        // Past the first packet, only ids that the peer's acknowledgements have already overtaken
        // are resent; later ones may still be on their way. With 10, 12 and 13 waiting and 11 the
        // highest acknowledged, 10 is resent while 12 and 13 wait.
        if (packet->id != firstId && packet->id > link->highestAckedId) continue;
        netLogPrintf(kPacketTraceLevel,
                     "ID: %i, msg: retransmitting packet, elapsed: %f, timeout: %f, req loc: %s, %i\n", packet->uid,
                     double(timerSecondsFromTicks(elapsed)), double(timerSecondsFromTicks(timeout)), __FILE__,
                     __LINE__);
        if (packet->flags & kPacketFlagInResendQueue) continue;
        // The packet now stands in both the awaiting array and the resend queue, with the flag
        // recording the second place. lnkHandleAck has to clear both before it frees the packet.
        if (!queuePush(link->resendQueue, packet)) break;
        packet->flags |= kPacketFlagInResendQueue;
        // The wait for the next resend starts from here, and so does the round trip measured when
        // an acknowledgement arrives.
        packet->sendTime = now;
        sentTimeAdd(&link->sentTimes, int32_t(packet->id), now);
        ++packet->retransmitCount;
        ++link->retransmissions;
        link->bytesQueued += streamBytes(packet);
        ++queued;
        // The rate drops once per window of packets. If id 40 is lost while 50 is the last
        // assigned, 50 is noted; a loss of 45 then changes nothing, and a loss of 51 lowers the
        // rate again.
        if (packet->id > link->throttleRateChangeId) {
            // A loss in a new window of sent packets: send slower.
            link->throttleRate = std::max(link->throttleMinimum,
                                          int(int64_t(link->throttleRate) * kRetransmitRateDownNum /
                                              kRetransmitRateDownDen));
            link->throttleRateChangeId = link->lastAssignedId;
        }
    }
    // A pass with nothing to resend raises the rate by half, up to the maximum. Noting the last id
    // means that losses among packets already sent do not lower the new rate.
    if (!queued) {
        link->throttleRate = int(std::min<int64_t>(
            int64_t(link->throttleRate) * kRetransmitRateUpNum / kRetransmitRateUpDen, link->throttleMaximum));
        link->throttleRateChangeId = link->lastAssignedId;
    }
    return queued != 0;
}

int lnkHasStalePacket(NetLink* link) {
    const uint32_t now = netGetCurrentSeconds();
    for (int i = 0; i < eaSize(&link->awaiting); ++i) {
        const Packet* packet = link->awaiting[i];
        // The unsigned difference turns huge when the creation time lies ahead of the clock. The
        // second comparison keeps such a packet from being taken as stale.
        if (packet && now - uint32_t(packet->creationTime) > kLinkUnresponsiveAwaitSeconds &&
            int64_t(now) > int64_t(packet->creationTime))
            return 1;
    }
    return 0;
}

void lnkGrowSocketBuffers(NetLink* link) {
    const uint32_t now = nowTicks();
    // Zero means that the buffers have not grown yet. That is why a tick value of 0 is stored as 1
    // below.
    if (link->lastBufferGrowthTicks != 0 && now - link->lastBufferGrowthTicks < timerCpuSpeed() / kGrowthPerSecond)
        return;
    link->lastBufferGrowthTicks = now ? now : 1;
    // Doubles up to the maximum: 65536 with a maximum of 100000 goes to 100000.
    const int size =
        link->socketSendSize * 2 < link->socketSendMax ? link->socketSendSize * 2 : link->socketSendMax;
    if (size > link->socketSendSize) {
        link->socketSendSize = size;
        socketSetBufferSize(link->socket, kSocketBufferSendBit, size);
    }
    // Here the peer is told the size by a control command, which goes through the normal send
    // queue. On other links this side raises its own receive buffer instead.
    if (link->type == kNetLinkTypeTcp && (link->flags & kLinkFlagNewControlNumbering) &&
        (link->flags & kLinkFlagConnected)) {
        Packet* packet = pktCreateControlCmd(link, kLinkCmdSocketBufferSize);
        pktSendBitsRaw(packet, 32, uint32_t(size));
        pktSend(&packet, link);
    } else if (link->socketReceiveSize < size) {
        link->socketReceiveSize = size;
        socketSetBufferSize(link->socket, kSocketBufferReceiveBit, size);
    }
}

// ---- sending a batch

namespace {

// Silence alone does not end a link, since an idle peer may have nothing to say. A packet must
// also have waited too long for its acknowledgement. The result true means that the link has been
// flagged as disconnected.
bool dropIfUnresponsive(NetLink* link) {
    if (link->type != kNetLinkTypeUdp || link->lastReceiveSeconds == 0 || link->exemptFromUnresponsive) return false;
    const uint32_t now = netGetCurrentSeconds();
    // The second test covers a clock that reads earlier than the last receipt, where the unsigned
    // difference would look like a very long silence.
    if (now - link->lastReceiveSeconds <= kLinkUnresponsiveSilentSeconds || now < link->lastReceiveSeconds)
        return false;
    if (!lnkHasStalePacket(link)) return false;
    if (!(link->flags & kLinkFlagDisconnected))
        netLogPrintf(1, "%s:%d Link is unresponsive, discarding", ipToString(link->address.address),
                     netPortOf(&link->address));
    link->flags |= kLinkFlagUnresponsive;
    lnkFlagDisconnected(link);
    return true;
}

// The head packet went (result 1) or was handed on (2): off the queue, to the awaiting array
// or freed.
void takeSent(NetLink* link, Queue* queue, Packet* packet, bool resend, int result) {
    // This pops whatever is at the head, so callers must make sure that the packet stands there.
    queuePop(queue);
    // The size is taken while the packet is still owned here, as it may be freed below.
    link->bytesQueued -= streamBytes(packet);
    if (!resend) {
        if (packet->flags & kPacketFlagReliable) --link->reliablePacketsQueued;
        packet->flags &= ~kPacketFlagInSendQueue;
        // The place in the limit is released with piece 0, matching where lnkQueueForSend took it.
        if (!isLaterPiece(packet)) --link->sendQueueCount;
        // Reliable packets on a retransmitting link are kept until acknowledged. A resent packet
        // needs no push, because it has been in the awaiting array all along.
        if (result == 2 || ((packet->flags & kPacketFlagReliable) && (link->flags & kLinkFlagRetransmit))) {
            traceLine("moving to acknowlegement waiting array", packet, __LINE__);
            eaPush(&link->awaiting, packet);
        } else {
            pktFreeTraced(packet, __FILE__, __LINE__);
        }
    } else {
        packet->flags &= ~kPacketFlagInResendQueue;
    }
}

int stopBatch(NetLink* link) {
    // Returns 0 so that the queue loops can pass it straight on as their stopped result.
    ++link->batchStops;
    netLogPrintf(kPacketTraceLevel, "Exiting lnkBatchSend raw loop\n");
    return 0;
}

// 1 when the queue emptied, 0 when it stopped early.
int sendQueueOneByOne(NetLink* link, Queue* queue, bool resend, bool* sentAny) {
    while (queueGetCount(queue) > 0) {
        Packet* packet = static_cast<Packet*>(queuePeek(queue));
        // An acknowledgement that arrives while a packet waits to be resent empties its slot but
        // leaves it in the queue.
        if (!packet) {
            queuePop(queue);
            continue;
        }
        const int result = pktSendRaw(packet, link);
        // The packet stays at the head and is tried first in the next batch.
        if (result == 0) return stopBatch(link);
        *sentAny = true;
        takeSent(link, queue, packet, resend, result);
        if (result == 2) return 0;
        if (link->flags & kLinkFlagDisconnected) return 0;
    }
    return 1;
}

// Datagrams built ahead and handed to the socket in one call.
constexpr int kSendBatch = 64;
// Copies of the pending acknowledgements taken before a datagram that writes some, so that
// those of datagrams the socket refused are sent with a later one. Acknowledgements only
// leave the list while a batch is built, so a copy before the first refused datagram that has
// one is the list as it was before that datagram.
constexpr int kSendBatchAckCopies = 2;

// Large enough to be kept off the stack. sendBatch makes one for each thread on first use and
// keeps it for later batches.
struct SendBatch {
    uint8_t datagrams[kSendBatch][kPacketBufferSize];
};

struct AckCopy {
    int before;   // the datagram it was taken before
    int count;
    uint32_t ids[kLinkMaxPendingAcks];
};

// The buffer is shared by the links served on a thread, so its contents last only for the round
// being sent.
SendBatch& sendBatch() {
    thread_local std::unique_ptr<SendBatch> batch;
    if (!batch) batch = std::make_unique<SendBatch>();
    return *batch;
}

// A UDP link's queue: the datagrams of up to kSendBatch packets are built, then given to the
// socket together, in queue order; the same datagrams as one by one.
int sendQueueBatched(NetLink* link, Queue* queue, bool resend, bool* sentAny) {
    // Each round has three steps: build datagrams while the packets stay queued, hand them to the
    // socket together, then settle the packets that went. Packets leave the queue only in the last
    // step, so those behind a refusal keep their order.
    SendBatch& batch = sendBatch();
    for (;;) {
        // Slots emptied by acknowledgements (resend queue) go first.
        while (queueGetCount(queue) > 0 && !queuePeek(queue)) queuePop(queue);
        const int count = queueGetCount(queue);
        if (count == 0) return 1;
        Packet* packets[kSendBatch];
        // packets and lengths run in step over the packets looked at, while wire and wireLengths
        // leave out those given up. The two indexes drift apart after the first -1.
        int lengths[kSendBatch];            // -1: given up unsent
        const uint8_t* wire[kSendBatch];    // the datagrams to send, without the given-up ones
        int wireLengths[kSendBatch];
        AckCopy copies[kSendBatchAckCopies];
        int copyCount = 0;
        int n = 0;
        int wireCount = 0;
        bool notNow = false;
        // Remembered because building charges each datagram in advance, and datagramDone charges
        // those that went once more. Restoring the value after the build loop keeps them from
        // being counted twice.
        const int64_t budget = link->throttleBudget;
        for (int at = 0; at < count && n < kSendBatch; ++at) {
            Packet* packet = static_cast<Packet*>(*queueGetSlot(queue, at));
            if (!packet) continue;
            if (link->pendingAckCount > 0) {
                // Acknowledgements are pending again after a datagram when its budget could not
                // take them all. When the copies are used up the round ends here and the loop
                // starts another. By then at least two packets are in the batch, so each round
                // makes progress.
                if (copyCount == kSendBatchAckCopies) break;
                AckCopy& copy = copies[copyCount++];
                copy.before = n;
                copy.count = link->pendingAckCount;
                std::copy(link->pendingAcks, link->pendingAcks + copy.count, copy.ids);
            }
            // A packet given up leaves wireCount unchanged, so the next one is built over its
            // buffer.
            const int built = buildDatagram(packet, link, batch.datagrams[wireCount]);
            if (built == 0) {
                // What was built before this packet is still sent; the packet itself stays queued.
                notNow = true;
                break;
            }
            packets[n] = packet;
            lengths[n] = built;
            if (built > 0) {
                wire[wireCount] = batch.datagrams[wireCount];
                wireLengths[wireCount++] = built;
                // Seen by the throttle of the next datagram, as if this one had gone.
                link->throttleBudget -= int64_t(built) + kLinkSentOverheadBytes;
            }
            ++n;
        }
        link->throttleBudget = budget;
        int went = 0;
        int error = 0;
        if (wireCount > 0) {
            // The socket may take fewer than offered. The datagrams that went are the first ones,
            // in queue order.
            went = osSocketSendToMany(link->socket, wire, wireLengths, wireCount, &link->address);
            if (went < wireCount) error = osSocketLastError();
            if (went < 0) went = 0;
        }
        // The packets whose datagrams went, up to the first the socket refused.
        const uint32_t now = nowTicks();
        int done = 0;
        // Packets given up count as done without using a wire entry. With lengths 100, -1, 200 and
        // one datagram taken, the loop passes the first two and stops at the third, so done is 2.
        for (int w = 0; done < n; ++done) {
            if (lengths[done] > 0) {
                if (w == went) break;
                // The hook is not handed the bytes. They are copied to the send buffer, where
                // pktSendRaw also has the datagram when the hook runs.
                if (link->sendHook) std::memcpy(pktGetSendBuffer(), wire[w], size_t(wireLengths[w]));
                datagramDone(packets[done], link, uint32_t(lengths[done]), true, 0, now);
                ++w;
            }
            while (!queuePeek(queue)) queuePop(queue);
            *sentAny = true;
            // Slots emptied by acknowledgements were dropped just above, so this packet is at the
            // head when takeSent pops.
            takeSent(link, queue, packets[done], resend, 1);
        }
        const bool refused = done < n;
        if (refused || notNow) {
            // Acknowledgements written into datagrams that did not go wait for the next one.
            const int first = refused ? done : n;
            for (int c = 0; c < copyCount; ++c) {
                // The first copy taken at or after that point holds the fullest list still owed.
                // With copies before datagrams 0 and 1, a refusal of 1 restores the second copy; a
                // refusal of 0 restores the first, which includes the ids of both.
                if (copies[c].before < first) continue;
                link->pendingAckCount = copies[c].count;
                std::copy(copies[c].ids, copies[c].ids + copies[c].count, link->pendingAcks);
                break;
            }
        }
        if (refused) {
            int w = 0;
            // Turns the packet index back into the wire index by counting the datagrams built
            // before it.
            for (int i = 0; i < done; ++i) w += lengths[i] > 0;
            if (link->sendHook) std::memcpy(pktGetSendBuffer(), wire[w], size_t(wireLengths[w]));
            // Reports the refused datagram to the hook and ends the link if the error calls for
            // it. The packet stays at the head of the queue.
            datagramDone(packets[done], link, uint32_t(lengths[done]), false, error, now);
            return stopBatch(link);
        }
        if (link->flags & kLinkFlagDisconnected) return 0;
        if (notNow) return stopBatch(link);
    }
}

// 1 when the queue emptied, 0 when it stopped early.
int sendQueue(NetLink* link, Queue* queue, bool resend, bool* sentAny) {
    // UDP datagrams stand alone and can be handed over together. A TCP frame can be taken in part,
    // and its rest has to go before the next frame, so those are sent one at a time.
    if (link->type == kNetLinkTypeUdp) return sendQueueBatched(link, queue, resend, sentAny);
    return sendQueueOneByOne(link, queue, resend, sentAny);
}

}  // namespace

void lnkBatchSend(NetLink* link) {
    if (link->socket <= 0 || !link->sendQueue) return;
    if (dropIfUnresponsive(link)) return;
    if (link->flags & kLinkFlagAsyncSendPending) return;
    // The result is not needed, because pktSendRaw tries the rest again before it starts a new
    // frame.
    if (link->type == kNetLinkTypeTcp) sendTcpRest(link);
    const uint32_t now = nowTicks();
    if (link->flags & kLinkFlagThrottle) {
        // The budget grows with the time since the last send: half a second at a rate of 10000
        // adds 5000 bytes. The first send adds nothing and starts from at least the minimum.
        const float seconds = link->lastSendTicks ? timerSecondsFromTicks(now - link->lastSendTicks) : 0.0f;
        link->throttleBudget += int64_t(double(seconds) * link->throttleRate);
        // A long pause would otherwise pile up a budget beyond the maximum.
        if (link->throttleBudget > link->throttleMaximum) link->throttleBudget = link->throttleMaximum;
        if (link->throttleBudget < link->throttleMinimum) link->throttleBudget = link->throttleMinimum;
    }
    // Runs before the queues are sent, so packets that have just timed out leave with this batch,
    // ahead of new ones.
    lnkRetransmit(link);
    if ((link->flags & kLinkFlagSimulate) && link->simReorder) {
        if (link->resendQueue) queueShuffle(link->resendQueue);
        queueShuffle(link->sendQueue);
    }
    bool sentAny = false;
    bool stopped = false;
    // A stop in the resend queue does not hold back the send queue, unless the link was dropped on
    // the way.
    if (link->resendQueue && !sendQueue(link, link->resendQueue, true, &sentAny)) stopped = true;
    if (!(link->flags & kLinkFlagDisconnected) && !sendQueue(link, link->sendQueue, false, &sentAny)) stopped = true;
    // With both queues empty the figure is set to exactly 0 and the next batch counts from there.
    if (!lnkHasQueuedPackets(link)) link->bytesQueued = 0;
    // Called when there is no limit or at least 30 free places, after the queues have been worked
    // off.
    if (link->writeReadyCallback &&
        (link->sendQueueLimit == 0 || link->sendQueueLimit - link->sendQueueCount >= kWriteReadyFreeSlots))
        link->writeReadyCallback(link);
    // A batch that stopped early asks for larger socket buffers. lnkGrowSocketBuffers itself
    // limits how often that takes effect.
    if (stopped && link->socket > 0 && !(link->flags & kLinkFlagDisconnected)) lnkGrowSocketBuffers(link);
    if (sentAny) {
        link->lastSendTicks = now;
        link->lastSendSeconds = netGetCurrentSeconds();
    }
}

// ---- receiving

void lnkReportError(int kind, uint32_t address, int port) {
    // Kinds outside the table are ignored, as they would index past g_errorRuns.
    if (kind < 0 || kind >= kLinkErrKinds) return;
    ErrorRun& run = g_errorRuns[kind];
    ++run.total;
    if (verboseGetLevel() > 0)
        consolePrintf("%s err #%d, %d packets from %s:%d\n", kErrorText[kind], run.total, run.run + 1,
                      address ? ipToString(address) : "unknown addr", port);
    const bool changed = run.lastAddress != address;
    // After 20 errors from one address, the first from another prints the 20 for the two size
    // kinds and starts a new run of 1. Runs of 12 or fewer end without that line, which keeps
    // scattered bad packets from filling the console.
    if ((run.run > kErrorRunReport && changed) || run.run >= kErrorRunMax) {
        if (kind == kLinkErrHeaderSize || kind == kLinkErrTooLarge)
            consolePrintf("%s err #%d, %d packets from %s\n", kErrorText[kind], run.total, run.run,
                          run.lastAddress ? ipToString(run.lastAddress) : "unknown addr");
        run.run = 0;
    } else if (changed) {
        run.run = 0;
    }
    ++run.run;
    run.lastAddress = address;
}

int lnkReceiveUdpAsync(Packet* packet, int bytes, const SocketAddress* from) {
    // Checks the clear length against the bytes received and sets the stream up for reading. The
    // checksum is left to lnkCheckDatagram.
    BitStream* bs = &packet->stream;
    uint32_t bitLength = 0;
    if (bytes >= 8) std::memcpy(&bitLength, bs->data, 4);
    // Summed in 64 bits, because a forged length near the 32-bit maximum would wrap to a small
    // number and pass.
    const uint64_t b = (uint64_t(bitLength) + 7) / 8;
    // Up to 7 bytes more than the length calls for are allowed as padding. A length of 803 bits
    // needs 101 bytes, so 101 to 108 received bytes are accepted.
    if (bytes <= 7 || b > uint64_t(bytes) || uint64_t(bytes) > b + 7 || b < 8) {
        lnkReportError(kLinkErrHeaderSize, from ? from->address : 0, from ? netPortOf(from) : 0);
        return 0;
    }
    bs->bitLength = bitLength;
    bs->size = uint32_t(bytes);
    bs->mode = kBsModeRead;
    bs->byteAligned = 0;
    bs->errorFlags = 0;
    // Reading starts behind the length and the checksum.
    bs->cursorByte = 8;
    bs->cursorBit = 0;
    return 1;
}

namespace {

// A datagram of n bytes in the packet's buffer, from from: kept in *packetRef (n), or refused
// by the size rule and freed (-2).
int takeDatagram(Packet* packet, int n, const SocketAddress* from, Packet** packetRef) {
    // A refused packet is freed here and the caller's pointer stays as it was, so there is nothing
    // left to release on -2.
    if (!lnkReceiveUdpAsync(packet, n, from)) {
        pktFree(packet);
        return -2;
    }
    netLogPrintf(kPacketTraceLevel, "ID: %i, msg: raw packet received from addr: %i.%i.%i.%i:%i, req loc: %s, %i\n",
                 packet->uid, int(from->address & 0xFF), int((from->address >> 8) & 0xFF),
                 int((from->address >> 16) & 0xFF), int(from->address >> 24), netPortOf(from), __FILE__,
                 __LINE__);
    *packetRef = packet;
    return n;
}

// What a failed receive means: 0 nothing (or a passing error), -1 the link is gone.
int receiveFailure(int error) {
    // Errors that do not mean a disconnect end the current read but leave the link up.
    if (error == kSocketErrWouldBlock) return 0;
    return sockIsDisconnectError(error) ? -1 : 0;
}

}  // namespace

// Holds one joined receive while its datagrams are handed out one by one. It belongs to a socket,
// so links that share a socket must share the stage as well, or one would miss datagrams that the
// other had read.
struct LnkUdpStage {
    SocketHandle socket;
    bool joined;       // the socket hands over datagrams joined
    int length;        // bytes received
    int offset;        // where the next datagram starts
    int segment;       // the size of each datagram (the last may be shorter)
    SocketAddress from;
    uint32_t ticks;    // when they were received
    uint8_t bytes[kSocketCoalescedMax];
};

void lnkUdpStageFree(LnkUdpStage** stage) {
    delete *stage;
    *stage = nullptr;
}

int lnkReceiveUdp(Packet** packetRef, SocketHandle socket, SocketAddress* from) {
    // A positive result is the size with a packet in *packetRef. 0 means nothing to read, -1 that
    // the link is gone, and -2 a bad datagram after which reading can go on.
    Packet* packet = pktCreate(__FILE__, __LINE__);
    packet->sendTime = nowTicks();
    const int n = osSocketReceiveFrom(socket, packet->stream.data, kPacketBufferSize, from);
    if (n < 0) {
        pktFree(packet);
        const int error = osSocketLastError();
        // The datagram was larger than the buffer. It has been taken off the socket, so the caller
        // may carry on with the next.
        if (error == kSocketErrMessageSize) {
            lnkReportError(kLinkErrTooLarge, from->address, netPortOf(from));
            return -2;
        }
        return receiveFailure(error);
    }
    return takeDatagram(packet, n, from, packetRef);
}

int lnkReceiveUdpStaged(Packet** packetRef, SocketHandle socket, SocketAddress* from, LnkUdpStage** stageRef) {
    LnkUdpStage* stage = *stageRef;
    // Made on first use and left in the caller's pointer, to be released with lnkUdpStageFree.
    if (!stage) stage = *stageRef = new LnkUdpStage{};
    // A different socket makes the staged bytes meaningless, so what was left of them is dropped
    // and joined receiving is set up again.
    if (stage->socket != socket) {
        stage->socket = socket;
        stage->joined = osSocketCoalesceReceived(socket);
        stage->length = stage->offset = stage->segment = 0;
    }
    if (!stage->joined) return lnkReceiveUdp(packetRef, socket, from);
    // The socket is read again only when the last joined receive has been handed out completely.
    if (stage->offset >= stage->length) {
        int segment = 0;
        const int n = osSocketReceiveCoalesced(socket, stage->bytes, &segment, &stage->from);
        if (n < 0) {
            *from = stage->from;
            return receiveFailure(osSocketLastError());
        }
        stage->length = n;
        stage->offset = 0;
        stage->segment = segment;
        stage->ticks = nowTicks();
        if (n == 0) {
            // An empty datagram: refused by the size rule.
            *from = stage->from;
            return takeDatagram(pktCreate(__FILE__, __LINE__), 0, from, packetRef);
        }
    }
    *from = stage->from;
    // With 2500 bytes and a segment of 1000, successive calls hand out 1000, 1000 and 500 bytes.
    const int n = std::min(stage->segment, stage->length - stage->offset);
    const uint8_t* bytes = stage->bytes + stage->offset;
    // The offset moves on before the size check, so an oversized datagram is skipped and not met
    // again at the next call.
    stage->offset += n;
    if (n > kPacketBufferSize) {
        lnkReportError(kLinkErrTooLarge, from->address, netPortOf(from));
        return -2;
    }
    Packet* packet = pktCreate(__FILE__, __LINE__);
    // Datagrams from one receive share its arrival time, which lnkParseHeader uses for the receive
    // rate.
    packet->sendTime = stage->ticks;
    std::memcpy(packet->stream.data, bytes, size_t(n));
    return takeDatagram(packet, n, from, packetRef);
}

int lnkReceiveTcp(Packet** packetRef, NetLink* link) {
    // The frame under way is kept on the link between calls, so a call that runs out of data
    // returns 0 and a later one continues at the same byte.
    if (!link->tcpPartial) {
        link->tcpPartial = pktCreate(__FILE__, __LINE__);
        link->tcpBytesRead = 0;
        link->tcpExpectedLength = 0;
        link->tcpReadState = kLinkTcpStateExtractHeader;
    }
    Packet* packet = link->tcpPartial;
    BitStream* bs = &packet->stream;
    for (;;) {
        // The header is read first, then exactly the rest of the frame. A frame of 108 bytes is
        // asked for as 8 and then 100, so bytes of the following frame stay in the socket.
        const uint32_t want = link->tcpBytesRead < 8 ? 8 : link->tcpExpectedLength;
        if (link->tcpBytesRead >= want) break;
        const int n = osSocketReceive(link->socket, bs->data + link->tcpBytesRead, int(want - link->tcpBytesRead));
        // On a stream socket 0 bytes means that the peer has closed. An error other than
        // would-block ends the link as well.
        if (n == 0 || (n < 0 && osSocketLastError() != kSocketErrWouldBlock)) {
            lnkFlagDisconnected(link);
            return 0;
        }
        if (n < 0) return 0;
        link->tcpBytesRead += uint32_t(n);
        if (link->tcpBytesRead < 8) {
            netLogPrintf(kPacketTraceLevel, "ID: %i, msg: Received partial header, %i bytes long, addr: %x, req loc: %s, %i\n",
                         packet->uid, int(link->tcpBytesRead), netTraceAddress(packet), __FILE__, __LINE__);
            return 0;
        }
        // Still 0 right after the eighth byte, so the length is checked once for each frame.
        if (link->tcpExpectedLength == 0) {
            traceLine("Received complete header", packet, __LINE__);
            uint32_t bitLength;
            std::memcpy(&bitLength, bs->data, 4);
            // TCP keeps no frame boundaries, so the padded length has to come from the same
            // function that the sender used.
            const uint64_t length = lnkDatagramLength(bitLength);
            if (bitLength > uint32_t(kPacketBufferSize) * 8 || length > bs->capacity) {
                lnkReportError(kLinkErrTooLarge, link->address.address, netPortOf(&link->address));
                lnkFlagDisconnected(link);
                return 0;
            }
            // The length must cover at least the eight bytes already read. After a bad length the
            // start of the next frame is unknown, so the link is dropped.
            if (length < link->tcpBytesRead || bitLength < 64) {
                lnkReportError(kLinkErrHeaderSize, link->address.address, netPortOf(&link->address));
                lnkFlagDisconnected(link);
                return 0;
            }
            link->tcpExpectedLength = uint32_t(length);
            link->tcpReadState = kLinkTcpStateExtractBody;
            bs->bitLength = bitLength;
        }
        if (link->tcpBytesRead < link->tcpExpectedLength) {
            netLogPrintf(kPacketTraceLevel,
                         "ID: %i, msg: Received partial TCP packet, %i bytes long, addr: %x, req loc: %s, %i\n",
                         packet->uid, int(link->tcpBytesRead), netTraceAddress(packet), __FILE__, __LINE__);
        }
    }
    netLogPrintf(kPacketTraceLevel, "ID: %i, msg: Received complete TCP packet, %i bytes long, addr: %x, req loc: %s, %i\n",
                 packet->uid, int(link->tcpBytesRead), netTraceAddress(packet), __FILE__, __LINE__);
    bs->size = link->tcpBytesRead;
    bs->mode = kBsModeRead;
    bs->byteAligned = 0;
    bs->errorFlags = 0;
    bs->cursorByte = 8;
    bs->cursorBit = 0;
    packet->sendTime = nowTicks();
    // The packet now belongs to the caller, and the next call starts a new one.
    link->tcpPartial = nullptr;
    link->tcpBytesRead = 0;
    link->tcpExpectedLength = 0;
    link->tcpReadState = kLinkTcpStateCompleteExtractBody;
    *packetRef = packet;
    return 1;
}

int lnkReadTCPAsyncStart(int bytesJustRead, NetLink* link) {
    // The byte count is only traced. The return value is the number of packets filed.
    netLogPrintf(kPacketTraceLevel, "lnkReadTCPAsyncStart: extracted %i, req loc: %s, %i\n", bytesJustRead, __FILE__,
                 __LINE__);
    int filed = 0;
    while (!queueIsFull(link->receiveQueue) && !(link->flags & kLinkFlagDisconnected)) {
        Packet* packet = nullptr;
        if (!lnkReceiveTcp(&packet, link)) break;
        // A bad frame on a stream leaves no trustworthy place to go on from, so the link is
        // dropped. On UDP lnkReceivePackets discards the one datagram and continues.
        if (!lnkCheckDatagram(packet, link, &link->address)) {
            lnkReportError(kLinkErrBadData, link->address.address, netPortOf(&link->address));
            lnkFlagDisconnected(link);
            break;
        }
        if (!lnkQueueReceived(link, &packet)) {
            netLogPrintf(kPacketTraceLevel, "could not add packet to receive queue");
            // lnkQueueReceived leaves a refused packet with its caller.
            pktFree(packet);
        } else {
            ++filed;
        }
        link->lastReceiveSeconds = netGetCurrentSeconds();
    }
    if (queueIsFull(link->receiveQueue))
        netLogPrintf(kPacketTraceLevel, "Receive queue is full, req loc: %s, %i\n", __FILE__, __LINE__);
    return filed;
}

int lnkCheckDatagram(Packet* packet, NetLink* link, const SocketAddress* from) {
    // Size is checked first, then the bytes are deciphered, then the sum is compared, each step
    // relying on the one before. Deciphering works in place, so a datagram must pass through here
    // only once.
    BitStream* bs = &packet->stream;
    const uint32_t size = bs->size;
    const uint32_t bytes = (bs->bitLength + 7) / 8;
    bool good = size >= 8 && bytes <= size;
    if (good && link && link->decryptIncoming) {
        // Only whole blocks were enciphered; a size that is no whole number of them is forged.
        if ((size - 4) % kBlowfishBlockBytes != 0) good = false;
        else blowfishDecrypt(size - 4, bs->data + 4, &link->blowfish);
    }
    if (good) {
        uint32_t checksum;
        std::memcpy(&checksum, bs->data + 4, 4);
        // The sum runs over the padding too, so the full received size has to be used here.
        good = checksum == cryptAdler32(bs->data + 8, size - 8);
        packet->checksum = checksum;
    }
    if (!good) {
        lnkReportError(kLinkErrChecksum, from ? from->address : 0, from ? netPortOf(from) : 0);
        if (link) {
            link->tcpBytesRead = 0;
            link->tcpExpectedLength = 0;
        }
        return 0;
    }
    // Cuts off the padding, so later code sees the size that the bit length gives.
    bs->size = bytes;
    return 1;
}

namespace {

// Whole milliseconds, rounded up: the history takes 0 for "no sample", and a round trip
// shorter than a millisecond read as 0 would leave a fast link with the waits of an
// unmeasured one.
int32_t pingMilliseconds(uint32_t ticks) {
    // With 1000000 ticks a second, 1500 ticks give 2 ms and 500 ticks give 1 ms. The upper end is
    // held at 65535.
    const uint64_t ms = (uint64_t(ticks) * 1000 + timerCpuSpeed() - 1) / timerCpuSpeed();
    return int32_t(std::min<uint64_t>(std::max<uint64_t>(ms, 1), 65535));
}

void addPendingAck(NetLink* link, uint32_t id) {
    // When the list is full the id is left out; a peer that resends the packet has it noted on a
    // later arrival. Only an immediate repeat is filtered here, while pktWriteHeader removes the
    // others.
    if (link->pendingAckCount >= kLinkMaxPendingAcks) return;
    if (link->pendingAckCount > 0 && link->pendingAcks[link->pendingAckCount - 1] == id) return;
    link->pendingAcks[link->pendingAckCount++] = id;
}

void compactAwaiting(NetLink* link) {
    // Closes the gaps left by lnkHandleAck and keeps the order, which the binary search in
    // findAwaiting depends on.
    int keep = 0;
    for (int i = 0; i < eaSize(&link->awaiting); ++i)
        if (link->awaiting[i]) link->awaiting[keep++] = link->awaiting[i];
    eaSetSize(&link->awaiting, keep);
}

// Steps over the alignment before the payload, leaving the cursor on its first byte; its
// size in bytes, or -1.
int seekPayload(Packet* packet, bool typed) {
    // Moves only the cursor, so lnkParseFirstHeader can use it and leave the datagram fit to be
    // parsed again. With 83 bits and the payload at byte 10, 3 bits remain and the result is 1.
    BitStream* bs = &packet->stream;
    if (typed) bsTypedAlignBitsArray(bs);
    else bsAlignByte(bs);
    if (bs->errorFlags) return -1;
    const uint32_t start = bs->cursorByte;
    if (uint64_t(start) * 8 > bs->bitLength) return -1;
    return int((bs->bitLength - start * 8 + 7) / 8);
}

// Moves the payload to the start of the buffer: it is read, decompressed and merged from bit 0.
int finishPayload(Packet* packet, bool typed) {
    const int found = seekPayload(packet, typed);
    if (found < 0) return -1;
    BitStream* bs = &packet->stream;
    const uint32_t start = bs->cursorByte;
    const uint32_t bits = bs->bitLength - start * 8;
    const uint32_t bytes = uint32_t(found);
    // Source and target overlap, hence memmove. After this the header is gone from the buffer and
    // cannot be read again.
    std::memmove(bs->data, bs->data + start, bytes);
    bs->bitLength = bits;
    bs->size = bytes;
    bs->cursorByte = 0;
    bs->cursorBit = 0;
    return int(bytes);
}

uint32_t readBits(Packet* p, int n) { return pktGetBits(p, n); }
uint32_t readPack(Packet* p) { return pktGetBitsPack(p, 1); }

// Field 1, the only raw one: whether the rest is typed.
bool readTypedBit(Packet* packet) {
    // The header is bits whatever a reading of its payload left the stream at.
    packet->stream.byteAligned = 0;
    // Bit 64 is the first one behind the length and the checksum. Setting the position explicitly
    // lets lnkParseHeader read a datagram that lnkParseFirstHeader has already looked at.
    bsSetCursorBitPosition(&packet->stream, 64);
    packet->flags &= ~kPacketFlagTyped;
    if (bsReadBits(&packet->stream, 1) == 1) packet->flags |= kPacketFlagTyped;
    return isTyped(packet);
}

// Field 5; false on a read error or a count no datagram could hold.
bool readAckCount(Packet* packet, uint32_t* count) {
    *count = readPack(packet);
    // Each acknowledgement takes some bits, so a count above the bits of a full datagram must be
    // wrong. Refusing it keeps the reading loops bounded.
    return !packet->stream.errorFlags && *count <= uint32_t(kPacketBufferSize) * 8;
}

// Fields 2-4 of the header; false on a read error.
bool readIdAndSiblings(Packet* packet) {
    packet->id = packet->wireId = readBits(packet, 32);
    packet->siblingCount = readPack(packet);
    if (packet->siblingCount) {
        packet->siblingIndex = readPack(packet);
        packet->siblingGroupId = readBits(packet, 32);
        // The sender numbers pieces from 0 to count - 1, so an index at or above the count cannot
        // be placed in a group.
        if (packet->siblingIndex >= packet->siblingCount || packet->siblingGroupId == 0) return false;
    }
    return !packet->stream.errorFlags;
}

bool readOptions(Packet* packet, const NetLink* link, bool readThem) {
    // Cleared first, so a second parse does not keep options from the first.
    packet->flags &= ~(kPacketFlagCompressed | kPacketFlagOrdered);
    packet->orderedId = 0;
    if (!readThem) return true;
    if (link->flags & kLinkFlagCompressionAllowed)
        if (readBits(packet, 1) == 1) packet->flags |= kPacketFlagCompressed;
    if (link->flags & kLinkFlagOrderedBits) {
        if (readBits(packet, 1) == 1) {
            // An ordered packet is taken as reliable here, which leads lnkReceiveNext to the
            // shared inflater.
            packet->flags |= kPacketFlagOrdered | kPacketFlagReliable;
            packet->orderedId = pktGetBitsAuto(packet);
        }
    }
    packet->stream.byteAligned = (packet->flags & kPacketFlagCompressed) ? 1 : 0;
    return !packet->stream.errorFlags;
}

}  // namespace

namespace {

// The awaiting slot holding id, or -1. Packets join the array in the order they were sent,
// which is the order of their ids unless simulated reordering shuffled the queue, so a binary
// search (stepping over emptied slots) finds nearly every one; the rest are looked for from
// the newest end. Ids are never in the array twice, so either finds the same slot.
int findAwaiting(NetLink* link, uint32_t id) {
    // The result is an index into the awaiting array and holds until the array is compacted.
    Packet** awaiting = link->awaiting;
    const int n = eaSize(&link->awaiting);
    int lo = 0;
    int hi = n;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        int j = mid;
        while (j < hi && !awaiting[j]) ++j;
        // Everything from mid to hi is empty, so the search goes on in the lower half.
        if (j == hi) {
            hi = mid;
            continue;
        }
        if (awaiting[j]->id == id) return j;
        if (awaiting[j]->id < id) lo = j + 1;
        else hi = mid;
    }
    // Reached when the order was disturbed or the id is not waiting, for instance after a repeated
    // acknowledgement.
    for (int i = n - 1; i >= 0; --i)
        if (awaiting[i] && awaiting[i]->id == id) return i;
    return -1;
}

}  // namespace

int lnkHandleAck(uint32_t id, NetLink* link, uint32_t now) {
    // The result is 1 when a waiting packet was released and its slot emptied; the caller then has
    // to compact the array. Links other than UDP go straight to the recorded sent times.
    if (link->type == kNetLinkTypeUdp) {
        if (const int i = findAwaiting(link, id); i >= 0) {
            Packet* packet = link->awaiting[i];
            netLogPrintf(kPacketTraceLevel, "ID: %i, msg: packet acknowledgement %i received, addr: %x, req loc: %s, %i\n",
                         packet->uid, int(id), netTraceAddress(packet), __FILE__, __LINE__);
            pingHistoryAdd(&link->pingHistory, pingMilliseconds(now - packet->sendTime));
            if (packet->flags & kPacketFlagInResendQueue) {
                const int index = queueFind(link->resendQueue, packet);
                // The slot is emptied and not removed, and the send loops step over it. This must
                // happen before the packet is freed below, or the queue would keep a pointer to
                // freed memory.
                if (index >= 0) *queueGetStorageSlot(link->resendQueue, index) = nullptr;
                packet->flags &= ~kPacketFlagInResendQueue;
                link->bytesQueued -= streamBytes(packet);
            }
            pktFreeTraced(packet, __FILE__, __LINE__);
            // The array keeps its size while a header's acknowledgements are worked through.
            // lnkParseHeader closes the gaps afterwards.
            link->awaiting[i] = nullptr;
            return 1;
        }
    }
    // Covers packets that are not in the awaiting array, such as unreliable ones. A sent time of 0
    // means that none is on record, and no sample is added.
    const uint32_t sent = sentTimeTake(&link->sentTimes, int32_t(id));
    if (sent) pingHistoryAdd(&link->pingHistory, pingMilliseconds(now - sent));
    return 0;
}

int lnkParseHeader(Packet* packet, NetLink* link) {
    // Dropped before the id is noted, so no acknowledgement goes back and the sender sees a real
    // loss. With 30 percent, remainders 0 to 29 are dropped.
    if ((link->flags & kLinkFlagSimulate) && link->simLossPercent > 0 &&
        int(randParkMillerNext() % 100) < link->simLossPercent) {
        netLogPrintf(kPacketTraceLevel, "UID: %i, msg: packet rejected for packet lost simulation, addr: %x, req loc: %s, %i\n",
                     packet->uid, netTraceAddress(packet), __FILE__, __LINE__);
        return -1;
    }
    BitStream* bs = &packet->stream;
    const bool typed = readTypedBit(packet);
    if (!readIdAndSiblings(packet)) return -1;
    // Noted ahead of the duplicate check on purpose. A duplicate often means that our
    // acknowledgement was lost, and without a new one the peer would go on resending.
    addPendingAck(link, packet->id);
    uint32_t count;
    if (!readAckCount(packet, &count)) return -1;
    if (count) {
        const uint32_t now = nowTicks();
        const bool frame = count < uint32_t(kPingFrameMaxAcks);
        if (frame) pingHistoryBeginFrame(&link->pingHistory);
        bool acked = false;
        uint32_t id = readBits(packet, 32);
        for (uint32_t i = 0; i < count && !bs->errorFlags; ++i) {
            // Reverses the gap coding of writeAcks: 5, 0, 2 gives 5, then 5 + 0 + 1 = 6, then 6 +
            // 2 + 1 = 9.
            if (i) id += readPack(packet) + 1;
            if (bs->errorFlags) break;
            // lnkRetransmit uses this to tell overtaken packets from those that may still be on
            // their way.
            if (id > link->highestAckedId) link->highestAckedId = id;
            if (lnkHandleAck(id, link, now)) acked = true;
            link->ackHistory[link->ackHistoryNext] = id;
            link->ackHistoryNext = (link->ackHistoryNext + 1) % kLinkAckHistorySize;
        }
        if (frame) pingHistoryEndFrame(&link->pingHistory);
        // Done even when the list ended in a read error, because the slots already emptied must be
        // closed.
        if (acked) compactAwaiting(link);
        if (bs->errorFlags) return -1;
    }
    // The mask picks a slot properly only when the table size is a power of two. Each slot
    // remembers the highest id accepted for it.
    uint32_t* slot = &link->receivedIds->slots[link->receivedIds->hash(packet->id) &
                                               uint32_t(link->receivedIds->size - 1)];
    // A free slot holds 0 as well: only a taken slot makes id 0 a duplicate.
    if (*slot && *slot == packet->id) {
        traceLine("packet duplicate rejected", packet, __LINE__);
        ++link->duplicates;
        return -1;
    }
    // A higher id has taken this slot, so it is no longer known whether the older one was seen. It
    // is refused, as delivering a message twice would be worse than treating it as late.
    if (*slot > packet->id) {
        traceLine("invalid/late packet rejected", packet, __LINE__);
        return -1;
    }
    // The sender leaves the option bits out of a connect; the side receiving one has not yet
    // settled its version, so its link flags leave them out too.
    if (!readOptions(packet, link, true)) return -1;
    if (packet->flags & kPacketFlagCompressed) bsAlignByte(bs);
    const int bytes = finishPayload(packet, typed);
    // The id is filed just after this check, so a packet that cannot be read does not make a later
    // good copy look like a duplicate.
    if (bytes < 0) return -1;
    *slot = packet->id;
    const uint32_t wholeBytes = packet->stream.size;
    // The packet's send time is the time it arrived.
    rateMeterAddAt(&link->receivedMeter, int32_t(wholeBytes + kLinkReceivedOverheadBytes),
                   packet->sendTime ? packet->sendTime : nowTicks());
    // Sends an idle packet to carry the acknowledgements before the list can fill up and leave
    // some out.
    if (link->pendingAckCount > kPendingAcksSendAtOnce) netLinkSendIdle(link, 0, 0.0f, nowTicks());
    return bytes;
}

int lnkParseFirstHeader(Packet* packet, NetLink* link) {
    // Reads a header without touching the link's state: acknowledgements are skipped, the id is
    // not filed as received and the payload is not moved. The same datagram can therefore still go
    // through lnkParseHeader.
    BitStream* bs = &packet->stream;
    const bool typed = readTypedBit(packet);
    if (!readIdAndSiblings(packet)) return -1;
    // Without a link only the first packet of a conversation makes sense, so ids above 1 are
    // refused.
    if (!link && packet->id > 1) return -1;
    uint32_t count;
    if (!readAckCount(packet, &count)) return -1;
    if (count) {
        readBits(packet, 32);
        for (uint32_t i = 1; i < count && !bs->errorFlags; ++i) readPack(packet);
    }
    if (bs->errorFlags) return -1;
    // The option bits depend on link flags, so they are read only with a link and for ids other
    // than 1. pktWriteHeader leaves them out of a connect.
    const bool options = link && packet->id != 1;
    if (!readOptions(packet, link, options)) return -1;
    if (packet->flags & kPacketFlagCompressed) bsAlignByte(bs);
    return seekPayload(packet, typed);
}

// ---- filing received packets

namespace {

void addReady(NetLink* link, Packet* packet) {
    eaPush(&link->ready, packet);
    // Tells lnkReceiveNext to sort before it takes the next packet.
    link->readyUnsorted = 1;
}

void expireSiblingGroups(NetLink* link) {
    const uint32_t now = netGetCurrentSeconds();
    // The clock counts whole seconds, so the groups are looked through at most once for each of
    // them.
    if (now == link->lastGroupExpirySeconds) return;
    link->lastGroupExpirySeconds = now;
    for (int g = 0; g < eaSize(&link->siblingGroups); ++g) {
        Packet** group = link->siblingGroups[g];
        if (eaSize(&group) == 0 || (group[0]->flags & kPacketFlagOrdered)) continue;
        // The age counts from the newest piece, so a large message that is still arriving is kept.
        // At exactly 60 seconds the group stays, and at 61 it is freed.
        int32_t newest = group[0]->creationTime;
        for (int i = 1; i < eaSize(&group); ++i) newest = std::max(newest, group[i]->creationTime);
        if (int64_t(now) - int64_t(newest) <= int64_t(kSplitGroupExpirySeconds)) continue;
        for (int i = 0; i < eaSize(&group); ++i) pktFreeTraced(group[i], __FILE__, __LINE__);
        // The emptied group stays in the list as a free slot for lnkStoreSibling.
        eaSetSize(&link->siblingGroups[g], 0);
    }
}

void lnkStoreSibling(NetLink* link, Packet* packet) {
    // The first empty slot is remembered along the way but used only when no group matches, as the
    // right one may come later in the list.
    int empty = -1;
    for (int g = 0; g < eaSize(&link->siblingGroups); ++g) {
        Packet** group = link->siblingGroups[g];
        if (eaSize(&group) == 0) {
            if (empty < 0) empty = g;
            continue;
        }
        if (group[0]->siblingGroupId == packet->siblingGroupId) {
            // Pushed through the link's own entry, because the array may move as it grows and the
            // local pointer would be left behind.
            eaPush(&link->siblingGroups[g], packet);
            netLogPrintf(kPacketTraceLevel, "ID: %i, msg: stored sibling packet from peer, %i/%i, req loc: %s, %i\n",
                         packet->uid, eaSize(&link->siblingGroups[g]), int(packet->siblingCount), __FILE__, __LINE__);
            return;
        }
    }
    if (empty < 0) {
        eaPush(&link->siblingGroups, static_cast<Packet**>(nullptr));
        empty = eaSize(&link->siblingGroups) - 1;
    }
    eaPush(&link->siblingGroups[empty], packet);
}

Packet* lnkMergeSiblings(Packet*** groupRef) {
    // The pieces are freed and the group emptied whatever the outcome. Null means that they did
    // not form a whole message.
    Packet** group = *groupRef;
    std::sort(group, group + eaSize(&group),
              [](const Packet* a, const Packet* b) { return a->siblingIndex < b->siblingIndex; });
    Packet* first = group[0];
    bool consistent = uint32_t(eaSize(&group)) == first->siblingCount;
    // After sorting, piece i must carry index i. Three pieces with the indexes 0, 1, 1 have the
    // right number but fail at the last one.
    for (int i = 0; consistent && i < eaSize(&group); ++i)
        consistent = group[i]->siblingIndex == uint32_t(i) && group[i]->siblingCount == first->siblingCount;
    Packet* merged = nullptr;
    if (consistent) {
        merged = pktCreate(__FILE__, __LINE__);
        merged->stream.byteAligned = 0;
        for (int i = 0; i < eaSize(&group) && !merged->stream.errorFlags; ++i) {
            const BitStream* s = &group[i]->stream;
            // The cursor stands at the payload's start, so this is the payload alone.
            const uint32_t bits = s->bitLength - bsGetCursorBitPosition(s);
            // Pieces carry whole bytes except the last, so the bits join without a gap.
            BitStream* out = &merged->stream;
            const uint32_t at = out->bitLength;
            // Only the last piece may end inside a byte. If an earlier one does, the following
            // bits could not be joined by a byte copy, and the merge fails.
            if (at % 8 != 0) {
                merged->stream.errorFlags = kBsErrorReadOverflow;
                break;
            }
            bsWriteBitsArray(out, int(bits), s->data + s->cursorByte);
        }
        if (merged->stream.errorFlags) {
            pktFree(merged);
            merged = nullptr;
        } else {
            // With the id of piece 0 the message takes its place in the sorted ready list where
            // its sending began. The ordered number was also given to piece 0 alone.
            merged->id = merged->wireId = first->id;
            merged->siblingCount = 0;
            // Typed and compressed describe how the joined payload is to be read, so they must
            // survive for lnkReceiveNext.
            const uint32_t keep = kPacketFlagReliable | kPacketFlagTyped | kPacketFlagCompressed | kPacketFlagOrdered;
            merged->flags = (merged->flags & ~keep) | (first->flags & keep);
            merged->orderedId = first->orderedId;
            merged->sendTime = first->sendTime;
            merged->link = first->link;
            bsChangeMode(&merged->stream, kBsModeRead);
            merged->stream.byteAligned = first->stream.byteAligned;
            traceLine("partial packet merged", merged, __LINE__);
        }
    }
    for (int i = 0; i < eaSize(&group); ++i) pktFreeTraced(group[i], __FILE__, __LINE__);
    eaSetSize(groupRef, 0);
    return merged;
}

void lnkStoreOrdered(NetLink* link, Packet* packet) {
    // TCP delivers in order by itself, so the packet needs no waiting list.
    if (link->type == kNetLinkTypeTcp) {
        queuePush(link->receiveQueue, packet);
        return;
    }
    if (packet->orderedId <= link->lastReleasedOrderedId) {
        // Already released: a piece group resent after it was merged.
        pktFree(packet);
        return;
    }
    Packet** w = link->orderedWaiting;
    // Found from the back, since packets mostly arrive in order and then belong at the end.
    int at = eaSize(&w);
    while (at > 0 && w[at - 1]->orderedId > packet->orderedId) --at;
    eaInsert(&link->orderedWaiting, packet, at);
    // Fetched again after the insertion, which may have moved the array.
    Packet** waiting = link->orderedWaiting;
    const int n = eaSize(&waiting);
    int moved = 0;
    // With 7 released last and 8, 9, 11 waiting, 8 and 9 go to the ready list and 11 stays until
    // 10 arrives.
    while (moved < n && waiting[moved]->orderedId == link->lastReleasedOrderedId + 1) {
        addReady(link, waiting[moved]);
        link->lastReleasedOrderedId = waiting[moved]->orderedId;
        ++moved;
    }
    if (moved) {
        std::memmove(waiting, waiting + moved, size_t(n - moved) * sizeof(Packet*));
        eaSetSize(&link->orderedWaiting, n - moved);
    }
    if (!moved) {
        ++link->orderedStalls;
        netLogPrintf(kPacketTraceLevel, "ID: %i, msg: stored ordered packet from peer, %i/%i, req loc: %s, %i\n",
                     packet->uid, int(packet->orderedId), int(link->lastReleasedOrderedId), __FILE__, __LINE__);
    }
}

}  // namespace

int lnkQueueReceived(NetLink* link, Packet** packetRef) {
    // On 1 the packet has been taken over and the caller's pointer is null. On 0 it stays with the
    // caller, who has to free it.
    Packet* packet = *packetRef;
    traceLine("queuing packet from peer", packet, __LINE__);
    if (queueIsFull(link->receiveQueue)) {
        traceLine("cannot queue packet from peer", packet, __LINE__);
        return 0;
    }
    // Read before parsing, because finishPayload shrinks the size to the payload. The byte count
    // is meant to include the header.
    const uint32_t size = packet->stream.size;
    if (lnkParseHeader(packet, link) < 0) {
        traceLine("cannot queue invalid packet from peer", packet, __LINE__);
        return 0;
    }
    packet->link = link;
    // Pieces are set aside before the ordered test. The whole message is put in order only after
    // lnkReceiveNext has merged it.
    if (packet->siblingCount) {
        netLogPrintf(kPacketTraceLevel, "ID: %i, msg: queued sibling packet from peer, SibID: %i, addr: %x, req loc: %s, %i\n",
                     packet->uid, int(packet->siblingIndex), netTraceAddress(packet), __FILE__, __LINE__);
        lnkStoreSibling(link, packet);
    } else if (packet->flags & kPacketFlagOrdered) {
        lnkStoreOrdered(link, packet);
    } else {
        queuePush(link->receiveQueue, packet);
    }
    netLogPrintf(kPacketTraceLevel, "ID: %i, msg: queued packet from peer, InID: %i, addr: %x, req loc: %s, %i\n",
                 packet->uid, int(packet->id), netTraceAddress(packet), __FILE__, __LINE__);
    ++link->packetsReceived;
    link->bytesReceived += size;
    *packetRef = nullptr;
    return 1;
}

void lnkReceivePackets(NetLink* link) {
    if (link->socket <= 0 || !link->receiveQueue) return;
    bool any = false;
    // When the receive queue is full the remaining data stays in the socket for a later call.
    while (!queueIsFull(link->receiveQueue) && !(link->flags & kLinkFlagDisconnected)) {
        Packet* packet = nullptr;
        SocketAddress from{};
        if (link->type == kNetLinkTypeUdp) {
            // A list's link shares the list's socket, and so its stage.
            LnkUdpStage** stage = link->owner ? &link->owner->udpStage : &link->udpStage;
            const int n = lnkReceiveUdpStaged(&packet, link->socket, &from, stage);
            if (n == 0) break;
            if (n == -1) {
                lnkFlagDisconnected(link);
                break;
            }
            if (n < 0) continue;  // a bad datagram: the rest of the socket still waits
            // A client link speaks to one peer; anyone else's datagrams are not its traffic.
            if (!link->owner && (from.address != link->address.address || from.port != link->address.port)) {
                pktFree(packet);
                continue;
            }
        } else {
            if (!lnkReceiveTcp(&packet, link)) break;
            from = link->address;
        }
        if (!lnkCheckDatagram(packet, link, &from)) {
            // Keep draining: one bad datagram must not hold back the good ones behind it.
            pktFreeTraced(packet, __FILE__, __LINE__);
            continue;
        }
        // Set after the datagram passed its checks, so garbage sent to the port does not make a
        // silent link look alive to dropIfUnresponsive.
        any = true;
        if (!lnkQueueReceived(link, &packet)) pktFreeTraced(packet, __FILE__, __LINE__);
    }
    if (any) link->lastReceiveSeconds = netGetCurrentSeconds();
}

int lnkReceiveNext(NetLink* link, Packet** packetRef) {
    // Gathers complete groups and newly received packets in the ready list, then hands out the one
    // with the lowest id. On 1 the packet belongs to the caller.
    expireSiblingGroups(link);
    for (int g = 0; g < eaSize(&link->siblingGroups); ++g) {
        Packet** group = link->siblingGroups[g];
        // A group is tried once it holds as many pieces as its first one announces. Repeated or
        // mismatched pieces are found in the merge, which then yields null.
        if (eaSize(&group) == 0 || uint32_t(eaSize(&group)) < group[0]->siblingCount) continue;
        Packet* merged = lnkMergeSiblings(&link->siblingGroups[g]);
        if (!merged) continue;
        if (merged->flags & kPacketFlagOrdered) {
            // A merged ordered message on UDP may still have to wait for earlier numbers. On TCP
            // it can go out at once.
            if (link->type == kNetLinkTypeTcp) addReady(link, merged);
            else lnkStoreOrdered(link, merged);
        } else {
            addReady(link, merged);
        }
    }
    while (Packet* p = static_cast<Packet*>(queuePop(link->receiveQueue))) addReady(link, p);
    const int n = eaSize(&link->ready);
    if (n == 0) return 0;
    // Highest id first, so the lowest is taken from the end; sorted again only after arrivals.
    if (link->readyUnsorted)
        std::sort(link->ready, link->ready + n, [](const Packet* a, const Packet* b) { return a->id > b->id; });
    link->readyUnsorted = 0;
    // With the ids 5, 3 and 9 the list is sorted to 9, 5, 3, and the pop takes 3 without moving
    // the others.
    Packet* packet = eaPop(&link->ready);
    if (packet->id < link->lastDeliveredId) ++link->outOfOrderDeliveries;
    link->lastDeliveredId = packet->id;
    if (packet->flags & kPacketFlagCompressed) {
        z_stream_s* inflater = nullptr;
        const uint32_t orderedReliable = kPacketFlagOrdered | kPacketFlagReliable;
        // This condition must match the one in pktSend. The shared inflater needs the messages in
        // the order in which they were deflated, which is why decompression waits until delivery.
        if (link->type == kNetLinkTypeTcp || (packet->flags & orderedReliable) == orderedReliable) {
            if (!link->inflater) link->inflater = newInflater();
            inflater = link->inflater;
        }
        bsDecompress(&packet->stream, isTyped(packet), inflater);
        if (packet->stream.errorFlags) {
            lnkReportError(kLinkErrBadData, link->address.address, netPortOf(&link->address));
            pktFreeTraced(packet, __FILE__, __LINE__);
            // The bad packet is dropped and the next one is tried, so the caller does not see a
            // gap as an empty link.
            return lnkReceiveNext(link, packetRef);
        }
    }
    *packetRef = packet;
    return 1;
}

void lnkSetSimulation(NetLink* link, int lagMs, int lagVarianceMs, int lossPercent, int reorder) {
    link->simLagMs = lagMs;
    link->simLagVarianceMs = lagVarianceMs;
    link->simLossPercent = lossPercent;
    link->simReorder = reorder;
    // Any setting other than zero switches the simulation on, and four zeros switch it off.
    if (lagMs || lagVarianceMs || lossPercent || reorder) link->flags |= kLinkFlagSimulate;
    else link->flags &= ~kLinkFlagSimulate;
    if (reorder && lagMs > 250)
        consolePrintf("Warning, a bug in our poor network conditions simulation may cause packets to never be "
                      "delivered if Out of Order and Lag are both enabled\n");
}

// The sizes are in bytes and the rate in bytes a second. The minimum should not exceed the
// maximum, as both clamp the budget. The limits take effect only on links with kLinkFlagThrottle,
// which is not set here.
void lnkSetThrottle(NetLink* link, int minimum, int rate, int maximum) {
    link->throttleMinimum = minimum;
    link->throttleRate = rate;
    link->throttleMaximum = maximum;
    link->throttleBudget = minimum;
}

// ---- debug dumps

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::mutex g_dumpLock;

void dumpAppend(const uint8_t* bytes, int length) {
    static std::unique_ptr<std::FILE, FileCloser> file;
    static bool opened = false;
    std::lock_guard<std::mutex> lock(g_dumpLock);
    // Marked as opened before the attempt, so a file that cannot be created is tried once and
    // later dumps are skipped. The file starts empty in each run, and both directions append to
    // it.
    if (!opened) {
        opened = true;
        const std::string folder = netLogFolder();
        makeDirectories(folder.c_str());
        file.reset(std::fopen((folder + kPktDumpFileName).c_str(), "wb"));
    }
    if (!file || length <= 0) return;
    std::fwrite(bytes, 1, size_t(length), file.get());
    // Flushed after each datagram, so what has been dumped so far is in the file even if the
    // program ends abruptly.
    std::fflush(file.get());
}

}  // namespace

void pktDumpSent(const uint8_t* bytes, int length) { dumpAppend(bytes, length); }

void pktDumpReceived(const uint8_t* bytes, int length) { dumpAppend(bytes, length); }

int pktDumpOne(const Packet* packet, const char* fileName) {
    // A name from a debug command stays inside the log folder.
    if (!fileName || !*fileName || std::strpbrk(fileName, "/\\:") || std::strcmp(fileName, "..") == 0 ||
        std::strcmp(fileName, ".") == 0)
        return 0;
    const std::string folder = netLogFolder();
    makeDirectories(folder.c_str());
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen((folder + fileName).c_str(), "wb"));
    if (!file) return 0;
    // Writes the buffer from its start, header included if the packet still has one, with a last
    // partial byte in full. An existing file of that name is replaced, and a short write gives 0.
    const size_t bytes = (packet->stream.bitLength + 7) / 8;
    return std::fwrite(packet->stream.data, 1, bytes, file.get()) == bytes ? 1 : 0;
}
