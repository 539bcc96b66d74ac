// Option rows: the static row tables of the options window and the engine that draws a table as
// a scrolling list of 22-unit rows, answers toggles, adjust clicks and slider drags, saves each
// row's value when the window opens and puts it back on Cancel. Also the custom rows' display,
// adjust and state callbacks, which read the window's working graphics settings and the
// renderer's capabilities. Main thread only.
#pragma once

#include "app/gfxsettings.h"
#include "protocol/playersettings.h"

#include <cstdint>

struct ToolTip;

// Row kinds.
inline constexpr int kRowToggle = 1, kRowCustom = 2, kRowPlain = 3, kRowHeader = 6, kRowSubHeader = 11;
// Value kinds.
inline constexpr int kValNone = 0, kValToggle = 1, kValAdjust = 2, kValSliderFloat = 4, kValSliderInt = 5,
                     kValNotchFloat = 7, kValNotchFloat2 = 12, kValNotchInt = 13;
// Row states.
inline constexpr int kRowNormal = 0, kRowDisabled = 1, kRowCustomised = 2, kRowHidden = 3;

inline constexpr float kRowHeight = 22;
inline constexpr float kSliderLength = 190;
inline constexpr float kNotchLengthFactor = 0.8f;
inline constexpr int kNotchesMax = 8;
inline constexpr uint32_t kRowDisabledColour = 0xA0A0A0FF, kRowCustomisedColour = 0xFFA0A0FF;
inline constexpr uint32_t kRowDefaultColour = 0x00FF00FF, kRowAboveDefaultColour = 0xFF0000FF;
inline constexpr uint32_t kSubHeaderColour = 0xFFFF0044;
inline constexpr int kOptionsWindowId = 61;

// Display callbacks return "label\nvalue" (a static buffer per callback); they get the row's
// user option when it has one, else its readVar.
using OptionDisplayFn = const char* (*)(UserOption* option, void* readVar);
// Adjust callbacks get the user option, or the row's range when it has none.
using OptionAdjustFn = void (*)(UserOption* option, void* range);
using OptionStateFn = int (*)();

struct OptionSliderRange {
    float min, def, max, length;
};
struct OptionNotchRange {
    float min, def, max, length;
    int count;
    float values[kNotchesMax];
};

struct OptionRow {
    int optionId;
    int kind;
    const char* label;        // kinds 1, 3, 6, 11
    OptionDisplayFn display;  // kind 2
    const char* help;
    void* readVar;            // an int the row shows (toggles) or hands to its display callback
    int valueKind;
    void* var;               // value kinds 1, 4, 5, 7, 12, 13
    OptionAdjustFn adjust;   // value kind 2
    void* range;             // OptionSliderRange / OptionNotchRange, or the adjusted variable
    const char* onLabel;
    const char* offLabel;
    OptionStateFn state;
    // Engine-owned, made on first use and kept.
    int32_t saved;
    bool hasSaved;
    float savedFloat;
    ToolTip* tooltip;
    bool tooltipBuilt;
};
// A table ends with a row whose label and display are both null.
inline bool optionRowEnd(const OptionRow& row) { return !row.label && !row.display; }

// What the custom rows consult of the renderer and the machine. Filled from the renderer's
// capability record, the GL driver's vendor text and its video memory; tests set it.
struct OptionCaps {
    bool geometryBuffers;
    bool anisotropy;
    int maxAnisotropy;
    int maxSamples;
    bool shadowModesLocked;
    bool shadowMaps, cubemaps, ambient, desaturate, dof, bloom;
    int waterLevel;  // 0 none, 1, 2 or 4
    int maxRenderTarget;
    bool ati;
    int videoMemoryMb;
    bool physicsHardware;   // a hardware physics processor
    bool sound3D;           // the sound system found 3-D sound
    bool keyboardLights;    // the keyboard-lighting library is ready
    bool oldOsSoundCheck;   // the operating system's version rules 3-D sound out
    bool mastermind;        // the player's class
    bool shadowsActive;     // shadows are on in the renderer now
};
OptionCaps& optionCaps();
// Once caps are injected (tests) the renderer's are no longer read.
void optionCapsFromRenderer();
void optionCapsInject(const OptionCaps& caps);

// The window's working copies that the rows edit (owned here, shared with the options window).
struct OptionsWorking {
    GfxSettings working;
    float renderScale;        // 1.0 the full resolution
    int screenWidth, screenHeight;  // the screen the 3-D resolution is worked out for
    int petSayMode;
    int aaIndex;
    OptionNotchRange aaRange;
    int rememberedLodBias;
    int hideAuto[3], noBlink[3], stacking[3], hideNumbers[3], hideAll[3];
    float windowColour[4], windowColourPrev[4];
    float windowScale, windowScaleMax;
    float bubbleText[3], bubbleBack[3];
    int mouseTray;
};
OptionsWorking& optionsWorking();

// ---- The engine

// Draws every row and handles this frame's input; the rows laid out (hidden ones do not count).
int optionRowsDraw(OptionRow* rows, float x, float y, float width, float clipTop, float clipBottom, float z,
                   float scale);
int optionRowsCountHeaders(OptionRow* rows);
int optionRowsCountVisible(OptionRow* rows);
void optionRowsBuildTooltips(OptionRow* rows);
void optionRowsResetTooltipLayout(OptionRow* rows);
void optionRowsFreeTooltips(OptionRow* rows);  // tests
void optionRowsSave(OptionRow* rows);
void optionRowsRestore(OptionRow* rows);
// Row state (normal when the row has no callback).
int optionRowState(const OptionRow& row);
// The value the row's slider shows and stores, and what it stores from a slider position.
float optionRowSliderValue(const OptionRow& row);
void optionRowSetSliderValue(OptionRow& row, float value);
// The value column's text and colour ("label\nvalue" split for custom rows).
void optionRowTexts(OptionRow& row, char* label, int labelSize, char* value, int valueSize, uint32_t* colour,
                    uint32_t rowColour);
// A click on the value: toggles or calls the adjust callback (nothing for other kinds or states).
void optionRowClick(OptionRow& row);

// Slider position 0..1 from a value, and the value from a position, for a range with a default.
float optionSliderPos(float value, float min, float def, float max);
float optionSliderFromPos(float p, float min, float def, float max);
float optionNotchNearest(const OptionNotchRange& range, float p);

// ---- Custom rows

const char* optDisplayTeamComplete(UserOption* o, void*);
const char* optDisplayShowPlayer(UserOption* o, void*);  // archetype .. player rating
const char* optDisplayShowVillain(UserOption* o, void*);
const char* optDisplayOwnerName(UserOption* o, void*);
const char* optDisplayPetSay(UserOption* o, void*);
const char* optDisplayStacking(UserOption* o, void* var);
const char* optDisplayMousePitch(UserOption* o, void*);
const char* optDisplay3DResolution(UserOption* o, void*);
const char* optDisplayRefreshRate(UserOption* o, void*);
const char* optDisplayQuality(UserOption* o, void*);
const char* optDisplayAntialiasing(UserOption* o, void*);
const char* optDisplayCubemap(UserOption* o, void*);
const char* optDisplayWater(UserOption* o, void*);
const char* optDisplayShadowMode(UserOption* o, void*);
const char* optDisplayShadowShader(UserOption* o, void*);
const char* optDisplayShadowSize(UserOption* o, void*);
const char* optDisplayShadowDistance(UserOption* o, void*);
const char* optDisplayAmbient(UserOption* o, void*);
const char* optDisplayAmbientStrength(UserOption* o, void*);
const char* optDisplayAmbientResolution(UserOption* o, void*);
const char* optDisplayAmbientBlur(UserOption* o, void*);
const char* optDisplayPhysics(UserOption* o, void*);
const char* optDisplayTexture(UserOption* o, void*);
const char* optDisplayCharTexture(UserOption* o, void*);
const char* optDisplayVbo(UserOption* o, void*);
const char* optDisplayAniso(UserOption* o, void*);
const char* optDisplayLodBias(UserOption* o, void*);
const char* optDisplayShader(UserOption* o, void*);
const char* optDisplayDof(UserOption* o, void*);
const char* optDisplayBloom(UserOption* o, void*);
const char* optDisplayDesaturate(UserOption* o, void*);

void optAdjustTeamComplete(UserOption* o, void*);
void optAdjustShowPlayer(UserOption* o, void*);
void optAdjustShowVillain(UserOption* o, void*);
void optAdjustOwnerName(UserOption* o, void*);
void optAdjustPetSay(UserOption*, void* mode);
void optAdjustStacking(UserOption*, void* choice);
void optAdjustMousePitch(UserOption* o, void*);
void optAdjustAmbientStrength(UserOption*, void*);
void optAdjustAmbientResolution(UserOption*, void*);
void optAdjustAmbientBlur(UserOption*, void*);
void optAdjustPhysics(UserOption*, void*);
void optAdjustTexture(UserOption*, void*);
void optAdjustCharTexture(UserOption*, void*);
void optAdjustVbo(UserOption*, void*);
void optAdjustAniso(UserOption*, void*);
void optAdjustLodBias(UserOption*, void*);
void optAdjustShader(UserOption*, void*);
void optAdjustDof(UserOption*, void*);
void optAdjustBloom(UserOption*, void*);
void optAdjustDesaturate(UserOption*, void*);
void optAdjustJoystick(UserOption* o, void*);
void optAdjustResetWindows(UserOption*, void*);

int optStateAdvanced();
int optStateRefreshRate();
int optStateQuality();
int optStateAntialiasing();
int optStateCubemap();
int optStateWater();
int optStateShadowMode();
int optStateShadowDetail();
int optStateAmbient();
int optStateAmbientDetail();
int optStateAmbientSub();
int optStateVbo();
int optStateAniso();
int optStateShader();
int optStateDof();
int optStateBloom();
int optStateDesaturate();
int optStateAgeia();
int optStateShowShadowAdvanced();
int optStateShowAmbientAdvanced();
int optStateBloomAmount();
int optState3DSound();
int optStateHardwareLights();
int optStateMastermind();
int optStateHidden();

// The anti-aliasing notches from the maximum sample count, and the index from `antiAliasing`.
void optionsSetupAntialiasing();
// The graphics quality preset the quality row applies.
void optionsApplyQualityPreset(float quality);
// The ambient preset (0..7: the slider's notch value and strength, resolution, blur) and the
// shadow-map preset of a mode of 2 or more, unless the player set those values one by one. The
// graphics settings end every quality preset with them.
void optionsAmbientPreset(GfxSettings* s, int preset);
void optionsShadowPreset(GfxSettings* s);

// Whether the refresh-rate row has a list to show (set by the options window).
void optionRowsSetRefreshListShown(bool shown);

void optionRowsResetForTests();
