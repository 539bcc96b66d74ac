// Welding: a def whose children are many small models is drawn through a few merged models,
// made lazily while drawing (two a traversal) or all at once when a scene loads.
#pragma once

#include "system/mathutil.h"

struct GroupDef;
struct Model;

inline constexpr int kWeldMaxTriangles = 50;       // a child model welds only up to this size
inline constexpr int kWeldBatchVertices = 8000;    // a batch stops gathering once past this
inline constexpr int kWeldsPerTraversal = 2;
// The def's draw lists the welding keeps.
inline constexpr int kWeldListModels = 0;      // Model*
inline constexpr int kWeldListInstances = 1;   // relative instance number of each welded model
inline constexpr int kWeldListUnwelded = 2;    // positions of the children still drawn

struct WeldMember {
    const Mat4* mat;
    Model* model;
};

bool groupModelsWeldable(const Model* a, const Model* b);
// One new model of the members placed by their matrices; null for no members.
Model* groupWeldModels(const WeldMember* members, int count);
// Welds the def's children when it may (index: the def's instance number); the welds made.
int groupWeldChildren(GroupDef* def, int index, int traversal);
// The load-time pass over the whole world, without the per-traversal budget: every interior's
// defs weld their children; the welds made.
int groupWeldInteriors();
// Drops every welded model list of the world (the models go with the geometry's loose models).
void groupFreeWelds();

int groupWeldedCount(const GroupDef* def);
Model* groupWeldedModel(const GroupDef* def, int i);
int groupWeldedInstance(const GroupDef* def, int i);
// Whether child position i of a welded def is still drawn on its own.
bool groupWeldChildUnwelded(const GroupDef* def, int i);
// Whether the def may still weld its children.
bool groupWeldFlagged(const GroupDef* def);

void groupWeldInstall();
void groupWeldReset();
