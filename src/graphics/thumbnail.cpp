/*
 * Turns lists of def names into square atlas pictures and caches them by name. A request looks in
 * the still or live cache; on a miss, or for a live picture due again, the names are resolved to
 * defs, their bounds give the camera distance, and the result goes as one ThumbnailShot to the
 * installed renderer or to the frame's own. That renderer borrows the global camera, light and
 * game state, so what it saves at the start has to be put back before it returns. Defs with
 * effects also need trackers that outlive a single render; these are matched by spot and def and
 * dropped once a frame passes without them.
 */
#include "graphics/thumbnail.h"
#include "core/standin.h"

#include "anim/model.h"
#include "anim/trick.h"
#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "fx/fxdebris.h"
#include "fx/fxengine.h"
#include "fx/particle.h"
#include "graphics/atlas.h"
#include "graphics/camera.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/groupdraw.h"
#include "graphics/groupextras.h"
#include "graphics/imagecapture.h"
#include "graphics/lighting.h"
#include "graphics/minitracker.h"
#include "graphics/portraits.h"
#include "graphics/sky.h"
#include "graphics/skyobjects.h"
#include "renderer/rdrrequests.h"
#include "renderer/rdrtarget.h"
#include "renderer/texgen.h"
#include "system/hash.h"
#include "world/group.h"
#include "world/tracker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Owns its tracker, which is allocated with calloc. The spot is the translation the def was drawn
// at and, with the def, identifies the entry; lastUsed is the frame number of the latest lookup.
struct TrackerEntry {
    Vec3 spot;
    DefTracker* tracker;
    int lastUsed;
};

// The two maps are separate because a name can have a still and a live picture at once. They hold
// plain pointers to atlas textures, while the tracker entries own what they point to and must go
// through closeEntry.
struct Thumbnails {
    std::unordered_map<std::string, AtlasTex*> still, live;
    AtlasTex* lastLive = nullptr;
    int lastLiveFrame = -1;
    uint32_t lastHash = 0;
    std::vector<TrackerEntry> trackers;
    intptr_t trackerScene = 0;
    int trackerFrame = -1;
    float spinClock = 0;
    int spinFrame = -1;
    ThumbnailRenderer renderer = nullptr;
};

// Allocated once and never deleted, so no destructor runs over the trackers at program exit.
Thumbnails& T() {
    static Thumbnails* t = new Thumbnails();
    return *t;
}

int frameNumber() { return g_frame.frameCount; }

bool carriesFx(const GroupDef* def) {
    if (!def) return false;
    if (def->stateFlags & kGroupStateFx) return true;
    for (int i = 0; i < def->count; ++i)
        if (carriesFx(def->entries[i].def)) return true;
    return false;
}

// The effects are killed while the subtree is still open, then the tracker is closed, and its
// memory goes last. The entry itself stays in the vector with a null tracker; the caller removes
// it.
void closeEntry(TrackerEntry& e) {
    groupSubtreeKillFx(e.tracker, true);
    trackerClose(e.tracker);
    std::free(e.tracker);
    e.tracker = nullptr;
}

// Transforms all eight corners, since after a rotation any of them can be the extreme one. The
// bits of c pick the side per axis: c = 5 (binary 101) takes hi x, lo y, hi z. min and max are
// only widened, so the caller has to initialise them.
void growBounds(const Mat4 mat, const Vec3 lo, const Vec3 hi, Vec3 min, Vec3 max) {
    for (int c = 0; c < 8; ++c) {
        const Vec3 corner = {(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2]};
        Vec3 p;
        mulVecMat4(mat, corner, p);
        for (int a = 0; a < 3; ++a) {
            min[a] = std::min(min[a], p[a]);
            max[a] = std::max(max[a], p[a]);
        }
    }
}

// A model counts unless its name ends in the ten characters "__PARTICLE", in either case, or its
// trick has the no-draw or no-collision flag. A missing name is treated as empty and a missing
// trick as having no flags, so both leave the model visible.
bool visibleModel(const Model* model) {
    if (!model) return false;
    const char* name = model->name ? model->name : "";
    const size_t n = std::strlen(name);
    if (n >= 10 && strcasecmp(name + n - 10, "__PARTICLE") == 0) return false;
    const uint32_t flags = model->trick ? model->trick->flags1 : 0;
    return !(flags & (kTrickNoDraw | kTrickNoColl));
}

// The world whose trackers the cached ones were opened beside.
intptr_t sceneIdentity() { return reinterpret_cast<intptr_t>(groupInfo()->files); }

// The frame's own renderer: the defs drawn alone around the spot, twice (the second time with
// everything loaded), and the middle 256 x 256 of the frame copied into the handle's texture.
void renderWithFrame(const ThumbnailShot* shot) {
    const bool offscreen = imageCaptureOffscreen();
    if (offscreen) {
        seqSetupCaptureBuffer(kThumbnailSize, kThumbnailSize, 4, 1);
        rdrPbufferMakeCurrent(seqCaptureBuffer());
        gfxSetCaptureSize(kThumbnailSize, kThumbnailSize);
    }
    int sw = 0, sh = 0;
    gfxScreenSize(&sw, &sh);
    // Corner of the centred square: a 1024 x 768 screen gives 512 - 128 = 384 and 384 - 128 = 256.
    const float x0 = float(sw / 2 - kThumbnailSize / 2), y0 = float(sh / 2 - kThumbnailSize / 2);
    // Average of the defs' box centres in their own coordinates, subtracted below so that the
    // camera turns about the middle of the picture. Dividing by the count is sound because
    // groupThumbnailCreate returns early when it found no def.
    Vec3 centre = {0, 0, 0};
    for (int i = 0; i < shot->count; ++i)
        for (int a = 0; a < 3; ++a) centre[a] += (shot->defs[i]->min[a] + shot->defs[i]->max[a]) * 0.5f / float(shot->count);

    gfx_state.flags &= ~(kGfxPostprocessing | kGfxRenderScale | kGfxRenderToPBuffer);
    const float fovCustom = camVars().fovCustom;
    const CameraInfo cam = cam_info;
    const int gameState = g_frame.gameState;
    const bool zocclusion = gfx_state.zocclusion;
    const int32_t disable2D = g_gameVars.disable2D, nothread = g_gameVars.nothread;
    skyLightPush();
    gfx_state.zocclusion = false;
    g_gameVars.disable2D = 1;
    g_gameVars.nothread = 1;
    g_imageCaptureRunning = true;
    setGameState(1);

    Mat4 camera;
    identityMat4(camera);
    copyVec3(camera[3], shot->position);
    yawMat3(camera, shot->yaw);
    pitchMat3(camera, shot->pitch);
    // The offset is turned by the finished yaw and pitch before it is added, so the camera moves
    // along its own axes and keeps the same distance from the spot at every angle.
    Vec3 along;
    mulVecMat3(camera, shot->cameraOffset, along);
    addVec3(camera[3], along, camera[3]);
    std::memcpy(cam_info.mat, camera, sizeof(Mat4));
    Mat4 inverse;
    gfxCameraToViewMat(cam_info.viewMat, cam_info.mat, inverse);
    cam_info.locked = 1;

    skyClearNodeAlpha();
    setCaptureLight();
    scaleVec3(sun_light.ambient, 0.5f, sun_light.ambient);
    // The direction is copied without being turned by the view matrix, so the light stays put
    // relative to the camera while a live picture spins.
    copyVec4(sun_light.directionInView, sun_light.direction);
    camVars().fovCustom = kThumbnailFov;
    Viewport* view = gfxMainViewport();
    gfxSetViewport3D(view, int(kThumbnailFov));
    gfxDrawSetupDrawing(view);

    GfxFrameSteps& s = gfxFrameSteps();
    auto draw = [&] {
        gfxTreeViewBegin(view);
        for (int i = 0; i < shot->count; ++i) {
            GroupDef* def = shot->defs[i];
            Mat4 world;
            identityMat4(world);
            // Def i is moved by i * 1000 on all three axes. With position 23000, centre 5 and i =
            // 1 the coordinate is 23000 - 5 + 1000 = 23995.
            for (int a = 0; a < 3; ++a) world[3][a] = shot->position[a] - centre[a] + kThumbnailSpot * float(i);
            Mat4 modelView;
            mulMat4(world, cam_info.viewMat, modelView);
            // The last argument is the same 1000 * i that groupThumbnailCreate gave
            // groupMiniTrackersUpdate for this def; the two have to change together.
            groupDrawDefMat(nullptr, nullptr, def, modelView, groupThumbnailTracker(def, world), 1.f, nullptr,
                            int(kThumbnailSpot) * i);
        }
        VTR_CALL_HOOK(s, fxRunEngine);
        VTR_CALL_HOOK(s, fxUpdateDebris);
        VTR_CALL_HOOK(s, swapModelLists);
        const float black[3] = {0, 0, 0};
        rdrSetClearColor(black);
        rdrClear(15);
        VTR_CALL_HOOK(s, sortModels, true, true);
        if (VTR_HOOK_INSTALLED(s, drawSortedModels)) {
            s.drawSortedModels(0, view, 3, false);
            s.drawSortedModels(2, view, 3, false);
        }
        VTR_CALL_HOOK(s, partDrawAllSystems);
    };
    draw();
    // The first pass makes the loads known and its picture is thrown away: the second clears the
    // buffer again, and only its pixels are copied. Both passes place the defs at the same spots,
    // so the second finds the effect trackers of the first.
    imageCaptureWaitForLoads();
    draw();

    setGameState(gameState);
    camVars().fovCustom = fovCustom;
    // Copying the whole record back also undoes the matrices and the locked flag set above.
    cam_info = cam;
    g_gameVars.disable2D = disable2D;
    g_gameVars.nothread = nothread;
    gfx_state.zocclusion = zocclusion;
    g_imageCaptureRunning = false;
    skyClearFirstFrameFlags();
    skyLightPop();

    shot->handle->width = shot->handle->height = kThumbnailSize;
    if (shot->handle->data && shot->handle->data->texture)
        texGenCopyFromScreen(shot->handle->data->texture, int(x0), int(y0), kThumbnailSize, kThumbnailSize);
    // The capture buffer has to stay current until the copy above has read it; only then does the
    // window become the target again.
    if (offscreen) {
        gfxSetCaptureSize(0, 0);
        rdrWindowMakeCurrent();
    }
    gfxSetup2DScreen();
    gfxSetViewport3D(view, -1);
}

}  // namespace

// Walks the def tree and returns the largest single piece radius, not that of the assembled group,
// which the caller takes from the bounds. A def whose model is not visible adds nothing itself,
// but its children are still visited; entries without a def or matrix are skipped.
float groupThumbnailRadius(const GroupDef* def, const Mat4 mat, Vec3 min, Vec3 max) {
    if (!def) return 0;
    float best = 0;
    if (visibleModel(def->model)) {
        best = std::max(0.0f, def->radius);
        growBounds(mat, def->min, def->max, min, max);
    }
    for (int i = 0; i < def->count; ++i) {
        const GroupEnt& e = def->entries[i];
        if (!e.def || !e.mat) continue;
        Mat4 placed;
        mulMat4Swapped(mat, *e.mat, placed);
        best = std::max(best, groupThumbnailRadius(e.def, placed, min, max));
    }
    return best;
}

AtlasTex* groupThumbnailCreate(const char* names, AtlasTex* handle, bool live, bool fromBelow) {
    Thumbnails& t = T();
    Vec3 min = {1e9f, 1e9f, 1e9f}, max = {-1e9f, -1e9f, -1e9f};
    float radius = 0;
    Vec3 position = {kThumbnailBase, kThumbnailBase, kThumbnailBase};
    const std::string text = names ? names : "";
    const uint32_t h = hashJenkins(text.data(), text.size());
    // Only trackers of the latest name list are kept; a different list starts with none.
    if (h != t.lastHash) {
        groupThumbnailTrackersFree(0);
        t.lastHash = h;
    }
    // The low twelve hash bits choose one of 16 x 16 x 16 spots. A hash ending in 0x2A7 gives 7,
    // 10 and 2, so the position is 27000, 30000, 22000. Two lists may share a spot, which is why
    // trackers are also compared by def.
    position[0] += float(h & 15) * kThumbnailSpot;
    position[1] += float((h >> 4) & 15) * kThumbnailSpot;
    position[2] += float((h >> 8) & 15) * kThumbnailSpot;

    // Both ways out below call miniTrackerSetWorld to undo this; a new return needs it too.
    miniTrackerSetPush();
    std::vector<GroupDef*> defs;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find_first_of(";,\t", start);
        const std::string name = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // Going one past the end stops the loop after the last name. For "a;b" start goes 0, 2, 4;
        // empty pieces, as in "a;;b", are skipped.
        start = end == std::string::npos ? text.size() + 1 : end + 1;
        if (name.empty()) continue;
        GroupDef* def = groupDefFindWithLoad(name.c_str());
        if (!def) continue;
        // Counts only the defs that were found, so it equals the def's index in the shot even when
        // unknown names come before it.
        const int index = int(defs.size());
        groupMiniTrackersUpdate(def, int(kThumbnailSpot) * index);
        defs.push_back(def);
        Mat4 mat;
        identityMat4(mat);
        radius = std::max(radius, groupThumbnailRadius(def, mat, min, max));
        growBounds(mat, def->min, def->max, min, max);
    }
    if (!defs.empty()) {
        Vec3 d;
        subVec3(max, min, d);
        // Half the diagonal of the common box covers defs made of many small pieces: a 6 x 8 x 0
        // box gives 5, and the camera then stands 15 * 5 = 75 away.
        radius = std::max(radius, 0.5f * lengthVec3(d));
    }
    if (defs.empty()) {
        miniTrackerSetWorld();
        return atlasLoadTexture(kThumbnailMissing);
    }
    if (!handle) handle = atlasGenTexture(nullptr, kThumbnailSize, kThumbnailSize, kAtlasGenShot, "GroupThumbnail", nullptr);
    // The clock moves at most once a frame, however many live pictures are made in it, so they all
    // turn at the same speed.
    if (live && t.spinFrame != frameNumber()) {
        t.spinClock += frameTimeStep;
        t.spinFrame = frameNumber();
    }
    ThumbnailShot shot{};
    shot.defs = defs.data();
    shot.count = int(defs.size());
    copyVec3(shot.position, position);
    shot.cameraOffset[2] = 15 * radius;
    shot.yaw = live ? t.spinClock * kThumbnailSpin : kThumbnailYaw;
    shot.pitch = fromBelow ? -kThumbnailPitch : kThumbnailPitch;
    shot.live = live;
    shot.handle = handle;
    if (handle) (t.renderer ? t.renderer : &renderWithFrame)(&shot);
    miniTrackerSetWorld();
    return handle;
}

AtlasTex* groupThumbnailGet(const char* name, bool live, bool fromBelow, int* created) {
    Thumbnails& t = T();
    if (!name) return nullptr;
    // Without an offscreen buffer or an installed renderer a live request is answered with the
    // still picture.
    if (!imageCaptureOffscreen() && !t.renderer) live = false;
    if (live) {
        auto it = t.live.find(name);
        AtlasTex* cached = it == t.live.end() ? nullptr : it->second;
        // Only the last live picture is remembered as done this frame. When it is made again, the
        // cached texture is passed as the handle, so its pointer stays valid for whoever shows it.
        if (cached && cached == t.lastLive && t.lastLiveFrame == frameNumber()) return cached;
        AtlasTex* made = groupThumbnailCreate(name, cached, true, fromBelow);
        t.live[name] = made;
        if (created) *created = 1;
        t.lastLive = made;
        t.lastLiveFrame = frameNumber();
        return made;
    }
    if (auto it = t.still.find(name); it != t.still.end()) return it->second;
    AtlasTex* made = groupThumbnailCreate(name, nullptr, false, fromBelow);
    t.still[name] = made;
    if (created) *created = 1;
    return made;
}

DefTracker* groupThumbnailTracker(GroupDef* def, const Mat4 mat) {
    if (!carriesFx(def)) return nullptr;
    Thumbnails& t = T();
    const intptr_t scene = sceneIdentity();
    if (scene != t.trackerScene) {
        groupThumbnailTrackersFree(0);
        t.trackerScene = scene;
    }
    if (frameNumber() != t.trackerFrame) {
        // Runs once per new frame with the previous tracker frame as the limit: moving from 10 to
        // 11 drops entries last used in 9 and keeps those used in 10.
        groupThumbnailTrackersFree(t.trackerFrame);
        t.trackerFrame = frameNumber();
    }
    // Goes backwards because a removed entry is replaced by the last one, which has then already
    // been looked at. An entry within one unit of the spot but with another def is closed, so a
    // spot holds one tracker.
    for (int i = int(t.trackers.size()) - 1; i >= 0; --i) {
        TrackerEntry& e = t.trackers[size_t(i)];
        Vec3 d;
        subVec3(e.spot, mat[3], d);
        if (lengthVec3(d) > 1) continue;
        if (e.tracker && e.tracker->def == def) {
            e.lastUsed = frameNumber();
            return e.tracker;
        }
        closeEntry(e);
        t.trackers[size_t(i)] = t.trackers.back();
        t.trackers.pop_back();
    }
    auto* tracker = static_cast<DefTracker*>(std::calloc(1, sizeof(DefTracker)));
    if (!tracker) return nullptr;
    // The def and matrix have to be in place before trackerOpen. The memory is zeroed, and
    // closeEntry releases it with free.
    tracker->def = def;
    tracker->id = -1;
    std::memcpy(tracker->mat, mat, sizeof(Mat4));
    trackerOpen(tracker);
    TrackerEntry e{};
    copyVec3(e.spot, mat[3]);
    e.tracker = tracker;
    e.lastUsed = frameNumber();
    t.trackers.push_back(e);
    return tracker;
}

void groupThumbnailTrackersFree(int frame) {
    Thumbnails& t = T();
    for (size_t i = 0; i < t.trackers.size();) {
        TrackerEntry& e = t.trackers[i];
        if (frame != 0 && e.lastUsed >= frame) {
            ++i;
            continue;
        }
        // The last entry moves into the gap, so i is not advanced and the moved one is tested
        // next.
        closeEntry(e);
        t.trackers[i] = t.trackers.back();
        t.trackers.pop_back();
    }
}

void groupThumbnailSetRenderer(ThumbnailRenderer renderer) { T().renderer = renderer; }

void groupThumbnailReset() {
    // Has to come before the state is overwritten, since the entries hold the only pointers to
    // their trackers. The atlas textures are merely forgotten, not freed.
    groupThumbnailTrackersFree(0);
    Thumbnails& t = T();
    const ThumbnailRenderer keep = t.renderer;
    t = Thumbnails{};
    t.renderer = keep;
}

