// The entity tests' fixture: a fresh table and receive state, the kit's stand-ins installed,
// and short ways to read a written body or a single update.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entrecv.h"
#include "net/packet.h"
#include "support/entity/entkit.h"

namespace enttest {

class EntTest : public ::testing::Test {
protected:
    void SetUp() override { entResetForTests(); }
    void TearDown() override { entResetForTests(); }

    // Reads a body written from the frame record as packet id; answers entReceiveAll's result and
    // checks that the body was read to its last bit.
    bool receive(uint32_t id, const FrameDesc& frame, bool full = false, const Layout& layout = {}) {
        Packet* p = receivedFrom(id, [&](Packet* w) { writeFrame(w, frame, full, layout); });
        const bool ok = entReceiveAll(p, full);
        remaining = int64_t(p->stream.bitLength) - int64_t(bsGetCursorBitPosition(&p->stream));
        pktFree(p);
        return ok;
    }
    // One entity update, with the given packet id.
    int update(uint32_t id, int64_t serverId, const UpdateDesc& u) {
        Packet* p = receivedFrom(id, [&](Packet* w) { writeUpdate(w, u); });
        const int r = entReceiveUpdate(p, serverId, false);
        remaining = int64_t(p->stream.bitLength) - int64_t(bsGetCursorBitPosition(&p->stream));
        failed = p->stream.errorFlags != 0;
        pktFree(p);
        return r;
    }
    // A body with one entity entry.
    static FrameDesc frameOf(int64_t serverId, const UpdateDesc& u) {
        FrameDesc f;
        f.entities.push_back({serverId, u});
        return f;
    }

    Doubles doubles;
    int64_t remaining = 0;  // bits left unread by the last receive
    bool failed = false;
};

// A create block of a critter, a player or any kind.
inline CreateDesc critter(uint32_t uniqueId, const char* name = nullptr) {
    CreateDesc c;
    c.create = true;
    c.kind = 4;
    c.uniqueId = uniqueId;
    if (name) {
        c.hasName = true;
        c.name = name;
    }
    return c;
}
inline CreateDesc player(uint32_t dbId, bool own = false, const char* name = nullptr) {
    CreateDesc c;
    c.create = true;
    c.kind = 2;
    c.kindFlag = own;
    c.dbId = dbId;
    c.uniqueId = dbId & 0xfff;
    if (name) {
        c.hasName = true;
        c.name = name;
    }
    return c;
}
inline UpdateDesc creating(const CreateDesc& c) {
    UpdateDesc u;
    u.create = c;
    return u;
}

}  // namespace enttest
