// Welding of small child models into merged models.
#include "graphics/groupweld.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "anim/geo.h"
#include "anim/geoloader.h"
#include "anim/model.h"
#include "anim/trick.h"
#include "core/earray.h"
#include "graphics/loadscreen.h"
#include "graphics/minitracker.h"
#include "renderer/modelsetup.h"
#include "world/group.h"
#include "world/maploader.h"
#include "world/tracker.h"
#include "world/worldreceive.h"

namespace {

// Set once welding turned out impossible for the def's children.
constexpr uint32_t kLoadNoWeld = 1u << 6;
constexpr uint32_t kModelUnweldable = kModelFlagBoned;  // posed by bones, not by one matrix

// Shared by the per-traversal calls and the load-time pass. The starting traversal of -1 equals
// the number the load-time pass hands in, so a later call with another number starts its count
// from 0.
struct WeldState {
    bool loadTime = false;  // no budget while a scene loads
    int traversal = -1;
    int welds = 0;
    int loadWelds = 0;  // made by the load-time pass under way
};
WeldState g_weld;

// Only a leaf qualifies: a loaded-geometry holder with a model, no children and few enough
// triangles. The welded model keeps nothing but geometry and one trick, so a child that also
// carries a sound, a volume, fog, an omni or a cubemap has to stay a def of its own.
bool childWeldable(const GroupDef* c) {
    if (!c || !c->model || c->count > 0) return false;
    const Model* m = c->model;
    if (m->triangleCount > kWeldMaxTriangles || (m->flags & kModelUnweldable)) return false;
    const uint32_t holds = kGroupContentCubemap | kGroupContentFog | kGroupContentVolume | kGroupContentOmni;
    if ((c->contentFlags & holds) || (c->stateFlags & (kGroupStateSound | kGroupStateVolumeTrigger))) return false;
    if (c->soundName && *c->soundName) return false;
    if (m->trick && (m->trick->flags1 & (kTrickNoDraw | kTrickEditorVisible))) return false;
    return true;
}

// Floats 0 to 2 are the position, 3 to 5 the normal, 6 and 7 the texture coordinates. Equality is
// bitwise, without tolerance: 0.0 and -0.0 count as different, and vertices that differ by a
// rounding step stay apart.
struct VertexKey {
    float v[8];
    bool operator==(const VertexKey& o) const { return std::memcmp(v, o.v, sizeof v) == 0; }
};
// FNV-1a over the same bytes that the equality compares, so keys that are equal also hash alike.
struct VertexKeyHash {
    size_t operator()(const VertexKey& k) const {
        uint32_t h = 2166136261u;
        const auto* b = reinterpret_cast<const uint8_t*>(k.v);
        for (size_t i = 0; i < sizeof k.v; ++i) h = (h ^ b[i]) * 16777619u;
        return h;
    }
};

void clearLists(GroupDef* def) {
    for (int which : {kWeldListModels, kWeldListInstances, kWeldListUnwelded}) eaDestroy(&def->drawLists[which]);
}

// Marks a walk record as below an interior (a def holding an ambient light): its copies carry
// the mark into the subtree.
int g_insideMark;

// The load-time pass: descends only into interiors and the defs that hold one below them, and
// welds every def of an interior that still may and has not yet.
int weldVisit(GroupDef* def, DefTracker*, const Mat4, GroupTreeWalker* record) {
    if (!def) return 0;
    if (record->user == &g_insideMark || (def->contentFlags & kGroupContentAmbient)) {
        record->user = &g_insideMark;
        // A def placed several times is met once per placing, but its weld lists belong to the
        // def. The count test keeps a second meeting from welding it again.
        if (groupWeldFlagged(def) && groupWeldedCount(def) == 0) g_weld.loadWelds += groupWeldChildren(def, record->instance, -1);
        return 1;
    }
    return (def->contentFlags & kGroupContentAmbientBelow) ? 1 : 0;
}

}  // namespace

bool groupModelsWeldable(const Model* a, const Model* b) {
    if (!a || !b) return false;
    // Texture indices name the owning file's texture table.
    if (a->owner != b->owner || a->flags != b->flags) return false;
    // True when just one of the two has a trick; past this line both have one or neither does.
    if (!a->trick != !b->trick) return false;
    if (a->trick) {
        if (a->trick->flags1 != b->trick->flags1 || a->trick->flags2 != b->trick->flags2) return false;
        // Two trick infos weld when they say the same, even as separate records.
        if (!trickEqual(a->trick->info, b->trick->info)) return false;
    }
    // Coordinates count as present whether they are unpacked already or still packed, since either
    // model may not have been unpacked yet. The answers must agree because the welded model takes
    // its layout from the first member.
    const bool sa = a->unpack.sts || a->sts.unpackedSize, sb = b->unpack.sts || b->sts.unpackedSize;
    const bool s2a = a->unpack.sts2 || a->sts2.unpackedSize, s2b = b->unpack.sts2 || b->sts2.unpackedSize;
    return sa == sb && s2a == s2b;
}

// Answers a new model registered through geoAddLooseModel, or null without members. Flags, owner,
// trick and the presence of texture coordinates come from the first member alone, so the caller
// must have matched the others to it with groupModelsWeldable.
Model* groupWeldModels(const WeldMember* members, int count) {
    if (!members || count <= 0) return nullptr;
    std::vector<uint16_t> textures;
    int triangles = 0, vertices = 0;
    for (int i = 0; i < count; ++i) {
        Model* m = members[i].model;
        modelUnpackAll(m);
        triangles += m->triangleCount;
        vertices += m->vertexCount;
        for (int t = 0; t < m->texCount; ++t)
            if (std::find(textures.begin(), textures.end(), m->texIdx[t].id) == textures.end()) textures.push_back(m->texIdx[t].id);
    }
    const Model* first = members[0].model;
    // Read only after the loop above has unpacked the members; before that the pointer could be
    // null for a model whose coordinates are still packed.
    const bool hasSts = first->unpack.sts != nullptr;
    // Positions, normals and texture coordinates of every member in the welded model's space.
    std::vector<VertexKey> verts(size_t(vertices), VertexKey{});
    std::vector<int> bases(static_cast<size_t>(count), 0);
    int base = 0;
    for (int i = 0; i < count; ++i) {
        const Model* m = members[i].model;
        const Mat4& mat = *members[i].mat;
        // Where the member's vertices begin in the joint array. With two members of 24 vertices
        // the bases are 0 and 24, so index 5 of the second becomes 29.
        bases[size_t(i)] = base;
        for (int v = 0; v < m->vertexCount; ++v) {
            VertexKey& k = verts[size_t(base + v)];
            if (m->unpack.verts) mulVecMat4(mat, m->unpack.verts[v], k.v);
            if (m->unpack.norms) mulVecMat3(mat, m->unpack.norms[v], k.v + 3);
            // Members lacking an array keep the zeros the keys were made with, so all eight floats
            // have defined values to compare.
            if (hasSts && m->unpack.sts) copyVec2(k.v + 6, m->unpack.sts[v]);
        }
        base += m->vertexCount;
    }
    // Triangles grouped by texture in list order, indices moved by each member's vertex base.
    std::vector<int32_t> tris;
    tris.reserve(size_t(triangles) * 3);
    std::vector<TexId> runs;
    for (uint16_t tex : textures) {
        int groupTris = 0;
        for (int i = 0; i < count; ++i) {
            const Model* m = members[i].model;
            // Texture entries are consecutive runs of triangles, so the start is the sum of the
            // counts before. With counts 4 and 6 the second run starts at triangle 4 and covers
            // indices 12 to 29.
            int start = 0;
            for (int t = 0; t < m->texCount; ++t) {
                const int n = m->texIdx[t].count;
                if (m->texIdx[t].id == tex && m->unpack.tris) {
                    for (int k = (start)*3; k < (start + n) * 3 && k < m->triangleCount * 3; ++k)
                        tris.push_back(m->unpack.tris[k] + bases[size_t(i)]);
                    groupTris += n;
                }
                start += n;
            }
        }
        runs.push_back(TexId{tex, uint16_t(groupTris)});
    }
    // Equal vertices become one, in order of first use.
    std::unordered_map<VertexKey, int, VertexKeyHash> seen;
    std::vector<int> remap(verts.size());
    std::vector<VertexKey> kept;
    for (size_t v = 0; v < verts.size(); ++v) {
        auto [it, added] = seen.emplace(verts[v], int(kept.size()));
        if (added) kept.push_back(verts[v]);
        remap[v] = it->second;
    }
    // Has to follow the base shift, since the remap table is indexed by position in the joint
    // array of all members.
    for (int32_t& i : tris) i = remap[size_t(i)];

    auto* w = static_cast<Model*>(std::calloc(1, sizeof(Model)));
    w->flags = first->flags;
    w->boneId = first->boneId;
    w->owner = first->owner;
    w->name = first->name;
    w->nameLength = first->nameLength;
    w->baseNameLength = first->baseNameLength;
    w->fileName = first->fileName;
    copyVec3(w->scale, first->scale);
    for (float& d : w->lodDistances) d = -1;
    // The welded model gets a trick node of its own, so a change to the node's fields does not
    // reach the first member's.
    if (first->trick) {
        w->trick = static_cast<TrickNode*>(std::calloc(1, sizeof(TrickNode)));
        *w->trick = *first->trick;
    }
    w->vertexCount = int32_t(kept.size());
    w->triangleCount = int32_t(tris.size() / 3);
    w->texCount = int32_t(runs.size());
    // One zeroed entry more than needed, which also keeps the request above zero bytes when there
    // are no runs.
    auto* texIdx = static_cast<TexId*>(std::calloc(runs.size() + 1, sizeof(TexId)));
    std::copy(runs.begin(), runs.end(), texIdx);
    w->texIdx = texIdx;
    w->unpack.tris = static_cast<int32_t*>(std::malloc(std::max<size_t>(1, tris.size()) * sizeof(int32_t)));
    std::copy(tris.begin(), tris.end(), w->unpack.tris);
    w->unpack.verts = static_cast<Vec3*>(std::calloc(std::max<size_t>(1, kept.size()), sizeof(Vec3)));
    w->unpack.norms = static_cast<Vec3*>(std::calloc(std::max<size_t>(1, kept.size()), sizeof(Vec3)));
    if (hasSts) w->unpack.sts = static_cast<Vec2*>(std::calloc(std::max<size_t>(1, kept.size()), sizeof(Vec2)));
    for (int k = 0; k < 3; ++k) {
        w->min[k] = 8e8f;
        w->max[k] = -8e8f;
    }
    for (size_t v = 0; v < kept.size(); ++v) {
        copyVec3(w->unpack.verts[v], kept[v].v);
        copyVec3(w->unpack.norms[v], kept[v].v + 3);
        if (hasSts) copyVec2(w->unpack.sts[v], kept[v].v + 6);
        for (int k = 0; k < 3; ++k) {
            w->min[k] = std::min(w->min[k], kept[v].v[k]);
            w->max[k] = std::max(w->max[k], kept[v].v[k]);
        }
    }
    // Half the diagonal of the bounding box: a box of 6 by 8 by 0 has a diagonal of 10 and a
    // radius of 5.
    Vec3 diag;
    subVec3(w->max, w->min, diag);
    w->radius = lengthVec3(diag) * 0.5f;
    // The unpacked arrays were filled here directly, so there is nothing left to load.
    w->loadState = kGeoStateLoaded;
    geoAddLooseModel(w);
    if (g_weld.loadTime) loadUpdate("Welding", int64_t(100) * w->vertexCount);
    return w;
}

// The index is the def's instance number in the walk. Results are appended to the def's lists, so
// call it only while groupWeldedCount is 0. Answers the number of models made; 0 can mean refused
// for good, out of budget or still loading.
int groupWeldChildren(GroupDef* def, int index, int traversal) {
    if (!def || !groupWeldFlagged(def)) return 0;
    if (traversal != g_weld.traversal) {
        g_weld.traversal = traversal;
        g_weld.welds = 0;
    }
    // Tested once on entry, so a def that gets in finishes all its groups even if that passes the
    // limit.
    if (!g_weld.loadTime && g_weld.welds >= kWeldsPerTraversal) return 0;
    // Nothing here clears the flag again, not even groupFreeWelds, so this is only for reasons
    // that waiting will not change.
    const auto giveUp = [def] {
        def->loadFlags |= kLoadNoWeld;
        return 0;
    };
    if (def->count < 2 || def->model || def->lodNear != 0) return giveUp();
    for (int i = 0; i < def->count; ++i) {
        const GroupDef* c = def->entries[i].def;
        if (c && c->lodNear != 0) return giveUp();
        // Leaves the def unflagged, so a later traversal tries again once the child's model is
        // loaded.
        if (c && c->model && c->model->loadState != kGeoStateLoaded) return 0;  // later
    }
    std::vector<int> positions, instances;
    // Instances are numbered depth first, each child followed by its whole subtree. For index 10
    // and children with subtree counts 0, 3 and 0 the numbers are 11, 12 and 16.
    int instance = index + 1;
    for (int i = 0; i < def->count; ++i) {
        positions.push_back(i);
        instances.push_back(instance);
        const GroupDef* c = def->entries[i].def;
        instance += 1 + (c ? c->subtreeCount : 0);
    }
    int made = 0;
    // Greedy grouping: the first remaining child leads and gathers the later ones that match it.
    // The two arrays run in parallel and shrink as children are welded, so what is left at the end
    // is the unwelded rest.
    for (size_t a = 0; a < positions.size();) {
        GroupDef* lead = def->entries[positions[a]].def;
        if (!childWeldable(lead)) {
            ++a;
            continue;
        }
        // Holds indices into the positions array, not child numbers, in ascending order.
        std::vector<size_t> group = {a};
        int gathered = 0;
        // The limit is checked before a member joins and the lead's vertices are not counted, so a
        // batch may end above it.
        for (size_t b = a + 1; b < positions.size() && gathered <= kWeldBatchVertices; ++b) {
            GroupDef* c = def->entries[positions[b]].def;
            if (!childWeldable(c) || c->lodNear != lead->lodNear || !groupModelsWeldable(lead->model, c->model)) continue;
            group.push_back(b);
            gathered += c->model->vertexCount;
        }
        if (group.size() < 2) {
            ++a;
            continue;
        }
        std::vector<WeldMember> members;
        for (size_t g : group) members.push_back({def->entries[positions[g]].mat, def->entries[positions[g]].def->model});
        Model* welded = groupWeldModels(members.data(), int(members.size()));
        eaPush(&def->drawLists[kWeldListModels], welded);
        // Kept relative to the def's own index, because the list is shared by all placings of the
        // def and each has another index.
        eaPush(&def->drawLists[kWeldListInstances], reinterpret_cast<void*>(intptr_t(instances[group[1]] - index)));
        def->radius = std::max(def->radius, welded->radius);
        // Erased from the back so the smaller indices stay valid. The lead goes too, which is why
        // the outer loop does not advance: taking 0 and 2 out of {0, 1, 2, 3} leaves {1, 3}, and
        // child 1 leads next.
        for (size_t k = group.size(); k-- > 0;) {
            positions.erase(positions.begin() + ptrdiff_t(group[k]));
            instances.erase(instances.begin() + ptrdiff_t(group[k]));
        }
        ++made;
        ++g_weld.welds;
    }
    if (made == 0) return giveUp();
    for (int p : positions) eaPush(&def->drawLists[kWeldListUnwelded], reinterpret_cast<void*>(intptr_t(p)));
    // The def must reach as far as its farthest child, now that children are drawn through it: 200
    // with children at 100 and 300 becomes 300.
    for (int i = 0; i < def->count; ++i) {
        const GroupDef* c = def->entries[i].def;
        if (!c) continue;
        def->lodFar = std::max(def->lodFar, c->lodFar);
        def->lodFarFade = std::max(def->lodFarFade, c->lodFarFade);
    }
    return made;
}

int groupWeldInteriors() {
    // Lifts the budget and turns on loading progress for the length of the walk; it has to be
    // cleared afterwards or later traversals would weld without limit.
    g_weld.loadTime = true;
    g_weld.loadWelds = 0;
    groupTreeWalkAll(&weldVisit);
    g_weld.loadTime = false;
    return g_weld.loadWelds;
}

// Empties the lists only. The models stay with the loose models they were added to, and raised
// distances, radius and refusal flags remain on the defs.
void groupFreeWelds() {
    GroupInfo* info = groupWorldInfo();
    if (!info) return;
    for (int f = 0; f < info->fileCount; ++f) {
        GroupFile* file = info->files[f];
        for (int d = 0; file && d < file->count; ++d)
            if (GroupDef* def = file->defs[d]) clearLists(def);
    }
}

int groupWeldedCount(const GroupDef* def) { return def ? eaSize(&const_cast<GroupDef*>(def)->drawLists[kWeldListModels]) : 0; }

Model* groupWeldedModel(const GroupDef* def, int i) {
    return i >= 0 && i < groupWeldedCount(def) ? static_cast<Model*>(def->drawLists[kWeldListModels][i]) : nullptr;
}

// An offset from the def's instance index. The 0 for a bad position cannot be mistaken for a real
// one, since children start at offset 1.
int groupWeldedInstance(const GroupDef* def, int i) {
    return i >= 0 && i < groupWeldedCount(def) ? int(reinterpret_cast<intptr_t>(def->drawLists[kWeldListInstances][i])) : 0;
}

// Takes a child number and needs a non-null def. An empty list answers false for every child, both
// when all were welded and when nothing was, so ask groupWeldedCount first.
bool groupWeldChildUnwelded(const GroupDef* def, int i) {
    void** kept = def->drawLists[kWeldListUnwelded];
    // Goes by the list's size because child 0 is stored as a null pointer and must not end the
    // search.
    for (int k = 0; k < eaSize(&kept); ++k)
        if (int(reinterpret_cast<intptr_t>(kept[k])) == i) return true;
    return false;
}

// Says that welding may still be tried, not that anything has been welded.
bool groupWeldFlagged(const GroupDef* def) { return def && !(def->loadFlags & kLoadNoWeld); }

void groupWeldInstall() {
    GeoFrameHooks hooks{};
    // Starts from the hooks in place so that the others survive. The copy is made before the
    // static is written, as on a second install the current hooks may be that static itself, which
    // is static because its address is handed over.
    if (const GeoFrameHooks* current = geoFrameHooks()) hooks = *current;
    hooks.resetWeldedModels = &groupFreeWelds;
    static GeoFrameHooks installed;
    installed = hooks;
    geoSetFrameHooks(&installed);

    WorldReceiveServices receive = worldReceiveServices();
    receive.weld = &groupWeldInteriors;
    worldSetReceiveServices(receive);
}

// Resets the counters only; lists and flags on the defs are untouched.
void groupWeldReset() { g_weld = WeldState{}; }
