// Health states of breakable objects, pulse, sway, relighting and owner effects for the world
// walk.
#include "graphics/groupextras.h"
#include "core/standin.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "anim/trick.h"
#include "app/services.h"
#include "core/earray.h"
#include "fx/fxengine.h"
#include "fx/fxhandle.h"
#include "graphics/gfxframe.h"
#include "graphics/groupdraw.h"
#include "graphics/groupweld.h"
#include "graphics/lighting.h"
#include "graphics/vistray.h"
#include "app/cmdgamevars.h"
#include "anim/model.h"
#include "renderer/modelcache.h"
#include "system/rand.h"
#include "world/groupdyn.h"
#include "world/group.h"
#include "world/groupprops.h"
#include "world/tracker.h"
#include "world/worldservices.h"

namespace {

// Keeps the run-time state behind what the world walk draws: health of breakable objects, effects,
// baked vertex colours, pulse and sway. groupHealthStateBegin puts an object's health into this
// shared record, and groupHealthStateTest then reads it for a def below, answering whether to draw
// it and writing any fade alpha into the draw context. Effect handles, colours and fade progress
// live on the tracker, so they last from frame to frame. Sway runs apart from that: swayUpdate
// moves a few shared channels and groupApplySway turns them into rotations. groupRelightTracker
// makes no colours until a release hook is installed, which groupExtrasInstall does.
GroupHealthInForce g_health;

uint32_t steadyMs() {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
bool fadesWithStencil() { return (gfx_state.flags & kGfxStencilShadowsThisView) != 0; }

uint32_t (*g_now)() = &steadyMs;
bool (*g_fadesOn)() = &fadesWithStencil;

int propInt(const GroupDef* def, const char* name, int fallback) {
    const char* v = groupDefFindPropertyValue(def, name);
    return v ? std::atoi(v) : fallback;
}

// The tracker's render data, made on first need; the walk reads it through the context.
GroupRenderData* renderDataOf(DefTracker* t) {
    if (eaSize(&t->renderData) == 0) {
        // Zeroed memory means a new record starts neither hidden nor fading. It comes from calloc
        // because the release hook set in groupExtrasInstall gives it back with std::free.
        auto* data = static_cast<GroupRenderData*>(std::calloc(1, sizeof(GroupRenderData)));
        eaPush(&t->renderData, data);
    }
    return static_cast<GroupRenderData*>(t->renderData[0]);
}

// The fade's progress 0..1+ since start; the 32-bit clock wraps, so by unsigned difference.
float fadeT(uint32_t now, uint32_t start) {
    // Example of the wrap: start 0xFFFFFF00 and now 0x100 differ by 0x200, so 512 ms have passed
    // although now is the smaller number.
    return float(uint32_t(now - start)) / float(kHealthFadeMs);
}

// A fade reversed at the same alpha: the new fade starts as far back as the old one had left.
uint32_t reversedStart(uint32_t now, uint32_t start) {
    // Example: a fade-in a quarter done has alpha 0.25. The start returned puts the fade-out three
    // quarters along, where its alpha 1 - 0.75 is again 0.25, so nothing jumps. An elapsed time
    // past the full length counts as complete, and the new fade then starts at now.
    const uint32_t elapsed = uint32_t(now - start);
    const uint32_t done = elapsed >= kHealthFadeMs ? kHealthFadeMs : elapsed;
    return now - (kHealthFadeMs - done);
}

void startEffect(DefTracker* t, const GroupDef* def) {
    const char* name = groupDefFindPropertyValue(def, "Effect");
    if (!name || !*name) return;
    FxParams params;
    fxInitFxParams(&params);
    std::memcpy(params.keys[0].matrix, t->mat, sizeof(Mat4));
    params.keyCount = 1;
    fxCreate(&params, name);
}

// Folds a growing phase into a triangle wave between 0 and 1: 0.75 gives 0.75, 1.25 lies in an odd
// unit and gives 0.75 on the way down, 2.25 gives 0.25 on the way up again.
float swayTriangle(float phase) {
    const float a = std::fabs(phase);
    if (a <= 1) return a;
    const float whole = std::floor(a);
    const float frac = a - whole;
    return (int64_t(whole) & 1) ? 1 - frac : frac;
}

// Mixes two rows of the rotation part by an angle.
void rotateRows(Mat4 m, int r0, int r1, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    for (int k = 0; k < 3; ++k) {
        // Both old values are read before either row is written, since the second row needs the
        // first one's old value. Just three columns of the two rows change, so with rows 0 to 2
        // the position in row 3 stays put.
        const float a = m[r0][k], b = m[r1][k];
        m[r0][k] = c * a - s * b;
        m[r1][k] = s * a + c * b;
    }
}

SwayState g_sway;
bool g_swayWaveBuilt = false;

// Fills one 256-entry cycle shaped like a cosine but made of parabola pieces. The first 64 entries
// fall from 2016/1953, about 1.032, to about 0.032; the other three quarters are mirrored or
// negated copies of them.
void buildWave() {
    float* q = g_sway.wave;
    float sum = 0;
    for (int i = 0; i < 64; ++i) {
        // Stored before the step is added, so q[i] is 0.00005 * i * (i - 1) / 2 and the final sum
        // lies one step beyond q[63]. That keeps the falling quarter above zero at its end.
        q[i] = sum;
        sum += float(i) * 0.00005f;
    }
    const float last = q[63];
    for (int i = 0; i < 64; ++i) q[i] = (sum - q[i]) / last;
    // Needs the first quarter in its final form, so it must follow the loop that inverts and
    // scales it.
    for (int j = 0; j < 64; ++j) {
        q[64 + j] = -q[63 - j];
        q[128 + j] = -q[j];
        q[192 + j] = q[63 - j];
    }
    g_swayWaveBuilt = true;
}

}  // namespace

GroupHealthInForce& groupHealthInForce() { return g_health; }
void groupHealthSetClock(uint32_t (*now)()) { g_now = now ? now : &steadyMs; }
// Null brings back the default, which allows fades only while the current view has the stencil
// shadow flag.
void groupHealthSetFadesOn(bool (*on)()) { g_fadesOn = on ? on : &fadesWithStencil; }

uint8_t groupHealthStateOf(int dynIndex) {
    // The server's array may be shorter than the list: an object it sent nothing for is whole.
    if (dynIndex <= 0 || dynIndex > groupDynStateCount()) return kHealthFull;
    return groupDynStates()[dynIndex - 1];
}

int groupHealthStateBegin(DefTracker* tracker, const GroupDef* def) {
    // Leaves the record untouched, so the health set by an object further up stays in force for
    // what lies below.
    if (!tracker || tracker->dynIndex == 0) return 0;
    g_health.state = groupHealthStateOf(tracker->dynIndex);
    g_health.on = true;
    const DevToolsServices& dev = svcDevTools();
    // While the editor runs, a Health property overrides the stored state: "40-" gives 40, "40+"
    // gives 40 with the repairing bit, and a value with neither sign, even an empty one, switches
    // the state off.
    const char* health = def && VTR_CALL_HOOK(dev, editorActive) ? groupDefFindPropertyValue(def, "Health") : nullptr;
    if (health) {
        const size_t n = std::strlen(health);
        const char last = n ? health[n - 1] : '\0';
        const int percent = std::clamp(std::atoi(health), 0, 100);
        if (last == '-') {
            g_health.state = uint8_t(percent);
        } else if (last == '+') {
            g_health.state = uint8_t(percent) | kHealthRepairing;
        } else {
            g_health.on = false;
        }
    }
    return g_health.on ? 1 : 0;
}

int groupHealthStateTest(DefTracker* t, const GroupDef* def, GroupDrawCtx* ctx) {
    if (!t || !def || !def->properties) return 1;
    const int minHealth = propInt(def, "MinHealth", -1);
    const int maxHealth = propInt(def, "MaxHealth", 101);
    // A def with neither limit does not depend on health; it is drawn without its tracker's health
    // word being touched.
    if (minHealth == -1 && maxHealth == 101) return 1;
    const int repairing = propInt(def, "Repairing", -1);
    // The state byte packs two things: the low seven bits are the health and kHealthRepairing is a
    // flag on top, so they are taken apart before comparing.
    const int health = g_health.state & 0x7f;
    const int repairBit = (g_health.state & kHealthRepairing) ? 1 : 0;
    const bool inRange = minHealth <= health && health <= maxHealth && repairing == repairBit;
    const bool fades = ctx && g_fadesOn();
    const uint32_t now = g_now();
    uint8_t& w = t->healthWord;
    // Data is set just when fades are on, which also requires a context. Every later use of ctx
    // relies on this, because groupTrackerHiddenByHealth passes none.
    GroupRenderData* data = fades ? renderDataOf(t) : nullptr;
    if (inRange) {
        if (fades) {
            if (w & kHealthFadingOut) {
                t->healthStart = reversedStart(now, t->healthStart);
                w = uint8_t((w & ~kHealthFadingOut) | kHealthFadingIn);
            } else if (!(w & (kHealthShown | kHealthFadingIn))) {
                t->healthStart = now;
                w |= kHealthFadingIn;
            }
        } else {
            w &= uint8_t(~(kHealthFadingIn | kHealthFadingOut));
        }
        w = uint8_t((w | kHealthShown) & ~kHealthFadingOut);
        if (!(w & kHealthFxStarted) && groupDefFindPropertyValue(def, "Effect")) {
            startEffect(t, def);
            // Marked once per stay in the range, so the effect is not created anew on every frame.
            w |= kHealthFxStarted;
        }
    } else if (w & kHealthShown) {
        if (fades) {
            if (w & kHealthFadingIn) {
                t->healthStart = reversedStart(now, t->healthStart);
                w &= uint8_t(~kHealthFadingIn);
            } else {
                t->healthStart = now;
            }
            // The shown bit is cleared just below, so this bit alone keeps the def drawn until its
            // alpha has run out.
            w |= kHealthFadingOut;
        }
        // Leaving the range lets the state's effect play again on the next entry.
        w &= uint8_t(~(kHealthShown | kHealthFxKilled | kHealthFxStarted));
    }
    if (!(w & (kHealthShown | kHealthFadingIn | kHealthFadingOut))) {
        if (data) data->fading = false;
        if (groupSubtreeHasFx(t)) {
            if (!(w & kHealthFxKilled)) {
                groupSubtreeKillFx(t);
                w |= kHealthFxKilled;
            }
            return 1;
        }
        return 0;
    }
    // Without fades the change is immediate: what is in range draws with the context's alpha as it
    // stands.
    if (!data) return 1;
    const float f = fadeT(now, t->healthStart);
    if (w & kHealthFadingIn) {
        if (f > 1) {
            w &= uint8_t(~kHealthFadingIn);
            data->fading = false;
            ctx->alpha = 1.0f;
            return 1;
        }
        // Context alpha 0 means no alpha is in force, so a fade's very first frame would flash at
        // full strength; a tiny value stands in for it.
        ctx->alpha = f == 0 ? 0.0001f : f;
        data->fading = true;
        ctx->renderData = data;
        return 1;
    }
    if (w & kHealthFadingOut) {
        const float a = 1 - f;
        if (a > 0) {
            ctx->alpha = a;
            data->fading = true;
            ctx->renderData = data;
            return 1;
        }
        if (!(w & kHealthFxKilled)) {
            groupSubtreeKillFx(t);
            w |= kHealthFxKilled;
        }
        if (groupSubtreeHasFx(t)) {
            ctx->alpha = 0.00001f;
            data->fading = true;
            ctx->renderData = data;
            return 1;
        }
        w &= uint8_t(~kHealthFadingOut);
        t->healthStart = 0;
        data->fading = false;
        return 0;
    }
    data->fading = false;
    return 1;
}

// Answers for a tracker outside the draw walk by climbing to the root or the nearest dynamic def.
// A hidden ancestor hides everything below it, but health limits are tested just on direct
// children of a dynamic def. The test still updates the child's health word and may start its
// effect.
int groupTrackerHiddenByHealth(DefTracker* t, bool* breakable) {
    if (breakable) *breakable = false;
    if (!t || !t->def) return 0;
    // Written before the climb, so a dynamic ancestor, visited later, overwrites it and its health
    // is the one the child is tested against.
    if (t->dynIndex) g_health.state = groupHealthStateOf(t->dynIndex);
    if (t->def->contentFlags & kGroupContentDynamic) {
        if (breakable) *breakable = true;
        return 0;
    }
    if (!t->parent) return 0;
    bool parentBreakable = false;
    if (groupTrackerHiddenByHealth(t->parent, &parentBreakable)) return 1;
    if (parentBreakable) return groupHealthStateTest(t, t->def, nullptr) ? 0 : 1;
    return 0;
}

bool groupSubtreeHasFx(const DefTracker* t) {
    if (!t) return false;
    if (t->fx && fxHandleIsLive(uint32_t(t->fx))) return true;
    for (int i = 0; t->entries && i < t->count; ++i)
        if (groupSubtreeHasFx(&t->entries[i])) return true;
    return false;
}

void groupSubtreeKillFx(DefTracker* t, bool hard) {
    if (!t) return;
    if (t->fx) {
        fxDelete(uint32_t(t->fx), hard);
        // Cleared so that neither a later kill nor groupSubtreeHasFx acts on a handle already
        // given up.
        t->fx = 0;
    }
    for (int i = 0; t->entries && i < t->count; ++i) groupSubtreeKillFx(&t->entries[i], hard);
}

void groupDrawTrackerSetup(DefTracker* t, GroupDrawCtx* ctx, GroupDef* def) {
    if (!t || !ctx || !def) return;
    if (eaSize(&t->renderData) > 0) ctx->renderData = static_cast<const GroupRenderData*>(t->renderData[0]);
    if (def->contentFlags & kGroupContentAmbient) {
        // The grid is built on first need, and this tracker then lights the def and, through the
        // context, whatever is drawn below it.
        if (!t->lightGrid) lightBuildGrid(t);
        ctx->lightTracker = t;
    }
    const bool effect = (def->stateFlags & kGroupStateFx) && def->type;
    // Children need trackers of their own to hold colours and effect handles. The test comes after
    // the ambient step so that an ambient def opens its own children too.
    if (!t->entries && def->count > 0 && (ctx->lightTracker || effect)) trackerOpen(t);
    if (def->contentFlags & kGroupContentVisTray) vistrayEnsure(t);
    // Restricted to the main view, so the walks for other views do not manage the same effect
    // again. The returned handle replaces the old one, as it may differ.
    if (effect && (gfx_state.flags & kGfxMainView)) {
        const float scale = ctx->scale * g_gameVars.lodScale;
        t->fx = int(fxManageWorldFx(uint32_t(t->fx), def->type, t->mat, def->visDist * scale, def->lodFarFade * scale,
                                    ctx->lightTracker, ctx->tint));
    }
}

// ---- Pulse ----

float groupPulseBrightness(int frame, float timeStep) {
    static int cachedFrame = -1;
    static float v = 0, brightness = 1.0f;
    // Time advances on the first call with a new frame number; further calls in that frame return
    // the same brightness and ignore their timeStep.
    if (frame != cachedFrame) {
        cachedFrame = frame;
        v = std::fmod(v + timeStep, 20.0f);
        // Folds the 20-unit cycle into a rise and fall between 0 and 10, giving a brightness of 1
        // to about 1.8. At v = 15, w is 5 and the brightness about 1.4.
        const float w = v >= 10 ? 20 - v : v;
        brightness = w * 0.1f * 0.79999995f + 1.0f;
    }
    return brightness;
}

bool groupDefPulses(const GroupDef* def) {
    return def && (def->loadFlags & kGroupLoadPulsing);
}

// ---- Relighting ----

namespace {

struct ColorSet {
    uintptr_t buffer;  // a buffer name, or the array itself while buffer objects are off
    int vertices;
};
struct TrackerColors {
    std::vector<ColorSet> sets;
};

GroupRelightBudget g_relight{-1, 0};
int g_relitTrackers = 0;

void releaseColors(void* colors) {
    auto* c = static_cast<TrackerColors*>(colors);
    if (!c) return;
    // Draws already queued with a buffer are behind its release in the render queue.
    for (const ColorSet& set : c->sets)
        if (set.buffer) vboFreeColorBuffer(set.buffer);
    delete c;
}

}  // namespace

// Level-of-detail models win over welded ones, and those over the def's own model. The position in
// the list is the piece number groupTrackerPieceColors looks up, so the order matters; entries may
// be null, and pieces past max are dropped.
int groupDefModelPieces(const GroupDef* def, Model** out, int max) {
    if (!def) return 0;
    int n = 0;
    auto put = [&](Model* m) {
        if (n < max) out[n] = m;
        ++n;
    };
    if (const int lods = eaSize(&def->lodModels); lods > 0) {
        for (int i = 0; i < lods; ++i) put(def->lodModels[i]);
    } else if (const int welded = groupWeldedCount(def); welded > 0) {
        for (int i = 0; i < welded; ++i) put(groupWeldedModel(def, i));
    } else if (def->model) {
        put(def->model);
    }
    return std::min(n, max);
}

GroupRelightBudget& groupRelightBudget() { return g_relight; }

bool groupRelightForced() {
    const DevToolsServices& dev = svcDevTools();
    return g_gameVars.fullRelight && VTR_CALL_HOOK(dev, editorActive);
}

bool groupRelightTracker(DefTracker* t, DefTracker* light, int traversal, bool forced, float brightness) {
    if (!t || !t->def || !light || !light->lightGrid) return false;
    if (t->vertexColors) return true;
    // The world gives the colours back when it closes the tracker; without that, none are made.
    if (!VTR_HOOK_INSTALLED(worldSvcGraphics(), releaseVertexColors)) return false;
    constexpr int kMaxPieces = 16;
    Model* pieces[kMaxPieces];
    const int n = groupDefModelPieces(t->def, pieces, kMaxPieces);
    if (n == 0) return false;
    // The vertex budget belongs to one traversal; a new number starts it from zero.
    if (g_relight.traversal != traversal) g_relight = {traversal, 0};
    // Checked before the work, so one tracker may overshoot. With a limit of 1000 and 900 used, a
    // 500-vertex tracker is still done, and the next unforced one waits for a new traversal.
    if (!forced && g_relight.vertices > g_gameVars.maxColorTrackerVerts) return false;
    auto* colors = new TrackerColors;
    for (int i = 0; i < n; ++i) {
        const Model* m = pieces[i];
        const int vertices = m ? m->vertexCount : 0;
        if (vertices <= 0) {
            colors->sets.push_back({0, 0});  // a missing piece keeps its place in the set
            continue;
        }
        // One colour per vertex, on the heap: a model's vertex count is not bounded.
        auto* rgba = static_cast<uint8_t*>(std::calloc(size_t(vertices), 4));
        if (!rgba || !lightGatherOmni(light, m, t->mat, rgba, brightness)) {
            std::free(rgba);
            colors->sets.push_back({0, 0});
            continue;
        }
        const uintptr_t buffer = vboCreateColorBuffer(rgba, vertices);
        // With buffer objects off, the array itself is the buffer and now belongs to the colour
        // set; freeing it here would leave the set pointing at released memory.
        if (buffer != reinterpret_cast<uintptr_t>(rgba)) std::free(rgba);
        colors->sets.push_back({buffer, vertices});
        g_relight.vertices += vertices;
    }
    // Stored even if every set came out empty, so later calls return at once instead of gathering
    // the light again each time.
    t->vertexColors = colors;
    ++g_relitTrackers;
    return true;
}

int groupRelightTakeCount() {
    const int n = g_relitTrackers;
    g_relitTrackers = 0;
    return n;
}

uintptr_t groupTrackerPieceColors(const DefTracker* t, int piece, const Model* m) {
    const auto* c = t ? static_cast<const TrackerColors*>(t->vertexColors) : nullptr;
    if (!c || !m || piece < 0 || piece >= int(c->sets.size())) return 0;
    const ColorSet& set = c->sets[size_t(piece)];
    // Colours fit only a model with the vertex count they were made for; on a mismatch the answer
    // is 0, meaning none.
    return set.vertices == m->vertexCount ? set.buffer : 0;
}

void groupTrackerDiscardColors(DefTracker* t) {
    if (!t || !t->vertexColors) return;
    releaseColors(t->vertexColors);
    t->vertexColors = nullptr;
}

// ---- Owner effects ----

void groupDrawOwnerFx(GroupOwnerFx* owner, const GroupDef* def, const Mat4 camera, const Mat4 modelView, float scale,
                      DefTracker* lightTracker, const uint8_t* tint) {
    if (!owner || !def || !def->type || !(gfx_state.flags & kGfxMainView)) return;
    // The n-th effect def of the draw keeps the n-th effect, so one def never piles up effects.
    const int slot = owner->drawn;
    if (slot >= kGroupOwnerFxMax) return;
    ++owner->drawn;
    Mat4 world;
    // The camera matrix takes the model-view matrix back to world space, where the effect is
    // placed.
    mulMat4(camera, modelView, world);
    const uint32_t old = slot < owner->count ? owner->handles[slot] : 0;
    const uint32_t h = fxManageWorldFx(old, def->type, world, scale * def->visDist, def->lodFarFade * scale, lightTracker, tint);
    if (slot < owner->count) {
        owner->handles[slot] = h;
    } else {
        // With drawn starting at 0 for each draw, slot is never above count, so appending puts the
        // handle exactly at slot.
        owner->handles[owner->count++] = h;
    }
}

// ---- Sway ----

SwayState& swayState() { return g_sway; }

void swayUpdate(float dt) {
    if (!g_swayWaveBuilt) buildWave();
    for (SwayChannel& c : g_sway.channels) {
        // The factor is 0.001 / 32768: a draw of 16384 leaves the speed as it is, and a draw of 0
        // lowers it by 0.0005. The clamp below keeps speed from going negative, so the phase never
        // turns back while dt is positive.
        c.speed += float(qrandState15(&g_sway.random)) * 3.0517578125e-8f - 0.0005f;
        c.speed = std::clamp(c.speed, 0.0f, 0.005f);
        c.phase += c.speed * dt;
        c.value = swayTriangle(c.phase);
    }
}

float swayWave(float x) {
    if (!g_swayWaveBuilt) buildWave();
    const float whole = std::floor(x);
    // Floor and mask together wrap negative positions too: x = -0.5 falls halfway between the last
    // entry and the first. The mask needs a power-of-two table size, and x counts table entries,
    // not radians.
    const int i = int(int64_t(whole) & (kSwayWaveSize - 1));
    const float frac = x - whole;
    return g_sway.wave[i] + (g_sway.wave[(i + 1) & (kSwayWaveSize - 1)] - g_sway.wave[i]) * frac;
}

void groupApplySway(const TrickNode* trick, int instance, Mat4 m, float swayTime) {
    const TrickInfo* info = trick ? trick->info : nullptr;
    if (!info) return;
    // The second modulo keeps the channel in range for a negative instance: -1 gives the last
    // channel. Instances that share a remainder sway with the same random values.
    const int ch = ((instance % kSwayChannels) + kSwayChannels) % kSwayChannels;
    const float c0 = g_sway.channels[ch].value;
    const float c1 = g_sway.channels[(ch + 1) % kSwayChannels].value;
    const float randSpeed = info->swayRandomize[0], randAmp = info->swayRandomize[1];
    const float base = randSpeed * std::fabs(c0) * 200;
    if (info->sway[0] != 0) {
        const float amp = c1 * randAmp + info->sway[1];
        const float phase = base + info->sway[0] * swayTime;
        // Zero amplitude means a steady turn, with the phase itself as the angle in radians. Any
        // other amplitude rocks the model in two planes, the second 1.5 times as fast so that they
        // drift apart.
        if (amp == 0) {
            rotateRows(m, 0, 2, phase);
        } else {
            rotateRows(m, 1, 2, amp * swayWave(phase));
            rotateRows(m, 0, 1, amp * swayWave(phase * 1.5f));
        }
    }
    if (info->swayPitch[0] != 0) {
        const float amp = c1 * randAmp + info->swayPitch[1];
        if (amp != 0) rotateRows(m, 1, 2, amp * swayWave(base + info->swayPitch[0] * swayTime));
    }
    if (info->swayRoll[0] != 0) {
        const float amp = c1 * randAmp + info->swayRoll[1];
        if (amp != 0) rotateRows(m, 0, 1, amp * swayWave(base + info->swayRoll[0] * swayTime));
    }
}

void groupExtrasInstall() {
    // Starts from a copy of the services in place and changes three entries, so hooks installed by
    // others survive.
    WorldGraphicsServices gfx = worldSvcGraphics();
    gfx.hiddenDynamic = [](DefTracker* t) { return groupTrackerHiddenByHealth(t, nullptr) != 0; };
    gfx.releaseRenderData = [](void* entry) { std::free(entry); };
    gfx.releaseVertexColors = &releaseColors;
    worldSvcSetGraphics(gfx);
    gfxFrameSteps().swayUpdate = &swayUpdate;
}

void groupExtrasReset() {
    g_health = GroupHealthInForce{};
    g_now = &steadyMs;
    g_fadesOn = &fadesWithStencil;
    g_sway = SwayState{};
    // The wave table lives inside g_sway and was just wiped, so it must be marked for rebuilding
    // or swayWave would read the cleared state.
    g_swayWaveBuilt = false;
    g_relight = GroupRelightBudget{-1, 0};
    g_relitTrackers = 0;
}
