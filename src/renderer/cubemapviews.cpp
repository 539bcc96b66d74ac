/*
 * Runs the six views that render the surroundings into a cube map, and tells drawing code which
 * cube texture and reflection strength to use. cubemapUpdate creates, reschedules and frees the
 * views as settings change; when a view draws, its callbacks place it and bracket the drawing with
 * begin and end commands. Demand flows back through the shared state: cubemapTexture records a
 * wish for the dynamic map, and the following cubemapUpdate passes it on to the views. That
 * hand-over expects one update per frame.
 */
#include "renderer/cubemapviews.h"
#include "core/standin.h"

#include "app/cmdgamevars.h"
#include "app/services.h"
#include "entity/entity.h"
#include "renderer/rdrfeatures.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtqueue.h"
#include "system/mathutil.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The view list and the queued face commands receive pointers into these faces, so the object has
// to stay at one address.
CubemapState g_state;

constexpr float kPi = 3.14159265358979f;
constexpr float kOrientation[kCubeFaces][3] = {
    {0, -kPi / 2, 0}, {0, kPi / 2, 0}, {-kPi / 2, 0, kPi}, {kPi / 2, 0, kPi}, {0, kPi, 0}, {0, 0, 0}};
constexpr const char* kSuffix[kCubeFaces] = {"x_pos", "x_neg", "y_pos", "y_neg", "z_pos", "z_neg"};
constexpr int kPlusX = 0, kMinusX = 1, kMinusZ = 5;
constexpr uint32_t kCubeMapTarget = 0x8513;
// Face targets are consecutive: face i uses this value plus i, so -Z, face 5, is 0x851A.
constexpr uint32_t kCubeFaceTarget0 = 0x8515;

bool drawCharacters() {
    return cubemapSettings().mode >= 3 || g_gameVars.charsInCubemap;
}

bool staticOfKind(bool world) {
    return world ? g_gameVars.staticcubemapterrain != 0 : g_gameVars.staticcubemapchars != 0;
}

bool threeFaces() {
    return g_gameVars.cubemapUpdate3Faces != 0;
}

bool beforeDraw(RdrView* v) {
    const RdrFrameInputs& in = rdrFrameInputs();
    if (in.gameMode != 1 || g_gameVars.forceCubeFace > 6) return false;
    // With both kinds static only a draw that asked for the dynamic map last frame keeps it drawn.
    if (g_gameVars.staticcubemapterrain && g_gameVars.staticcubemapchars && !g_state.wantedThisFrame) return false;
    const int face = v->index;
    // The camera angles are sampled only when +X is drawn and kept until its next turn, so the
    // faces drawn in between share one orientation. This has to precede cubemapFaceMatrix, which
    // reads them.
    if (threeFaces() && face == kPlusX) {
        g_state.capturedPitch = in.cameraPitch;
        g_state.capturedYaw = in.cameraYaw;
    }
    cubemapFaceMatrix(face, v->rotation);
    const float* p = in.cameraPosition;
    float raised[3];
    if (in.staticGenerating) p = in.staticObjectPosition;
    else if (in.editorCamera) p = in.cameraPosition;
    else if (Entity* player = VTR_CALL_HOOK(svcMovement(), player)) {
        // The centre is half the camera height above the player's position: a player at y 10 with
        // camera height 6 gives y 13. Without a player the camera position stays in use.
        const float height = VTR_CALL_HOOK(svcMovement(), cameraHeight);
        raised[0] = player->mat[3][0];
        raised[1] = player->mat[3][1] + height / 2;
        raised[2] = player->mat[3][2];
        p = raised;
    }
    std::memcpy(v->position, p, sizeof v->position);
    std::memcpy(g_state.centre, p, sizeof g_state.centre);
    v->drawCharacters = drawCharacters() && !in.interfaceLowDetail;
    // The command's payload is the address of the record, not its contents, so the record must
    // outlive the queued command.
    RtCubeFace* record = &v->face;
    rdrQueue(RDRCMD_CUBEMAP_BEGIN_FACE, &record, sizeof record);
    return true;
}

void afterDraw(RdrView* v) {
    RtCubeFace* record = &v->face;
    rdrQueue(RDRCMD_CUBEMAP_END_FACE, &record, sizeof record);
}

void applySchedule(const CubeFaceSchedule& s) {
    for (int i = 0; i < kCubeFaces; ++i) {
        RdrView& v = g_state.faces[i];
        v.period = s.period[i];
        v.phase = s.phase[i];
        // -X and -Z are the only faces a schedule ever detaches, so they are the only ones that
        // need adding back.
        if (s.detached[i]) rdrViewRemove(&v);
        else if (i == kMinusX || i == kMinusZ) rdrViewAdd(&v);
    }
}

void computeSchedule() {
    // Skips two rows of three floats to reach the camera's third axis.
    const float* camZ = rdrFrameInputs().cameraRotation + 6;
    const bool forced = g_gameVars.forceCubeFace != 0;
    CubeScheduleKind kind = kCubeScheduleDefault;
    if (threeFaces()) kind = kCubeScheduleThreeFaces;
    else if (g_gameVars.cubemapUpdate4Faces) kind = kCubeScheduleFourFaces;
    applySchedule(cubemapSchedule(kind, camZ, forced));
    g_state.detached = kind == kCubeScheduleThreeFaces;
    g_state.viewBased = kind == kCubeScheduleFourFaces;
}

// Starts from all six faces taking turns, which is also the result for 0. A value of -1 draws
// every face on every frame; 1 to 6 keeps only face value - 1, so 3 leaves +Y alone in the list.
void applyForcedFace(int value) {
    for (int i = 0; i < kCubeFaces; ++i) {
        RdrView& v = g_state.faces[i];
        rdrViewAdd(&v);
        v.period = 6;
        v.phase = i;
    }
    // Clearing both marks lets cubemapUpdate notice that the three-face or four-face schedule was
    // overwritten and compute it again.
    g_state.detached = g_state.viewBased = false;
    if (value == 0) return;
    for (int i = 0; i < kCubeFaces; ++i) {
        RdrView& v = g_state.faces[i];
        if (value == -1 || i == value - 1) {
            v.period = 1;
            v.phase = 0;
        } else {
            rdrViewRemove(&v);
        }
    }
}

void sendMatrixCommand(int id) {
    const uint32_t frame = rdrFrameInputs().frameNumber;
    // Repeats of the same command within a frame are dropped; switching to the other command sends
    // again.
    if (g_state.matrixFrame == frame && g_state.lastMatrixCommand == id) return;
    g_state.matrixFrame = frame;
    g_state.lastMatrixCommand = id;
    rdrQueueCmd(id);
}

}  // namespace

CubemapSettings& cubemapSettings() {
    static CubemapSettings s;
    return s;
}

CubemapState& cubemapState() {
    return g_state;
}

void cubemapReset() {
    g_state = CubemapState{};
}

// Gives the face's fixed orientation. In three-face mode it is further combined with a 45-degree
// tilt and then the captured pitch and yaw, so the result depends on the last +X draw.
void cubemapFaceMatrix(int face, float out[9]) {
    Mat3 m;
    const Vec3 pyr = {kOrientation[face][0], kOrientation[face][1], kOrientation[face][2]};
    createMat3PYR(m, pyr);
    if (threeFaces()) {
        Mat3 r, p, y, t;
        const Vec3 tilt = {0.7853982f, -0.7853982f, 0};
        const Vec3 pitch = {g_state.capturedPitch, 0, 0};
        const Vec3 yaw = {0, g_state.capturedYaw, 0};
        createMat3PYR(r, tilt);
        createMat3PYR(p, pitch);
        createMat3PYR(y, yaw);
        // The products alternate between t and m so that no multiplication writes to one of its
        // own inputs.
        mulMat3(m, r, t);
        mulMat3(t, p, m);
        mulMat3(m, y, t);
        copyMat3(m, t);
    }
    std::memcpy(out, m, sizeof(float) * 9);
}

bool cubemapInit(int size, float farFactor, bool characters) {
    for (int i = 0; i < kCubeFaces; ++i) {
        RdrView& v = g_state.faces[i];
        v = RdrView{};
        std::snprintf(v.name, sizeof v.name, "cubemap_face_%d_%s", i, kSuffix[i]);
        v.index = i;
        v.size = size;
        v.fov = 90;
        v.farFactor = farFactor;
        v.lodScale = 1;
        v.sortPriority = 6;
        v.drawCharacters = characters;
        v.drawSky = v.drawWorld = v.drawOpaque = v.drawAlpha = true;
        v.clearMask = 14;
        v.beforeDraw = &beforeDraw;
        v.afterDraw = &afterDraw;
        v.period = 6;
        v.phase = i;
        v.glTarget = i == 0 ? kCubeMapTarget : kCubeFaceTarget0 + uint32_t(i);
        v.face.faceTarget = kCubeFaceTarget0 + uint32_t(i);
        // The other faces borrow face 0's target, which is why face 0 is set up first.
        if (i > 0) {
            v.shareTargetOf = &g_state.faces[0];
            v.face.separateTarget = &g_state.faces[0].face.target;
        }
        if (!rdrViewCreate(&v)) {
            std::printf("A cubemap viewport failed to initialize.  Disabling dynamic cubemaps.\n");
            // Undoes everything from the failing face down to face 0, so a failed call leaves no
            // created views behind.
            for (int k = i; k >= 0; --k) rdrViewDestroy(&g_state.faces[k]);
            return false;
        }
        rdrViewAdd(&v);
    }
    g_state.initialised = true;
    g_state.size = size;
    return true;
}

void cubemapFree() {
    // Reverse order, so face 0 goes last, after the faces that share its target.
    for (int i = kCubeFaces - 1; i >= 0; --i) rdrViewDestroy(&g_state.faces[i]);
    g_state.initialised = g_state.detached = g_state.viewBased = false;
}

void cubemapUpdate() {
    CubemapSettings& s = cubemapSettings();
    if (!g_state.menuSent) {
        rdrQueueCmd(RDRCMD_REFLECTION_DEBUG_MENU);
        g_state.menuSent = true;
    }
    // Moves the wishes gathered since the last update into the flag beforeDraw reads, then starts
    // collecting anew. A wish made while drawing frame 10 thus keeps the faces drawn in frame 11.
    g_state.wantedThisFrame = g_state.wanted;
    g_state.wanted = false;
    if (s.mode == 0) {
        if (g_state.initialised) cubemapFree();
        return;
    }
    if (g_state.initialised && g_state.size != s.size &&
        !(g_gameVars.staticcubemapterrain && g_gameVars.staticcubemapchars))
        cubemapFree();
    if (!g_state.initialised) {
        if (rdrFrameInputs().staticGenerating) return;
        if (!cubemapInit(s.size, cubemapFarFactor(s.mode), drawCharacters())) {
            // Dropping the feature bits and the mode keeps the next update from retrying a
            // creation that just failed.
            rdrFeaturesAllowed &= ~kGfxFeatureCubemap;
            rdrFeaturesEnabled &= ~kGfxFeatureCubemap;
            s.mode = 0;
            return;
        }
    }
    const float far = cubemapFarFactor(s.mode);
    for (RdrView& v : g_state.faces) v.farFactor = far;
    const int force = g_gameVars.forceCubeFace;
    // Acts only on a change; values outside -1 to 6 are ignored and the last accepted one stays in
    // force.
    if (force != g_state.lastForce && force >= -1 && force <= 6) {
        applyForcedFace(force);
        g_state.lastForce = force;
    }
    if (force < 1 && threeFaces()) {
        if (!g_state.detached) computeSchedule();
    } else {
        if (g_state.detached) computeSchedule();
        // Twelve frames is the longest period in the four-face schedule, so faces are picked again
        // only at the end of a full cycle, on frames 0, 12, 24 and so on.
        if (force == 0 && g_gameVars.cubemapUpdate4Faces &&
            (!g_state.viewBased || rdrFrameInputs().frameNumber % 12 == 0))
            computeSchedule();
    }
}

const char* cubemapStaticName() {
    const char* name = rdrFrameInputs().sceneCubemap;
    return name && *name ? name : "generic_cubemap_face0.tga";
}

// Returns the GL name of the dynamic map or of the scene's static one. The dynamic name is 0 while
// the views do not exist, but the wish is recorded even then.
uint32_t cubemapTexture(bool world, bool wantDynamic) {
    const RdrFrameInputs& in = rdrFrameInputs();
    const bool matrices = (in.viewFlags & kRdrViewCubemapMatrices) != 0;
    if (in.gameMode == 1 && (!staticOfKind(world) || wantDynamic)) {
        if (wantDynamic) g_state.wanted = true;
        uint32_t name = 0;
        if (g_state.initialised) {
            const PBuffer* t = &g_state.faces[0].face.target;
            name = t->colorTextures[t->currentCopy % kPbMaxCopies];
        }
        if (matrices) sendMatrixCommand(threeFaces() ? RDRCMD_CUBEMAP_USE_FIXED_MATRIX : RDRCMD_CUBEMAP_USE_VIEW_MATRIX);
        return name;
    }
    // A local copy, because normalising edits the name in place; names over 127 characters are
    // cut.
    char name[128];
    std::snprintf(name, sizeof name, "%s", cubemapStaticName());
    texNameNormalize(name);
    uint32_t gl = 0;
    if (BasicTexture* t = texFind(name)) {
        BasicTexture* actual = t->actual ? t->actual : t;
        actual->last_used[0] = texFrameStamp();
        // An id of 0 means the texture has no GL name yet, so it is loaded on demand.
        gl = actual->id ? uint32_t(actual->id) : uint32_t(texDemandLoad(actual));
    }
    if (matrices) sendMatrixCommand(RDRCMD_CUBEMAP_USE_VIEW_MATRIX);
    return gl;
}

float cubemapFade(bool world, const float position[3], float radius, bool force) {
    const RdrFrameInputs& in = rdrFrameInputs();
    if (in.gameMode != 1) return 1;
    const float night =
        in.indoors ? 1.0f : 1.0f - g_gameVars.buildingReflectionNightReduction * in.night / 255.0f;
    // A static map has no distance fade, only the night factor, unless the caller forces the
    // dynamic treatment.
    if (staticOfKind(world) && !force) return night;
    CubeFadeParams p{};
    p.start = world ? g_gameVars.cubemapAttenuationStart : g_gameVars.cubemapAttenuationSkinStart;
    p.end = world ? g_gameVars.cubemapAttenuationEnd : g_gameVars.cubemapAttenuationSkinEnd;
    p.nightReduction = g_gameVars.buildingReflectionNightReduction;
    p.night = in.night;
    p.indoors = in.indoors;
    float d[3];
    // Distance is measured from the camera, not from the centre the cube map was rendered at.
    for (int k = 0; k < 3; ++k) d[k] = position[k] - in.cameraPosition[k];
    return cubemapFadeAt(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), radius, p);
}
