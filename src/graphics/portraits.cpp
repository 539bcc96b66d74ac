// Portraits: the caches, the request queue, the reused temporary entity, the take-picture slots
// and their three viewport callbacks, the synchronous capture and the shared capture buffer.
#include "graphics/portraits.h"

#include "anim/enttype.h"
#include "anim/geoloader.h"
#include "anim/gfxtree.h"
#include "anim/seqattach.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "anim/seqmove.h"
#include "anim/seqpose.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "app/window.h"
#include "core/standin.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "fx/fxengine.h"
#include "fx/particle.h"
#include "graphics/atlas.h"
#include "graphics/camera.h"
#include "graphics/entgfx.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/imagecapture.h"
#include "graphics/lighting.h"
#include "graphics/loadscreen.h"
#include "graphics/skyobjects.h"
#include "renderer/rdrparticles.h"
#include "renderer/rdrframe.h"
#include "renderer/rdrrequests.h"
#include "renderer/rdrtarget.h"
#include "renderer/texgen.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtqueue.h"
#include "core/earray.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The two heads share one framing and differ only in the background picture. The offset is added
// to the aimed bone's world position, so 15 is the camera's distance from the head along z.
constexpr PortraitFraming kHeadHero{kPortraitBoneHead, {-0.05f, 0, 15}, 28, 128, 128, 4, 2, "Portrait_bkgd_contact.tga"};
constexpr PortraitFraming kHeadVillain{kPortraitBoneHead, {-0.05f, 0, 15}, 28, 128, 128, 4, 2,
                                       "v_Portrait_bkgd_red.tga"};
constexpr PortraitFraming kBody{kPortraitBoneHips, {-0.05f, -0.7f, 22}, 15, 128, 256, 8, 2, "Portrait_bkgd_contact.tga"};

// Only the costume's address is kept, so the costume must stay alive until
// seqProcessRequestedHeadshots has run.
struct Request {
    const Costume* costume;
    uint32_t key;
};

// What a slot's set-up changes, given back when its picture is finished.
struct SlotSave {
    Mat4 rootMat;
    int32_t nothread, disable2D;
    float legScale;
    int clipActive;
    int gameState;
    float step, stepUnscaled;
    CameraInfo cam;
    // Decides whether finishSlot may show the player again: a player who was hidden before the
    // picture stays hidden.
    bool playerWasHidden;
};

// One asynchronous picture. takePicture fills the slot and adds both views; the first view's
// callback saves and changes the global state, the second's settles the effects, and its
// post-render step calls finishSlot, which gives everything back. The target and the initialised
// views stay for the next picture.
struct Slot {
    bool initialised = false;
    bool busy = false;
    // True only between a completed takePictureSetup and finishSlot. It tells the later steps that
    // the save holds real values; without it they would restore state that was not saved.
    bool setUp = false;
    Viewport views[2];
    PBuffer target;
    Entity* entity = nullptr;
    SeqInst* seq = nullptr;
    // The slot owns the entity when this is set, and finishSlot frees it.
    bool freeWhenDone = false;
    float verticalOffset = 0;
    bool setPose = true;
    int startFrame = 0;
    SlotSave save;
};

struct Portraits {
    PortraitCache hero, villain, body, thumbs;
    PortraitCounters counters;
    std::vector<Request> requests;
    // The entity built for the last headshot or thumbnail, kept so that another request for the
    // same costume need not build it again. tempCostume is the key it was built for, and
    // forgetTemp resets both together.
    Entity* temp = nullptr;
    PortraitKey tempCostume = 0;
    Slot slots[kPortraitSlots];
    int nextSlot = 0;
    PBuffer captureBuffer;
    // The caches hold atlas entries and clearing them frees no texture, so this list is what
    // portraitsResetForTests frees from.
    std::vector<BasicTexture*> pictureTextures;  // every slot picture made; they live with the caches
    bool rendering = false;
    PortraitHooks hooks;
};

// Allocated on first use and not deleted, so no destructor runs at program exit when the things it
// refers to may be gone already.
Portraits& P() {
    static Portraits* p = new Portraits();
    return *p;
}

bool villainSide() { return VTR_HOOK_INSTALLED(P().hooks, playerIsVillain) && P().hooks.playerIsVillain(); }

AtlasTex* white() { return atlasWhite(); }

// The 64-bit FNV-1a step: xor the byte in, then multiply by the prime. The order of the bytes
// therefore matters, and a hash can be continued over several calls.
void mixKey(uint64_t* h, const void* data, size_t n) {
    const auto* b = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; ++i) {
        *h ^= b[i];
        *h *= 1099511628211ull;
    }
}
// The closing zero is mixed in as well, so that consecutive texts keep their borders: "ab" then
// "c" hashes differently from "a" then "bc". A null text adds only the zero.
void mixText(uint64_t* h, const char* s) {
    const char zero = 0;
    if (s) mixKey(h, s, std::strlen(s));
    mixKey(h, &zero, 1);
}

// An installed hook takes over the whole release. Otherwise the entity is marked as deleted by the
// server with no fade left before entFree gets it. Null is accepted, which lets callers pass an
// empty temp.
void freeEntity(Entity* e) {
    if (!e) return;
    if (VTR_HOOK_INSTALLED(P().hooks, freeEntity)) return P().hooks.freeEntity(e);
    e->deleteFlags |= kEntDeletedByServer;
    e->fadeByte = 0;
    entFree(e);
}

Entity* makeEntity(const Costume* costume) {
    return VTR_HOOK_INSTALLED(P().hooks, makeEntity) ? P().hooks.makeEntity(costume) : nullptr;
}

// Drops the reference without freeing. Call it after the entity was freed or its ownership passed
// to a slot, otherwise the next request would reuse or free it again.
void forgetTemp() {
    P().temp = nullptr;
    P().tempCostume = 0;
}

// Creates the table on first use even when the lookup misses. The callers that later write to or
// erase from cache->table depend on this call having come first.
AtlasTex* cacheFind(PortraitCache* cache, PortraitKey key) {
    if (!cache->table) cache->table = new std::unordered_map<PortraitKey, AtlasTex*>(1000);
    auto it = cache->table->find(key);
    return it == cache->table->end() ? nullptr : it->second;
}

// Removes the entries only; pictures already handed out stay valid. The rehash lets the table give
// up its grown bucket array.
void cacheClear(PortraitCache* cache) {
    if (cache->table) {
        cache->table->clear();
        cache->table->rehash(0);
    }
}

void screenSize(int* w, int* h) { gfxScreenSize(w, h); }

// A window of exactly the minimum width or height still counts as too small.
bool windowTooSmall() {
    int w = 0, h = 0;
    screenSize(&w, &h);
    return w <= kPortraitMinWindowWidth || h <= kPortraitMinWindowHeight;
}

// A move of the sequencer by index; none past the end of its list.
SeqMove* moveAt(const SeqInst* seq, int index) {
    if (!seq->info || index < 0 || index >= eaSize(&seq->info->moves)) return nullptr;
    return seq->info->moves[index];
}

void firstMove(SeqInst* seq, float timeStep) {
    if (moveAt(seq, 0)) seqSetMoveImmediate(0, seq, timeStep, false);
}

void animate(SeqInst* seq) {
    if (seq->info) seqAnimate(seq);
}

void attach(SeqInst* seq) {
    if (seq->info) seqAttachAnimations(seq, false);
}

// The first move at once, the nearest level of detail, animations bound and one pose.
void poseForPicture(SeqInst* seq) {
    firstMove(seq, 0);
    seqChooseLod(seq, 1);
    attach(seq);
    animate(seq);
}

// One long step, then small ones: effects reach the state a picture shows them in.
void settleEffects(const SeqInst* seq) {
    frameTimeStep = frameTimeStepUnscaled = 150;
    fxRunEngine();
    partDrawAllSystems();
    const int more = imageCaptureCarriesFx(seq) ? 20 : 2;
    frameTimeStep = frameTimeStepUnscaled = 0.5f;
    for (int i = 0; i < more; ++i) {
        fxRunEngine();
        partDrawAllSystems();
    }
}

// Hides the other characters so that only seq is in the picture. A root whose child belongs to seq
// is spared as well, since the sequencer may hang below another node. The player's root is treated
// separately, and its former state is answered so that the caller can show it again.
void hideOthers(SeqInst* seq, bool* playerWasHidden) {
    for (GfxNode* n = gfxTreeCharacters()->root; n; n = n->next)
        if (n != seq->gfxRoot && n->child && n->child->owner != seq->handle) n->flags |= kGfxNodeHidden;
    *playerWasHidden = false;
    if (GfxNode* p = imageCapturePlayerRoot(); p && p != seq->gfxRoot) {
        *playerWasHidden = (p->flags & kGfxNodeHidden) != 0;
        p->flags |= kGfxNodeHidden;
    }
}

// ---- The slots' viewport callbacks ----

bool takePictureSetup(Viewport* v) {
    // Runs as the first view's pre-render step. Each value is saved before it is changed, and
    // finishSlot reads the same save.
    Slot* s = static_cast<Slot*>(v->userData);
    SeqInst* seq = s->seq;
    // setUp is still false here, so the second view's settling step declines too and finishSlot
    // only releases the slot.
    if (!seq || !seq->gfxRoot) return false;
    SlotSave& save = s->save;
    std::memcpy(save.rootMat, seq->gfxRoot->mat, sizeof(Mat4));
    // The subject is drawn at the origin with no rotation, wherever the entity stands in the
    // world; the saved matrix puts it back later.
    identityMat4(seq->gfxRoot->mat);
    seq->gfxRoot->mat[3][1] += s->verticalOffset;
    seqSetRendering(true);
    save.nothread = g_gameVars.nothread;
    g_gameVars.nothread = 1;
    save.legScale = seq->legScale;
    seq->legScale = 0;
    imageCaptureOpaque(seq);
    poseForPicture(seq);
    save.clipActive = imageCaptureSuspendClip();
    save.disable2D = g_gameVars.disable2D;
    g_gameVars.disable2D = 1;
    save.gameState = g_frame.gameState;
    setGameState(kGameModeShowcase);
    save.step = frameTimeStep;
    save.stepUnscaled = frameTimeStepUnscaled;
    save.cam = cam_info;
    seq->gfxRoot->flags &= ~kGfxNodeHidden;
    // Lit at the position it has just been given, not at its place in the world. A sequencer
    // without a type gets no minimum ambient.
    lightEnt(lightOfSeq(seq->handle), seq->gfxRoot->mat[3], seq->type ? seq->type->minimumAmbient : 0, 0.2f);
    // Prefers move 1 and falls back to move 0, placed 30 into its time. The move's first follower
    // is then started if there is one; a follower index of 0 counts as none.
    if (s->setPose && moveAt(seq, 0)) {
        attach(seq);
        seqSetMoveImmediate(moveAt(seq, 1) ? 1 : 0, seq, 30, false);
        seq->timeInMove = 30;
        const SeqMove* current = seq->anim.move;
        if (current && current->next[0])
            if (SeqMove* next = moveAt(seq, current->next[0])) seqSetMove(next, seq, false);
    }
    animate(seq);
    hideOthers(seq, &save.playerWasHidden);
    yawMat3(seq->gfxRoot->mat, -0.2f);
    skyClearNodeAlpha();
    // Set last, once every field of the save has been filled.
    s->setUp = true;
    return true;
}

// Loads are waited for before the effects run. The changed time steps are not restored here but in
// finishSlot, which has the values from takePictureSetup.
bool takePictureSettle(Viewport* v) {
    Slot* s = static_cast<Slot*>(v->userData);
    if (!s->setUp) return false;
    imageCaptureWaitForLoads();
    settleEffects(s->seq);
    return true;
}

// Also called by takePictureStart for a slot whose views stopped running, so it must cope with a
// picture that was never set up: the state is restored only after a completed set-up, while the
// views, the entity and the busy mark are released in every case.
void finishSlot(Slot* s) {
    if (s->setUp && s->seq && s->seq->gfxRoot) {
        const SlotSave& save = s->save;
        // The player is shown again only if visible before the picture and not its subject.
        if (GfxNode* p = imageCapturePlayerRoot(); p && !save.playerWasHidden && p != s->seq->gfxRoot) p->flags &= ~kGfxNodeHidden;
        setGameState(save.gameState);
        if (save.clipActive) imageCaptureResumeClip();
        g_gameVars.disable2D = save.disable2D;
        g_gameVars.nothread = save.nothread;
        frameTimeStep = save.step;
        frameTimeStepUnscaled = save.stepUnscaled;
        cam_info = save.cam;
        s->seq->legScale = save.legScale;
        std::memcpy(s->seq->gfxRoot->mat, save.rootMat, sizeof(Mat4));
        seqSetRendering(false);
        winReapplyGamma();
    }
    viewportRemove(&s->views[0]);
    viewportRemove(&s->views[1]);
    // Freed after the restoring above, which still writes to the entity's sequencer and root node.
    if (s->freeWhenDone) freeEntity(s->entity);
    s->entity = nullptr;
    s->seq = nullptr;
    s->setUp = false;
    s->busy = false;
}

void takePictureFinish(Viewport* v) { finishSlot(static_cast<Slot*>(v->userData)); }

// The next slot of the ring; a busy one whose views have not run for 60 frames is taken back.
Slot* takePictureStart() {
    Portraits& p = P();
    Slot* s = &p.slots[p.nextSlot];
    if (s->busy) {
        if (gfxFrameNumber() - s->startFrame < kPortraitSlotReclaimFrames) return nullptr;
        finishSlot(s);
    }
    p.nextSlot = (p.nextSlot + 1) % kPortraitSlots;
    return s;
}

// The camera framed from the entity's extents (no aimed bone, or a full-body type): the offset
// grows with the entity's size M, and the camera stays at least 3 up. Answers M.
float frameFromExtents(SeqInst* seq, const Vec3 offset, Vec3 out) {
    Vec2 ul{}, lr{};
    Vec3 a{}, b{};
    const Vec3 zero{};
    entGetScreenExtents(seq, zero, ul, lr, a, b);
    Vec3 c, d;
    for (int i = 0; i < 3; ++i) {
        c[i] = (a[i] + b[i]) * 0.5f;
        d[i] = b[i] - a[i];
    }
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The lower bound of 5 keeps the camera from coming too close to a small entity.
    const float m = std::max(5.0f, len / 2);
    out[0] = c[0] - offset[0] + offset[0] * m;
    // The floor of 3 applies before the scaled offset is added, so a negative y offset can still
    // bring the camera lower.
    out[1] = std::max(3.0f, c[1] + offset[1]) + offset[1] * m;
    out[2] = c[2] + offset[2] + offset[2] * m;
    return m;
}

// An installed capture hook draws the frame in place of the normal frame update.
void drawPictureFrame() {
    if (imageCaptureHooks().drawFrame) imageCaptureHooks().drawFrame();
    else gfxUpdateFrame(0, 1);
}

}  // namespace

// ---- Keys, caches and the public calls ----

PortraitKey portraitCostumeKey(const Costume* c) {
    // 0 means "no key": seqGetHeadshot then works the key out from the costume.
    if (!c) return 0;
    // Without the costumes' own key the address stands in (tests that never reuse one).
    const uint64_t k = VTR_HOOK_INSTALLED(P().hooks, costumeKey) ? P().hooks.costumeKey(c) : uint64_t(reinterpret_cast<uintptr_t>(c));
    return (k & ~(1ull << 63)) | 1;  // never 0, never a caller's key
}

// The top bit separates these from costume keys, which have it cleared, so both kinds can share
// one cache. Key 5 becomes 0x8000000000000005.
PortraitKey portraitCallerKey(uint32_t key) { return (1ull << 63) | key; }

// The villain flag has no effect on a full-body picture.
const PortraitFraming& portraitFraming(bool fullBody, bool villain) {
    if (fullBody) return kBody;
    return villain ? kHeadVillain : kHeadHero;
}

PortraitCounters& portraitCounters() { return P().counters; }
PortraitCache& portraitHeadshotCache(bool villain) { return villain ? P().villain : P().hero; }
int portraitBusySlots() {
    int n = 0;
    for (const Slot& s : P().slots) n += s.busy;
    return n;
}

void portraitSetHooks(const PortraitHooks& hooks) { P().hooks = hooks; }
const PortraitHooks& portraitHooks() { return P().hooks; }

bool seqIsRendering() { return P().rendering; }
void seqSetRendering(bool on) { P().rendering = on; }

// Answers from the cache, or builds an entity and takes its picture by one of two routes: a slot,
// whose texture is returned before it has been drawn, or the synchronous seqGetMMShot. Null means
// bad arguments; the white texture stands for a picture that could not be taken now.
AtlasTex* seqGetHeadshot(const Costume* costume, bool freeAfter, int mode, int* counter, PortraitCache* cache,
                         PortraitKey key) {
    if (!costume || !counter || !cache) return nullptr;
    if (windowTooSmall()) return white();
    if (!key) key = portraitCostumeKey(costume);
    if (AtlasTex* hit = cacheFind(cache, key)) return hit;

    Portraits& p = P();
    const PortraitKey costumeKey = portraitCostumeKey(costume);
    // The kept entity is reused only for the same costume and only if the caller wants it kept.
    // With freeAfter set a new one is built, because its ownership may pass to a slot.
    if (!(p.temp && p.tempCostume == costumeKey && !freeAfter && p.temp->seq)) {
        freeEntity(p.temp);
        forgetTemp();
        p.temp = makeEntity(costume);
        p.tempCostume = costumeKey;
    }
    Entity* e = p.temp;
    AtlasTex* tex = nullptr;
    bool taken = false;
    SeqInst* seq = e ? e->seq : nullptr;
    if (seq) {
        // The slot route needs a skeleton with a head to aim at. Everything else, and every mode
        // but 1, goes to the synchronous shot.
        if (mode == 1 && seq->type && seq->type->selection == kSelectionBones &&
            seqFindBoneNode(seq, kPortraitBoneHead, false)) {
            tex = takePicture(e, false, villainSide(), freeAfter);
            // With a picture under way the slot owns the entity and frees it when done. Forgetting
            // it here prevents a second free below or on the next request.
            if (tex && freeAfter) {
                taken = true;
                forgetTemp();
            }
        } else {
            // The empty holder makes seqGetMMShot create a new texture, as the cached ones must
            // not be overwritten. Target and offset are outputs that are not needed here.
            Vec3 target{}, offset{};
            AtlasTex* holder = nullptr;
            tex = seqGetMMShot(&holder, seq, target, offset, true, mode == 0);
        }
    }
    if (freeAfter && !taken && p.temp) {
        freeEntity(p.temp);
        forgetTemp();
    }
    // The white texture is not cached, so a later call for the same costume tries again, for
    // instance when a slot has become free. The counter counts real pictures only.
    if (!tex) return white();
    ++*counter;
    (*cache->table)[key] = tex;
    return tex;
}

// Key 0 files the picture under the costume itself, any other value under the caller's number. The
// player's side selects the cache, the counter and, through villainSide in seqGetHeadshot, the
// background.
AtlasTex* seqGetHeadshotImage(const Costume* costume, uint32_t key) {
    const bool v = villainSide();
    return seqGetHeadshot(costume, true, 1, v ? &P().counters.villainShots : &P().counters.heroShots,
                          &portraitHeadshotCache(v), key ? portraitCallerKey(key) : 0);
}

// Asks for the entity to be kept, so repeated thumbnails of one costume do not rebuild it.
AtlasTex* seqGetMMThumb(const Costume* costume) {
    return seqGetHeadshot(costume, false, 0, &P().counters.thumbnails, &P().thumbs, 0);
}

void seqRequestHeadshot(const Costume* costume, uint32_t key) { P().requests.push_back({costume, key}); }
int seqRequestedHeadshotCount() { return static_cast<int>(P().requests.size()); }

// The queue is swapped out first, so a request made while pictures are being taken waits for the
// next call instead of changing the list being worked on. Requests are served from the back,
// newest first.
void seqProcessRequestedHeadshots() {
    std::vector<Request> queue;
    queue.swap(P().requests);
    while (!queue.empty()) {
        const Request r = queue.back();
        queue.pop_back();
        seqGetHeadshotImage(r.costume, r.key);
    }
}

// A lookup only; it takes no picture. The white texture answers key 0, while null means that no
// picture is filed under the key yet, or that imageServerDebug is on.
AtlasTex* seqFindHeadshot(uint32_t key) {
    if (!key) return white();
    if (g_gameVars.imageServerDebug) return nullptr;
    PortraitCache& cache = portraitHeadshotCache(villainSide());
    return cacheFind(&cache, portraitCallerKey(key));
}

void seqRefreshHeadshot(uint32_t key, const Costume* costume) {
    PortraitCache& cache = portraitHeadshotCache(villainSide());
    // Called only for its side effect of creating the table, which the next line dereferences.
    cacheFind(&cache, 0);
    // Must be the same key seqGetHeadshotImage will use, otherwise the old picture would be found
    // again and returned.
    cache.table->erase(key ? portraitCallerKey(key) : portraitCostumeKey(costume));
    seqGetHeadshotImage(costume, key);
}

// Empties the cache of the player's present side and leaves the other side's alone.
void seqClearHeadshotCache() { cacheClear(&portraitHeadshotCache(villainSide())); }
void seqClearMMThumbCache() { cacheClear(&P().thumbs); }

// A non-empty name replaces the costume as the cache key, so two costumes asked for under one name
// share the first one's picture.
AtlasTex* seqGetBodyshot(const Costume* costume, const char* name) {
    if (!costume) return nullptr;
    if (windowTooSmall()) return white();
    PortraitKey key = portraitCostumeKey(costume);
    if (name && *name) {
        uint64_t h = 14695981039346656037ull;
        mixText(&h, name);
        // The low 32 bits of the hash go through portraitCallerKey, which sets the top bit, and
        // the xor adds hash bits 32 to 62. The result carries 63 bits of the hash and stays apart
        // from the costume keys.
        key = portraitCallerKey(static_cast<uint32_t>(h)) ^ (h & 0x7FFFFFFF00000000ull);
    }
    if (AtlasTex* hit = cacheFind(&P().body, key)) return hit;
    Entity* e = makeEntity(costume);
    if (!e) return white();
    if (VTR_HOOK_INSTALLED(P().hooks, freeBrowserModels)) P().hooks.freeBrowserModels();
    // On success the slot owns the entity and frees it after the picture. On null it was not taken
    // over, so it is freed here.
    AtlasTex* tex = takePicture(e, true, false, true);
    if (!tex) {
        freeEntity(e);
        return white();
    }
    ++P().counters.bodyShots;
    (*P().body.table)[key] = tex;
    return tex;
}

// Takes a picture at once and stores it in *holder, which must point to a valid variable: a
// texture already there is updated, otherwise one is created. Target and offset are overwritten.
// target[1] is the height aimed at and target[2] the camera's distance. Without autoFrame both
// stay zero.
AtlasTex* seqGetMMShot(AtlasTex** holder, SeqInst* seq, Vec3 target, Vec3 offset, bool autoFrame, bool wide) {
    if (!seq || !seq->gfxRoot) return nullptr;
    int width = 256, height = 256;
    float fov = 15, yaw = 0;
    zeroVec3(target);
    zeroVec3(offset);
    bool capsule = true;
    if (autoFrame) {
        const EntType* t = seq->type;
        float framedH = 0, framedW = 0;
        GfxNode* head = seqFindBoneNode(seq, kPortraitBoneHead, false);
        const bool bonesHead = t && t->selection == kSelectionBones && head;
        if (bonesHead) {
            Mat4 m;
            gfxTreeFindWorldSpaceMat(head, m);
            // The frame is 1.5 times the head's height, and its width follows the capsule's
            // proportions. A head at 6 gives 9; with a capsule 2 wide and 6 high and no bias the
            // width is 9 * 2 / 6 = 3, the aim is at 4.5 and the wide distance is 3.3333 * 9, about
            // 30. A capsule height of zero uses the frame's height as its width.
            framedH = 1.5f * m[3][1];
            const float den = t->capsuleSize[1] + t->reticleHeightBias;
            framedW = den != 0 ? framedH * (t->capsuleSize[0] + t->reticleWidthBias) / den : framedH;
            target[1] = framedH / 2;
        } else if (t) {
            // Without a usable head the capsule gives the size. A vertical scale of zero is taken
            // as 1, so the frame does not collapse.
            const float scale = 1.5f * (seq->geomScale[1] != 0 ? seq->geomScale[1] : 1);
            framedH = (t->capsuleSize[1] + t->reticleHeightBias + t->reticleBaseBias) * scale;
            framedW = (t->capsuleSize[0] + t->reticleWidthBias) * scale;
            target[1] = framedH / 2;
        }
        const float larger = std::max(framedH, framedW);
        // The close-up aims just below the head bone, from nearer and slightly to the side.
        // Clearing capsule also rules out the second attempt below.
        if (bonesHead && !wide) {
            capsule = false;
            Mat4 m;
            gfxTreeFindWorldSpaceMat(head, m);
            target[1] = m[3][1] - 0.2f;
            target[2] = larger;
            fov = 22;
            yaw = 0.2f;
        } else {
            target[2] = 3.3333f * larger;
        }
    }
    // The capture takes the camera's horizontal offset from the target (turned by the yaw).
    std::vector<uint8_t> pixels;
    int l = 0, r = 0, tp = 0, b = 0;
    getMMSeqImage(&pixels, seq, offset, target, 0, yaw, fov, &width, &height, &l, &r, &tp, &b, autoFrame);
    // The capture reported a picture larger than 256, so it is taken once more from further back.
    // 300 by 260 moves the camera to 1.5 times the distance, 400 by 200 to 2.5 times, because one
    // side reaches 384. The second result is used whatever its size.
    if (autoFrame && capsule && (width > 256 || height > 256)) {
        target[2] *= (width < 384 && height < 384) ? 1.5f : 2.5f;
        width = height = 256;
        getMMSeqImage(&pixels, seq, offset, target, 0, 0, fov, &width, &height, &l, &r, &tp, &b, autoFrame);
    }
    if (width <= 0 || height <= 0) return nullptr;
    if (*holder) atlasUpdateGenTexture(*holder, pixels.data(), width, height);
    else *holder = atlasGenTexture(pixels.data(), width, height, 26, "mmShot", nullptr);
    return *holder;
}

// Books a slot and returns a texture that is drawn later, when the two views run. Null means that
// nothing was booked and the entity still belongs to the caller, whatever freeWhenDone says.
// Otherwise the entity must stay alive until the slot finishes.
AtlasTex* takePicture(Entity* e, bool fullBody, bool villain, bool freeWhenDone) {
    SeqInst* seq = e ? e->seq : nullptr;
    if (!seq || !seq->gfxRoot) return nullptr;
    const PortraitFraming& f = portraitFraming(fullBody, villain);
    GfxNode* bone = seqFindBoneNode(seq, f.bone, false);
    // Posed before the bone is measured, since the camera is placed from the bone's position in
    // this pose.
    firstMove(seq, 0);
    animate(seq);
    Mat4 camera;
    identityMat4(camera);
    if (!bone || (seq->type && seq->type->fullBodyPortrait)) {
        frameFromExtents(seq, f.offset, camera[3]);
    } else {
        Mat4 m;
        gfxTreeFindWorldSpaceMat(bone, m);
        addVec3(m[3], f.offset, camera[3]);
    }
    // Taken only after every check that can fail, so an early return leaves the ring as it was.
    Slot* s = takePictureStart();
    if (!s) return nullptr;
    Viewport* v1 = &s->views[0];
    Viewport* v2 = &s->views[1];
    // These settings are the same for every picture and stay with the slot. The second view needs
    // none of its own, because it is copied from the first each time.
    if (!s->initialised) {
        viewportInitToDefault(v1);
        v1->name = "takePicture 1";
        v1->preRender = &takePictureSetup;
        v1->kind = kViewportKindPortrait;
        v1->drawSky = v1->playerView = v1->drawWater = v1->drawAmbient = v1->drawPre3DText = false;
        v1->drawEntities = v1->drawParticles = v1->drawOpaque = v1->drawAlpha = true;
        v1->specialView = 1;
        v1->renderToTexture = true;
        s->initialised = true;
    }
    v1->fov = f.fov;
    v1->width = f.width;
    v1->height = f.height;
    v1->targetParamA = f.samplesWanted;
    v1->targetParamB = f.samplesRequired;
    BasicTexture* bg = texFind(f.background);
    v1->background = bg;
    v1->userData = s;
    std::memcpy(v1->cameraMatrix, camera, sizeof(Mat4));
    s->entity = e;
    s->seq = seq;
    s->freeWhenDone = freeWhenDone;
    s->setPose = true;
    s->setUp = false;
    s->startFrame = gfxFrameNumber();
    // The target must exist before the first view is copied, so that the copy starts with the same
    // one.
    viewportInitRenderToTextureIn(v1, &s->target);
    *v2 = *v1;
    // The copy would otherwise run takePictureSetup again, and its save would then hold the
    // already changed state. Only the second view has a post-render step, so the slot is released
    // after both have drawn.
    v2->name = "takePicture 2";
    v2->preRender = &takePictureSettle;
    v2->postRender = &takePictureFinish;
    v2->sharedTarget = v1->target;
    v2->target = v1->target;
    // The order matters: the second view's settling step depends on what the first view's set-up
    // has done.
    viewportAdd(v1);
    viewportAdd(v2);
    s->busy = true;

    BasicTexture* tex = texGenNew("take picture texture", f.width, f.height);
    // Kept in the list because neither the slot nor the cache frees it.
    if (tex) P().pictureTextures.push_back(tex);
    if (tex && v1->target) pbufferSetCopyTexture(v1->target, static_cast<uint32_t>(tex->id));
    return tex ? atlasTexFromTexture(tex) : white();
}

// Brings the effects of one sequencer to a settled state without drawing a frame: one step of 60,
// then six of 0.001 that let them update with almost no time passing. The global time steps are
// the same afterwards.
void seqSettleFx(SeqInst* seq) {
    if (!seq) return;
    const float step = frameTimeStep, unscaled = frameTimeStepUnscaled;
    const bool setUp = rdrParticlesSetUp();
    // The particle renderer is set up only if it was not, and the matching clean-up below depends
    // on the same flag, so a caller that is already rendering particles keeps its state.
    if (!setUp) rdrPrepareToRenderParticleSystems(partSharedTexCoords());
    frameTimeStep = frameTimeStepUnscaled = 60;
    fxForEachOnSeq(&fxUpdateOne, seq);
    fxForEachOnSeq(&fxUpdateParticles, seq);
    frameTimeStep = frameTimeStepUnscaled = 0.001f;
    for (int i = 0; i < 6; ++i) {
        fxForEachOnSeq(&fxUpdateOne, seq);
        fxForEachOnSeq(&fxUpdateParticles, seq);
    }
    frameTimeStep = step;
    frameTimeStepUnscaled = unscaled;
    if (!setUp) rdrCleanUpAfterRenderingParticleSystems();
}

// Draws the entity at once, in the capture buffer or on the screen, and returns outW * outH * 4
// bytes allocated with calloc, which the caller must free. Null means bad arguments or no memory.
// The offset is changed in place, so a caller that needs it again must keep a copy.
uint8_t* seqRenderImage(SeqInst* seq, Vec3 offset, int width, int height, int bone, AtlasTex* background,
                        uint32_t backgroundColor, const char* caption) {
    if (!seq || !seq->gfxRoot || width <= 0 || height <= 0) return nullptr;
    GfxNode* root = seq->gfxRoot;
    // Kept before supersampling enlarges the working size; the returned image has the size that
    // was asked for.
    const int outW = width, outH = height;
    Mat4 rootMat;
    std::memcpy(rootMat, root->mat, sizeof(Mat4));
    identityMat4(root->mat);
    seqSetRendering(true);
    const int32_t nothread = g_gameVars.nothread;
    g_gameVars.nothread = 1;
    const bool offscreen = imageCaptureOffscreen();
    if (offscreen) {
        // The buffer has to be set up before its supersample factor is read. With a factor of 2, a
        // 128 by 128 image is drawn at 256 by 256 and the camera distance is divided by 2 to the
        // power 0.95, about 1.93, so 15 becomes about 7.8.
        seqSetupCaptureBuffer(width, height, 8, 2);
        const int s = std::max(1, seqCaptureBuffer()->supersample);
        width *= s;
        height *= s;
        offset[2] /= std::pow(static_cast<float>(s), 0.95f);
    }
    int screenW = 0, screenH = 0;
    gfxScreenSize(&screenW, &screenH);
    // Centres the picture on the screen: 256 pixels on a width of 1024 start at 512 - 128 = 384.
    const float x = static_cast<float>(screenW / 2 - width / 2), y = static_cast<float>(screenH / 2 - height / 2);

    const float legScale = seq->legScale;
    seq->legScale = 0;
    imageCaptureOpaque(seq);
    poseForPicture(seq);
    const bool clipActive = imageCaptureSuspendClip();
    const int32_t disable2D = g_gameVars.disable2D;
    g_gameVars.disable2D = 1;
    const float step = frameTimeStep, stepUnscaled = frameTimeStepUnscaled;
    const float fov = camVars().fovCustom;
    const int gameState = g_frame.gameState;
    const CameraInfo cam = cam_info;
    setGameState(kGameModeShowcase);
    root->flags &= ~kGfxNodeHidden;
    camVars().fovCustom = 28;
    if (g_gameVars.imageServerDebug && !offscreen) gfx_state.waitQueueAfterSpecial = true;

    // Aim at the root, a bone, or (no such bone, a full-body type) the framing of the extents.
    Vec3 target;
    copyVec3(target, root->mat[3]);
    if (bone >= 0) {
        GfxNode* aimed = seqFindBoneNode(seq, bone, false);
        if (!aimed || (seq->type && seq->type->fullBodyPortrait)) {
            Vec3 camera;
            const float m = frameFromExtents(seq, offset, camera);
            scaleVec3(offset, m, offset);
            // frameFromExtents answers a camera position, but the placing call wants a target and
            // an offset. Taking the scaled offset away leaves the target for which target plus
            // offset is that camera.
            subVec3(camera, offset, target);
        } else {
            Mat4 world;
            gfxTreeFindWorldSpaceMat(aimed, world);
            copyVec3(target, world[3]);
        }
    }
    imageCapturePlaceCamera(offset, target, 0);

    lightEnt(lightOfSeq(seq->handle), root->mat[3], seq->type ? seq->type->minimumAmbient : 0, 0.2f);
    poseForPicture(seq);
    bool playerWasHidden = false;
    hideOthers(seq, &playerWasHidden);
    yawMat3(root->mat, -0.2f);
    skyClearNodeAlpha();

    const PortraitHooks& hooks = P().hooks;
    // Drawn one pixel beyond the image on each side so no edge shows: for a width of 128 and a
    // background 64 wide the scale is 130 / 64, about 2.03. The colour gets a full alpha byte,
    // 0x102030 becoming 0x102030FF.
    if (background && background->width > 0 && background->height > 0 && VTR_HOOK_INSTALLED(hooks, drawImageBackground))
        hooks.drawImageBackground(background, x - 1, y - 1, (width + 2) / static_cast<float>(background->width),
                                  (height + 2) / static_cast<float>(background->height),
                                  (backgroundColor << 8) | 0xFFu);
    if (caption && *caption && VTR_HOOK_INSTALLED(hooks, drawImageCaption)) hooks.drawImageCaption(caption, x, y, width, height);

    // Two frames are drawn and the second is the one read back. The first is drawn before the
    // loads have been waited for and the effects have settled.
    drawPictureFrame();
    imageCaptureWaitForLoads();
    settleEffects(seq);
    drawPictureFrame();

    if (GfxNode* p = imageCapturePlayerRoot(); p && !playerWasHidden && p != root) p->flags &= ~kGfxNodeHidden;
    setGameState(gameState);
    const size_t bytes = static_cast<size_t>(outW) * outH * 4;
    auto* pixels = static_cast<uint8_t*>(std::calloc(bytes, 1));
    // A failed allocation skips only the reading; everything below must still run to restore the
    // global state.
    if (pixels) {
        // On the screen route the queued drawing must be finished before the pixels are read.
        if (!offscreen) rdrQueueFlush();
        imageCaptureReadBack(x, y, outW, outH, pixels);
        // Every fourth byte is alpha; the returned image is made fully opaque.
        for (size_t i = 3; i < bytes; i += 4) pixels[i] = 255;
    }

    cam_info = cam;
    camVars().fovCustom = fov;
    frameTimeStep = step;
    frameTimeStepUnscaled = stepUnscaled;
    if (clipActive) imageCaptureResumeClip();
    g_gameVars.disable2D = disable2D;
    seq->legScale = legScale;
    std::memcpy(root->mat, rootMat, sizeof(Mat4));
    g_gameVars.nothread = nothread;
    // Undoes seqSetupCaptureBuffer: the capture size is cleared and the window becomes the drawing
    // target again.
    if (offscreen) {
        gfxSetCaptureSize(0, 0);
        rdrWindowMakeCurrent();
    }
    imageCaptureApplyPendingGamma();
    seqSetRendering(false);
    return pixels;
}

// Makes the shared buffer current for drawing, reusing its storage where it can. On return its
// size and the capture size agree and the default render state is set with fog off. The caller has
// to make the window current again afterwards.
void seqSetupCaptureBuffer(int width, int height, int wanted, int required) {
    PBuffer* b = &P().captureBuffer;
    // The stored sizes include the supersample factor, so the request is scaled before it is
    // compared with them.
    if (b->supersample > 1) {
        width *= b->supersample;
        height *= b->supersample;
    }
    // Rebuilt when too small, when the sample settings differ from those it was made with, or each
    // time under imageServerDebug. A larger buffer is otherwise kept, and only the used width and
    // height are set.
    if (b->textureWidth < width || b->textureHeight < height || g_gameVars.imageServerDebug ||
        b->requestedSamples != wanted || b->requestedAaLevel != required) {
        const uint32_t flags = (rdr_caps.rdrCapsFlags & kRdrCapsPackedDepthStencil) ? 89u : 81u;
        // 89 contains the bit 8 and 81 does not, so the second argument is 8 only on hardware with
        // packed depth and stencil, and 0 elsewhere.
        pbufferInit(b, (flags & 8) ? 8 : 0, width, height, flags, wanted, required, 24, 0, 0);
    } else {
        b->width = width;
        b->height = height;
    }
    rdrPbufferMakeCurrent(b);
    gfxSetCaptureSize(b->width, b->height);
    rdrSetDefaultState();
    rdrDisableFog();
}

PBuffer* seqCaptureBuffer() { return &P().captureBuffer; }

// The views are removed before the target they draw into is deleted, and the slot is then replaced
// by a fresh one, so its views are initialised again on next use.
void portraitsResetForTests() {
    Portraits& p = P();
    for (Slot& s : p.slots) {
        viewportRemove(&s.views[0]);
        viewportRemove(&s.views[1]);
        // A width of zero means the target was never created.
        if (s.target.textureWidth > 0) pbufferDelete(&s.target);
        s = Slot{};
    }
    if (p.captureBuffer.textureWidth > 0) pbufferDelete(&p.captureBuffer);
    p.captureBuffer = PBuffer{};
    for (BasicTexture* t : p.pictureTextures) texGenFree(t);
    p.pictureTextures.clear();
    for (PortraitCache* c : {&p.hero, &p.villain, &p.body, &p.thumbs}) {
        // The next cacheFind creates a new table, so the null left here is a valid state.
        delete c->table;
        c->table = nullptr;
    }
    p.requests.clear();
    p.temp = nullptr;
    p.tempCostume = 0;
    p.nextSlot = 0;
    p.counters = {};
    p.rendering = false;
}
