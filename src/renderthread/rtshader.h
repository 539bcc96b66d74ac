// The shader manager: turns one vertex or fragment program file into a loaded GPU program in a
// numbered slot, through the assembly path (the program's own preprocessor, then the GL) or the
// Cg path (the Cg layer, with the compiled-program cache keyed by MD5 digests). A program that
// fails is reported with its failing line and replaced by the error program of its kind.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

struct CgContext;
struct CgProgram;

inline constexpr int kShaderMaxDefines = 64;
inline constexpr int kShaderMaxMacros = 64;
inline constexpr int kShaderMaxMacroParams = 8;
inline constexpr int kShaderBuildTextSize = 2048;
inline constexpr int kShaderKindFragment = 0;
inline constexpr int kShaderKindVertex = 1;
inline constexpr int kShaderLoadCg = 0x1;
inline constexpr int kShaderLoadSkinned = 0x2;

// The console options and settings the loads read: plain words the main thread writes (each
// takes effect at the next load) and the feature words the sets narrow.
inline constexpr int32_t kRtShaderOptionOff = 0;
inline constexpr int32_t kRtShaderOptionOn = 1;

struct RtShaderOptions {
    // The console variables, each aimed at the shell's variable once installed.
    const int32_t* shaderCache = &kRtShaderOptionOn;
    const int32_t* writeProcessedShaders = &kRtShaderOptionOff;
    const int32_t* nvPerfShaders = &kRtShaderOptionOff;
    const int32_t* shaderInitLogging = &kRtShaderOptionOff;
    const int32_t* cgSaveShaderListing = &kRtShaderOptionOff;
    const int32_t* shaderTest = &kRtShaderOptionOff;  // 1-14 debug views; 7 "WHICH_SHADER" tints each blend mode
    // Written by the main thread's commands while the render thread may read them.
    std::atomic<int> dxt5nmNormalMaps{0};
    std::atomic<int> debugChannel{0};  // 1-4 lighting channels, 5-6 one texture layer
    // The shadow shader quality (the shared shadow-map settings' shaderSelect once installed):
    // 2 PCF 2x2, 3 PCF 4x4, 4 the run-time tweakable variant.
    const int32_t* shadowMapFiltering = &kRtShaderOptionOff;
    int perfTestInstructions = 0; // non-zero: fragment programs are the synthetic test program
    std::string debugDefines;     // further blank-separated names every program sees
    uint32_t* featuresAllowed = nullptr;  // null: a word of the render thread's own
    uint32_t* featuresEnabled = nullptr;
};
RtShaderOptions& rtShaderOptions();
// The debug defines of the current debug settings, blank-separated.
std::string shaderDebugDefines();
uint32_t& rtFeaturesAllowed();
uint32_t& rtFeaturesEnabled();

inline constexpr uint32_t kRtFeatureWater = 0x1;
inline constexpr uint32_t kRtFeatureBloom = 0x2;
inline constexpr uint32_t kRtFeatureTonemap = 0x4;
inline constexpr uint32_t kRtFeatureMultitex = 0x8;
inline constexpr uint32_t kRtFeatureMultitexDual = 0x10;
inline constexpr uint32_t kRtFeatureHqBump = 0x20;
inline constexpr uint32_t kRtFeatureMultitexHqBump = 0x40;
inline constexpr uint32_t kRtFeatureFpRender = 0x80;
inline constexpr uint32_t kRtFeatureDof = 0x200;
inline constexpr uint32_t kRtFeatureDesaturate = 0x1000;
inline constexpr uint32_t kRtFeatureAmbient = 0x2000;
inline constexpr uint32_t kRtFeatureCubemap = 0x4000;
inline constexpr uint32_t kRtFeatureShadowmap = 0x8000;

// The build descriptor of one Cg load (the texts the cache key is made of).
struct CgBuildInfo {
    uint32_t handle = 0;
    std::string hints[2];
    int hintCount = 0;
    const char* args[96] = {};
    int argCount = 0;
    uint8_t sourceDigest[16] = {};
    char buildText[kShaderBuildTextSize] = "";
    int buildTextLength = 0;
    uint8_t buildDigest[16] = {};
    std::string cachePath;
    std::string argStore[96];  // the option texts args points at
};

// ---- Defines and the assembly preprocessors
void shaderAddDefine(const char* name);
void shaderAddDefines(const char* text);
bool shaderHasDefine(const char* name);
// Builds the "Defines" report text, then empties the define set and the macro table.
void resetPreprocess();
int shaderDefineCount();
const char* shaderDefineAt(int index);
// The conditional blocks (mode 0 at the top); dropped lines get "#" over their first character.
void shaderPreProcessIfDefs(std::string* text, const char* path);
void shaderPreProcessMacros(std::string* text);
void shaderPreProcessIncludes(const char* path, std::string* text, const char* folder);

// Shader files by game path: the override folder when set, else the data folders. Tests and
// fuzz targets put a reader of their own in (null: back to the files).
using ShaderFileReader = bool (*)(const char* path, std::string* out);
void shaderSetFileReader(ShaderFileReader reader);
bool shaderReadFile(const char* path, std::string* out);

// ---- Paths and the cache
// The first root whose file exists (override folder, then the game data); answers the root.
int shaderResolvePath(const char* path, char* out, int size);
// The cache folder of the current source root (ends without a separator).
std::string shaderCacheFolder();
std::string shaderCacheFileName(const char* path, const uint8_t buildDigest[16]);
void shaderDigestHex(const uint8_t digest[16], char out[33]);
void shaderCacheCheckHeaders();
void shaderCacheRebuild();

// ---- Loads
bool loadProgram(int slot, int profile, int kind, const char* path, int flags);
bool loadProgramARB(int kind, const char* path, uint32_t target, uint32_t slot);
bool loadProgramCG(int flags, const char* path, int kind, int profile, int slot);
CgProgram* cgPrepareAndCacheProgramHdl(const char* path, int kind, int profile, CgBuildInfo* info,
                                       std::string* compiled);
int shaderReportFailure(const char* path, const char* text, int kind, int slot, int error);
// The GL program's error text (Mesa's "char" spelt "column").
std::string shaderProgramErrorString();

// ---- The shared Cg context and its program table
CgContext* rtCgContext();
// 5 when a Cg error is pending, else 0 (render command 3's CgFX start).
int rt_cgfxStartup();
void rt_cgfxShutdown();
// The error the Cg callback kept (cleared by reading).
int rtCgTakeError();
// Prints the outcome of compiling, loading or binding a program; 5 on a pending Cg error.
int cgReportResult(CgProgram* program, const char* name, const char* action, const char* const* args, bool* warned);

struct CgProgramSlot {
    CgProgram* program;
    char name[24];
    int kind;
    int profile;
    int sequence;  // per kind; -1 when freed
};
// Entries 0 and 1 hold nothing; a fresh table has them.
int cgSlotsAllocate(int kind, int count);
CgProgramSlot* cgSlot(int index);
void cgSlotsFreeAll();
void cgSlotsReset();
void cgBindSlot(int kind, int slot);
void cgSetWantedProfile(int kind, int profile);

// The name of the file reloaded last (cleared by render command 81).
void shaderClearReloaded();
// Shader mode (render command 81): 0 assembly, 1-5 Cg profile pairs.
int rtShaderMode();
void rtSetShaderModeValue(int mode);
int shaderDefaultProfile(int mode, int kind);
// Back to the start (tests).
void rtShaderReset();
