// Character skeleton nodes: one graphics node per bone of the base skeleton under an
// instance's root, each with the model the costume chose for that bone at the instance's level
// of detail, the reuse of the models of a skeleton being replaced, and the usage-flag walks.
#pragma once

#include <cstdint>

struct GfxNode;
struct Model;
struct SeqInst;
struct SeqMove;
struct SkeletonHierarchy;

inline constexpr int kSeqMaxLod = 4;
inline constexpr int kSeqReuseMax = 100;
inline constexpr int kGeoUseSkeleton = 10;   // characters' owner bit and texture bindings

// Builds the sibling chain starting at entry start of the hierarchy under parent, and their
// children below them. Entries outside the hierarchy or seen before end the chain.
void seqBuildSkeleton(const SkeletonHierarchy* hierarchy, int start, GfxNode* parent, SeqInst* inst);
// Gives every node below and after first its bone's model, trick, radius and blend mode.
void seqAttachModels(GfxNode* first, SeqInst* inst);
Model* seqModelForBone(int boneId, const SeqInst* inst);
// The reuse list of a rebuild: begin empties it, and records are kept only until end.
void seqReuseBegin();
void seqReuseEnd();
void seqRecordForReuse(const GfxNode* node);
Model* seqModelWithReuse(const char* fileName, const char* modelName);
// The first move of the instance's sequencer whose name holds "READY" (any case), or none.
const SeqMove* seqFindReadyMove(const SeqInst* inst);
// Usage bit 8 on the node and its ancestors of the owner; and cleared again up to the first
// of them that still has a child with a usage bit.
void seqFlagUp(GfxNode* node, uint32_t owner);
void seqClearUp(GfxNode* node, uint32_t owner);

// ---- Services of the drawing code (each does nothing until installed) ----
struct SeqSkelServices {
    uint8_t (*blendMode)(const GfxNode* node, const Model* model);
    bool (*needsAlpha)(const Model* model);
};
void seqSkelSetServices(const SeqSkelServices* services);
const SeqSkelServices* seqSkelServices();
// The developers' report of costume geometry that is not found (off by default).
void seqSetReportCustomGeometry(bool on);
