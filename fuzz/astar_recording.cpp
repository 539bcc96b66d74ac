// Fuzzes the map server's path-search recordings: each input is read as one recording; a
// refused one leaves the last accepted in place, and whatever is kept stays inside the caps,
// numbers its frames by position, owns its points, and links only to its own frames.
#include "core/earray.h"
#include "devtools/astardebug.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"

namespace {

bool ownFrame(const AStarRecording& r, const AStarRecordingSet* f) {
    for (int i = 0; i < eaSize(&r.frames); ++i)
        if (r.frames[i] == f) return true;
    return false;
}

void checkRecording() {
    const AStarRecording& r = aStarRecording();
    fuzz::check(eaSize(&r.frames) <= kAStarFramesMax && eaSize(&r.blocks) <= kAStarBlocksMax);
    for (int i = 0; i < eaSize(&r.blocks); ++i) fuzz::check(eaSize(&r.blocks[i]->points) <= kAStarPointsMax);
    for (int i = 0; i < eaSize(&r.frames); ++i) {
        AStarRecordingSet* f = r.frames[i];
        fuzz::check(f->index == i);
        fuzz::check(eaSize(&f->points) <= kAStarPointsMax && eaSize(&f->connections) <= kAStarConnectionsMax);
        for (int k = 0; k < eaSize(&f->points); ++k) fuzz::check(f->points[k]->owner == f);
    }
    if (!eaSize(&r.frames)) return;
    // Link the last frame, as the frame list does, and check where its links point.
    AStarRecordingSet* last = r.frames[eaSize(&r.frames) - 1];
    aStarRecordingLink(last);
    fuzz::check(!last->parent || ownFrame(r, last->parent));
    for (int c = 0; c < eaSize(&last->connections); ++c)
        fuzz::check(!last->connections[c]->linked || ownFrame(r, last->connections[c]->linked));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::packetsStarted();
    aStarResetForTests();
    Packet* packet = fuzz::packetOver(data, size);
    aStarRecordingReceive(packet);
    checkRecording();
    pktFree(packet);
    aStarResetForTests();
    return 0;
}
