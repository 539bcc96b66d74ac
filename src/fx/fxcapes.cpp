// Capes: the ".cape" definitions and their cache, model lookup, and the instances that build a
// cloth node for an effect's geometry node.
#include "fx/fxcapes.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "anim/enttype.h"
#include "anim/geo.h"
#include "anim/gfxtree.h"
#include "anim/model.h"
#include "anim/seqinst.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "core/mempool.h"
#include "core/stringcache.h"
#include "entity/bones.h"
#include "fx/clothnode.h"
#include "fx/clothwind.h"
#include "fx/fxdefload.h"
#include "fx/fxengine.h"
#include "graphics/gfxframe.h"
#include "renderer/modelcache.h"
#include "renderer/modeldraw.h"
#include "renderthread/rtbonedmodel.h"
#include "renderthread/rtvbo.h"
#include "system/error.h"
#include "system/textutil.h"
#include "textparser/structops.h"
#include "world/objlib.h"

namespace {

constexpr char kCapeFolder[] = "fx";
constexpr char kCapeEnding[] = ".cape";
constexpr char kCapeBin[] = "capes.bin";
constexpr int kNameMax = 300;
constexpr int kInstPerChunk = 4;
constexpr uint16_t kCapeNodeFlags = 198;
constexpr uint16_t kNodeAlphaSort = 0x10;  // the textures gave the node alpha
constexpr uint32_t kText = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kRgb = TOK_U8 | FIXED_ARRAY;

// Kept sorted by normalised name without regard to case, because capeGetInfo searches it by
// halves. Instances hold bare pointers to these records in their info field, so replacing the list
// has to go with a raised generation.
CapeList g_list{};
MemoryPool* g_instPool = nullptr;
int g_instances = 0;
// Starts at 1 while capeInstCreate zeroes an instance, so an instance that capeInit has not filled
// does not look current.
uint32_t g_generation = 1;

#define CP(field) offsetof(Cape, field)
// The "Inner" names are second spellings that write the same slots: "InnerColor1" and "Color3"
// both fill colors[2]. windInfo has no row, so capeResolveWind has to fill it after each load.
const ParseTableRow kCapeRows[] = {
    {"Cape", TOK_IGNORE, 0, 0, nullptr, 0},
    {"Name", TOK_CURRENTFILE_X | INDIRECT, CP(name), 0, nullptr, 0},
    {"Timestamp", TOK_TIMESTAMP, CP(timestamp), 0, nullptr, 0},
    {"GeoName", kText, CP(geoName), 0, nullptr, 0},
    {"GeoFile", kText, CP(geoFile), 0, nullptr, 0},
    {"HarnessName", kText, CP(harnessName), 0, nullptr, 0},
    {"HarnessFile", kText, CP(harnessFile), 0, nullptr, 0},
    {"Trick", kText, CP(trick), 0, nullptr, 0},
    {"Color1", kRgb, CP(colors[0]), 3, nullptr, 0},
    {"Color2", kRgb, CP(colors[1]), 3, nullptr, 0},
    {"Color3", kRgb, CP(colors[2]), 3, nullptr, 0},
    {"InnerColor1", kRgb | REDUNDANTNAME, CP(colors[2]), 3, nullptr, 0},
    {"Color4", kRgb, CP(colors[3]), 3, nullptr, 0},
    {"InnerColor2", kRgb | REDUNDANTNAME, CP(colors[3]), 3, nullptr, 0},
    {"Tex1", kText, CP(textures[0]), 0, nullptr, 0},
    {"Tex2", kText, CP(textures[1]), 0, nullptr, 0},
    {"Tex3", kText, CP(textures[2]), 0, nullptr, 0},
    {"InnerTex1", kText | REDUNDANTNAME, CP(textures[2]), 0, nullptr, 0},
    {"Tex4", kText, CP(textures[3]), 0, nullptr, 0},
    {"InnerTex2", kText | REDUNDANTNAME, CP(textures[3]), 0, nullptr, 0},
    {"Stiffness", TOK_F32, CP(stiffness), 0, nullptr, 0},
    {"Drag", TOK_F32, CP(drag), 0, nullptr, 0},
    {"Scale", TOK_F32, CP(scale), 0, nullptr, 0},
    {"ScaleXY", TOK_F32 | FIXED_ARRAY, CP(scaleXY), 2, nullptr, 0},
    {"LODBias", TOK_F32, CP(lodBias), 0, nullptr, 0},
    {"PointYScale", TOK_F32, CP(pointYScale), 0, nullptr, 0},
    {"ColRad", TOK_F32, CP(colRad), 0, nullptr, 0},
    {"IsFlag", TOK_BOOLFLAG, CP(isFlag), 0, nullptr, 0},
    {"Wind", kText, CP(wind), 0, nullptr, 0},
    {"Collision", kText, CP(collision), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};
#undef CP

const char* nameOf(const Cape* c) { return c->name ? c->name : ""; }
bool empty(const char* s) { return !s || !s[0]; }
// "NONE" in any letter case counts as no choice, so a costume that names it falls back to what the
// cape file says.
bool setAndNotNone(const char* s) { return !empty(s) && strcasecmp(s, "NONE") != 0; }

// Replaces the name by its stripped form in a fresh allocation. The old name is the source of the
// stripping, so it is freed only after the new copy is complete.
void normaliseName(Cape* c) {
    char name[kNameMax];
    stripPathBeforeFx(nameOf(c), name, int(sizeof name));
    char* copy = static_cast<char*>(std::malloc(std::strlen(name) + 1));
    std::strcpy(copy, name);
    std::free(c->name);
    c->name = copy;
}

bool hasCapes(void* list) { return eaSize(&static_cast<CapeList*>(list)->capes) > 0; }

// A cape without a "Wind" name succeeds with a null windInfo. A name that is not found also leaves
// null but is reported, and since capeGetInfo calls this too, the report comes again on each
// lookup of that cape.
bool resolveOne(Cape* c) {
    if (empty(c->wind)) {
        c->windInfo = nullptr;
        return true;
    }
    c->windInfo = clothFindWindInfo(c->wind);
    if (c->windInfo) return true;
    char path[kNameMax + 8];
    std::snprintf(path, sizeof path, "FX/%s", nameOf(c));
    errorFilenamef(path, "Error finding WindInfo %s", c->wind);
    return false;
}

bool hasWeights(const Model* m) { return m->weights.data != nullptr && m->weights.unpackedSize > 0; }

// The textures and colours from the creation parameters over the file's.
void takeLook(FxCapeInst* inst, const FxParams* params) {
    // inst->info must be set before this runs. The texture names are kept as pointers into the
    // parameters or the cape record, not copied, so their owners must outlive the instance's use
    // of them.
    const Cape* c = inst->info;
    for (int i = 0; i < 4; ++i) {
        const char* costume = params ? params->costumeTextures[i] : nullptr;
        inst->textures[i] = setAndNotNone(costume) ? costume : c->textures[i];
    }
    // At most two tints are taken, and they replace the outer side's colours. With a tintCount of
    // 1, colors[0] comes from the tint and colors[1] to colors[3] from the file.
    const int k = params ? std::clamp(params->tintCount, 0, 2) : 0;
    for (int i = 0; i < 4; ++i) {
        if (i < k)
            std::memcpy(inst->colors[i], params->tints[i], 3);
        else
            std::memcpy(inst->colors[i], c->colors[i], 3);
        inst->colors[i][3] = 255;
    }
}

// The id noted at creation must still match. A node that now carries another id is treated as not
// belonging to this instance, so it is neither recoloured nor freed through it.
bool nodeValid(const FxCapeInst* inst) { return inst->node && inst->node->id == inst->nodeId; }

// The outer side wears colours 1 and 2, the inner side 3 and 4.
void giveColours(const FxCapeInst* inst) {
    if (!nodeValid(inst)) return;
    uint8_t sides[2][2][3];
    // i / 2 picks the side and i % 2 the colour on it, so i = 2 lands in sides[1][0], the first
    // inner colour. The alpha byte is left behind.
    for (int i = 0; i < 4; ++i) std::memcpy(sides[i / 2][i % 2], inst->colors[i], 3);
    clothNodeSetColors(inst->node, sides);
}

// The skeleton bone of every bone slot the harness's vertices name.
void findHarnessBones(FxCapeInst* inst) {
    int list[kRtMaxBonesVertexProgram];
    const int n = std::min(modelBoneList(inst->harnessModel, list), kCapeHarnessBones);
    // An id outside the skeleton's range becomes -1, which capeSkinHarness turns into an identity
    // matrix instead of a node lookup.
    for (int i = 0; i < n; ++i) inst->harnessBones[i] = list[i] >= 0 && list[i] < kBoneCount ? list[i] : -1;
    // Any count from 0 up marks the search as done, so a harness that names no bones is not
    // searched again each frame.
    inst->harnessBoneCount = n;
}

}  // namespace

const ParseTableRow ParseCapeList[] = {
    {"Cape", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(CapeList, capes), sizeof(Cape), kCapeRows, 0},
    {},
};

// Frees the records but does not raise the generation. Instances still pointing at them have to be
// outdated by the caller, as fxLoadCapes does just before.
void fxCapesFreeAll() {
    StructClearFields(ParseCapeList, &g_list);
    std::memset(&g_list, 0, sizeof g_list);
}

uint32_t fxCapeGeneration() { return g_generation; }
void fxCapesReloaded() { ++g_generation; }

bool fxLoadCapes() {
    // Instances made from the definitions about to be freed rebuild from their files.
    if (eaSize(&g_list.capes) > 0) fxCapesReloaded();
    // Comes after the size test above, which needs the old list to tell a reload from a first
    // load. Under "nofx" the function then returns with an empty list.
    fxCapesFreeAll();
    if (g_gameVars.nofx) return true;  // the fallback effect wears no cape
    const bool ok =
        fxLoadDefinitionFiles(kCapeFolder, kCapeEnding, kCapeBin, nullptr, ParseCapeList, sizeof g_list, &g_list, &hasCapes);
    for (int i = 0; i < eaSize(&g_list.capes); ++i) normaliseName(g_list.capes[i]);
    // Must follow the normalising, since the stripped name is the sort key. The sort is stable, so
    // among capes of equal name the one loaded first stays first, and that is the one capeGetInfo
    // finds.
    std::stable_sort(g_list.capes, g_list.capes + eaSize(&g_list.capes),
                     [](const Cape* a, const Cape* b) { return strcasecmp(nameOf(a), nameOf(b)) < 0; });
    // Run even when loading reported a failure, so the capes that did load still get their wind
    // and missing names are reported.
    const bool winds = capeResolveWind();
    return ok && winds;
}

int fxCapeCount() { return eaSize(&g_list.capes); }

bool capeResolveWind() {
    bool ok = true;
    // resolveOne stands to the left of && so that it runs for every cape. The other way round, the
    // first missing wind would leave all later capes unresolved.
    for (int i = 0; i < eaSize(&g_list.capes); ++i) ok = resolveOne(g_list.capes[i]) && ok;
    return ok;
}

// Strips the name the same way normaliseName did, then does a binary search. The pointer returned
// stays good only until the definitions are freed or loaded again; null means no name or no such
// cape.
const Cape* capeGetInfo(const char* name) {
    if (!name) return nullptr;
    char key[kNameMax];
    stripPathBeforeFx(name, key, int(sizeof key));
    Cape** begin = g_list.capes;
    Cape** end = begin + eaSize(&g_list.capes);
    Cape** at = std::lower_bound(begin, end, key, [](const Cape* c, const char* k) { return strcasecmp(nameOf(c), k) < 0; });
    if (at == end || strcasecmp(nameOf(*at), key) != 0) return nullptr;
    Cape* c = *at;
    resolveOne(c);
    // The default is written into the shared record, so it holds for later lookups as well. Only
    // flags get it; a cape with a PointYScale of 0 keeps 0, and capeInit hands that on as
    // bottomXScale.
    if (c->isFlag && c->pointYScale == 0) c->pointYScale = 1;
    return c;
}

Model* capeFindModel(const char* modelName, const char* file) {
    if (empty(modelName)) return nullptr;
    // A file outside the object library is tried under "player_library/" first. If that fails, or
    // the file names the object library, the path is looked up from the model name alone and the
    // file text is not used.
    if (!empty(file) && strncasecmp(file, "object_library", 14) != 0) {
        const std::string path = std::string("player_library/") + file;
        if (Model* m = modelFind(path.c_str(), modelName, kGeoLoadNow, 0)) return m;
    }
    const char* libraryFile = objectLibraryPathOf(modelName);
    return libraryFile ? modelFind(libraryFile, modelName, kGeoLoadNow, 0) : nullptr;
}

// Makes the same model lookup as capeInit but without its fallback to the cape's own harness, so
// it answers for exactly the harness named.
bool capeHarnessExists(const char* capeName, const char* harnessName) {
    const Cape* c = capeGetInfo(capeName);
    return c && !empty(c->harnessFile) && capeFindModel(harnessName, c->harnessFile) != nullptr;
}

FxCapeInst* capeInstCreate() {
    if (!g_instPool) {
        g_instPool = createMemoryPool("FxCapeInst", __FILE__, __LINE__);
        initMemoryPool(g_instPool, sizeof(FxCapeInst), kInstPerChunk);
    }
    auto* inst = static_cast<FxCapeInst*>(mpAlloc(g_instPool));
    if (inst) {
        // Zeroing leaves info and node null, which the other functions read as "no cape yet". The
        // bone count becomes 0 here, and capeInit sets the -1 that makes the bones be looked up.
        std::memset(inst, 0, sizeof *inst);
        ++g_instances;
    }
    return inst;
}

int capeInstCount() { return g_instances; }

// A zero in Scale or either ScaleXY entry means "not set". For body (1, 2, 1), Scale 2 and ScaleXY
// (0.5, 0): the height becomes 1.5, then all double to (2, 3, 2), then x halves to (1, 3, 2).
void capeScale(const Cape* c, const Vec3 body, Vec3 out) {
    out[0] = body[0];
    out[1] = 0.75f * body[1];
    out[2] = body[2];
    if (c->scale != 0) scaleVec3(out, c->scale, out);
    if (c->scaleXY[0] != 0) out[0] *= c->scaleXY[0];
    if (c->scaleXY[1] != 0) out[1] *= c->scaleXY[1];
}

// Expects an instance that is zeroed, from capeInstCreate or capeRebuild. On an unknown cape it
// returns with info null, but file and generation are already set, so the instance can be rebuilt
// once its definition exists.
void capeInit(const char* capeFile, FxCapeInst* inst, const SeqInst* origin, const FxParams* params) {
    if (!inst) return;
    inst->createdFrame = gfxFrameNumber();
    inst->file = capeFile ? stringCacheAdd(capeFile) : nullptr;
    inst->generation = g_generation;
    inst->harnessBoneCount = -1;
    char path[kNameMax + 8];
    std::snprintf(path, sizeof path, "FX/%s", capeFile ? capeFile : "");
    const Cape* c = capeGetInfo(capeFile);
    if (!c) {
        errorFilenamef(path, "Could not find cape file %s", path);
        return;
    }
    inst->info = c;
    inst->kind = c->isFlag ? kCapeKindFlag : kCapeKindCape;
    if (!empty(c->geoFile)) {
        Model* m = capeFindModel(c->geoName, c->geoFile);
        if (m) modelCacheSetupVbo(m, kVboAllowBuffers, 0);
        // A model without weights is dropped like a missing one. The node is then not made, while
        // the colours and textures are still filled in.
        if (m && !hasWeights(m)) {
            errorFilenamef(path, "Cape '%s/%s' is missing weights!", c->geoFile, c->geoName ? c->geoName : "");
            m = nullptr;
        } else if (!m) {
            errorFilenamef(path, "Could not find cape geometry '%s/%s'", c->geoFile, c->geoName ? c->geoName : "");
        }
        inst->capeModel = m;
    }
    if (!empty(c->harnessFile)) {
        const char* costume = params ? params->costumeHarness : nullptr;
        const bool useCostume = setAndNotNone(costume);
        // The costume's harness is looked for in the cape's own HarnessFile, and the cape's
        // HarnessName is the second choice when it is not there.
        Model* h = capeFindModel(useCostume ? costume : c->harnessName, c->harnessFile);
        if (!h && useCostume) h = capeFindModel(c->harnessName, c->harnessFile);
        if (h) {
            // The harness is never drawn: its vertices are skinned on the processor each frame.
            modelCacheSetupVbo(h, kVboNeedMemory, 0);
        } else if (useCostume) {
            errorFilenamef(path, "Could not find cape harness '%s/%s' or '%s'", c->harnessFile,
                           c->harnessName ? c->harnessName : "", costume);
        } else {
            errorFilenamef(path, "Could not find cape harness '%s/%s'", c->harnessFile, c->harnessName ? c->harnessName : "");
        }
        inst->harnessModel = h;
    }
    inst->infoTimestamp = c->timestamp;
    takeLook(inst, params);
    // Cloth needs both models. An instance whose node is still valid keeps it, so calling this
    // twice does not lose the first node without freeing it.
    if (!inst->capeModel || !inst->harnessModel || nodeValid(inst)) return;
    Vec3 body = {1, 1, 1};
    const char* type = "none";
    if (origin) {
        copyVec3(body, origin->geomScale);
        if (origin->type && origin->type->name) type = origin->type->name;
    }
    ClothNodeParams p{};
    for (int i = 0; i < 4; ++i) p.textures[i] = inst->textures[i];
    capeScale(c, body, p.scale);
    p.stiffness = c->stiffness;
    p.drag = c->drag;
    p.bottomXScale = c->pointYScale;
    p.colRadFactor = c->colRad;
    p.type = inst->kind;
    // The cape's own "Collision" wins, then the name of the origin's entity type, then "none" when
    // there is no origin or it has no type name.
    p.colType = !empty(c->collision) ? c->collision : type;
    p.trickName = c->trick;
    GfxNode* node = clothNodeCreateCape(&inst->nodeId, inst->capeModel, inst->harnessModel, p);
    inst->node = node;
    if (node) {
        // Of the fixed flags, "do not draw" would hide the cape for good: the cloth code keeps
        // a node from the draws until it is steady. The textures' alpha flag stays.
        node->flags = uint16_t((kCapeNodeFlags & ~kGfxNodeHidden) | (node->flags & kNodeAlphaSort));
        identityMat4(node->mat);
        giveColours(inst);
    }
}

void capeUpdateParams(FxCapeInst* inst, const FxParams* params) {
    // A cape of reloaded definitions waits for its rebuild, which takes the new parameters.
    if (!inst || !inst->info || inst->generation != g_generation) return;
    // Refreshes the instance even without a valid node. Only textures and colours follow new
    // parameters here; another costume harness takes effect only through capeRebuild.
    takeLook(inst, params);
    if (!nodeValid(inst)) return;
    clothNodeLoadTextures(inst->textures, inst->node, 0);
    giveColours(inst);
}

bool capeNodeValid(const FxCapeInst* inst) { return inst && nodeValid(inst); }

void capeRebuild(FxCapeInst* inst, const SeqInst* origin, const FxParams* params) {
    if (!inst) return;
    // The order matters: the node is freed while its pointer and id are still known, and the file
    // name is saved before the memset. The cleared node pointer then lets capeInit make a new one.
    fxGfxNodeFree(inst->node, inst->nodeId);
    const char* file = inst->file;
    std::memset(inst, 0, sizeof *inst);
    capeInit(file, inst, origin, params);
}

// Builds one matrix per harness bone slot and skins the vertices with them. It writes nothing and
// returns 0 when room is too small for all vertices, so callers never get a partial set. normals
// may be null.
int capeSkinHarness(FxCapeInst* inst, const SeqInst* owner, Vec3* positions, Vec3* normals, int room) {
    const Model* h = inst ? inst->harnessModel : nullptr;
    const VBO* v = h ? h->vbo : nullptr;
    // Only a record in memory can be read here (buffer records hold offsets).
    if (!v || !v->positions || v->vertexBuffer || v->vertexCount > room || !owner || !owner->gfxRoot) return 0;
    if (inst->harnessBoneCount < 0) findHarnessBones(inst);
    Mat4 root;
    gfxTreeFindWorldSpaceMat(owner->gfxRoot, root);
    float bones[kCapeHarnessBones][12];
    for (int i = 0; i < inst->harnessBoneCount; ++i) {
        Mat4 m;
        identityMat4(m);
        const int id = inst->harnessBones[i];
        if (const GfxNode* n = id >= 0 ? gfxTreeFindNode(id, owner->gfxRoot, owner->handle) : nullptr) {
            gfxTreeFindWorldSpaceMat(n, m);
            // Only the root's position is removed, so its rotation stays in the result. With no
            // rotation, root at (10, 0, 0), bone at (10, 6, 0) and base position (0, 5, 0), the
            // offset is (0, 6, 0) less (0, 5, 0), or (0, 1, 0).
            subVec3(m[3], root[3], m[3]);
            // The bone's transform from its base position, as the skinned draw takes it.
            Vec3 base, moved;
            scaleVec3(n->basePos, -1, base);
            mulVecMat3(m, base, moved);
            addVec3(m[3], moved, m[3]);
        }
        std::memcpy(bones[i], m, sizeof bones[i]);
    }
    return skinVerticesCpu(&bones[0][0], inst->harnessBoneCount, v, v->vertexCount, &positions[0][0],
                           normals ? &normals[0][0] : nullptr, nullptr);
}

int capeHarnessVertices(const FxCapeInst* inst, Vec3* positions, int room) {
    const Model* h = inst ? inst->harnessModel : nullptr;
    const VBO* v = h ? h->vbo : nullptr;
    // The same test as in capeSkinHarness: positions must be real memory and all vertices must
    // fit, otherwise nothing is copied.
    if (!v || !v->positions || v->vertexBuffer || v->vertexCount > room) return 0;
    std::memcpy(positions, v->positions, sizeof(Vec3) * std::size_t(v->vertexCount));
    return v->vertexCount;
}

void fxGfxNodeFree(GfxNode* node, uint32_t id) {
    if (node && node->id == id) gfxTreeDelete(node);
}

// The node goes first, as its pointer and id are stored in the instance that is about to return to
// the pool. The count pairs with capeInstCreate, so each instance must be freed once.
void capeInstFree(FxCapeInst* inst) {
    if (!inst) return;
    fxGfxNodeFree(inst->node, inst->nodeId);
    inst->node = nullptr;
    if (g_instPool) mpFree(g_instPool, inst);
    --g_instances;
}
