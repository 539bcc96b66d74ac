// Fuzzes the map server's performance updates: up to four updates read one after another from
// the input (a later one may add samples to an earlier one's set); after each the tree holds at most the capped count, every
// link stays inside it, each node has the parent that lists it and no walk from node 0 meets a
// node twice or nests past the cap.
#include <cstring>
#include <vector>

#include "devtools/perfinfo.h"
#include "fuzzpacket.h"
#include "fuzzutil.h"
#include "net/packet.h"

namespace {

void checkTree() {
    const ServerPerf& s = perfInfoServer();
    fuzz::check(s.nodeCount >= 0 && s.nodeCount <= kPerfNodeMax);
    fuzz::check((s.nodeCount == 0) == (s.nodes == nullptr));
    if (!s.nodeCount) return;
    std::vector<char> seen(size_t(s.nodeCount), 0);
    struct At {
        int node, depth;
    };
    std::vector<At> stack{{0, 0}};
    while (!stack.empty()) {
        const At at = stack.back();
        stack.pop_back();
        fuzz::check(at.node >= 0 && at.node < s.nodeCount && !seen[size_t(at.node)]);
        fuzz::check(at.depth <= kPerfDepthMax);
        seen[size_t(at.node)] = 1;
        const PerfNode& n = s.nodes[at.node];
        fuzz::check(n.historyIndex >= 0 && n.historyIndex < kPerfHistory);
        fuzz::check(std::strlen(n.name) <= size_t(kPerfNameMax));
        for (int c = n.firstChild; c >= 0; c = s.nodes[c].nextSibling) {
            fuzz::check(c < s.nodeCount && s.nodes[c].parent == at.node);
            stack.push_back({c, at.depth + 1});
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::packetsStarted();
    perfInfoResetForTests();
    Packet* packet = fuzz::packetOver(data, size);
    for (int i = 0; i < 4 && !pktEnd(packet); ++i) {
        perfInfoReceive(packet);
        checkTree();
    }
    pktFree(packet);
    perfInfoResetForTests();
    return 0;
}
