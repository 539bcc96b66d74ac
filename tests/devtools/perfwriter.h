// Writer of the map server's performance updates, bit for bit as the reader takes them; the
// tests and the fuzz seeds use it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/packet.h"

namespace devtest {

// Turns a PerfUpdate into packet bits: a header, the tree depth first if there is one, then the
// samples node by node. The structs are plain data and nothing is checked, so a caller can also
// describe broken trees or counts. Wide numbers go through writeU64v as a 3-bit byte count less
// one and then the bytes, low 32 bits first: 0x1ff sends 1 and then 16 bits.
inline void writeU64v(Packet* p, uint64_t v) {
    int bytes = 1;
    while (bytes < 8 && (v >> (8 * bytes)) != 0) ++bytes;
    pktSendBits(p, 3, uint32_t(bytes - 1));
    if (bytes > 4) {
        pktSendBits(p, 32, uint32_t(v));
        pktSendBits(p, (bytes - 4) * 8, uint32_t(v >> 32));
    } else {
        pktSendBits(p, bytes * 8, uint32_t(v));
    }
}

struct PerfTreeNode {
    uint32_t index;
    std::string name;
    uint32_t id;
    int kind;  // 0 plain, 1 bits, 2 counts
    std::vector<PerfTreeNode> children;
};

struct PerfSampleIn {
    bool present;
    uint32_t runs;
    uint64_t cycles;
};

// The totals are written just when the update's runTotals and cycleTotals flags ask for them.
struct PerfNodeSamples {
    std::vector<PerfSampleIn> samples;
    uint64_t totalRuns, totalCycles, maxCycles;
};

struct PerfUpdate {
    uint32_t setId = 1;
    bool hasTree = true;
    bool reset = true;
    uint32_t nodeCount = 1;
    std::vector<PerfTreeNode> roots;  // children of node 0
    uint32_t sampleCount = 0;
    uint64_t frameCycles = 0, cpuHz = 0, processTime = 0, totalTime = 0;
    bool runTotals = false, cycleTotals = false;
    std::vector<PerfNodeSamples> nodes;  // nodeCount entries in index order
};

// A 1 bit stands before each node and a 0 closes the level, so a leaf adds a single 0. Children
// come before the next sibling.
inline void writePerfChildren(Packet* p, const std::vector<PerfTreeNode>& nodes) {
    for (const PerfTreeNode& n : nodes) {
        pktSendBits(p, 1, 1);
        pktSendBitsPack(p, 7, n.index);
        pktSendString(p, n.name.c_str());
        pktSendBits(p, 32, n.id);
        pktSendBits(p, 1, n.kind ? 1 : 0);
        // Kind 0 is one 0 bit, kind 1 is 1 then 0, kind 2 is 1 then 1.
        if (n.kind) pktSendBits(p, 1, uint32_t(n.kind - 1));
        writePerfChildren(p, n.children);
    }
    pktSendBits(p, 1, 0);
}

inline void writePerfUpdate(Packet* p, const PerfUpdate& u) {
    pktSendBits(p, 32, u.setId);
    if (!u.setId) return;
    pktSendBits(p, 1, u.hasTree ? 1 : 0);
    if (u.hasTree) {
        pktSendBits(p, 1, u.reset ? 1 : 0);
        pktSendBitsPack(p, 1, u.nodeCount);
        writePerfChildren(p, u.roots);
    }
    pktSendBitsPack(p, 4, u.sampleCount);
    writeU64v(p, u.frameCycles);
    writeU64v(p, u.cpuHz);
    writeU64v(p, u.processTime);
    writeU64v(p, u.totalTime);
    pktSendBits(p, 1, u.runTotals ? 1 : 0);
    pktSendBits(p, 1, u.cycleTotals ? 1 : 0);
    // Follows the vector, not nodeCount; if they differ, the reader's position no longer matches.
    for (const PerfNodeSamples& n : u.nodes) {
        for (uint32_t s = 0; s < u.sampleCount; ++s) {
            // Samples the node does not have go out as absent, so sampleCount may exceed the list.
            const PerfSampleIn v = s < n.samples.size() ? n.samples[s] : PerfSampleIn{false, 0, 0};
            pktSendBits(p, 1, v.present ? 1 : 0);
            if (v.present) {
                pktSendBitsPack(p, 4, v.runs);
                writeU64v(p, v.cycles);
            }
        }
        if (u.runTotals) writeU64v(p, n.totalRuns);
        if (u.cycleTotals) {
            writeU64v(p, n.totalCycles);
            writeU64v(p, n.maxCycles);
        }
    }
}

// Three timers: "Frame" (1) with "Draw" (2, bits) and "Net" (3); totals and one sample each.
inline PerfUpdate samplePerfUpdate(uint32_t setId = 7) {
    PerfUpdate u;
    u.setId = setId;
    u.nodeCount = 4;
    u.roots = {{1, "Frame", 101, 0, {{2, "Draw", 102, 1, {}}, {3, "Net", 103, 0, {}}}}};
    u.sampleCount = 1;
    u.frameCycles = 1000000;
    u.cpuHz = 2000000000ull;
    u.processTime = 50;
    u.totalTime = 100;
    u.runTotals = u.cycleTotals = true;
    // Node 0 has an entry too, with no sample, because the records go by index.
    u.nodes = {{{{false, 0, 0}}, 0, 0, 0},
               {{{true, 1, 1000000}}, 1, 1000000, 1000000},
               {{{true, 3, 600000}}, 3, 600000, 250000},
               {{{true, 2, 100000}}, 2, 100000, 60000}};
    return u;
}

}  // namespace devtest
