// Appearance binding: what the costume layer sets on an entity's sequencer (its entity type,
// the geometry, textures and colours of each bone slot, the geometry scale), and the rebuilds
// of entity graphics after data or render settings change. Names may come from the server:
// a geometry or type name that could lead out of the data folders is refused.
#pragma once

struct Entity;

inline constexpr int kEntBoneLibraryNameMax = 200;
inline constexpr float kEntLightSentinel[3] = {20000.0f, 21000.0f, 22000.0f};

// A name the server may send that is safe to join into a data-folder path: not empty, not
// absolute, no drive, no ".." part.
bool entAppearanceNameSafe(const char* name);

void entSetSeqByName(Entity* e, const char* typeName);
// 1 on success, 0 when the geometry is missing or its name is refused.
int entSetBoneGeometry(const char* name, Entity* e, int slot);
void entSetBoneTextures(Entity* e, const char* tex1, int slot, const char* tex2);
void entSetBoneColors(Entity* e, int slot, const unsigned char c1[3], const unsigned char c2[3]);
// 1 when a scale applies; 0 for a null entity, no sequencer, or all-zero factors.
int entSetGeomScale(const float factors[3], Entity* e);

void entReloadAllSequencers();
void entResetAllGraphics();
void entReapplyBoneScales();
// The bone-scale amount -1 .. 1 of a type seed: the seed advanced once by the runtime's
// generator step, read as a signed 32-bit value.
float entBoneScaleAmount(unsigned seed);
