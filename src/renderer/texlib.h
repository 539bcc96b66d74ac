// The texture library: every ".texture" header read at start-up into a texture record and a
// binding, both found by name; pixels loaded on demand (on the geometry loader thread, or at
// once), taken over once a frame and uploaded through the render queue; copies not drawn for a
// while freed by budget. The library never calls GL: it sends render commands 14, 15, 87-89.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "renderer/texbind.h"
#include "renderer/texture.h"

struct TexWordParams;

enum TexLoadMode : int {
    kTexLoadInBackground = 1,
    kTexLoadNowFromMain = 2,
    kTexLoadNowFromLoader = 3,
    kTexLoadUseOnly = 4,
    kTexLoadInBackgroundAlways = 5,
};

// Use categories.
inline constexpr uint32_t kTexUseEditor = 0x1;   // editor, sky, atlas pages, cursors
inline constexpr uint32_t kTexUseParticles = 0x2;
inline constexpr uint32_t kTexUseCharacter = 0x4;
inline constexpr uint32_t kTexUseWorldWords = 0x8;
inline constexpr uint32_t kTexUseUi = 0x10;      // splats, fonts, built-ins, console
inline constexpr uint32_t kTexUseDefault = 0x20;
inline constexpr uint32_t kTexUseWhite = 0x11;

inline constexpr int kTexTableSize = 40000;
inline constexpr int kTexNameMax = 128;
inline constexpr uint32_t kGlTextureCubeMap = 0x8513;
inline constexpr uint32_t kGlCubeFacePosX = 0x8515;

// Start-up: reads every header; answers how many were read.
int texLoadHeaders();
// The rescan when staged data arrives: new files only; answers how many were added.
int texRescanHeaders();
// ".texture" files the last scan met, read or not.
int texFilesSeen();

// Copies a name normalised into out (kTexNameMax bytes): folder kept, a leading '!' dropped,
// the extension removed as texNameNormalize does. Answers its flags.
uint32_t texNormalizeName(const char* name, char out[kTexNameMax]);
BasicTexture* texFind(const char* name);
TexBind* texFindComposite(const char* name);
int texLoad(BasicTexture* texture, int mode, uint32_t use, int raw);
// Calls since the developers' render display last read them: every load, and loads by name.
// The loader thread loads too.
struct TexLoadStats {
    std::atomic<int> loadCalls{0}, loadByNameCalls{0};
};
TexLoadStats& texLoadStats();
BasicTexture* texLoadByName(const char* name, int mode, uint32_t use);
void texBindLoadLayers(TexBind* bind, int mode, uint32_t use);
TexBind* texBindLoadByName(const char* name, int mode, uint32_t use);
int texDemandLoad(BasicTexture* texture);
BasicTexture* texLoadRaw(const char* name, int mode, uint32_t use);
void texUnlockRaw(BasicTexture* texture);
void texFree(BasicTexture* texture, int raw);
void texFreeAll();
void texProcessFinishedLoads();
void texFlushBackgroundLoads();
void texPauseBackgroundLoads();
void texUnloadByBudget();
void texSetAnisotropy();
void texApplySwaps();
void texApplyTricksAll();
void texApplyTricksReload();
bool texTrickUpdate(BasicTexture* texture);
TexBind* texBindAddNamed(const char* dirname, const char* name, const char* textureName);
TexBind* texWordsGetTexture(TexWordParams* params, int mode, uint32_t use);
bool texWordsFreeTexture(BasicTexture* texture);
void texLoadBuiltins();
int texCount();
// The index-th texture record (file, generated and dynamic), null past the end.
BasicTexture* texAt(int index);
int texFindBindsMatching(const char* pattern, const char** out, int max);
BasicTexture* texRandom();
// The names of the textures whose folder below "texture_library" is that folder (any case);
// answers their count.
int texListFolder(const char* folder, std::vector<const char*>* out);
uint32_t texInternalFormat(const BasicTexture* texture);
void texForegroundBegin();
void texForegroundEnd();
int texForegroundCount();
void texSetUnloadEnabled(bool on);
bool texGetUnloadEnabled();
// Pending background loads (interlocked count).
int texPendingLoads();
// The usage dump into the console and the per-user data folder's "texusage.txt"; with a size,
// only textures at least as large as a mip-mapped DXT3 image of it.
void texDumpUsage(int width, int height);
// The per-user data folder the library writes its reports and saved copies into, made when
// missing: $XDG_DATA_HOME/vtr, else ~/.local/share/vtr.
std::string texUserFolder();
// Writes the texture's file pixels into the per-user data folder: a DDS texture as
// "<name>.dds" (the file's own image), a JPEG one as a 24-bit "<name>.tga". Answers false when
// no texture has that name; a copy that cannot be read or written is reported on the console.
bool texSave(const char* name);

// Built-ins (null before the headers are read).
BasicTexture* texWhite();
BasicTexture* texGrey();
BasicTexture* texBlack();
BasicTexture* texInvisible();
BasicTexture* texDummyBump();
BasicTexture* texDummyCubeFace();
TexBind* texWhiteBind();
TexBind* texInvisibleBind();

// The frame tick stamp (taken once a frame by the frame update; tests set it).
void texSetFrameStamp(uint32_t stamp);
uint32_t texFrameStamp();

// Scene swap lists (source and dest names); the scene loader sets them.
struct TexSwapEntry {
    char source[kTexNameMax];
    char dest[kTexNameMax];
};
void texSetSceneSwaps(const TexSwapEntry* texSwaps, int texCount, const TexSwapEntry* materialSwaps,
                      int materialCount);
// The text-on-texture locale suffixes, split at ";", ",", blank and tab, leading '#' removed.
void texSetLocaleSuffixes(const char* list);

// Budget and totals (bytes) for diagnostics and tests.
int64_t texBudgetBytes();
int64_t texGlTotalBytes();
int64_t texRawTotalBytes();
// What the budget is computed from; tests give a fixed machine.
void texSetPhysicalMemoryForTests(uint64_t bytes);
void texSetBudgetForTests(int64_t bytes);

// Frees every texture and binding and forgets the tables. For tests.
void texLibraryResetForTests();
