// Struct differences over packets: the signed difference encoding the token types send their
// deltas with.
#pragma once

#include <cstdint>

struct Packet;

// 1 bit non-zero; when non-zero, 1 bit positive and the magnitude packed from width 1. Zero
// costs one bit. The value is a 32-bit difference taken modulo 2^32, so new = old + delta holds
// for any two 32-bit values.
void pktSendSignedDelta(Packet* packet, int32_t value);
int32_t pktGetSignedDelta(Packet* packet);

// Bits between the read position and the end of the data.
uint64_t pktBitsLeft(const Packet* packet);

// True when the packet carries type tags (its values must be read back with the tagged readers).
bool pktIsTyped(const Packet* packet);
