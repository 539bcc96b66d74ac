// What the base image fuzz program runs over one packet, shared with the seed test: the first
// byte's low bit sends the images to extra bases (else to the own base), and the packet holds
// up to four images one after another, each read as the world's receive reads it.
#pragma once

#include <cstdint>

#include "bases/base.h"
#include "bases/baseimage.h"
#include "core/earray.h"
#include "net/packet.h"

namespace baseimagefuzz {

inline constexpr int kImagesMax = 4;

// The images read whole; a refused or damaged one ends the run as the world's receive does.
inline int read(uint8_t form, Packet* packet) {
    int accepted = 0;
    for (int i = 0; i < kImagesMax && !pktEnd(packet); ++i) {
        const int index = (form & 1) ? eaSize(&g_extraBases) + 1 : 0;
        if (!baseReceive(packet, index)) {
            baseSetImageRefused(true);
            break;
        }
        ++accepted;
    }
    return accepted;
}

inline void reset() {
    baseClear(&g_base);
    baseExtraBasesDestroy();
    baseSetImageRefused(false);
}

}  // namespace baseimagefuzz
