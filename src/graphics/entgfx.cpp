// Entity graphics: level of detail, alpha-sort flags and screen extents.
#include "graphics/entgfx.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <unordered_map>

#include "anim/enttype.h"
#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/seqinst.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "core/standin.h"
#include "entity/dooranim.h"
#include "entity/entgfx.h"
#include "entity/entparts.h"
#include "entity/entclientsvc.h"
#include "entity/entity.h"
#include "entity/entseq.h"
#include "entity/entclient.h"
#include "entity/enttargetsvc.h"
#include "graphics/debugtext.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/lighting.h"
#include "graphics/minitracker.h"
#include "graphics/sky.h"
#include "graphics/viewport.h"
#include "protocol/mapservices.h"
#include "renderer/blendsel.h"
#include "renderer/modelsetup.h"
#include "renderer/texbind.h"
#include "renderer/texture.h"
#include "renderer/treewalk.h"
#include "system/error.h"
#include "world/group.h"

// inExtentsList tests the same set as ranges: 0-12, 23-30 and 79-94, which is 13 + 8 + 16 = 37
// bones. A change to one must be made in the other.
const int kExtentsBones37[kExtentsBoneCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                                23, 24, 25, 26, 27, 28, 29, 30, 79, 80, 81, 82, 83,
                                                84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94};

namespace {

// visitBones leaves out this bone and the next one together with everything beneath them, so what
// hangs there doesn't widen the entity's box.
constexpr int kBoneMystic = 61;
constexpr int kBoneBendMystic = 65;
constexpr int kBoneHair = 43;
constexpr uint32_t kModelNoAlphaSort = kModelFlagTreeDraw;  // tree models draw their own order
constexpr uint32_t kTrickNoAlphaSort = kTrickAlphaCutout;
constexpr float kFarCorner = 1000000.0f;

bool inExtentsList(int bone) {
    return (bone >= 0 && bone <= 12) || (bone >= 23 && bone <= 30) || (bone >= 79 && bone <= 94);
}

void toView(const Vec3 world, Vec3 out) {
    mulVecMat4(gfxFrameCamera().viewMatrix, world, out);
}

void project(const Vec3 view, Vec2 out) {
    gfxWorldToScreen(out, view);
}

// Picks the best known placement: the entity's matrix, else the root matrix of the sequencer's own
// data, else identity. Row 3 holds the position. The result is a reference, so identity has to be
// static.
const Mat4& entityMat(SeqInst* seq) {
    if (seq->entity) return seq->entity->mat;
    static Mat4 identity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    if (const EntSeqData* d = entSeqData(seq)) return d->rootMat;
    return identity;
}

// The library piece's box as view-space corners at the depth of its centre.
bool libraryPieceBox(SeqInst* seq, Vec3 lo, Vec3 hi) {
    const auto* def = static_cast<const GroupDef*>(seq->libraryPiece);
    if (!def) return false;
    const Mat4& m = entityMat(seq);
    Vec3 centreLocal, centreWorld, centreView;
    for (int k = 0; k < 3; ++k) centreLocal[k] = (def->min[k] + def->max[k]) * 0.5f;
    mulVecMat4(m, centreLocal, centreWorld);
    toView(centreWorld, centreView);
    // Opposite extremes, so the first corner replaces both. The same start is used in
    // capsuleExtents.
    lo[0] = lo[1] = kFarCorner;
    hi[0] = hi[1] = -kFarCorner;
    for (int c = 0; c < 8; ++c) {
        // The bits of c choose min or max for each axis; c = 5 gives max x, min y, max z. All
        // eight corners are needed because the piece may be rotated in view space.
        const Vec3 p = {(c & 1) ? def->max[0] : def->min[0], (c & 2) ? def->max[1] : def->min[1],
                        (c & 4) ? def->max[2] : def->min[2]};
        Vec3 w, v;
        mulVecMat4(m, p, w);
        toView(w, v);
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], v[k]);
            hi[k] = std::max(hi[k], v[k]);
        }
    }
    // One shared depth makes both corners project at the same scale; with their own depths a long
    // piece would give a skewed rectangle.
    lo[2] = hi[2] = centreView[2];
    return true;
}

void boneWorldPos(const GfxNode* node, Vec3 out) {
    Mat4 m;
    gfxTreeFindWorldSpaceMat(node, m);
    copyVec3(out, m[3]);
}

// The running box of one visitBones walk. On screen, ul holds the smallest x and largest y and lr
// the largest x and smallest y; vlo and vhi are plain minimum and maximum in view space.
struct BoneExtents {
    uint32_t owner;
    Vec2 ul, lr;
    Vec3 vlo, vhi;
};

// Siblings are taken by the loop and children by recursion. A node that is hidden or belongs to
// another owner is dropped with its whole subtree, while a bone merely outside the extents list is
// still descended through.
void visitBones(const GfxNode* node, BoneExtents& x) {
    for (; node; node = node->next) {
        if (node->owner != x.owner || (node->flags & kGfxNodeHidden)) continue;
        if (node->boneId == kBoneMystic || node->boneId == kBoneBendMystic) continue;
        if (inExtentsList(node->boneId)) {
            Vec3 w, v;
            Vec2 s;
            boneWorldPos(node, w);
            toView(w, v);
            project(v, s);
            x.ul[0] = std::min(x.ul[0], s[0]);
            x.ul[1] = std::max(x.ul[1], s[1]);
            x.lr[0] = std::max(x.lr[0], s[0]);
            x.lr[1] = std::min(x.lr[1], s[1]);
            for (int k = 0; k < 3; ++k) {
                x.vlo[k] = std::min(x.vlo[k], v[k]);
                x.vhi[k] = std::max(x.vhi[k], v[k]);
            }
        }
        visitBones(node->child, x);
    }
}

// Returns false, with the outputs untouched, when the skeleton can't give a box: the root is
// hidden, has no child, or its first child is not bone 0. entGetScreenExtents then uses the
// capsule.
bool skeletonExtents(SeqInst* seq, Vec2 ul, Vec2 lr, Vec3 vlo, Vec3 vhi) {
    const GfxNode* root = seq->gfxRoot;
    if ((root->flags & kGfxNodeHidden) || !root->child || root->child->boneId != 0) return false;
    Vec3 hips;
    boneWorldPos(root->child, hips);
    // An unposed skeleton sits on an axis.
    if (hips[0] == 0 || hips[1] == 0 || hips[2] == 0) return false;
    BoneExtents x{};
    x.owner = seq->handle;
    Vec3 hv;
    toView(hips, hv);
    // The box starts as the single point at the hips. Starting from the zeroed struct would
    // stretch every box to the screen's origin.
    project(hv, x.ul);
    copyVec2(x.lr, x.ul);
    copyVec3(x.vlo, hv);
    copyVec3(x.vhi, hv);
    visitBones(root->child, x);
    // The reticle biases move the corners by the screen height of so many feet at the hips.
    const float height = seq->type ? seq->type->reticleHeightBias : 0;
    const float base = seq->type ? seq->type->reticleBaseBias : 0;
    Vec2 at, raised;
    project(hv, at);
    Vec3 w, v;
    copyVec3(w, hips);
    w[1] += height;
    toView(w, v);
    project(v, raised);
    x.ul[1] += at[1] - raised[1];
    // Starts again from the hips so that the base bias is not added on top of the height bias.
    copyVec3(w, hips);
    w[1] += base;
    toView(w, v);
    project(v, raised);
    x.lr[1] += at[1] - raised[1];
    copyVec2(ul, x.ul);
    copyVec2(lr, x.lr);
    copyVec3(vlo, x.vlo);
    copyVec3(vhi, x.vhi);
    return true;
}

// Boxes eight points: at each end of the capsule, four corners offset by the radius along world x
// and z. The radius adds nothing in y. Unlike skeletonExtents, ul is the minimum of both screen
// axes here and lr the maximum.
void capsuleExtents(SeqInst* seq, Vec2 ul, Vec2 lr, Vec3 vlo, Vec3 vhi) {
    Vec3 ends[2];
    float radius = 0;
    entGfxCapsuleEnds(seq, entityMat(seq), ends[0], ends[1], &radius);
    ul[0] = ul[1] = kFarCorner;
    lr[0] = lr[1] = -kFarCorner;
    for (int k = 0; k < 3; ++k) {
        vlo[k] = kFarCorner;
        vhi[k] = -kFarCorner;
    }
    for (const Vec3& e : ends) {
        for (int c = 0; c < 4; ++c) {
            Vec3 w = {e[0] + ((c & 1) ? radius : -radius), e[1], e[2] + ((c & 2) ? radius : -radius)};
            Vec3 v;
            Vec2 s;
            toView(w, v);
            project(v, s);
            ul[0] = std::min(ul[0], s[0]);
            ul[1] = std::min(ul[1], s[1]);
            lr[0] = std::max(lr[0], s[0]);
            lr[1] = std::max(lr[1], s[1]);
            for (int k = 0; k < 3; ++k) {
                vlo[k] = std::min(vlo[k], v[k]);
                vhi[k] = std::max(vhi[k], v[k]);
            }
        }
    }
}

// The node must have a model. Without a custom texture the model's own alpha flag decides; with
// one, the texture decides instead, except that tree models then stay out of sorting.
bool nodeNeedsAlpha(const GfxNode* n) {
    const Model* m = n->model;
    const auto* bind = static_cast<const TexBind*>(n->customTex1);
    if (!(n->flags & kGfxNodeCustomTex) || !bind) return (m->flags & kModelFlagAlpha) != 0;
    return texBindNeedsBlend(bind) && !(m->flags & kModelNoAlphaSort);
}

// ---- The render tree's view of an entity ----

SeqInst* seqOfOwner(uint32_t owner) {
    return owner ? static_cast<SeqInst*>(seqHandleLookup(owner)) : nullptr;
}

// A node whose owner has no sequencer data is drawn, so geometry that belongs to no entity isn't
// hidden.
bool entityNodeDrawable(uint32_t owner) {
    const EntSeqData* d = entSeqData(seqOfOwner(owner));
    return !d || d->visibility == 0;
}

// Returns -1 where no entity supplies an alpha, which keeps that case apart from 0, fully
// transparent.
int entityNodeAlpha(uint32_t owner) {
    const EntSeqData* d = entSeqData(seqOfOwner(owner));
    return d ? d->alphaByte : -1;
}

// One block per owner, because entityStoredLight hands out a pointer to it. References into an
// unordered_map survive later insertions, so lighting another entity doesn't invalidate an earlier
// pointer.
std::unordered_map<uint32_t, NodeLight>& nodeLights() {
    static std::unordered_map<uint32_t, NodeLight> lights;
    return lights;
}

// The light block the draws read of a lit record; none before its first lighting.
const NodeLight* lightBlockOf(const SeqLight* L, NodeLight& n) {
    if (!L || !L->initialized) return nullptr;
    // The block is reused between calls, so it is reset before filling and nothing from an earlier
    // light remains.
    n = NodeLight{};
    // Its own light only where a light grid lit it (bit 0), with the flash's scales (bits 2-3);
    // elsewhere the scene's light.
    n.flags = L->flags & (kNodeLightOwn | kEntLightScales);
    for (int k = 0; k < 4; ++k) {
        n.ambient[k] = L->ambient[k];
        n.diffuse[k] = L->diffuse[k];
        n.direction[k] = L->direction[k];
    }
    return &n;
}

const NodeLight* entityStoredLight(uint32_t owner) {
    // Tested before the map is indexed, since operator[] would add an entry for an owner that no
    // longer resolves.
    if (!seqOfOwner(owner)) return nullptr;
    return lightBlockOf(lightOfSeq(owner), nodeLights()[owner]);
}

// Read at once by the draw that asked, so one block serves every record.
const NodeLight* recordStoredLight(const SeqLight* record) {
    static NodeLight block;
    return lightBlockOf(record, block);
}

const RenderTreeEntityServices kTreeServices = {&entityNodeDrawable, &entityNodeAlpha, &entityStoredLight,
                                                &recordStoredLight};

}  // namespace

// Steps from the current level until it settles, so one call can cross several levels. Going
// coarser needs the threshold plus a margin, going finer needs less than the bare threshold, which
// stops flicker at a boundary. With thresholds 50, 100, 200 and a margin of 5 for the example,
// distance 120 takes level 0 through 1 to 2; at 98 it returns to 1, but at 102 it stays at 2.
int seqChooseLod(SeqInst* seq, float distance) {
    if (!seq) return 0;
    float d[3] = {0, 0, 0};
    const float detail = g_gameVars.lodbias;
    for (int i = 0; i < 3; ++i) d[i] = std::max(0.0f, (seq->type ? seq->type->lodDist[i] : 0) * detail);
    // When the camera is pulled back past the free distance, the excess is added to each
    // threshold, so zooming out doesn't by itself coarsen the models.
    if (g_gameVars.camdist > kLodCameraFree)
        for (float& v : d) v += g_gameVars.camdist - kLodCameraFree;
    int lod = seq->lodLevel;
    // A negative level is not stepped and stays as it is unless one of the overrides below
    // replaces it.
    if (lod >= 0) {
        for (;;) {
            int next = lod;
            switch (lod) {
            case 0: if (distance > d[0] + kLodStepMargin) next = 1; break;
            case 1: next = distance < d[0] ? 0 : distance > d[1] + kLodStepMargin ? 2 : 1; break;
            case 2: next = distance < d[1] ? 1 : distance > d[2] + kLodStepMargin ? 3 : 2; break;
            default: next = distance < d[2] ? 2 : kLodLowest; break;
            }
            if (next == lod) break;
            lod = next;
        }
    }
    // Later overrides win. The showcase and the player's own sequencer get the finest level, but
    // forcelod beats both; it counts from 1, so 1 means level 0 and 3 means level 2.
    if (g_frame.gameState == kGameStateShowcase) lod = 0;
    if (Entity* player = entPlayerPtr(); player && player->seq == seq) lod = 0;
    if (g_gameVars.forcelod > 0) lod = g_gameVars.forcelod - 1;
    // lodChanged is raised on a real change and not lowered here, so a later call that settles on
    // the same level doesn't hide the change.
    if (lod != seq->lodLevel) {
        seq->lodLevel = lod;
        seq->lodChanged = 1;
    }
    return lod;
}

// Covers first, its siblings and their descendants. It has to run again after a node's model,
// texture or trick changes, because the flag, blend mode and mini tracker are set here from those.
void gfxTreeSetAlphaSortFlags(GfxNode* first) {
    for (GfxNode* n = first; n; n = n->next) {
        // Cloth nodes are passed over along with their children.
        if (n->clothObject) continue;
        if (n->model) {
            // Cleared before the test, so a node that lost its transparent texture also leaves the
            // sorted set.
            n->flags &= uint16_t(~kNodeAlpha);
            const bool noSort = n->trickNode && (n->trickNode->flags1 & kTrickNoAlphaSort);
            if (nodeNeedsAlpha(n) && !noSort) n->flags |= kNodeAlpha;
            gfxNodeSetBlendMode(n);
            gfxNodeMiniTrackerBuild(n);
        }
        gfxTreeSetAlphaSortFlags(n->child);
    }
}

// Returns which method produced the box and stores it in the sequencer. The selection type chooses
// a library piece or bones, and the capsule serves when there is no type or the chosen method
// fails. Without a sequencer or graphics root the corners are zero and the kind is none. The two
// view-space outputs may be null.
int entGetScreenExtents(SeqInst* seq, const Vec3 capsulePoint, Vec2 ul, Vec2 lr, Vec3 ulView, Vec3 lrView) {
    (void)capsulePoint;
    Vec2 a = {0, 0}, b = {0, 0};
    Vec3 va = {0, 0, 0}, vb = {0, 0, 0};
    int kind = kExtentsNone;
    if (seq && seq->gfxRoot) {
        const int selection = seq->type ? seq->type->selection : kSelectCapsule;
        if (selection == kSelectLibraryPiece && libraryPieceBox(seq, va, vb)) {
            project(va, a);
            project(vb, b);
            kind = kExtentsLibraryPiece;
        } else if (selection == kSelectBones && skeletonExtents(seq, a, b, va, vb)) {
            kind = kExtentsBones;
        } else {
            capsuleExtents(seq, a, b, va, vb);
            kind = kExtentsCapsule;
        }
        seq->extentsKind = kind;
    }
    copyVec2(ul, a);
    copyVec2(lr, b);
    if (ulView) copyVec3(ulView, va);
    if (lrView) copyVec3(lrView, vb);
    return kind;
}

// The result is in view space, where a positive z lies behind the camera; screenBounds relies on
// that. With no sequencer it is zero and the return value is false.
bool seqGetOverheadPos(SeqInst* seq, Vec3 out) {
    zeroVec3(out);
    if (!seq) return false;
    Vec3 lo, hi;
    if (seq->type && seq->type->selection == kSelectLibraryPiece && libraryPieceBox(seq, lo, hi)) {
        out[0] = lo[0];
        out[1] = (hi[1] - lo[1]) * 0.5f;
        out[2] = lo[2];
        return true;
    }
    Vec3 w;
    copyVec3(w, entityMat(seq)[3]);
    // The capsule's second size and the reticle's height bias are added along world y before the
    // view transform: a root at y = 10 with 6 and 1 gives 17.
    if (seq->type) w[1] += seq->type->capsuleSize[1] + seq->type->reticleHeightBias;
    toView(w, out);
    return true;
}

// Tries hair, then head, then hips, and takes the first that has a model. A character without a
// hair model is thus placed by the head. The output is 0, 0 when none is found.
bool seqGetHeadScreenPos(SeqInst* seq, Vec2 out) {
    out[0] = out[1] = 0;
    if (!seq || !seq->gfxRoot) return false;
    for (int bone : {kBoneHair, int(kBoneHead), int(kBoneHips)}) {
        const GfxNode* found = nullptr;
        // Depth first over the entity's own nodes.
        const GfxNode* stack[256];
        // An explicit stack replaces recursion. It holds 256 waiting nodes, and a push beyond that
        // is skipped.
        int top = 0;
        if (seq->gfxRoot->child) stack[top++] = seq->gfxRoot->child;
        while (top > 0 && !found) {
            const GfxNode* n = stack[--top];
            // The sibling is pushed before the owner test, so another owner's node hides its own
            // subtree but not the nodes beside it. The child is pushed last and so comes off
            // first.
            if (n->next && top < 256) stack[top++] = n->next;
            if (n->owner != seq->handle) continue;
            if (n->boneId == bone && n->model) found = n;
            else if (n->child && top < 256) stack[top++] = n->child;
        }
        if (!found) continue;
        Vec3 w, v;
        boneWorldPos(found, w);
        toView(w, v);
        project(v, out);
        return true;
    }
    return false;
}

namespace {

constexpr int kOverlayRow = 60;

// Prints one line for each model of the owner and returns their triangle sum. The row is shared
// through the pointer, so nested calls keep adding lines below. Nodes of other owners print
// nothing, but their children are still searched.
int showModels(const GfxNode* first, uint32_t owner, int* row) {
    int total = 0;
    for (const GfxNode* n = first; n; n = n->next) {
        if (n->owner == owner && n->model) {
            const Model* m = n->model;
            // The length limits how much of the name is read. It is kept from going negative
            // because printf treats a negative precision as none at all.
            const int length = m->name ? std::max(m->nameLength, 0) : 0;
            xyprintf(2, (*row)++, "  %-25.*s %4d tris", length, m->name ? m->name : "", m->triangleCount);
            total += m->triangleCount;
        }
        total += showModels(n->child, owner, row);
    }
    return total;
}

}  // namespace

void seqDebugShowLod(SeqInst* seq) {
    if (!seq) return;
    if (const EntType* t = seq->type) {
        int row = kOverlayRow;
        const char* name = t->name ? t->name : "";
        xyprintfcolor(50, row++, 255, 100, 100, " EntType (ent_types/%s.txt) ", name);
        xyprintf(50, row++, "%-15s%-40s", "Name", name);
        xyprintf(50, row++, "%-15s%-40s", "Graphics", t->graphics ? t->graphics : "");
        static const char* const kLodNames[3] = {"LOD1_Dist", "LOD2_Dist", "LOD3_Dist"};
        for (int i = 0; i < 3; ++i) xyprintf(50, row++, "%-15s%6.0f", kLodNames[i], double(t->lodDist[i]));
        xyprintf(50, row++, "%-15s%6.0f", "FadeOutStart", double(t->fadeOutStart));
        xyprintf(50, row++, "%-15s%6.0f", "FadeOutFinish", double(t->fadeOutFinish));
        xyprintf(50, row++, "%-15s%6.0f", "VisSphereRadius", double(t->visSphereRadius));
    }
    // Starts again at the same row: this block is in column 2, beside the type's block in column
    // 50.
    int row = kOverlayRow;
    const float distance = std::sqrt(distance3Squared(entityMat(seq)[3], gfxFrameCamera().cameraMatrix[3]));
    xyprintf(2, row++, "Distance From Camera: %0.0f", double(distance));
    xyprintf(2, row++, "Current LOD level:    %d", seq->lodLevel);
    xyprintf(2, row++, "Geometry:");
    // showModels advances row, so the total lands just under the last model; with no graphics root
    // it is 0.
    const int total = seq->gfxRoot ? showModels(seq->gfxRoot->child, seq->handle, &row) : 0;
    xyprintfcolor(2, row, 255, 200, 200, "  %-25s %4d tris", "Total", total);
}

namespace {

const char* bindName(const void* bind) {
    const auto* b = static_cast<const TexBind*>(bind);
    return b && b->name ? b->name : "";
}

const char* textureName(const void* texture) {
    const auto* t = static_cast<const BasicTexture*>(texture);
    return t && t->name ? t->name : "";
}

// A colour counts as custom when any byte of either is non-zero, so two all-zero colours read as
// none set.
bool anyColor(const SeqBoneLook& look) {
    for (int k = 0; k < 4; ++k)
        if (look.rgb1[k] || look.rgb2[k]) return true;
    return false;
}

// The node model's own textures, one a texture group.
std::string ownTextures(const Model* m) {
    std::string names;
    TexBind* const* binds = m ? modelGroupBinds(m) : nullptr;
    const int count = m && m->render ? m->render->count : 0;
    for (int i = 0; binds && i < count; ++i) {
        if (!names.empty()) names += ",";
        names += bindName(binds[i]);
    }
    return names;
}

}  // namespace

// Prints a legend and then a row for each bone that has a costume piece, texture or colour, or
// whose node draws a model. The costume's settings come from the sequencer's bone table and the
// fallbacks from the live node, so a piece set on a bone the skeleton lacks is reported as an
// error.
void seqDebugShowCostume(SeqInst* seq) {
    int row = 2;
    if (!seq) {
        xyprintf(2, row, "\n\nBad Entity with no sequencer\n\n");
        return;
    }
    static const char* const kLegend[] = {
        "Custom graphics of this entity, by bone:",
        "  GEOMETRY: the costume's file/model, or the model the skeleton's node draws",
        "  TEXTURE1, TEXTURE2: (A) a custom texture with alpha, (O) one without",
        "  COLORS: the two custom colours, red green blue alpha",
        "( if a bone isn't listed, it has no custom anything )",
    };
    for (const char* line : kLegend) xyprintf(2, row++, "%s", line);
    const EntType* t = seq->type;
    xyprintf(2, row++, "EntType: %s  (%s)", t && t->name ? t->name : "", t && t->fileName ? t->fileName : "");
    xyprintf(2, row++, "GeomScale: %f %f %f  BoneScaleRatio: %f", double(seq->geomScale[0]), double(seq->geomScale[1]),
             double(seq->geomScale[2]), double(seq->boneScaleValue));
    xyprintfcolor(2, row++, 255, 101, 100, "%-7s %-40s    %-28s     %-28s %s", "BONE", "GEOMETRY", "TEXTURE1", "TEXTURE2",
                  "COLORS");
    GfxNode* first = seq->gfxRoot ? seq->gfxRoot->child : nullptr;
    for (int bone = 0; bone < kBoneCount && bone < 99; ++bone) {
        const SeqBoneLook& look = seq->bones[bone];
        const GfxNode* node = gfxTreeFindNode(bone, first, seq->handle);
        const bool piece = look.geoFile || look.modelName;
        const bool colors = anyColor(look);
        if (!piece && !look.customTex1 && !look.customTex2 && !colors && !(node && node->model)) continue;
        if (piece && !node)
            Errorf("The costume includes the piece %s, but the skeleton has no %s bone. (Assuming this is the highest LOD )",
                   look.modelName ? look.modelName : "", boneNameFromId(bone));
        std::string geometry;
        if (piece) {
            std::string file = look.geoFile ? look.geoFile : "";
            static constexpr const char kLibrary[] = "player_library/";
            // The prefix is cut to save width: "player_library/arm.geo" shows as "arm.geo". sizeof
            // counts the terminating zero, hence the minus one.
            if (file.rfind(kLibrary, 0) == 0) file = file.substr(sizeof kLibrary - 1);
            geometry = look.modelName && strcasecmp(look.modelName, "NONE") == 0 ? "NONE" : file + "/" + (look.modelName ? look.modelName : "");
        } else if (node && node->model) {
            geometry = node->model->fileName ? node->model->fileName : "";
        } else {
            geometry = "default";
        }
        // The 28 in the formats is a minimum width, not a limit. A long name, or a joined list
        // from ownTextures, is cut by snprintf at the buffer's end.
        char tex1[64], tex2[64], colorText[96];
        if (look.customTex1) {
            std::snprintf(tex1, sizeof tex1, "%s%-28s", texBindNeedsBlend(static_cast<const TexBind*>(look.customTex1)) ? "(A)" : "(O)",
                          bindName(look.customTex1));
        } else {
            // With no custom texture the column shows "white" if colours are set, else the model's
            // own textures.
            const std::string own = node && node->model ? ownTextures(node->model) : "";
            std::snprintf(tex1, sizeof tex1, "   %-28s", colors ? "white" : !own.empty() ? own.c_str() : "none?");
        }
        if (look.customTex2) {
            const auto* t2 = static_cast<const BasicTexture*>(look.customTex2);
            std::snprintf(tex2, sizeof tex2, " %s%-28s", (t2->flags & kTexAlpha) ? "(A)" : "(O)", textureName(t2));
        } else if (look.customTex1) {
            std::snprintf(tex2, sizeof tex2, " %s%-28s", "(O)", "white");
        } else {
            std::snprintf(tex2, sizeof tex2, " %s%-28s", "(?)", "default");
        }
        if (colors)
            std::snprintf(colorText, sizeof colorText, "%-4u%-4u%-4u%-4u/%-4u%-4u%-4u%-4u", look.rgb1[0], look.rgb1[1], look.rgb1[2],
                          look.rgb1[3], look.rgb2[0], look.rgb2[1], look.rgb2[2], look.rgb2[3]);
        else
            std::snprintf(colorText, sizeof colorText, "no custom colors");
        xyprintf(2, row++, "%-7s %-40s%s%s %s", boneNameFromId(bone), geometry.c_str(), tex1, tex2, colorText);
    }
}

void entDebugOverlays() {
    if (!g_gameVars.checklod && !g_gameVars.checkcostume) return;
    int id = 0;
    const MapLinkServices& links = commMapServices();
    // The overlays follow the current target; without one, or if its id finds no entity, they show
    // the player.
    Entity* e = VTR_CALL_HOOK(links, currentTarget, &id) ? entFromId(id) : nullptr;
    if (!e) e = entPlayerPtr();
    if (!e) return;
    if (g_gameVars.checklod) seqDebugShowLod(e->seq);
    if (g_gameVars.checkcostume) seqDebugShowCostume(e->seq);
}

namespace {

// A single slot, so one sequencer at a time has a pass alpha and setting another replaces it. The
// pointer is compared and not followed.
struct PassAlpha {
    const SeqInst* seq = nullptr;
    int alpha = 255;
};
PassAlpha g_passAlpha;

}  // namespace

// Values are clamped, so 300 is stored as 255. Passing null for the sequencer ends the override,
// as entGfxPassAlpha then answers 255 for everyone.
void entGfxSetPassAlpha(const SeqInst* seq, int alpha) {
    g_passAlpha.seq = seq;
    g_passAlpha.alpha = std::clamp(alpha, 0, 255);
}

int entGfxPassAlpha(const SeqInst* seq) {
    return seq && seq == g_passAlpha.seq ? g_passAlpha.alpha : 255;
}

// Zero means no limit: there is no current viewport, or its distance is unset or at FLT_MAX. The
// negated comparison also catches NaN.
float entGfxDrawDistance() {
    const Viewport* vp = gfx_state.current;
    if (!vp || !(vp->drawDistance > 0) || vp->drawDistance >= FLT_MAX) return 0;
    return vp->drawDistance;
}

// Connects this code to the entity, target, frame and tree services. The draw and target tables
// are fetched, changed in part and set again, so entries installed by others survive; an install
// that sets a whole table later would drop these.
void entGfxInstall() {
    EntDrawServices draw = entSvcDraw();
    draw.renderPassAlpha = &entGfxPassAlpha;
    draw.entityDrawDistance = &entGfxDrawDistance;
    draw.selectLod = &seqChooseLod;
    draw.simpleShadows = [] { return gfx_state.simpleShadows; };
    draw.shadowAlpha = [] { return sun_light.shadowColor[3]; };
    entSvcSetDraw(draw);

    EntTargetServices target = entSvcTarget();
    target.screenBounds = [](Entity* e, float out[4]) {
        Vec2 ul, lr;
        if (!e || !entGetScreenExtents(e->seq, e->mat[3], ul, lr, nullptr, nullptr)) return false;
        // Behind the camera the projected box is the mirror image of one in front: no plate or
        // reticle belongs there. The point they attach to tells.
        Vec3 over;
        if (seqGetOverheadPos(e->seq, over) && over[2] > 0) return false;
        // Sorted because the corner order depends on the method: skeletonExtents puts the larger y
        // in ul, capsuleExtents the smaller. The output is left, low y, right, high y.
        out[0] = std::min(ul[0], lr[0]);
        out[1] = std::min(ul[1], lr[1]);
        out[2] = std::max(ul[0], lr[0]);
        out[3] = std::max(ul[1], lr[1]);
        return true;
    };
    entSvcSetTarget(target);

    rendertreeSetEntityServices(&kTreeServices);

    // "Traverse Gfxtree": the characters' and effects' tree hands its visible models to the
    // render tree under the current view.
    gfxFrameSteps().gfxTreeTraverse = [] {
        // The root and camera are looked up at each traversal, not at install time, so a changed
        // view is followed.
        gfxTreeAddVisibleNodes(gfxTreeCharacters()->root, &gfxFrameCamera().viewMatrix[0][0]);
    };

    // The entities' own passes of a view: visibility, fading and animation; outside the game
    // modes the recharge countdown the entity frame would otherwise run; the door fade.
    GfxFrameSteps& steps = gfxFrameSteps();
    // The developers' "checklod" and "checkcostume" blocks follow the entities' pass.
    steps.entClientProcessVisibility = [] {
        entClientGfxUpdateAll();
        entDebugOverlays();
    };
    steps.powerRechargeUpdate = [](float seconds) {
        Entity* player = entPlayerPtr();
        // The countdown runs just when there is a player with power data and the hook is
        // installed.
        if (player && player->powerInfo && VTR_HOOK_INSTALLED(entParts(), powerInfoTick)) entParts().powerInfoTick(player->powerInfo, seconds);
    };
    steps.screenFadeDisplay = &dooranim_DrawFade;

    // Static because its address is handed to the tree code and must outlive this call. The
    // current services are copied first, so just the alpha-sort entry changes.
    static GfxTreeServices tree;
    if (const GfxTreeServices* current = gfxTreeServices()) tree = *current;
    tree.setAlphaSortFlags = &gfxTreeSetAlphaSortFlags;
    gfxTreeSetServices(&tree);
}
