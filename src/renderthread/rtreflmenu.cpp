/*
 * Registers the reflection settings with the tweak menu as two submenus, one for planar
 * reflections and one for the cubemap. The menus reach each setting through a table of pointers,
 * which on first use is aimed at two private arrays and given starting values. The command handler
 * fetches that table, puts the blur filter back to its default and then builds both submenus. The
 * accessor returns the table by reference, so a caller can aim an entry at its own variable, and
 * the next command then passes that address on.
 */
#include "renderthread/rtreflmenu.h"

#include "renderthread/rttweak.h"

#include <cstddef>

namespace {

RtReflectionMenuVars g_vars;
bool g_varsSet = false;
// Backing storage for the pointers. pointAtOwn hands out slots in call order without a bounds
// check, and 27 of the integers are taken, so new settings must stay within the 64 of each type.
int32_t g_ints[64];
float g_floats[64];

// Aims every entry at a fresh slot and writes its starting value, zero unless one is given.
// Running it again discards both edited values and pointers that a caller had redirected.
void pointAtOwn() {
    int ni = 0, nf = 0;
    auto i = [&](int32_t*& p, int32_t value = 0) {
        p = &g_ints[ni++];
        *p = value;
    };
    auto f = [&](float*& p, float value = 0) {
        p = &g_floats[nf++];
        *p = value;
    };
    RtReflectionMenuVars& v = g_vars;
    i(v.reflectionEnable);
    // The texture sizes need a starting value of their own, because zero lies below the menu's
    // minimum of 128.
    i(v.textureSize, 512);
    i(v.separateViewports);
    f(v.waterMinScreenSize);
    f(v.waterEntityDistance);
    for (float*& p : v.waterFresnel) f(p);
    f(v.waterNightReduction);
    f(v.waterSkewScale);
    // A scale of 1 is the top of this item's menu range.
    f(v.waterLodScale, 1);
    i(v.waterModelLodOverride);
    i(v.allowSimpleWater);
    i(v.planarReflectionMode);
    i(v.reflectivityOverride);
    for (float*& p : v.buildingFresnel) f(p);
    f(v.buildingNightReduction);
    f(v.buildingLodScale, 1);
    i(v.buildingModelLodOverride);
    f(v.buildingFadeBegin);
    f(v.buildingFadeEnd);
    f(v.buildingEntityDistance);
    i(v.reflectionDebug);
    i(v.blurFilter);
    i(v.blurImplementation);
    i(v.projectionClipMode);
    i(v.staticChars);
    i(v.staticTerrain);
    i(v.faceFilter);
    i(v.staticGenFlags);
    i(v.captureTextureSize, 256);
    i(v.genTextureSize, 256);
    i(v.dynamicMode);
    i(v.dynamicTextureSize, 256);
    // Zero corresponds to the menu's "One per frame"; drawing all faces each frame is -1.
    i(v.forceCubeFace);
    i(v.displayFace);
    i(v.update4Faces);
    i(v.update3Faces);
    i(v.charsInCubemap);
    f(v.cubemapEntityDistance);
    i(v.lodModelBias);
    for (float*& p : v.skinnedFresnel) f(p);
    f(v.mipBias);
    f(v.attenuationStart);
    f(v.attenuationEnd, 1);
    f(v.attenuationSkinStart);
    f(v.attenuationSkinEnd, 1);
    i(v.reflectNormals);
    f(v.distortionStrength);
    f(v.baseMapStrength);
    f(v.distortMix);
    f(v.normalFadeBegin);
    f(v.normalFadeRange);
    g_varsSet = true;
}

// The two dashed labels: fixed integers that draw as separator lines.
int g_separators[2];

// Name lists end with a null pointer, while the value arrays carry no terminator. Entry n of one
// belongs to entry n of the other, so each name needs a value at the same index.
const char* const kNoYes[] = {"No", "Yes", nullptr};
const int kZeroOne[] = {0, 1};

// Minimum and maximum are both zero, which leaves the row nothing to change.
void separator(const char* label, int* value) {
    tweakAddInt(label, value, 1, 0, 0, nullptr);
}

// The override and the building Fresnel rows: the same variables in both menus.
void reflectivityItems(RtReflectionMenuVars& v) {
    // Called from both submenus with the same pointers, so the rows edit the same four variables
    // wherever they appear.
    tweakAddToggle("Enable Reflectivity Override", v.reflectivityOverride, 1);
    tweakAddFloat("Building Fresnel Bias", v.buildingFresnel[0], 0.01f, 0, 1, nullptr);
    tweakAddFloat("Building Fresnel Scale", v.buildingFresnel[1], 0.01f, 0, 10, nullptr);
    tweakAddFloat("Building Fresnel Power", v.buildingFresnel[2], 0.1f, 1, 10, nullptr);
}

void planarReflectionsMenu(RtReflectionMenuVars& v) {
    static const char* const enableNames[] = {"None", "Water", "Buildings", "Water and Buildings", nullptr};
    // The values combine as bits: 1 is water, 2 is buildings and 3 is both. The debug choice
    // borrows this array too and uses its first three entries, so changing a value here changes
    // that row as well.
    static const int enableValues[] = {0, 1, 2, 3};
    static const char* const modeNames[] = {"nearby", "entities only", "full", nullptr};
    // Shared by the reflection mode and the projection clipping rows, which both store 0, 1 or 2.
    static const int modeValues[] = {0, 1, 2};
    static const char* const debugNames[] = {"None", "Highlight", "Show Texture", nullptr};
    static const char* const blurNames[] = {"None", "2D Alpha Blur", "2D Fast Blur", "Two Pass 1D Gaussian", nullptr};
    // Deliberately not in ascending order: the second name, the alpha blur, stores 2 and the
    // third, the fast blur, stores 1. Sorting the values would swap the two filters.
    static const int blurValues[] = {0, 2, 1, 3};
    static const char* const implNames[] = {"New", "Old", nullptr};
    static const char* const clipNames[] = {"none", "skinned only", "all", nullptr};

    tweakBeginSubmenu("Planar Reflections");
    tweakAddChoice("Enable Reflections", enableNames, v.reflectionEnable, enableValues, nullptr);
    // The numbers are step, minimum and maximum, so the size moves through 128, 256, 384 and so on
    // up to 1024.
    tweakAddInt("Texture size", v.textureSize, 128, 128, 1024, nullptr);
    tweakAddChoice("Use two reflection viewports", kNoYes, v.separateViewports, kZeroOne, nullptr);
    separator("-----------------", &g_separators[0]);
    tweakAddFloat("Water Min Screen Size", v.waterMinScreenSize, 0.01f, 0, 1, nullptr);
    tweakAddFloat("Water Ent Vis Dist From Player)", v.waterEntityDistance, 1, 0, 1000, nullptr);
    tweakAddFloat("Water Fresnel Bias", v.waterFresnel[0], 0.01f, 0, 1, nullptr);
    tweakAddFloat("Water Fresnel Scale", v.waterFresnel[1], 0.01f, 0, 10, nullptr);
    tweakAddFloat("Water Fresnel Power", v.waterFresnel[2], 0.1f, 1, 10, nullptr);
    tweakAddFloat("Water Night Reduction", v.waterNightReduction, 0.05f, 0, 1, nullptr);
    tweakAddFloat("Water Reflection Skew Scale", v.waterSkewScale, 0.01f, 0, 1, nullptr);
    // The minimum of 0.001 keeps this scale above zero, whereas the building scale below may reach
    // it.
    tweakAddFloat("Water Lod Scale", v.waterLodScale, 0.001f, 0.001f, 1, nullptr);
    tweakAddInt("Water Model Lod Override", v.waterModelLodOverride, 1, 0, 4, nullptr);
    tweakAddChoice("Water sky only reflection", kNoYes, v.allowSimpleWater, kZeroOne, nullptr);
    separator("------------------", &g_separators[1]);
    tweakAddChoice("Planar Reflection Mode", modeNames, v.planarReflectionMode, modeValues, nullptr);
    reflectivityItems(v);
    tweakAddFloat("Building Night Reduction", v.buildingNightReduction, 0.05f, 0, 1, nullptr);
    tweakAddFloat("Building Lod Scale", v.buildingLodScale, 0.0001f, 0, 1, nullptr);
    tweakAddInt("Building Model Lod Override", v.buildingModelLodOverride, 1, 0, 4, nullptr);
    tweakAddFloat("Building reflect fade begin", v.buildingFadeBegin, 0.5f, 0, 500, nullptr);
    tweakAddFloat("Building reflect fade end", v.buildingFadeEnd, 0.5f, 0, 1000, nullptr);
    tweakAddFloat("Entity Visible Dist From Player)", v.buildingEntityDistance, 1, 0, 1000, nullptr);
    tweakAddChoice("Reflection Debug", debugNames, v.reflectionDebug, enableValues, nullptr);
    tweakAddChoice("Blur Filter", blurNames, v.blurFilter, blurValues, nullptr);
    tweakAddChoice("Blur Implementation", implNames, v.blurImplementation, kZeroOne, nullptr);
    tweakAddChoice("Projection Clipping Mode", clipNames, v.projectionClipMode, modeValues, nullptr);
    tweakEndSubmenu();
}

void cubemapMenu(RtReflectionMenuVars& v) {
    static const char* const typeNames[] = {"Static", "Dynamic", nullptr};
    // Reversed because the variables say whether the cubemap is static: the first name, "Static",
    // stores 1.
    static const int typeValues[] = {1, 0};
    static const char* const faceFilterNames[] = {"None", "2D Fast Blur", "Two Pass 1D Gaussian", nullptr};
    // Skips 2, which is the alpha blur in the planar list, so that the same number means the same
    // filter in both menus.
    static const int faceFilterValues[] = {0, 1, 3};
    static const char* const modeNames[] = {"Off",           "low quality",   "medium quality",
                                            "high quality",  "ultra quality", "debug super HQ", nullptr};
    static const int modeValues[] = {0, 1, 2, 3, 4, 5};
    static const char* const faceNames[] = {"All faces each frame (slow)", "One per frame", "Face 1", "Face 2",
                                            "Face 3", "Face 4", "Face 5", "Face 6", nullptr};
    // The numbered faces store their own number, so "Face 3" stores 3, while -1 and 0 are left for
    // the two modes that pick no single face.
    static const int faceValues[] = {-1, 0, 1, 2, 3, 4, 5, 6};

    tweakBeginSubmenu("Cubemap");
    tweakAddChoice("Cubemap Type - chars", typeNames, v.staticChars, typeValues, nullptr);
    tweakAddChoice("Cubemap Type - terrain", typeNames, v.staticTerrain, typeValues, nullptr);
    tweakAddChoice("Blur Filter (Test)", faceFilterNames, v.faceFilter, faceFilterValues, nullptr);
    // A nested submenu. Its own end call returns to the Cubemap level, so the dynamic items that
    // follow are not placed inside it.
    tweakBeginSubmenu("Static Generation Options");
    // The five toggles of this submenu share one integer, each owning the bit given as its last
    // argument. Generating now and saving the faces together make 1 + 4 = 5. A new toggle needs a
    // bit that is not yet taken.
    tweakAddToggle("Generate Static Now", v.staticGenFlags, 1);
    tweakAddInt("Capture Texture size", v.captureTextureSize, 128, 128, 1024, nullptr);
    tweakAddInt("Gen Texture size", v.genTextureSize, 128, 128, 1024, nullptr);
    tweakAddToggle("Reload Generic Static On Gen", v.staticGenFlags, 2);
    tweakAddToggle("Save Faces On Gen", v.staticGenFlags, 4);
    tweakAddToggle("Render Alpha Geometry", v.staticGenFlags, 128);
    tweakAddToggle("Render Particles", v.staticGenFlags, 256);
    tweakEndSubmenu();
    tweakAddChoice("Dynamic Mode", modeNames, v.dynamicMode, modeValues, nullptr);
    tweakAddInt("Dynamic texture size", v.dynamicTextureSize, 128, 128, 1024, nullptr);
    tweakAddChoice("Render single face", faceNames, v.forceCubeFace, faceValues, nullptr);
    tweakAddInt("Display face", v.displayFace, 1, 0, 6, nullptr);
    tweakAddChoice("Enable 4 face update cycle", kNoYes, v.update4Faces, kZeroOne, nullptr);
    tweakAddChoice("Enable 3 face update cycle", kNoYes, v.update3Faces, kZeroOne, nullptr);
    tweakAddToggle("Render chars in cubemap", v.charsInCubemap, 1);
    tweakAddFloat("Entity Visible Dist From Player)", v.cubemapEntityDistance, 1, 0, 1000, nullptr);
    tweakAddInt("Lod Model Bias", v.lodModelBias, 1, 0, 300, nullptr);
    reflectivityItems(v);
    tweakAddFloat("Skinned Fresnel Bias", v.skinnedFresnel[0], 0.01f, 0, 1, nullptr);
    tweakAddFloat("Skinned Fresnel Scale", v.skinnedFresnel[1], 0.01f, 0, 10, nullptr);
    tweakAddFloat("Skinned Fresnel Power", v.skinnedFresnel[2], 0.1f, 1, 10, nullptr);
    tweakAddFloat("Cubemap reflection MIP bias", v.mipBias, 0.1f, 0, 4, nullptr);
    tweakAddFloat("Reflection Attenuation Start", v.attenuationStart, 0.1f, 0, 100, nullptr);
    // The end distance has a minimum of 0.1 where the start allows 0, so the end can never be set
    // to zero from the menu.
    tweakAddFloat("Reflection Attenuation End", v.attenuationEnd, 0.1f, 0.1f, 100, nullptr);
    tweakAddFloat("Reflection Attenuation Skin Start", v.attenuationSkinStart, 0.1f, 0, 100, nullptr);
    tweakAddFloat("Reflection Attenuation Skin End", v.attenuationSkinEnd, 0.1f, 0.1f, 100, nullptr);
    tweakAddToggle("Reflect using normalmap", v.reflectNormals, 1);
    tweakAddFloat("Reflect distortion map strength", v.distortionStrength, 0.005f, 0, 1, nullptr);
    tweakAddFloat("Reflect base map strength", v.baseMapStrength, 0.005f, 0, 1, nullptr);
    tweakAddFloat("Reflect distort mix", v.distortMix, 0.005f, 0, 1, nullptr);
    tweakAddFloat("Base Normal Fade Begin", v.normalFadeBegin, 1, 0, 1000, nullptr);
    tweakAddFloat("Base Normal Fade Range", v.normalFadeRange, 1, 0, 500, nullptr);
    tweakEndSubmenu();
}

}  // namespace

RtReflectionMenuVars& rtReflectionMenuVars() {
    // Set up on first use, so callers never see null pointers and need no separate initialisation
    // call.
    if (!g_varsSet) pointAtOwn();
    return g_vars;
}

// The table object itself stays the same, so references obtained earlier remain valid and see the
// new pointers.
void rtReflectionMenuReset() {
    pointAtOwn();
}

void rtReflectionMenusCmd(void*) {
    // The payload is ignored. The blur filter is overwritten before the menus are built, so a
    // value chosen earlier does not survive this command.
    RtReflectionMenuVars& v = rtReflectionMenuVars();
    *v.blurFilter = kRtReflectionBlurDefault;
    planarReflectionsMenu(v);
    cubemapMenu(v);
}
