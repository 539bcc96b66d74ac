// Collision triangles built ahead of play, the map writer's walk and the map extents test.
#include "world/groupquery.h"

#include "anim/model.h"
#include "anim/modelcoll.h"
#include "anim/trick.h"
#include "world/group.h"
#include "world/groupwalk.h"
#include "world/mapextents.h"

// Walks the defs of every loaded file rather than the placed trackers, so a model is prepared even
// before its def is opened in the world.
void groupPrebuildCollision() {
    GroupInfo* g = groupInfo();
    for (int f = 0; f < g->fileCount; ++f) {
        GroupFile* file = g->files[f];
        for (int i = 0; i < file->count; ++i) {
            GroupDef* def = file->defs[i];
            if (!groupDefInUse(def) || !def->model) continue;
            const TrickNode* trick = def->model->trick;
            // A model without a trick node is built; one with a near LOD distance above 0 or the
            // no-collision flag is skipped.
            if (trick &&
                ((trick->info && trick->info->lodNear > 0) || (trick->flags1 & kTrickNoColl)))
                continue;
            modelCreateCtris(def->model);
        }
    }
    // Released once, after the last model.
    modelFreeCollisionScratch();
}

void groupTraverseForSave(int (*callback)(GroupDefTraverser* trav)) {
    if (!callback) return;
    GroupDefTraverser trav{};
    groupTreeTraverse(&trav, groupInfo(), callback);
}

bool mapExtentsContain(const MapExtents* e, const Mat4 mat) {
    if (!e) return false;
    // Kinds 1 to 3 contain every position. Other kinds compare x and z, borders included, and
    // ignore height.
    if (e->kind >= 1 && e->kind <= 3) return true;
    const float x = mat[3][0], z = mat[3][2];
    return x >= e->min[0] && x <= e->max[0] && z >= e->min[2] && z <= e->max[2];
}
