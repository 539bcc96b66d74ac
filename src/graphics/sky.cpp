// Sky files: their parse tables and after-load rules, the clock of the time of day, each sky's
// keyframe state, fades between two skies, the smoothed global light and the depth-of-field
// override.
#include "graphics/sky.h"
#include "core/standin.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "anim/gfxtree.h"
#include "app/cmdcontrol.h"
#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "core/tokenize.h"
#include "file/fileutil.h"
#include "graphics/camera.h"
#include "graphics/debugtext.h"
#include "graphics/fog.h"
#include "graphics/gfxframe.h"
#include "graphics/skyobjects.h"
#include "renderer/rdrfeatures.h"
#include "renderer/rdrframe.h"
#include "system/color.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "protocol/scenecmds.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"
#include "world/scene.h"

// Turns parsed sky files into the light, fog and sky-object alphas of each frame. Loading replaces
// the list of skies, converts file units to fractions once, and ends in a rebuilding update. Each
// update moves the clock on, computes the state of every loaded sky from the two keyframes around
// the time, picks or blends at most two of those states, eases sun_light and the shared object
// list towards the result, and copies the light to the renderer. The shared g_sky also carries
// first-frame flags, which make values jump to their target instead of easing; they stay set until
// an update has really applied a sky.
SkyLight sun_light;

namespace {

constexpr uint32_t kText = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kWords = TOK_FIXEDSTRING | INDIRECT | EARRAY | STRUCTPARAM;
constexpr uint32_t kList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
constexpr uint32_t kF32 = TOK_F32;
constexpr uint32_t kF32s = TOK_F32 | FIXED_ARRAY;
// The default of the six depth-of-field keys, outside any useful setting so that an explicit 0 in
// a file still counts. skyConvertKeys looks for kSkyUnset by exact equality, so the two constants
// must stay the same value.
constexpr int kUnsetParam = -99997;
constexpr float kDayUnits = 108000.0f;  // thirtieths of a second in an hour
constexpr int kLightStackSize = 4;

SkyGlobals g_sky;
SkyHooks g_hooks;
SkyLight g_lightStack[kLightStackSize];
// Number of saved lights, which is also the index of the next free slot in g_lightStack.
int g_lightDepth = 0;
bool g_haveLight = false;  // a sky has been applied since the last load

// The newline acts as the end token, so each MoonName line becomes a SkyWords of its own holding
// the words of that line.
const ParseTableRow kWordsTable[] = {
    {"Words", kWords, offsetof(SkyWords, words), 0, nullptr, 0},
    {"\n", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The number after the offset has two meanings: for a kF32 row it is the default, for a kF32s row
// the count of floats. LightmapTime therefore starts at 11, while FogDist is an array of 2.
const ParseTableRow kSunTable[] = {
    {"MoonName", kList, offsetof(SkySun, moonNames), sizeof(SkyWords), kWordsTable, 0},
    {"CloudFadeTime", kF32s, offsetof(SkySun, cloudFadeTime), 2, nullptr, 0},
    {"LampLightTime", kF32s, offsetof(SkySun, lampLightTime), 2, nullptr, 0},
    {"CloudFadeMin", kF32, offsetof(SkySun, cloudFadeMin), 0, nullptr, 0},
    {"FogHeightRange", kF32s, offsetof(SkySun, fogHeightRange), 2, nullptr, 0},
    {"FogDist", kF32s, offsetof(SkySun, fogDist), 2, nullptr, 0},
    {"LightmapTime", kF32, offsetof(SkySun, lightmapTime), 11, nullptr, 0},
    {"LightmapSunAngle", kF32, offsetof(SkySun, lightmapSunAngle), 1, nullptr, 0},
    {"LightmapSunBrightness", kF32, offsetof(SkySun, lightmapSunBrightness), 256, nullptr, 0},
    {"LightmapSkyBrightness", kF32, offsetof(SkySun, lightmapSkyBrightness), 200, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

const ParseTableRow kCloudTable[] = {
    {"Name", kText, offsetof(SkyCloud, name), 0, nullptr, 0},
    {"Height", kF32s, offsetof(SkyCloud, height), 2, nullptr, 0},
    {"CloudFadeTime", kF32s, offsetof(SkyCloud, cloudFadeTime), 2, nullptr, 0},
    {"CloudFadeMin", kF32, offsetof(SkyCloud, cloudFadeMin), -1, nullptr, 0},
    {"ScrollRatio", kF32, offsetof(SkyCloud, scrollRatio), 0, nullptr, 0},
    {"End", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The keyframe table: its 32 scale and 32 alpha keywords are made once.
std::vector<ParseTableRow> makeTimeTable() {
    static std::vector<std::string> names;
    // The rows keep bare c_str() pointers into these strings, so the strings are static and the
    // vector must not grow past this reservation. A reallocation would move short strings, whose
    // characters live inside the object, and leave earlier rows pointing at freed memory.
    names.reserve(2 * kSkyCelestials);
    std::vector<ParseTableRow> t;
    auto f = [&](const char* key, size_t offset, intptr_t def = 0) { t.push_back({key, kF32, uint32_t(offset), def, nullptr, 0}); };
    auto v = [&](const char* key, size_t offset, intptr_t n) { t.push_back({key, kF32s, uint32_t(offset), n, nullptr, 0}); };
    f("Time", offsetof(SkyTime, time));
    v("FogColor", offsetof(SkyTime, fogColor), 3);
    v("FogDist", offsetof(SkyTime, fogDist), 2);
    f("DOFFocusDist", offsetof(SkyTime, dof.focusDist), kUnsetParam);
    f("DOFFocusValue", offsetof(SkyTime, dof.focusValue), kUnsetParam);
    f("DOFNearValue", offsetof(SkyTime, dof.nearValue), kUnsetParam);
    f("DOFNearDist", offsetof(SkyTime, dof.nearDist), kUnsetParam);
    f("DOFFarValue", offsetof(SkyTime, dof.farValue), kUnsetParam);
    f("DOFFarDist", offsetof(SkyTime, dof.farDist), kUnsetParam);
    v("HighFogColor", offsetof(SkyTime, highFogColor), 3);
    v("BackGroundColor", offsetof(SkyTime, backgroundColor), 3);
    v("Ambient", offsetof(SkyTime, ambient), 3);
    v("LightmapDiffuse", offsetof(SkyTime, lightmapDiffuse), 3);
    v("Diffuse", offsetof(SkyTime, diffuse), 3);
    v("DiffuseReverse", offsetof(SkyTime, diffuseReverse), 3);
    // Diffuse1 and Diffuse2 are second spellings that write the same fields as Diffuse and
    // DiffuseReverse, so whichever is read later in a keyframe wins.
    v("Diffuse1", offsetof(SkyTime, diffuse), 3);
    v("Diffuse2", offsetof(SkyTime, diffuseReverse), 3);
    t.push_back({"SkyName", kText, offsetof(SkyTime, skyName), 0, nullptr, 0});
    // Slot 0 of scale and alpha belongs to the sun and slot 1 to the moon. Numbered keywords start
    // at 2 and match their slot, so MoonScale2 fills scale[2].
    f("MoonScale", offsetof(SkyTime, scale) + sizeof(float));
    f("SunScale", offsetof(SkyTime, scale));
    for (int i = 2; i < kSkyCelestials; ++i) {
        names.push_back("MoonScale" + std::to_string(i));
        f(names.back().c_str(), offsetof(SkyTime, scale) + sizeof(float) * size_t(i));
    }
    f("SunAlpha", offsetof(SkyTime, alpha));
    f("MoonAlpha", offsetof(SkyTime, alpha) + sizeof(float));
    for (int i = 2; i < kSkyCelestials; ++i) {
        names.push_back("MoonAlpha" + std::to_string(i));
        f(names.back().c_str(), offsetof(SkyTime, alpha) + sizeof(float) * size_t(i));
    }
    v("ShadowColor", offsetof(SkyTime, shadowColor), 3);
    f("ShadowAlpha", offsetof(SkyTime, shadowAlpha));
    f("Luminence", offsetof(SkyTime, luminance));
    f("Luminance", offsetof(SkyTime, luminance));
    t.push_back({"End", TOK_END, 0, 0, nullptr, 0});
    t.push_back({});
    return t;
}

const ParseTableRow* timeTable() {
    static const std::vector<ParseTableRow> table = makeTimeTable();
    return table.data();
}

// Built on first use because the suntime row needs the address of the keyframe table, which exists
// only once timeTable has run. Both tables then keep their addresses for the rest of the run.
const ParseTableRow* fileTable() {
    static const ParseTableRow table[] = {
        {"sun", kList, offsetof(SkyFileData, sun), sizeof(SkySun), kSunTable, 0},
        {"cloud", kList, offsetof(SkyFileData, clouds), sizeof(SkyCloud), kCloudTable, 0},
        {"suntime", kList, offsetof(SkyFileData, times), sizeof(SkyTime), timeTable(), 0},
        {"ignoreLightClamping", TOK_BOOLFLAG, offsetof(SkyFileData, ignoreLightClamping), 0, nullptr, 0},
        {},
    };
    return table;
}

int reportUnknown(Tokenizer* tokenizer, const char*, void*) {
    return parserUnrecognizedToken(tokenizer);
}

// Brings an hour into the range from 0 up to but not including 24: 25.5 gives 1.5 and -1 gives 23.
// NaN and infinities give 0, so a bad time cannot spread into the keyframe search.
float wrap24(float t) {
    if (!std::isfinite(t)) return 0;
    t = std::fmod(t, 24.0f);
    if (t < 0) t += 24.0f;
    // Adding 24 to a tiny negative remainder can round to exactly 24 in a float, which would break
    // the half-open range.
    return t >= 24.0f ? 0.0f : t;
}

bool allZero(const Vec3 c) {
    return c[0] == 0 && c[1] == 0 && c[2] == 0;
}

void lerp(float* out, const float* a, const float* b, float w, int n) {
    for (int i = 0; i < n; ++i) out[i] = (1 - w) * a[i] + w * b[i];
}

// The three weights add up to 1, so white at 1, 1, 1 has a luminance of 1.
float luma(const Vec3 c) {
    return 0.2125f * c[0] + 0.7154f * c[1] + 0.0721f * c[2];
}

void clampColor(float* c, float lo, float hi) {
    for (int i = 0; i < 3; ++i) c[i] = std::clamp(c[i], lo, hi);
}

// Every interpolated field of a light: out = (1 - w) x a + w x b.
void lerpLight(SkyLight* out, const SkyLight& a, const SkyLight& b, float w) {
    const SkyLight keepA = a, keepB = b;  // out may be either
    // The struct is walked as a plain run of floats, so a new float member is blended without
    // further work. A new member of another type must be skipped in the loop below, as flags and
    // lampByte are, or its bits would be blended as if they were a float.
    float* o = reinterpret_cast<float*>(out);
    const float* pa = reinterpret_cast<const float*>(&keepA);
    const float* pb = reinterpret_cast<const float*>(&keepB);
    constexpr size_t n = sizeof(SkyLight) / sizeof(float);
    static_assert(sizeof(SkyLight) % sizeof(float) == 0);
    const size_t flagsAt = offsetof(SkyLight, flags) / sizeof(float);
    const size_t lampByteAt = offsetof(SkyLight, lampByte) / sizeof(float);
    for (size_t i = 0; i < n; ++i) {
        if (i == flagsAt || i == lampByteAt) continue;
        o[i] = (1 - w) * pa[i] + w * pb[i];
    }
    // The two integers can't be blended and come from a whatever the weight. When skyApplyState
    // eases sun_light, a is the new state, so both change at once while the floats still glide.
    out->flags = keepA.flags;
    out->lampByte = keepA.lampByte;
}

// Two nodes count as one object when they share a model and each coordinate agrees within 0.01.
// This lets the same dome or cloud be recognised across two skies that hold separate nodes for it.
bool sameObject(const SkyObjectEntry& a, const SkyObjectEntry& b) {
    const Model* ma = skyObjectModel(a.node);
    const Model* mb = skyObjectModel(b.node);
    if (ma != mb) return false;
    float pa[3], pb[3];
    skyObjectPosition(a.node, pa);
    skyObjectPosition(b.node, pb);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(pa[i] - pb[i]) > 0.01f) return false;
    return true;
}

bool lessObject(const SkyObjectEntry& a, const SkyObjectEntry& b) {
    const Model* ma = skyObjectModel(a.node);
    const Model* mb = skyObjectModel(b.node);
    // std::less gives a total order even for pointers to unrelated objects, which the built-in
    // comparison does not promise.
    if (ma != mb) return std::less<const Model*>()(ma, mb);
    float pa[3], pb[3];
    skyObjectPosition(a.node, pa);
    skyObjectPosition(b.node, pb);
    for (int i = 0; i < 3; ++i)
        if (std::fabs(pa[i] - pb[i]) > 0.01f) return pa[i] < pb[i];
    return false;
}

// Eases the shared object list towards the alphas in from, where r is the share of the old alpha
// that is kept. With r = 0.9 and a target of 1, an object at 0 goes to 0.1 and then to 0.19.
// Entries marked exact take their alpha at once. The callers merge duplicates in from beforehand;
// otherwise one object would be eased twice in a frame.
void mergeObjectAlphas(const std::vector<SkyObjectEntry>& from, float r) {
    std::vector<SkyObjectEntry>& global = g_sky.objects;
    std::vector<bool> matched(global.size(), false);
    for (const SkyObjectEntry& e : from) {
        bool found = false;
        for (size_t i = 0; i < global.size(); ++i) {
            if (!sameObject(global[i], e)) continue;
            global[i].alpha = e.exact ? e.alpha : (1 - r) * e.alpha + r * global[i].alpha;
            global[i].exact = e.exact;
            if (i < matched.size()) matched[i] = true;
            found = true;
            break;
        }
        if (!found) {
            // An object not yet in the list fades in as if its old alpha had been 0. The extra
            // true keeps matched in step with the list, so the loop below does not fade the
            // newcomer out again.
            global.push_back({e.node, e.exact ? e.alpha : (1 - r) * e.alpha, e.exact});
            matched.push_back(true);
        }
    }
    // Objects the new state no longer names fade by r and are dropped below 0.001. The walk goes
    // backwards because matched is not shortened along with the list: an erase only shifts entries
    // already visited, so the lower indexes still agree.
    for (size_t i = global.size(); i-- > 0;) {
        if (matched[i]) continue;
        global[i].alpha = global[i].exact ? 0.0f : r * global[i].alpha;
        if (global[i].alpha < 0.001f) global.erase(global.begin() + long(i));
    }
}

// False when the map has no kind flags or its name contains "outdoor". With flags set, a missing
// name is treated as empty and so counts as indoor. The answer only picks the default depth of
// field in skyConvertKeys.
bool mapIsIndoorKind() {
    const uint32_t kinds = VTR_CALL_HOOK(g_hooks, mapKindFlags);
    if (!kinds) return false;
    const char* name = VTR_HOOK_INSTALLED(g_hooks, mapName) ? g_hooks.mapName() : "";
    return !strstri(name ? name : "", "outdoor");
}

}  // namespace

SkyGlobals& skyGlobals() {
    return g_sky;
}

SkyHooks& skyHooks() {
    return g_hooks;
}

// The product is truncated, not rounded: 0.5 gives 127. Values outside 0 to 1 are clamped, which
// matters because merged duplicates can add up to more than 1.
uint8_t skyAlphaByte(float alpha) {
    // A file's NaN alpha shows nothing.
    return std::isfinite(alpha) ? uint8_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f) : 0;
}

// ---- Loading ----

void skyClearFile(SkyFile* sky) {
    StructClearFields(fileTable(), &sky->data);
    // Comes after the clearing through the parse table, which needs the pointers that this wipes.
    std::memset(&sky->data, 0, sizeof sky->data);
}

void skyFreeAll() {
    for (SkyFile* sky : g_sky.skies) {
        skyFreeObjects(sky);
        StructClearFields(fileTable(), &sky->data);
        delete sky;
    }
    g_sky.skies.clear();
    // The entries refer to nodes of the skies just freed, so the shared list must go with them.
    g_sky.objects.clear();
}

namespace {

// Counts, caps and the after-load rules of a parsed sky; path names the file in reports.
void finishRead(SkyFile* sky, const char* path) {
    sky->loaded = true;
    sky->timeCount = eaSize(&sky->data.times);
    const int clouds = eaSize(&sky->data.clouds);
    if (clouds > kSkyMaxClouds && path)
        ErrorFilenamef(path, "Sky file has %d clouds; only the first %d are used", clouds, kSkyMaxClouds);
    sky->cloudCount = std::min(clouds, kSkyMaxClouds);
    // Only the first sun block is consulted for moon lines; a file without one has a moon count of
    // 0.
    const int lines = eaSize(&sky->data.sun) ? eaSize(&sky->data.sun[0]->moonNames) : 0;
    if (lines > kSkyCelestials && path)
        ErrorFilenamef(path, "Sky file has %d MoonName lines; only the first %d are used", lines, kSkyCelestials);
    sky->moonCount = std::min(lines, kSkyCelestials);
    // This step and the next rewrite the keyframes in place, so they must run exactly once per
    // parse. A second pass would turn an alpha of 255, already reduced to 1, into 1/255.
    skyNormalizeScalesAlphas(sky);
    skyConvertKeys(sky);
}

}  // namespace

bool skyReadText(SkyFile* sky, const char* text) {
    skyClearFile(sky);
    // What was read before a fault stays.
    ParserReadText(text, fileTable(), &sky->data);
    finishRead(sky, nullptr);
    return true;
}

bool skyReadFile(SkyFile* sky, const char* path) {
    skyClearFile(sky);
    // Resetting these before the file is opened means a failed read leaves an empty sky, which
    // skyComputeState and skyUpdate pass over, and not the counts of an earlier read over cleared
    // data.
    sky->loaded = false;
    sky->timeCount = sky->cloudCount = sky->moonCount = 0;
    Tokenizer* tokenizer = tokenizerCreateFile(path, false);
    if (!tokenizer) {
        // Not worth stopping the client for: the sky stays empty and the map still draws.
        ErrorFilenamef(path, "This is not a valid sky file %s ", path);
        return false;
    }
    ParserReadTokenizer(tokenizer, fileTable(), &sky->data, reportUnknown);
    tokenizerDestroy(tokenizer);
    finishRead(sky, path);
    return true;
}

// Sums each body's alphas and scales over all keyframes to tell a value that was never given from
// a real 0. If the sum is 0, every keyframe gets 1. Otherwise zeros are kept: alphas of 0 and 255
// become 0 and 1, so the body fades between them. Scales are not divided.
void skyNormalizeScalesAlphas(SkyFile* sky) {
    const int n = eaSize(&sky->data.times);
    for (int s = 0; s < kSkyCelestials; ++s) {
        float alphas = 0, scales = 0;
        for (int k = 0; k < n; ++k) {
            alphas += sky->data.times[k]->alpha[s];
            scales += sky->data.times[k]->scale[s];
        }
        for (int k = 0; k < n; ++k) {
            SkyTime* t = sky->data.times[k];
            t->alpha[s] = alphas == 0 ? 1.0f : t->alpha[s] / 255.0f;
            if (scales == 0) t->scale[s] = 1.0f;
        }
    }
}

void skyColorSwap(const Vec3 in, Vec3 out) {
    const SceneSettings* scene = sceneSettings();
    copyVec3(out, in);
    if (!scene || eaSize(&scene->colorSwaps) == 0) return;
    // Colours brighter than 1 are brought down to the 0 to 1 range for the hue work and multiplied
    // back afterwards. For 2, 1, 0 the divisor is 2 and the swap sees 1, 0.5, 0. The floor of 1
    // keeps dark colours unscaled and rules out a division by zero.
    const float m = std::max({1.0f, in[0], in[1], in[2]});
    float rgb[3] = {in[0] / m, in[1] / m, in[2] / m}, hsv[3];
    rgbToHsv(rgb, hsv);
    for (int i = 0; i < eaSize(&scene->colorSwaps); ++i) {
        const SceneColorSwap* s = scene->colorSwaps[i];
        // A match range of 0 to 0 accepts any hue. Otherwise the lower bound is included and the
        // upper is not, so adjoining ranges never both match. The first swap that fits decides the
        // colour and ends the search.
        const bool any = s->matchHue[0] == 0 && s->matchHue[1] == 0;
        if (!any && !(hsv[0] >= s->matchHue[0] && hsv[0] < s->matchHue[1])) continue;
        // Starting from black turns the swap's hue, saturation and brightness into absolute values
        // instead of offsets to the incoming colour.
        if (s->reset) hsv[0] = hsv[1] = hsv[2] = 0;
        hsv[0] = std::fmod(hsv[0] + s->hue, 360.0f);
        if (hsv[0] < 0) hsv[0] += 360.0f;
        hsv[1] = std::clamp(hsv[1] + s->saturation, 0.0f, 1.0f);
        hsv[2] = std::clamp(hsv[2] + s->brightness, 0.0f, 1.0f);
        hsvToRgb(hsv, rgb);
        const float k = s->magnify != 0 ? m * s->magnify : m;
        for (int c = 0; c < 3; ++c) out[c] = rgb[c] * k;
        return;
    }
}

void skyConvertKeys(SkyFile* sky) {
    // The scene's percentages become fractions once per scene load, however many skies it names.
    SceneSettings* scene = sceneSettings();
    if (scene && !g_sky.swapsConverted) {
        for (int i = 0; i < eaSize(&scene->colorSwaps); ++i) {
            scene->colorSwaps[i]->saturation *= 0.01f;
            scene->colorSwaps[i]->brightness *= 0.01f;
        }
    }
    // Set even when there is no scene, and cleared again by skyLoadFiles. Without it each further
    // sky would shrink the swaps again: 50 percent becomes 0.5 for the first sky and would become
    // 0.005 for the second.
    g_sky.swapsConverted = true;
    const bool indoorKind = mapIsIndoorKind();
    for (int k = 0; k < eaSize(&sky->data.times); ++k) {
        SkyTime* t = sky->data.times[k];
        for (float* c : {t->fogColor, t->highFogColor, t->backgroundColor, t->ambient, t->diffuse, t->shadowColor}) {
            // Black is left alone, so a colour the file never gave is not tinted by a swap that
            // accepts any hue.
            if (allZero(c)) continue;
            // File colours count 256 as full, so 128 becomes 0.5. Only the six colours listed
            // above are converted; diffuseReverse and lightmapDiffuse keep their file units.
            Vec3 scaled = {c[0] / 256.0f, c[1] / 256.0f, c[2] / 256.0f};
            skyColorSwap(scaled, c);
        }
        t->shadowAlpha /= 256.0f;
        // A luminance of 0 means none was given, so it is derived from the diffuse and ambient
        // colours. They must already be fractions with swaps applied, which is why this follows
        // the colour loop.
        if (t->luminance == 0) t->luminance = luma(t->diffuse) + luma(t->ambient);
        else t->luminance /= 255.0f;
        const DofValues def = indoorKind ? DofValues{200, 0, 0.2f, 0.73f, 0.6f, 1200}
                                         : DofValues{400, 0, 0.2f, 0.73f, 0.6f, 2080};
        // Treats the six depth-of-field values as consecutive floats starting at focusDist, as
        // skyComputeState and dofUpdate also do. Adding or moving a member of DofValues affects
        // all three places.
        float* v = &t->dof.focusDist;
        const float* d = &def.focusDist;
        for (int i = 0; i < 6; ++i)
            if (v[i] == kSkyUnset) v[i] = d[i];
    }
}

// Despite its name this sets the flags to true, meaning that the next frame counts as the first:
// light, depth of field and luminance start at their targets instead of easing from old values.
void skyClearFirstFrameFlags() {
    g_sky.firstLight = g_sky.firstDof = g_sky.firstLuminance = g_sky.firstFog = true;
}

void skyLoadFiles(char** names) {
    skyFreeAll();
    gfxTreeInitSkyTree();
    skyClearFirstFrameFlags();
    g_sky.swapsConverted = false;
    g_haveLight = false;
    for (int i = 0; i < eaSize(&names); ++i) {
        auto* sky = new SkyFile{};
        // The sky joins the list before its file is looked for, so a missing file still takes up
        // its place. The fades select skies by index, and dropping one would shift all those after
        // it.
        g_sky.skies.push_back(sky);
        char path[512];
        std::snprintf(path, sizeof path, "scenes/skies/%s", names[i]);
        if (fileExists(path)) skyReadFile(sky, path);
        else ErrorFilenamef(path, "Scene file references missing sky file: %s", names[i]);
    }
    skyUpdate(true);
}

// ---- The clock ----

float skyTime() {
    return g_serverTimeValues.time;
}

void skySetTime(float hours) {
    g_serverTimeValues.time = wrap24(hours);
}

// The step is in thirtieths of a second and the result in hours. A step of 30 with a timescale of
// 60 adds 1800 / 108000, or one minute of sky time per real second, and passing midnight wraps to
// 0.
float skyAdvanceTime(float time, float step, float timescale) {
    return wrap24(time + step * timescale / kDayUnits);
}

void skySetAdjusters() {
    const int bump = (rdrFeaturesEnabled & kGfxFeatureBumpmaps) ? 1 : 0;
    // The values are rewritten only when bump mapping has been switched on or off since the last
    // call, so the per-frame call from skyUpdate is cheap.
    if (bump == g_sky.adjustersFor) return;
    g_sky.adjustersFor = bump;
    SkyAdjusters& a = g_sky.adjusters;
    if (bump) {
        a.playerAmbient = 2.75f, a.playerDiffuse = 0.52f, a.minPlayerAmbient = 0.12f, a.minPlayerDiffuse = 0.06f;
    } else {
        a.playerAmbient = 1.3f, a.playerDiffuse = 0.7f, a.minPlayerAmbient = 0.14f, a.minPlayerDiffuse = 0.1f;
    }
    a.minAmbient = 0.08f;
    a.minDiffuse = 0.05f;
    a.maxAmbient = a.maxDiffuse = a.maxPlayerAmbient = a.maxPlayerDiffuse = 1.0f;
}

void skySetServerFade(int sky1, int sky2, float weight) {
    g_sky.base = {sky1, sky2, weight};
}

void skySetVolumeFade(int sky1, int sky2, float weight, int pushDelta) {
    // The count never exceeds 1, so volumes do not nest: after two pushes a single pop already
    // returns to the base fade. A pop leaves the stored volume fade as it was, and only a push
    // replaces it.
    g_sky.volumeCount = std::clamp(g_sky.volumeCount + pushDelta, 0, 1);
    if (pushDelta > 0) g_sky.volume = {sky1, sky2, weight};
}

// Finds the keyframes on either side of t on a 24-hour circle. With keys at 6 and 18, a time of 20
// lies in the pair from 18 to 6: the span is 12 hours, 2 have passed, and the weight is 0.167. At
// 3 o'clock 9 hours have passed and it is 0.75. False only when the sky has no keyframes.
bool skyKeyPair(const SkyFile* sky, float t, int* from, int* to, float* weight) {
    const int n = eaSize(&sky->data.times);
    if (n == 0) return false;
    int i = n - 1;
    for (int k = 0; k < n; ++k) {
        const float a = wrap24(sky->data.times[k]->time), b = wrap24(sky->data.times[(k + 1) % n]->time);
        // When the later key is the smaller number the interval runs through midnight, so either
        // side of it fits. Two keys at the same hour form an empty interval that never fits; if
        // nothing fits, the last keyframe and its successor are used.
        const bool fits = b > a ? (a <= t && t < b) : b < a ? (t >= a || t < b) : false;
        if (fits) {
            i = k;
            break;
        }
    }
    *from = i;
    *to = (i + 1) % n;
    if (n < 2) {
        *weight = 1;
        return true;
    }
    const float a = wrap24(sky->data.times[*from]->time), b = wrap24(sky->data.times[*to]->time);
    const float span = wrap24(b - a);
    *weight = span == 0 ? 0.0f : std::clamp(wrap24(t - a) / span, 0.0f, 1.0f);
    return true;
}

// ---- Depth of field ----

void dofOverrideSet(int switchType, float focusDist, float focusValue, float nearDist, float farDist,
                    float durationSeconds) {
    DofOverride& o = g_sky.dof;
    // Type 0 holds the override at once, type 1 eases towards it. Any other type leaves the mode
    // as it is.
    if (switchType == 0) o.mode = 2;
    else if (switchType == 1) o.mode = 1;
    o.switchType = switchType;
    const DofValues& cur = sun_light.dof;
    // A value of -1 keeps what is on screen now, read from sun_light and not from a sky's own
    // state.
    o.values.focusDist = focusDist == -1 ? cur.focusDist : focusDist;
    o.values.focusValue = focusValue == -1 ? cur.focusValue : focusValue;
    o.values.nearDist = nearDist == -1 ? cur.nearDist : nearDist;
    o.values.farDist = farDist == -1 ? cur.farDist : farDist;
    o.values.nearValue = o.values.farValue = 1;
    // Seconds become thirtieths to match the frame step that counts them down: 2 seconds are
    // stored as 60. A duration of 0 means no time limit.
    o.duration = std::isfinite(durationSeconds) ? durationSeconds * 30.0f : 0.0f;
}

void dofOverrideEnd() {
    DofOverride& o = g_sky.dof;
    if (o.mode != 1 && o.mode != 2) return;
    o.mode = 0;
    o.switchType = 0;
    // The override is over, so the next dofUpdate starts straight from the keyframe values instead
    // of easing back.
    g_sky.firstDof = true;
}

// Moves one sky's depth of field on by a frame. Mode 0 eases towards the keyframes k, mode 1 eases
// towards the override, mode 2 holds it, and mode 3 marks one whose time ran out and falls back to
// 0 on the next call.
void dofUpdate(DofValues* c, const DofValues& k, float step) {
    DofOverride& o = g_sky.dof;
    // The share of the old value that is kept. As a power of the step it does not depend on the
    // frame rate: two steps of 1 keep 0.95 x 0.95 = 0.9025, the same as one step of 2.
    const float a = std::pow(0.95f, step);
    if (g_sky.firstDof) *c = k;
    float* cv = &c->focusDist;
    auto blendTo = [&](const DofValues& to) {
        const float* tv = &to.focusDist;
        for (int i = 0; i < 6; ++i) cv[i] = (1 - a) * tv[i] + a * cv[i];
    };
    switch (o.mode) {
    case 1: {
        blendTo(o.values);
        const float* ov = &o.values.focusDist;
        bool close = true;
        for (int i = 0; i < 6; ++i) close = close && std::fabs(cv[i] - ov[i]) <= 0.001f;
        if (close) o.mode = 2;
        // The time limit also runs during the easing. If it expires here, the override's exact
        // values are shown once and mode 3 replaces the mode 2 that may have been set just above.
        if (o.duration != 0) {
            o.duration -= step;
            if (o.duration <= 0) {
                *c = o.values;
                o.mode = 3;
            }
        }
        break;
    }
    case 2:
        *c = o.values;
        // Makes skyApplyState copy the held values straight into sun_light, so a type 0 override
        // appears as a cut and not through the light's easing.
        if (o.switchType == 0) g_sky.firstDof = true;
        if (o.duration != 0) {
            o.duration -= step;
            if (o.duration <= 0) {
                o.mode = o.switchType != 0 ? 3 : 0;
                g_sky.firstDof = true;
            }
        }
        break;
    default:
        o.mode = 0;
        blendTo(k);
        break;
    }
}

// ---- One sky ----

void skyComputeState(SkyFile* sky, bool rebuild) {
    // An empty sky keeps its state untouched, and skyUpdate gives it no weight. The check also
    // guarantees a keyframe pair below, so the result of skyKeyPair need not be tested.
    if (!sky->loaded || sky->timeCount == 0) return;
    const float step = frameTimeStep;
    const float t = skyTime();
    const float* eye = cam_info.mat[3];
    copyVec3(g_sky.eye, eye);
    SkyState& st = sky->state;
    if (rebuild || !g_sky.everUpdated) skyBuildObjects(sky, rebuild);
    st.objects.clear();
    int fi = 0, ti = 0;
    float w = 1;
    skyKeyPair(sky, t, &fi, &ti, &w);
    const SkyTime* from = sky->data.times[fi];
    const SkyTime* to = sky->data.times[ti];
    skyPlaceDomesAndClouds(sky, from, to, w, t, eye);
    skyComputeFog(sky, from, to, w, &st);
    SkyLight& L = st.light;
    lerp(L.backgroundColor, from->backgroundColor, to->backgroundColor, w, 3);
    skyPlaceCelestials(sky, from, to, w, t, eye);
    // Lamps: off inside the window, fading over an hour at either end.
    const SkySun* sun = eaSize(&sky->data.sun) ? sky->data.sun[0] : nullptr;
    const float lampStart = sun ? sun->lampLightTime[0] : 0, lampEnd = sun ? sun->lampLightTime[1] : 0;
    // f is how far the lamps are off. With a window from 6 to 18, the time 5.5 gives 0.5 and a
    // lamp value of 127.5, noon clamps to 1 and gives 0, 18.25 gives 0.75 and so 63.75, and 22
    // clamps to 0 and gives 255.
    float f = t <= lampEnd ? t - (lampStart - 1) : lampEnd + 1 - t;
    f = std::clamp(f, 0.0f, 1.0f);
    L.lamp = (1 - f) * 255.0f;
    L.lampByte = std::isfinite(L.lamp) ? int(std::lround(L.lamp)) & 0xff : 0;
    L.flags = sky->objects.sunFixed ? 1 : 0;
    lerp(L.shadowColor, from->shadowColor, to->shadowColor, w, 3);
    L.shadowColor[3] = (1 - w) * from->shadowAlpha + w * to->shadowAlpha;
    Vec3 A, D;
    lerp(A, from->ambient, to->ambient, w, 3);
    lerp(D, from->diffuse, to->diffuse, w, 3);
    // Luminance.
    const SceneSettings* scene = sceneSettings();
    float target = (1 - w) * from->luminance + w * to->luminance;
    // Inside a volume the keyframes' luminance gives way to the scene's indoor value, then to the
    // hook's, then to 1.4, with 0 meaning not given at each stage. A rebuild ignores the volume.
    if (!rebuild && cam_info.volume) {
        target = scene ? scene->indoorLuminance : 0;
        if (target == 0) target = VTR_CALL_HOOK(g_hooks, volumeLuminance);
        if (target == 0) target = 1.4f;
    }
    if (g_sky.firstLuminance) L.luminance = target;
    else {
        // Eases from this sky's own luminance of the last frame, so the state must persist between
        // frames; at a step of 1 a tenth of the gap closes. The depth of field below depends on
        // the old state in the same way.
        const float p = std::pow(0.9f, step);
        L.luminance = (1 - p) * target + p * L.luminance;
    }
    DofValues dofTarget;
    lerp(&dofTarget.focusDist, &from->dof.focusDist, &to->dof.focusDist, w, 6);
    dofUpdate(&L.dof, dofTarget, step);
    const SkyAdjusters& adj = g_sky.adjusters;
    for (int c = 0; c < 3; ++c) {
        L.ambient[c] = A[c] * kSkyLightScale;
        L.diffuse[c] = D[c] * kSkyLightScale;
        L.playerAmbient[c] = adj.playerAmbient * A[c] * kSkyLightScale;
        L.playerDiffuse[c] = adj.playerDiffuse * D[c] * kSkyLightScale;
    }
    L.ambient[3] = L.diffuse[3] = L.playerAmbient[3] = L.playerDiffuse[3] = 1;
    if (scene) {
        L.bloomWeight = scene->bloomWeight;
        L.toneMapWeight = scene->toneMapWeight;
        L.desaturate = scene->desaturate;
        L.scaleSpecularity = scene->scaleSpecularity;
    }
    // The limits apply to the scaled colours, so they must follow the scaling above and precede
    // the sum below, which is then made of the clamped values.
    if (!sky->data.ignoreLightClamping) {
        clampColor(L.ambient, adj.minAmbient, adj.maxAmbient);
        clampColor(L.playerAmbient, adj.minPlayerAmbient, adj.maxPlayerAmbient);
        clampColor(L.diffuse, adj.minDiffuse, adj.maxDiffuse);
        clampColor(L.playerDiffuse, adj.minPlayerDiffuse, adj.maxPlayerDiffuse);
    }
    for (int c = 0; c < 3; ++c) L.ambientPlusDiffuse[c] = L.diffuse[c] + L.ambient[c];
    L.ambientPlusDiffuse[3] = 1;
}

void skyBlendStates(const SkyState& a, const SkyState& b, float weight, SkyState* out) {
    // Working in a local state lets out be one of the two inputs.
    SkyState r;
    lerp(r.fogDist, a.fogDist, b.fogDist, weight, 2);
    lerp(r.fogColor, a.fogColor, b.fogColor, weight, 3);
    r.fogSet = b.fogSet | a.fogSet;
    lerpLight(&r.light, a.light, b.light, weight);
    // Objects of both skies are appended with their share of the weight, so one present in both is
    // listed twice. skySortObjectAlphas must add them up afterwards: at weight 0.25 two full
    // alphas become 0.75 and 0.25, and together 1.
    for (const SkyObjectEntry& e : a.objects) r.objects.push_back({e.node, e.alpha * (1 - weight), e.exact});
    for (const SkyObjectEntry& e : b.objects) r.objects.push_back({e.node, e.alpha * weight, e.exact});
    *out = std::move(r);
}

void skySortObjectAlphas(std::vector<SkyObjectEntry>* list) {
    std::stable_sort(list->begin(), list->end(), lessObject);
    // Equal objects are neighbours after the sort. Going from the back folds a run of several into
    // its first entry, which keeps its own node and exact mark.
    for (size_t i = list->size(); i-- > 1;) {
        if (!sameObject((*list)[i - 1], (*list)[i])) continue;
        (*list)[i - 1].alpha += (*list)[i].alpha;
        list->erase(list->begin() + long(i));
    }
}

void skyApplyState(const SkyState& s) {
    const float step = frameTimeStep;
    const SceneSettings* scene = sceneSettings();
    const float rate = scene ? scene->skyFadeRate : 0.02f;
    // The share of the old light kept in this frame. At a rate of 0.02 a step of 1 keeps 0.98 and
    // a step of 2 keeps 0.9604, so fades take equally long at any frame rate. The clamp keeps a
    // rate outside 0 to 1 from making the light overshoot or grow.
    const float r = std::pow(std::clamp(1 - rate, 0.0f, 1.0f), step);
    if (g_sky.firstLight) sun_light = s.light;
    else lerpLight(&sun_light, s.light, sun_light, r);
    // Must follow the light's blend, which has just eased these values along with all the others.
    if (g_sky.firstDof) sun_light.dof = s.light.dof;
    fogApplyState(s, step);
    mergeObjectAlphas(s.objects, r);
    for (const SkyObjectEntry& e : g_sky.objects) skySetObjectAlpha(e.node, skyAlphaByte(e.alpha));
    g_haveLight = true;
    skyDebugDisplay();
}

void skyUpdate(bool rebuild) {
    SkyGlobals& g = g_sky;
    // A cut scene whose focus the server ended takes a running depth-of-field override with it.
    const int focus = cutsceneState() ? cutsceneState()->focus.state : 0;
    if (g.cutsceneFocus != 0 && focus == 0) dofOverrideEnd();
    g.cutsceneFocus = focus;
    if (VTR_HOOK_INSTALLED(g_hooks, volumeFadeCount) && g_hooks.volumeFadeCount() <= 0) g.volumeCount = 0;
    g.volumeCount = std::clamp(g.volumeCount, 0, 1);
    // While a volume is active its fade replaces the server's altogether; the two are not mixed.
    const SkyFade fade = g.volumeCount ? g.volume : g.base;
    if (!g.everUpdated) {
        gfxTreeInitSkyTree();
        skyClearFirstFrameFlags();
        // At stage 1 the first update is not a full rebuild, yet skyComputeState still builds the
        // objects because everUpdated is false until after the loop.
        if (VTR_HOOK_INSTALLED(g_hooks, lwcStage) && g_hooks.lwcStage() == 1) rebuild = false;
    }
    skySetTime(skyAdvanceTime(skyTime(), frameTimeStep, g_serverTimeValues.timescale));
    skySetAdjusters();
    if (rebuild) g.objects.clear();
    for (SkyFile* sky : g.skies) {
        skyComputeState(sky, rebuild);
        // After a rebuild the shared list holds the objects of all skies, not just the chosen
        // ones. Those of the other skies then go unmatched in mergeObjectAlphas and are faded out
        // there.
        if (rebuild) g.objects.insert(g.objects.end(), sky->state.objects.begin(), sky->state.objects.end());
    }
    g.everUpdated = true;
    const int n = int(g.skies.size());
    if (n == 0) return;
    // The server's and the volumes' indexes are outside input: out of range means sky 0.
    auto index = [n](int i) { return i >= 0 && i < n ? i : 0; };
    const int a = index(fade.sky1), b = index(fade.sky2);
    float weight = std::isfinite(fade.weight) ? std::clamp(fade.weight, 0.0f, 1.0f) : 0.0f;
    const SkyFile* s1 = g.skies[size_t(a)];
    const SkyFile* s2 = g.skies[size_t(b)];
    // An empty sky contributes nothing.
    const bool have1 = s1->loaded && s1->timeCount, have2 = s2->loaded && s2->timeCount;
    if (!have1 && !have2) return;
    // If one of the two skies is empty, the weight moves entirely to the other, so the picture
    // does not fade towards nothing.
    if (!have2) weight = 0;
    if (!have1) weight = 1;
    if (a == b || weight == 0) {
        // Works on a copy, because merging duplicates would otherwise alter the sky's own object
        // list.
        SkyState st = s1->state;
        skySortObjectAlphas(&st.objects);
        skyApplyState(st);
    } else if (weight == 1) {
        SkyState st = s2->state;
        skySortObjectAlphas(&st.objects);
        skyApplyState(st);
    } else {
        SkyState st;
        skyBlendStates(s1->state, s2->state, weight, &st);
        skySortObjectAlphas(&st.objects);
        skyApplyState(st);
    }
    // Reached only when a sky was applied. The earlier returns leave the flags set, so the first
    // real light after an empty spell still appears at once.
    g.firstLight = g.firstDof = g.firstLuminance = g.firstFog = false;
    skyHandToRenderer();
}

// ---- Saved light ----

void skyLightPush() {
    // A save beyond the four slots is reported and stores nothing, leaving the depth unchanged.
    if (g_lightDepth >= kLightStackSize) {
        ErrorFilenamef("sky", "Light saved %d times without a restore", g_lightDepth + 1);
        return;
    }
    g_lightStack[g_lightDepth++] = sun_light;
}

void skyLightPop() {
    if (g_lightDepth == 0) return;
    sun_light = g_lightStack[--g_lightDepth];
    // Restoring sun_light alone would leave the renderer drawing with the light used since the
    // save.
    skyHandToRenderer();
}

int skyLightDepth() {
    return g_lightDepth;
}

// ---- The renderer's copy ----

void skyHandToRenderer() {
    // Until a sky has been applied after a load, the renderer keeps the light it has.
    if (!g_haveLight) return;
    RdrSceneLight& r = rdrSceneLight();
    const SkyLight& s = sun_light;
    std::memcpy(r.diffuse, s.diffuse, sizeof r.diffuse);
    std::memcpy(r.ambient, s.ambient, sizeof r.ambient);
    std::memcpy(r.playerAmbient, s.playerAmbient, sizeof r.playerAmbient);
    std::memcpy(r.playerDiffuse, s.playerDiffuse, sizeof r.playerDiffuse);
    std::memcpy(r.color4, s.ambientPlusDiffuse, sizeof r.color4);
    r.luminance = s.luminance;
    r.bloomAmount = s.bloomWeight;
    r.tonemapAmount = s.toneMapWeight;
    r.desaturation = s.desaturate;
    std::memcpy(r.direction, s.direction, sizeof r.direction);
    // Set after the copy, so the fourth component is 0 whatever the copy put there.
    r.direction[3] = 0;
    r.flags = uint32_t(s.flags);
    r.scale = s.scaleSpecularity;
    copyVec3(r.position, s.position);
    r.night = s.lamp;
    std::memcpy(r.shadowColor, s.shadowColor, sizeof r.shadowColor);
    r.dofFocusDistance = s.dof.focusDist;
    r.dofFocusValue = s.dof.focusValue;
    r.dofNearValue = s.dof.nearValue;
    r.dofNearDistance = s.dof.nearDist;
    r.dofFarValue = s.dof.farValue;
    r.dofFarDistance = s.dof.farDist;
}

bool skyHasLight() {
    return g_haveLight;
}

// ---- Debug display ----

void skyDebugDisplay() {
    const int mode = g_gameVars.lightdebug;
    if (!mode) return;
    // Mode 1 prints the scaled floats, mode 2 decimal bytes and any other non-zero mode a hex
    // colour. Only the byte forms are clamped to 0 to 255.
    auto colour = [mode](const float* c, float scale, char* out, size_t size) {
        if (mode == 1) std::snprintf(out, size, "%f %f %f", double(c[0] * scale), double(c[1] * scale), double(c[2] * scale));
        else {
            int b[3];
            for (int i = 0; i < 3; ++i) b[i] = std::clamp(int(c[i] * scale), 0, 255);
            if (mode == 2) std::snprintf(out, size, "%3d %3d %3d", b[0], b[1], b[2]);
            else std::snprintf(out, size, "#%02X%02X%02X", b[0], b[1], b[2]);
        }
    };
    const SkyAdjusters& a = g_sky.adjusters;
    int row = 2;
    xyprintf(2, row++, "Time %f", double(skyTime()));
    xyprintf(2, row++, "Adjusters");
    xyprintfcolor(2, row++, 255, 255, 0, "    playerAmbientAdjuster  %f", double(a.playerAmbient));
    xyprintfcolor(2, row++, 255, 255, 0, "    playerDiffuseAdjuster  %f", double(a.playerDiffuse));
    xyprintfcolor(2, row++, 255, 255, 0, "    MINIMUM_AMBIENT        %f", double(a.minAmbient));
    xyprintfcolor(2, row++, 255, 255, 0, "    MINIMUM_DIFFUSE        %f", double(a.minDiffuse));
    xyprintfcolor(2, row++, 255, 255, 0, "    MINIMUM_PLAYER_AMBIENT %f", double(a.minPlayerAmbient));
    xyprintfcolor(2, row++, 255, 255, 0, "    MINIMUM_PLAYER_DIFFUSE %f", double(a.minPlayerDiffuse));
    static const char* const kModes[] = {"Base", "Volume Override"};
    xyprintf(2, row++, "Current Light %s", kModes[g_sky.volumeCount ? 1 : 0]);
    const float k = 1036.1904f;
    char text[64];
    colour(sun_light.ambient, k, text, sizeof text);
    xyprintf(2, row++, "    ambient       %s", text);
    colour(sun_light.diffuse, k, text, sizeof text);
    xyprintf(2, row++, "    diffuse       %s", text);
    // Dividing by the adjuster undoes the factor applied in skyComputeState, so the player's
    // colours can be compared with the ambient and diffuse lines above. A zero adjuster falls back
    // to the plain scale.
    colour(sun_light.playerAmbient, a.playerAmbient ? k / a.playerAmbient : k, text, sizeof text);
    xyprintf(2, row++, "    playerAmbient %s", text);
    colour(sun_light.playerDiffuse, a.playerDiffuse ? k / a.playerDiffuse : k, text, sizeof text);
    xyprintf(2, row++, "    playerDiffuse %s", text);
    xyprintf(2, row++, "Light Position/Direction");
    const SkyLight& s = sun_light;
    xyprintf(2, row++, "    position      %f %f %f", double(s.position[0]), double(s.position[1]), double(s.position[2]));
    xyprintf(2, row++, "    direction     %f %f %f", double(s.direction[0]), double(s.direction[1]), double(s.direction[2]));
    xyprintf(2, row++, "    direction_in_vs %f %f %f", double(s.directionInView[0]), double(s.directionInView[1]),
             double(s.directionInView[2]));
    const FogGlobals& fog = fogGlobals();
    xyprintf(2, row++, "Fog Values %s", fog.haveFog ? "" : "(none)");
    colour(s.fogColor, 256, text, sizeof text);
    xyprintf(2, row++, "    final      %f %f  %s", double(s.fogDist[0]), double(s.fogDist[1]), text);
    colour(fog.applied.color, 256, text, sizeof text);
    xyprintf(2, row++, "    curr       %f %f  %s", double(fog.applied.nearDist), double(fog.applied.farDist), text);
    xyprintf(2, row++, "Rendering Effects Values");
    xyprintf(2, row++, "    luminance  %f", double(s.luminance));
    const DofValues& d = s.dof;
    xyprintf(2, row++, "    DOF        focus: %0.3f @ %1.2f  near: %0.3f @ %0.3f   far: %0.3f @ %1.2f", double(d.focusDist),
             double(d.focusValue), double(d.nearDist), double(d.nearValue), double(d.farDist), double(d.farValue));
    xyprintf(2, row++, "Sky Fade Values");
    xyprintf(2, row++, "    Base:                      Sky1 %d    Sky2 %d   Weight %f", g_sky.base.sky1, g_sky.base.sky2,
             double(g_sky.base.weight));
    xyprintf(2, row++, "    Volume Overrde: On/Off %d   Sky1 %d    Sky2 %d   Weight %f", g_sky.volumeCount, g_sky.volume.sky1,
             g_sky.volume.sky2, double(g_sky.volume.weight));
}

void skyResetForTests() {
    // Comes first because resetting g_sky discards the list that holds the pointers to the skies.
    skyFreeAll();
    g_sky = SkyGlobals{};
    sun_light = SkyLight{};
    g_lightDepth = 0;
    g_haveLight = false;
    fogResetForTests();
}
