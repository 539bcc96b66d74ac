// Static lighting of entities from the world's light grids: the models of a sequencer flagged
// for it get one colour per vertex from the lights of the group they stand in, drawn instead of
// the entity light. World objects that are entities (doors, library pieces) are lit from the
// tracker they stand on.
#pragma once

#include <cstdint>

struct DefTracker;
struct SeqInst;

// The model flag that asks for static lighting.
inline constexpr uint32_t kModelStaticLighting = 0x8000;

// Lights every node of the sequencer's own tree whose model asks for it, from the light grid
// of volume (none: the group holding the entity). 1 when there was nothing to light or it was
// lit, 0 when no light grid was found (the colours are then left as they were).
int seqFindLights(SeqInst* seq, DefTracker* volume);
// Releases one vertex-colour slot the lighting made.
void seqReleaseVertexColors(void* slot);
// Drops the colours of the sequencer's own flagged nodes (their buffers are released).
void seqClearNodeLighting(SeqInst* seq);
// The entity's lookup once its models have loaded: 1 lit or nothing to light, 2 no light grid.
int seqLookupStaticLights(SeqInst* seq);

// The world drawing's relight of a tracker: an entity standing on its position (within 0.1)
// whose sequencer the world has not lit yet is lit from that tracker, and remembered as lit.
void lightWorldEntity(DefTracker* tracker);

// The scene file was reloaded: the world is relinked at the end of the frame.
void lightRequestRelink();
bool lightRelinkRequested();
// At the end of a frame, when a relink was asked for: the collision cache is emptied, the world's
// top-level trackers closed and filed again in the world grid and the vis trays, every entity's
// graphics reset, the vis trays detailed again, the sky's volume override let go, and the world's
// cached references, vis trays and dynamic objects rebuilt.
void lightRelinkWorld();
