// Entity references: a 64-bit name of an entity that stays valid across frames. It resolves
// only while its slot holds the same entity; a player is found again by database id after
// the server has moved it to another slot.
#pragma once

#include <cstdint>

struct Entity;

// Bits 0..31 the slot; 32..62 the database id of a player or the low 31 bits of the unique id
// of anything else; bit 63 set for a player. 0 names no entity.
using EntityRef = uint64_t;

inline constexpr uint64_t kEntityRefPlayerBit = 1ull << 63;
inline constexpr int kEntityRefTextSize = 30;
inline constexpr int kEntityRefTextBuffers = 8;

EntityRef erGetRef(const Entity* e);
Entity* erGetEnt(EntityRef ref);
int erGetIdx(EntityRef ref);
int erGetDbId(EntityRef ref);
// Lower-case hex without prefix, in one of 8 rotating buffers ("0" for null).
const char* erToString(const Entity* e);
// The entity named by erToString's text; null for text that is not such a number.
Entity* erGetEntFromString(const char* text);
