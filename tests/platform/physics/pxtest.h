// Small helpers of the engine tests: a byte stream over a vector, identity poses, one-body worlds.
#pragma once

#include <cstring>
#include <vector>

#include "platform/physics/pxworld.h"

namespace pxtest {

// Stores append at the end of bytes while reads advance from at, so one object can be written and
// then read back in the same order. Values keep the machine's own byte order.
class VecStream : public PxStream {
public:
    std::vector<uint8_t> bytes;
    size_t at = 0;
    bool failed = false;
    void take(void* d, uint32_t n) {
        // A read past the end copies nothing, zeroes the target so the caller gets a defined
        // value, and leaves at where it was. The flag failed is never cleared here, so one check
        // after many reads is enough.
        if (at + n > bytes.size()) {
            failed = true;
            std::memset(d, 0, n);
            return;
        }
        std::memcpy(d, bytes.data() + at, n);
        at += n;
    }
    // T is filled byte by byte, so it has to be a trivially copyable type.
    template <class T>
    T get() {
        T v;
        take(&v, sizeof v);
        return v;
    }
    uint8_t readByte() override { return get<uint8_t>(); }
    uint16_t readWord() override { return get<uint16_t>(); }
    uint32_t readDword() override { return get<uint32_t>(); }
    float readFloat() override { return get<float>(); }
    double readDouble() override { return get<double>(); }
    void readBuffer(void* d, uint32_t n) override { take(d, n); }
    PxStream& storeBuffer(const void* s, uint32_t n) override {
        const uint8_t* p = static_cast<const uint8_t*>(s);
        bytes.insert(bytes.end(), p, p + n);
        return *this;
    }
    PxStream& storeByte(uint8_t v) override { return storeBuffer(&v, 1); }
    PxStream& storeWord(uint16_t v) override { return storeBuffer(&v, 2); }
    PxStream& storeDword(uint32_t v) override { return storeBuffer(&v, 4); }
    PxStream& storeFloat(float v) override { return storeBuffer(&v, 4); }
    PxStream& storeDouble(double v) override { return storeBuffer(&v, 8); }
    bool readFailed() const override { return failed; }
};

// The nine numbers are the identity matrix, so the pose only moves and does not turn.
inline PxPose poseAt(float x, float y, float z) {
    PxPose p{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {x, y, z}};
    return p;
}

inline PxWorld* makeWorld(float gravityY = -80) {
    const float g[3] = {0, gravityY, 0};
    return pxWorldCreate(g, 1.0f / 60, 8);
}

// The one group number goes to both the shape and the actor.
inline PxBodyDesc sphere(int kind, float x, float y, float z, float radius = 1, int group = 1) {
    PxBodyDesc d;
    d.pose = poseAt(x, y, z);
    d.kind = kind;
    d.shape.type = kPxShapeSphere;
    d.shape.radius = radius;
    d.shape.group = group;
    d.actorGroup = group;
    return d;
}

}  // namespace pxtest
