// Writers of the map server's path-search recordings and script debug info, bit for bit as the
// readers take them; the tests and the fuzz seeds use them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/packet.h"

namespace devtest {

struct AStarPointIn {
    float x, y, z, w;
    bool extras = false;
    bool has[2] = {false, false};
    float extra[2] = {0, 0};
};
struct AStarConnIn {
    bool hasIds = false;
    int first = 0, third = 0, second = 0;  // in the order sent: 8, 24, 24 bits
    float x = 0, y = 0, z = 0;
};
struct AStarFrameIn {
    int connections = 0, costSoFar = 0, totalCost = 0;
    std::vector<AStarConnIn> conns;
    std::vector<AStarPointIn> points;
};
struct AStarBlockIn {
    float x, y, z, top;
    std::vector<std::array<float, 3>> points;
};
struct AStarRecordingIn {
    std::vector<AStarBlockIn> blocks;
    float target[3] = {0, 0, 0};
    std::vector<AStarFrameIn> frames;
};

inline void writeF32s(Packet* p, std::initializer_list<float> values) {
    for (float v : values) pktSendF32(p, v);
}

inline void writeAStarRecording(Packet* p, const AStarRecordingIn& r) {
    for (const AStarBlockIn& b : r.blocks) {
        pktSendBits(p, 1, 1);
        writeF32s(p, {b.x, b.y, b.z, b.top});
        pktSendBitsPack(p, 8, uint32_t(b.points.size()));
        for (const auto& pt : b.points) writeF32s(p, {pt[0], pt[1], pt[2]});
    }
    pktSendBits(p, 1, 0);
    writeF32s(p, {r.target[0], r.target[1], r.target[2]});
    for (const AStarFrameIn& f : r.frames) {
        pktSendBits(p, 1, 1);
        pktSendBitsPack(p, 10, uint32_t(f.connections));
        pktSendBitsPack(p, 10, uint32_t(f.costSoFar));
        pktSendBitsPack(p, 10, uint32_t(f.totalCost));
        for (const AStarConnIn& c : f.conns) {
            pktSendBits(p, 1, 1);
            pktSendBits(p, 1, c.hasIds ? 1 : 0);
            if (c.hasIds) {
                pktSendBitsPack(p, 8, uint32_t(c.first));
                pktSendBitsPack(p, 24, uint32_t(c.third));
                pktSendBitsPack(p, 24, uint32_t(c.second));
            }
            writeF32s(p, {c.x, c.y, c.z});
        }
        pktSendBits(p, 1, 0);
        for (const AStarPointIn& pt : f.points) {
            pktSendBits(p, 1, 1);
            writeF32s(p, {pt.x, pt.y, pt.z, pt.w});
            pktSendBits(p, 1, pt.extras ? 1 : 0);
            if (pt.extras)
                for (int i = 0; i < 2; ++i) {
                    pktSendBits(p, 1, pt.has[i] ? 1 : 0);
                    if (pt.has[i]) pktSendF32(p, pt.extra[i]);
                }
        }
        pktSendBits(p, 1, 0);
    }
    pktSendBits(p, 1, 0);
}

// A search walking +x from the origin: frame k holds the path's k + 1 points, newest first (the
// frame's first point is where it stands), so frame k + 1 is frame k's child. Frame 1 carries a
// connection back to frame 0's point (linked) and one to nowhere.
inline AStarRecordingIn sampleAStar(int frames = 3) {
    AStarRecordingIn r;
    r.blocks = {{0, 0, 0, 10, {{1, 0, 1}, {2, 0, 2}}}, {20, 0, 0, 12, {}}};
    r.target[0] = 100;
    for (int k = 0; k < frames; ++k) {
        AStarFrameIn f;
        f.costSoFar = 10 * k;
        f.totalCost = 100;
        for (int i = k; i >= 0; --i) f.points.push_back({float(10 * i), 0, 0, 1});
        if (k == 1) {
            f.conns = {{true, 3, 7, 5, 0, 0, 0}, {true, 1, 0, 2, 500, 0, 500}};
            f.connections = 2;
            f.points[0].extras = true;
            f.points[0].has[0] = f.points[0].has[1] = true;
            f.points[0].extra[0] = 1;
            f.points[0].extra[1] = 3;
        }
        r.frames.push_back(f);
    }
    return r;
}

struct ScriptIn {
    std::string name;
    int type = 0;
    uint32_t start = 0, pause = 0;
    int paused = 0, id = 0, luaKB = 0;
};
struct ScriptInfoIn {
    std::vector<ScriptIn> scripts;
    bool showVars = false;
    int selected = 0;
    std::vector<std::pair<std::string, std::string>> signals, vars;
};

inline void writeScriptInfo(Packet* p, const ScriptInfoIn& s) {
    pktSendBitsPack(p, 1, uint32_t(s.scripts.size()));
    for (const ScriptIn& sc : s.scripts) {
        pktSendString(p, sc.name.c_str());
        for (uint32_t v : {uint32_t(sc.type), sc.start, sc.pause, uint32_t(sc.paused), uint32_t(sc.id), uint32_t(sc.luaKB)})
            pktSendBitsPack(p, 1, v);
    }
    pktSendBits(p, 1, s.showVars ? 1 : 0);
    pktSendBitsPack(p, 1, uint32_t(s.selected));
    if (!s.selected) return;
    for (const auto* list : {&s.signals, &s.vars}) {
        pktSendBitsPack(p, 1, uint32_t(list->size()));
        for (const auto& [name, value] : *list) {
            pktSendString(p, name.c_str());
            pktSendString(p, value.c_str());
        }
    }
}

// Two scripts, the second selected and paused, with two signals and variables out of order.
inline ScriptInfoIn sampleScriptInfo() {
    ScriptInfoIn s;
    s.scripts = {{"Veraviri_Zone", 3, 1000, 0, 0, 4, 0}, {"Ostrel_Mission", 0, 2000, 2600, 1, 9, 320}};
    s.showVars = true;
    s.selected = 9;
    s.signals = {{"Open", "open gate"}, {"Close", "close"}};
    s.vars = {{"count", "3"}, {"__State", "Waiting"}, {"Alpha", "1"}, {"_hidden", "x"}, {"__StateStarted", "300"},
              {"__Timer_Wave", "900"}};
    return s;
}

}  // namespace devtest
