// The developers' and testers' game commands: renderer and texture switches, sound, physics,
// memory and logging, entity and script debugging, inventions, base building. The handlers take
// the decisions that belong to the command (clamps, channels, the command lines they run, the
// texts they print); the work goes to the subsystem that owns it through the table below.
#pragma once

#include <cstdint>

// The renderer's feature masks the switches pass, as (features off, features on).
inline constexpr uint32_t kDevFeatureHdrAll = 4102;
inline constexpr uint32_t kDevFeatureDof = 512;
inline constexpr uint32_t kDevFeatureBump = 1024;
inline constexpr uint32_t kDevFeatureHq = 96;
inline constexpr uint32_t kDevFeatureFp = 128;
inline constexpr int kInventSlots = 10;
inline constexpr int kBoostIdsMax = 70;

// Sound owners the commands play on.
inline constexpr int kDevMusicOwner = 100000;
inline constexpr int kDevVoiceOwner = 100003;

// An invention slot as the commands read it.
struct DevInventSlot {
    int state;              // 1: holds a concept
    const char* stateName;  // for the texts
};

// Installed member by member by the owners (copy devCmdServices(), set members,
// devCmdSetServices). Unset members do nothing and answer false / 0 / null.
struct DevCmdServices {
    // Renderer and textures.
    bool (*rendererUp)() = nullptr;
    bool (*vbosSupported)() = nullptr;
    bool (*vbosInUse)() = nullptr;
    void (*setVbos)(bool on) = nullptr;
    void (*freeGeometry)() = nullptr;  // all geometry and the model cache
    bool (*extendedTexUnits)() = nullptr;
    void (*applyTexUnits)(int units) = nullptr;
    void (*reapplyFeatures)() = nullptr;
    void (*applyShaderDetail)(int level) = nullptr;
    void (*reloadShaders)() = nullptr;
    void (*setShaderPath)(const char* path) = nullptr;
    void (*setDebugChannel)(int channel) = nullptr;  // 0 none; 1-4 shader, 5-6 material
    void (*applyFeatureChanges)(uint32_t off, uint32_t on) = nullptr;
    void (*setBloomKind)(int kind) = nullptr;
    bool (*cubemapsSupported)() = nullptr;
    int (*cubemapFlags)() = nullptr;
    void (*setCubemapFlags)(int flags) = nullptr;
    void (*setWaterMode)(int mode) = nullptr;
    void (*shaderPathSwitch)(int id, int value) = nullptr;  // useCg (199), dxt5nm (200)
    // The render thread's tweak menu: one key (1 show/hide, 2 back, 3 up, 4 down, 5 less,
    // 6 more) with its modifier bits (0x1, 0x2, 0x4: steps of 10, 100, 1000). The interface's
    // key binding of the menu calls it.
    void (*tweakMenuKey)(int key, uint32_t modifiers) = nullptr;
    void (*dofTest)(int on, const float values[5]) = nullptr;
    bool (*toggleFixedFunction)(bool fragment) = nullptr;  // answers the new state
    void (*reloadGraphics)() = nullptr;
    void (*setReduceMip)(int n) = nullptr;  // reduce_mip n: world level n + 1, character level n
    void (*setAnisotropy)(int value) = nullptr;
    void (*reloadTricks)() = nullptr;
    void (*rebuildMiniTrackers)() = nullptr;
    bool (*saveTexture)(const char* name) = nullptr;  // false: not found
    void (*normalMapTest)(const char* name) = nullptr;
    void (*texDumpUsage)(const char* filter, int a, int b) = nullptr;
    void (*shaderPerfTest)() = nullptr;
    void (*makeMapTextures)() = nullptr;
    void (*setReflectionValues)(float distance, float strength) = nullptr;
    void (*setScreenFade)(float fade) = nullptr;
    void (*perfTest)(int kind, int a, int b) = nullptr;
    void (*texWordsLoad)(const char* locale) = nullptr;
    bool (*texWordEditorAllowed)() = nullptr;
    void (*texWordEditorOpen)(const char* texture) = nullptr;
    void (*texWordFlush)() = nullptr;
    void (*setRenderScale)(float x, float y, bool on) = nullptr;
    void (*setRenderSize)(int width, int height) = nullptr;
    // Sound.
    void (*playSound)(const char* name, int owner) = nullptr;
    void (*playMusic)(const char* name, int owner, float fade, int mode) = nullptr;
    void (*playVoice)(const char* name, int owner, float volume) = nullptr;
    void (*stopSound)(int owner, float fade) = nullptr;
    void (*setVolume)(int category, float volume) = nullptr;  // 0 effects, 1 music, 2 voice-over
    void (*muteType)(int type, bool mute) = nullptr;
    void (*soundDisable)(bool off) = nullptr;  // frees sound; on false also starts it again
    // Physics.
    bool (*physicsRunning)() = nullptr;
    void (*physicsStart)(bool hardware) = nullptr;
    void (*physicsChooseHardware)(bool hardware) = nullptr;  // restarts a scene of the other mode
    void (*physicsStop)() = nullptr;
    void (*physicsClearCache)() = nullptr;
    void (*physicsThreaded)(bool on) = nullptr;
    void (*physicsInfo)() = nullptr;
    void (*physicsRemoteDebug)() = nullptr;
    void (*physicsDump)(const char* file) = nullptr;
    // Diagnostics: "nothread" keeps texture loading on the main thread for good.
    void (*recordOnlyThread)() = nullptr;
    // Entities, scripts and debug displays.
    int (*playerServerId)() = nullptr;  // 0 without a player
    void (*setDebugEntity)(int id) = nullptr;
    // "showstate": the sequencer debugging's selection (a type-name fragment or "selected").
    void (*showState)(const char* name) = nullptr;
    void (*scriptDebug)(int id, int a, int b) = nullptr;
    void (*reloadEntDebugMenus)() = nullptr;
    void (*fxSelectNext)() = nullptr;
    void (*fxTestFire)() = nullptr;
    void (*fxResetParticleCounts)() = nullptr;
    void (*fxTimers)(bool on) = nullptr;
    void (*setSeqReload)() = nullptr;
    float* (*shoulderScale)() = nullptr;  // the player's, null without one
    bool (*costumeSave)(const char* file) = nullptr;
    bool (*costumeLoad)(const char* file) = nullptr;
    void (*costumeReload)() = nullptr;
    void (*costumeDiff)(int value) = nullptr;
    void (*critterCostumeCycle)() = nullptr;
    void (*costumeCsv)(const char* file, bool load) = nullptr;
    void (*moveControlled)(const float position[3]) = nullptr;
    void (*testLevelUp)(int level) = nullptr;
    void (*printLists)(int id) = nullptr;  // contact list, task lists, souvenir clues
    void (*clueDetail)(int clue) = nullptr;
    void (*powerInfo)(int id, int value) = nullptr;
    void (*loginReset)() = nullptr;
    void (*redirect)(int value) = nullptr;
    void (*testPowerCust)(int value, const char* a, const char* b) = nullptr;
    void (*imageServer)(const char* a, const char* b) = nullptr;
    bool (*editAllowed)() = nullptr;
    void (*enterEditor)() = nullptr;
    void (*mapTool)(int id, int value, const char* text) = nullptr;
    // The zone map: its landmarks built again from the world ("minimapreload"), and its icons
    // put back where they belong ("resetseps").
    void (*mapReload)() = nullptr;
    void (*mapResetSeparation)() = nullptr;
    void (*pictureMotion)(int on) = nullptr;  // the picture browsers' motion images
    void (*worldRecalc)(bool welds) = nullptr;
    void (*atlasStep)(int delta) = nullptr;
    void (*headshotClear)() = nullptr;
    void (*mmThumbClear)() = nullptr;  // the mission editor's thumbnail pictures
    void (*batchMapImages)(const char* folder) = nullptr;  // every map's picture under the folder
    void (*clearAgreementSignatures)() = nullptr;
    int (*canStartStaticMap)(int map) = nullptr;
    // Inventions: null without a character; concepts and boosts by index.
    bool (*hasCharacter)() = nullptr;
    void (*listDefinitions)(int id) = nullptr;  // ls_salvagedefs .. ls_detail, ls_invent
    bool (*inventing)() = nullptr;
    bool (*inventSlot)(int slot, DevInventSlot* out) = nullptr;
    int (*conceptCount)() = nullptr;
    bool (*selectRecipe)(int recipe, int level) = nullptr;
    void (*sendInvent)(int request, int a, int b) = nullptr;  // 412 slot, 413 unslot, 414 harden, 415, 416
    void (*listBoost)(int id) = nullptr;  // a valid id 0..69
    // Base building.
    void (*baseCommand)(int id, const int* values, const float* vec) = nullptr;
    void (*baseListRecipes)() = nullptr;
    bool (*baseCraft)(const char* name) = nullptr;
};
const DevCmdServices& devCmdServices();
void devCmdSetServices(const DevCmdServices& table);

// The click-to-source display word "ctstoggle" flips bits of.
int cmdDebugClickToSource();

// Installs the handlers of the commands above in the game command table.
void cmdDebugInstall();
void cmdDebugResetForTests();
