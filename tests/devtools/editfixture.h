// The world editor's test ground: an empty world from the world test kit, the editor's state
// back at its start, a clock the test moves, and the edit messages recorded as packets in read
// mode instead of going to a map link.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "devtools/editcmd.h"
#include "devtools/editmsg.h"
#include "devtools/editsel.h"
#include "devtools/editstate.h"
#include "net/packet.h"
#include "support/errorcapture.h"
#include "support/packetcopy.h"
#include "support/world/worldkit.h"
#include "world/group.h"
#include "world/tracker.h"

namespace edittest {

struct Recorded {
    std::vector<Packet*> packets;
    uint32_t now = 5000;
    std::vector<std::string> alerts;
};
inline Recorded& recorded() {
    static Recorded r;
    return r;
}

inline void recordMessage(Packet* pkt) {
    recorded().packets.push_back(vtrtest::receivedCopy(pkt));
    pktFree(pkt);
}

class EditTest : public ::testing::Test {
protected:
    vtrtest::WorldScope world;
    vtrtest::ErrorCapture errors;
    int savedAccess = 0;
    int savedNoPopup = 0;

    void SetUp() override {
        savedAccess = g_startupAccessLevel;
        savedNoPopup = g_noPopup;
        g_noPopup = 1;
        g_startupAccessLevel = 0;
        editResetForTests();
        editSetMessageSink(&recordMessage);
        editEnvironment().nowMs = [] { return recorded().now; };
        editEnvironment().serverIsLocal = [] { return true; };
        recorded().now = 5000;
    }
    void TearDown() override {
        editResetForTests();
        editSetMessageSink(nullptr);
        editGroupTargets() = EditGroupTargets{};
        editClipboardHooks() = EditClipboardHooks{};
        editCmdHooks() = EditCmdHooks{};
        editSetSpawn(nullptr);
        for (Packet* p : recorded().packets) pktFree(p);
        recorded().packets.clear();
        g_startupAccessLevel = savedAccess;
        g_noPopup = savedNoPopup;
    }

    // The n-th recorded message, its frame read: packed 10 and the name.
    Packet* message(size_t n, std::string* name = nullptr) {
        if (n >= recorded().packets.size()) return nullptr;
        Packet* p = recorded().packets[n];
        EXPECT_EQ(pktGetBitsPack(p, 1), 10u);
        const std::string got = pktGetString(p);
        if (name) *name = got;
        return p;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (Packet* p : recorded().packets) {
            Packet* copy = vtrtest::receivedCopy(p);
            pktGetBitsPack(copy, 1);
            out.emplace_back(pktGetString(copy));
            pktFree(copy);
        }
        return out;
    }
    static int packed(Packet* p) { return int(pktGetBitsPack(p, 1)); }
};

// A root holding `children` cubes, opened.
inline DefTracker* openRoot(const char* name, int children, float x = 0) {
    GroupDef* parent = vtrtest::kitCube(name, 8);
    for (int i = 0; i < children; ++i) {
        GroupDef* child = vtrtest::kitCube(std::string(name) + "_" + std::to_string(i), 1);
        vtrtest::kitPlace(parent, child, float(i) * 2, 0, 0);
    }
    vtrtest::kitFinish(parent);
    DefTracker* root = vtrtest::kitRoot(parent, x, 0, 0);
    trackerOpen(root);
    return root;
}

}  // namespace edittest
