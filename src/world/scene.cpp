// The scene file: its parse tables, loading with its defaults and after-rules, reloading, and
// the render thread's copy.
#include "world/scene.h"
#include "core/standin.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "app/clienterror.h"
#include "app/services.h"
#include "core/earray.h"
#include "file/conprint.h"
#include "file/file.h"
#include "file/fileutil.h"
#include "file/foldercache.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"
#include "textparser/tokenizer.h"
#include "world/worldservices.h"

namespace {

// Parses a scene's text through tables that map each key to a struct field, then keeps the result
// in one shared settings object. A load resets that object to defaults, reads the text over them,
// adjusts units and drops incomplete swaps, then records the file name and sends a copy to the
// render queue. That order matters, because the later steps recognise a value the text did not
// give by the mark or zero the defaults left. A change on disk repeats the same load with the
// recorded name, then has the swaps applied again.
constexpr uint32_t kString = TOK_FIXEDSTRING | INDIRECT;
constexpr uint32_t kStringList = TOK_FIXEDSTRING | INDIRECT | EARRAY;
constexpr uint32_t kStructList = TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY;
constexpr uint32_t kInt = TOK_INT;
constexpr uint32_t kF32 = TOK_F32;
constexpr uint32_t kF32s = TOK_F32 | FIXED_ARRAY;
// Divides indoorLuminance as well as the colours, so 255 in the text becomes 1 and 51 becomes 0.2.
constexpr float kColorScale = 255.0f;

// The one live scene, rewritten in place by each load. Its address stays valid, but the strings
// and lists it points to do not outlive the next load.
SceneSettings g_scene;
// The file that was actually chosen, which is the default scene when the requested one is missing.
// Empty turns reloading off.
char g_fileName[kSceneFileNameSize];
// Set once the folder callback is registered. Reloads come back through sceneLoad, which would
// otherwise register it again each time.
bool g_watching;

int reportUnknown(Tokenizer* tokenizer, const char*, void*) {
    return parserUnrecognizedToken(tokenizer);
}

// False when the file cannot be read as text at all.
bool readFile(const char* path, SceneSettings* scene) {
    // The return value tells whether the text could be opened, not whether its content was
    // understood. Unknown keys go to reportUnknown during the parse and do not make it false.
    Tokenizer* tokenizer = tokenizerCreateFile(path, false);
    if (!tokenizer) return false;
    ParserReadTokenizer(tokenizer, ParseSceneSettings, scene, reportUnknown);
    tokenizerDestroy(tokenizer);
    return true;
}

// A colour given 0..255 becomes 0..1; one that was not given keeps the mark that says so.
void scaleColor(Vec3 c) {
    // The first component alone carries the mark, so it must be tested before scaling; a divided
    // mark would no longer compare equal to kSceneUnset.
    if (c[0] == kSceneUnset) return;
    scaleVec3(c, 1 / kColorScale, c);
}

// Null (key absent) and the empty string both count as unnamed.
bool named(const char* text) {
    return text && *text;
}

// Drops, last to first, the swaps without both names.
void dropHalfNamed(SceneSwap*** list, const char* path, const char* message) {
    // Removing entry i can disturb only positions from i on, which have already been checked.
    // Counting upwards could skip the entry that moves into the gap.
    for (int i = eaSize(list) - 1; i >= 0; --i) {
        SceneSwap* swap = (*list)[i];
        if (named(swap->source) && named(swap->dest)) continue;
        ErrorFilenamef(path, "%s", message);
        // eaRemove hands back the entry it takes out of the list, and the same table that parsed
        // it then frees it with its strings.
        StructDestroy(ParseSceneSwap, eaRemove(list, i));
    }
}

// The pattern covers every text file in the scenes folder, so the path given here need not be the
// loaded scene.
void onSceneFileChanged(const char* path, int) {
    sceneReloadOnChange(path);
}

}  // namespace

// Shared by the texture and material swap lists, and by StructDestroy when an entry is dropped.
const ParseTableRow ParseSceneSwap[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"Source", kString, offsetof(SceneSwap, source), 0, nullptr, 0},
    {"Dest", kString, offsetof(SceneSwap, dest), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

// The fourth column is the element count for a fixed array: 2 for MatchHue, and 3 for the vectors
// of the scene table.
const ParseTableRow ParseSceneColorSwap[] = {
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"MatchHue", kF32s, offsetof(SceneColorSwap, matchHue), 2, nullptr, 0},
    {"Hue", kF32, offsetof(SceneColorSwap, hue), 0, nullptr, 0},
    {"Saturation", kF32, offsetof(SceneColorSwap, saturation), 0, nullptr, 0},
    {"Brightness", kF32, offsetof(SceneColorSwap, brightness), 0, nullptr, 0},
    {"Magnify", kF32, offsetof(SceneColorSwap, magnify), 0, nullptr, 0},
    {"Reset", TOK_BOOLFLAG, offsetof(SceneColorSwap, reset), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

#define SCENE_F32(key, field) \
    { key, kF32, offsetof(SceneSettings, field), 0, nullptr, 0 }
#define SCENE_INT(key, field) \
    { key, kInt, offsetof(SceneSettings, field), 0, nullptr, 0 }
#define SCENE_VEC3(key, field) \
    { key, kF32s, offsetof(SceneSettings, field), 3, nullptr, 0 }

// Without brace rows, the keys stand at the top level of the file. For a struct list the fourth
// column is the entry size and the fifth its table. The table also drives clearing, so a string or
// list field added to SceneSettings needs a row here, or its memory is lost at the next reset.
const ParseTableRow ParseSceneSettings[] = {
    {"CubeMap", kString, offsetof(SceneSettings, cubeMap), 0, nullptr, 0},
    {"Sky", kStringList, offsetof(SceneSettings, sky), 0, nullptr, 0},
    SCENE_INT("ClipFoggedGeometry", clipFoggedGeometry),
    SCENE_F32("FogRampColor", fogRampColor),
    SCENE_F32("FogRampDistance", fogRampDistance),
    SCENE_F32("ScaleSpecularity", scaleSpecularity),
    {"TexSwap", kStructList, offsetof(SceneSettings, texSwaps), sizeof(SceneSwap), ParseSceneSwap,
     0},
    {"MaterialSwap", kStructList, offsetof(SceneSettings, materialSwaps), sizeof(SceneSwap),
     ParseSceneSwap, 0},
    {"ColorSwap", kStructList, offsetof(SceneSettings, colorSwaps), sizeof(SceneColorSwap),
     ParseSceneColorSwap, 0},
    SCENE_F32("MaxHeight", maxHeight),
    SCENE_F32("MinHeight", minHeight),
    SCENE_F32("FallingDamagePercent", fallingDamagePercent),
    SCENE_VEC3("FogColor", fogColor),
    SCENE_VEC3("AmbientColor", ambientColor),
    SCENE_F32("FogNear", fogNear),
    SCENE_F32("FogFar", fogFar),
    SCENE_VEC3("CharacterMinAmbient", characterMinAmbient),
    SCENE_VEC3("CharacterAmbientScale", characterAmbientScale),
    SCENE_INT("ColorFogNodes", colorFogNodes),
    SCENE_INT("DoNotOverrideFogNodes", doNotOverrideFogNodes),
    SCENE_F32("ToneMapWeight", toneMapWeight),
    SCENE_F32("BloomWeight", bloomWeight),
    SCENE_F32("Desaturate", desaturate),
    SCENE_F32("IndoorLuminance", indoorLuminance),
    SCENE_INT("StippleFadeMode", stippleFadeMode),
    SCENE_F32("SkyFadeRate", skyFadeRate),
    SCENE_F32("AmbientOcclusionWeight", ambientOcclusionWeight),
    SCENE_INT("ShadowMaps_Off", shadowMapsOff),
    SCENE_F32("ShadowMaps_ModulationClamp_ambient", shadowMapsModulationClampAmbient),
    SCENE_F32("ShadowMaps_ModulationClamp_diffuse", shadowMapsModulationClampDiffuse),
    SCENE_F32("ShadowMaps_ModulationClamp_specular", shadowMapsModulationClampSpecular),
    SCENE_F32("ShadowMaps_ModulationClamp_vertex_lit", shadowMapsModulationClampVertexLit),
    SCENE_F32("ShadowMaps_ModulationClamp_NdotL_rolloff", shadowMapsModulationClampNdotLRolloff),
    SCENE_F32("ShadowMaps_LastCascadeFade", shadowMapsLastCascadeFade),
    SCENE_F32("ShadowMaps_Distance", shadowMapsDistance),
    SCENE_F32("ShadowMaps_SplitLambda", shadowMapsSplitLambda),
    SCENE_F32("ShadowMaps_MaxSunAngleDegrees", shadowMapsMaxSunAngleDegrees),
    {},
};

#undef SCENE_F32
#undef SCENE_INT
#undef SCENE_VEC3

SceneSettings* sceneSettings() {
    return &g_scene;
}
const char* sceneFileName() {
    return g_fileName;
}

void sceneSetDefaults(SceneSettings* s) {
    // Must come before the memset, which would wipe the pointers to the strings and lists still to
    // be released. It also means s must already be zeroed or hold an earlier scene, never
    // uninitialised memory.
    StructClearFields(ParseSceneSettings, s);
    std::memset(s, 0, sizeof *s);
    s->fogRampColor = 0.02f;
    s->fogRampDistance = 25.0f;
    s->scaleSpecularity = 1.0f;
    s->fallingDamagePercent = 1.0f;
    // Marking the first component is enough for scaleColor; the other two stay 0.
    s->fogColor[0] = kSceneUnset;
    s->ambientColor[0] = kSceneUnset;
    s->fogNear = kSceneUnset;
    s->fogFar = kSceneUnset;
    s->characterMinAmbient[0] = kSceneUnset;
    s->characterAmbientScale[0] = kSceneUnset;
    s->toneMapWeight = 1.0f;
    s->bloomWeight = 1.0f;
    s->skyFadeRate = 0.02f;
    s->ambientOcclusionWeight = 1.0f;
    float* shadow[] = {&s->shadowMapsModulationClampAmbient,
                       &s->shadowMapsModulationClampDiffuse,
                       &s->shadowMapsModulationClampSpecular,
                       &s->shadowMapsModulationClampVertexLit,
                       &s->shadowMapsModulationClampNdotLRolloff,
                       &s->shadowMapsLastCascadeFade,
                       &s->shadowMapsDistance,
                       &s->shadowMapsSplitLambda,
                       &s->shadowMapsMaxSunAngleDegrees};
    for (float* f : shadow)
        *f = kSceneShadowUnset;
}

// Null forgets the file name but leaves the current settings as they are and sends nothing to the
// renderer.
void sceneLoad(const char* fileName) {
    if (!fileName) {
        g_fileName[0] = 0;
        return;
    }
    // The name may be the current one, which this load rewrites.
    char path[kSceneFileNameSize];
    std::snprintf(path, sizeof path, "%s", fileName);
    // A missing file replaces path itself, so the default scene is also the name stored and
    // reloaded later, unlike a file that exists but cannot be read.
    if (!fileExists(path)) {
        ErrorFilenamef(path, "Map references missing scene file: %s", path);
        std::snprintf(path, sizeof path, "%s", kSceneDefaultFile);
    }
    SceneSettings* s = &g_scene;
    sceneSetDefaults(s);
    if (!readFile(path, s)) {
        // A scene is no reason to stop the client: the default scene stands in, or failing that
        // the defaults alone. The name stays, so that the fixed file is read at its next change.
        ErrorFilenamef(path, "This is not a valid scene file %s ", path);
        // The comparison avoids a second attempt at the default file when that is the one that
        // just failed.
        if (std::strcmp(path, kSceneDefaultFile) != 0 && fileExists(kSceneDefaultFile)) {
            sceneSetDefaults(s);
            if (!readFile(kSceneDefaultFile, s)) sceneSetDefaults(s);
        }
    }

    // Zero is what the defaults leave, so a MaxHeight of 0 written in the file is replaced too.
    if (s->maxHeight == 0) s->maxHeight = kSceneDefaultMaxHeight;
    // No unset mark here: an absent value is 0 and stays 0.
    s->indoorLuminance /= kColorScale;
    scaleColor(s->ambientColor);
    scaleColor(s->fogColor);
    scaleColor(s->characterMinAmbient);

    if (eaSize(&s->sky) == 0)
        ErrorFilenamef(path, "Scene file references no sky files.");
    else if (VTR_HOOK_INSTALLED(worldSvcGraphics(), skyLoad))
        worldSvcGraphics().skyLoad(s->sky);

    dropHalfNamed(&s->materialSwaps, path,
                  "MaterialSwap is missing either a source or destination material name.");
    dropHalfNamed(&s->texSwaps, path,
                  "TexSwap is missing either a source or destination material name.");

    // Stored after the reads, from the local copy, since fileName may point into this very buffer.
    std::snprintf(g_fileName, sizeof g_fileName, "%s", path);
    if (!g_watching && FolderCacheGetMode() != kPigModeFileSystem) {
        FolderCacheSetCallback(kFolderCacheReasonUpdated, "scenes/*.txt", onSceneFileChanged);
        g_watching = true;
    }
    sceneSendToRenderer();
}

// Reloads the current scene whichever file changed; path serves just for the wait and the log.
void sceneReloadOnChange(const char* path) {
    if (!g_fileName[0]) return;
    if (path) fileWaitForExclusiveAccess(path);
    errorLogFileReload(path);
    sceneLoad(g_fileName);
    // The load has replaced the swap lists, so the swaps are applied again from the new ones,
    // after sceneLoad and before the sceneReloaded hook.
    VTR_CALL_HOOK(worldSvcTextures(), applySwaps);
    VTR_CALL_HOOK(worldSvcGraphics(), applyWorldTexSwaps);
    VTR_CALL_HOOK(worldSvcGraphics(), sceneReloaded);
    clientErrorf("Scene file reloaded");
}

void sceneSendToRenderer() {
    const RenderQueueServices& rq = svcRenderQueue();
    // Without a render queue the settings simply stay in g_scene.
    if (!rq.exists()) return;
    // The render thread reads only the numbers; the texts and lists stay the main thread's, which
    // frees them at the next load, so the copy carries none of their pointers.
    SceneSettings copy = g_scene;
    copy.cubeMap = nullptr;
    copy.sky = nullptr;
    copy.texSwaps = nullptr;
    copy.materialSwaps = nullptr;
    copy.colorSwaps = nullptr;
    rq.send(kRenderCmdSetScene, &copy, int(sizeof copy));
}

void sceneResetForTests() {
    sceneSetDefaults(&g_scene);
    g_fileName[0] = 0;
    // Lets the next load register the folder callback again.
    g_watching = false;
}
