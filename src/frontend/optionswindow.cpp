// The options window: its row tables, the per-opening set-up, Apply, Cancel, Defaults and the
// resolution and refresh-rate choices.
#include "frontend/optionswindow.h"

#include "app/displaymode.h"
#include "app/keybind.h"
#include "app/keymap.h"
#include "app/window.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/standin.h"
#include "entity/entservices.h"
#include "movement/player.h"
#include "core/language/msgformat.h"
#include "frontend/useroptions.h"
#include "graphics/gfxsettings.h"
#include "platform/clock.h"
#include "protocol/gamesettings.h"
#include "protocol/playercmds.h"
#include "protocol/playersettings.h"
#include "ui/uiart.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uimenu.h"
#include "ui/uitabbar.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uiclipper.h"
#include "widgets/uicombobox.h"
#include "widgets/uimouse.h"
#include "widgets/uiscrollbar.h"
#include "widgets/uistdbutton.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <strings.h>

namespace {

// The window's one shared state, kept between frames. `built` is set once the resolution list and
// tooltips exist, `opened` is set for each opening and cleared on Cancel or closing. The three
// resolution lists in it run in parallel, so an index into one is an index into all of them, and
// an index of -1 stands for no match.
OptionsWindowState g_state;
OptionsWindowHooks g_hooks;
ComboBox g_resolutionBox, g_refreshBox;
ScrollBar g_pageBars[5];
// These lists borrow c_str() pointers from the strings in g_state, so an entry is good only while
// its string is left alone. The rebuild functions below refill them before handing them to the
// combo boxes.
std::vector<const char*> g_resolutionPtrs, g_refreshPtrs;

// The working copy holds what the pages edit before it is applied. The row tables store addresses
// of its fields and are built only once, so the object must stay at the same place for as long as
// the tables live.
OptionsWorking& K() { return optionsWorking(); }
GfxSettings& W() { return optionsWorking().working; }

// ---- Row builders

OptionRow row(int id, int kind, const char* label, const char* help, int vk) {
    // Value-initialising the row matters: each builder sets only the fields its kind needs and
    // leaves the rest, such as callbacks and variables, at their defaults.
    OptionRow r{};
    r.optionId = id;
    r.kind = kind;
    r.label = label;
    r.help = help;
    r.valueKind = vk;
    return r;
}
OptionRow hdr(const char* label, OptionStateFn state = nullptr) {
    OptionRow r = row(0, kRowHeader, label, nullptr, kValNone);
    r.state = state;
    return r;
}
OptionRow sub(const char* label, OptionStateFn state) {
    OptionRow r = row(0, kRowSubHeader, label, nullptr, kValNone);
    r.state = state;
    return r;
}
OptionRow tog(const char* label, const char* help, int id, const char* on, const char* off,
              OptionStateFn state = nullptr) {
    // This form is tied to an option id and has no variable. Rows whose label is phrased the other
    // way round pass kOff as the on label and kOn as the off label, so a set DisableLoadingTip
    // carries the disabled text.
    OptionRow r = row(id, kRowToggle, label, help, kValToggle);
    r.onLabel = on, r.offLabel = off, r.state = state;
    return r;
}
OptionRow togv(const char* label, const char* help, int* var, const char* on, const char* off,
               OptionStateFn state = nullptr) {
    // The counterpart of tog for values in the working copy: the id is 0 and the variable is both
    // read and written through the row.
    OptionRow r = row(0, kRowToggle, label, help, kValToggle);
    r.readVar = r.var = var;
    r.onLabel = on, r.offLabel = off, r.state = state;
    return r;
}
OptionRow sld(const char* label, const char* help, int id, void* var, int vk, void* range,
              OptionStateFn state = nullptr) {
    // A slider is bound either to an option id, with a null variable, or to a variable, with id 0.
    // The value kind has to match the type behind the variable, since the pointer is untyped.
    OptionRow r = row(id, kRowPlain, label, help, vk);
    r.var = var, r.range = range, r.state = state;
    return r;
}
// A custom row edited by its adjust callback.
OptionRow cus(OptionDisplayFn display, const char* help, int id, OptionAdjustFn adjust, void* var = nullptr,
              OptionStateFn state = nullptr) {
    // The variable goes into readVar and range but not into var, because the change itself is left
    // to the adjust callback. Rows for stored options pass an id and no variable.
    OptionRow r = row(id, kRowCustom, nullptr, help, kValAdjust);
    r.display = display, r.adjust = adjust, r.readVar = var, r.range = var, r.state = state;
    return r;
}
// A custom row edited by a slider.
OptionRow cusS(OptionDisplayFn display, const char* help, int vk, void* var, void* range,
               OptionStateFn state = nullptr) {
    // Unlike cus, this row sets var and a real range, so the slider edits the value directly and
    // the display callback only supplies the text.
    OptionRow r = row(0, kRowCustom, nullptr, help, vk);
    r.display = display, r.var = var, r.range = range, r.state = state;
    return r;
}
// An all-default row closes a table. Code that walks a table through a bare pointer, such as
// followRows, has no length and stops only at this row, so every table must end with it.
OptionRow endRow() { return OptionRow{}; }

constexpr const char* kOn = "OptionEnabled";
constexpr const char* kOff = "OptionDisabled";

// The ranges are not const because optionsWindowOpen rewrites rWindowScale.max to suit the screen
// width. Rows keep pointers to them, so the new limit takes effect without rebuilding a table.
OptionSliderRange r0to50{0, 0, 50, 1}, rTooltip{0.01f, 0.6f, 1, 1}, rMouse{0.5f, 1, 2, 1}, rTurn{1, 3, 10, 1},
    rScroll{1, 20, 400, 1}, rRender{0.25f, 1, 1, 1}, rGamma{0.3f, 1, 3, 1}, rWorld{0.5f, 1, 2, 1},
    rEntity{0.3f, 1, 2, 1}, rParticles{100, 50000, 50000, 1}, rBloom{0.1f, 1, 2, 1}, rVolume{0, 1, 1, 1},
    rWindowScale{0.64f, 1, 1.02f, 1}, rColour{0, 1, 1, 1}, rCursor{1, 1, 2, 1}, rFont{5, 12, 20, 1},
    rBubbleText{0.004f, 0.004f, 1, 1}, rBubbleBack{0.004f, 1, 1, 1}, rNone{0, 0, 0, 1};
// In these notch ranges the number before the inner braces is how many stops the list holds, and
// the first and third values match its first and last stop. nShadow, for example, runs from 0 to 5
// and so has 6 stops. Change them together.
OptionNotchRange nQuality{0, 0, 1, kNotchLengthFactor, 5, {0, 0.25f, 0.5f, 0.75f, 1}};
OptionNotchRange nCubemap{0, 0, 4, kNotchLengthFactor, 5, {0, 1, 2, 3, 4}};
OptionNotchRange nWater{0, 0, 4, kNotchLengthFactor, 5, {0, 1, 2, 3, 4}};
OptionNotchRange nShadow{0, 0, 5, kNotchLengthFactor, 6, {0, 1, 2, 3, 4, 5}};
OptionNotchRange nShader{1, 1, 3, kNotchLengthFactor, 3, {1, 2, 3}};
OptionNotchRange nSize{0, 0, 2, kNotchLengthFactor, 3, {0, 1, 2}};
// The stops are unevenly spaced: steps of 0.125 up to 0.25, then 0.15 for each further stop up to
// 1.
OptionNotchRange nAmbient{0, 0, 1, kNotchLengthFactor, 8, {0, 0.125f, 0.25f, 0.4f, 0.55f, 0.7f, 0.85f, 1}};

// The tables hand out raw pointers to their first rows, so they must not grow or shrink once
// built.
std::vector<OptionRow> g_general, g_controls, g_graphics, g_windows;

// Every row here works through an option id, none through the working copy, so edits on this page
// land in the option store and not in K().
void buildGeneral() {
    g_general = {
        hdr("OptionsTeam"),
        sld("OptionAcceptTeamAbove", "AcceptAboveHelp", 89, nullptr, kValSliderInt, &r0to50),
        sld("OptionAcceptTeamBelow", "AcceptBelowHelp", 90, nullptr, kValSliderInt, &r0to50),
        tog("PromptTeamTeleport", "PromptTeleportHelp", 15, kOn, kOff),
        cus(&optDisplayTeamComplete, "MissionCompleteHelp", 35, &optAdjustTeamComplete),
        hdr("OptionsEmail"),
        tog("OptionDisableEmail", "DisableEmailHelp", 91, kOff, kOn),
        tog("OptionFriendEmailOnly", "FriendEmailHelp", 92, kOn, kOff),
        tog("OptionFriendGmailOnly", "FriendGmailHelp", 98, kOn, kOff),
        hdr("OptionsPrompts"),
        tog("DeclineSuperGroupInvite", "DeclineSGHelp", 55, kOn, kOff),
        tog("DeclineTradeInvite", "DeclineTradeHelp", 56, kOn, kOff),
        tog("HidePlacePrompt", "HidePlaceHelp", 37, kOn, kOff),
        tog("HideDeletePrompt", "HideDeleteHelp", 38, kOn, kOff),
        tog("HideUnslotPrompt", "HideUnslotHelp", 104, kOn, kOff),
        tog("HideDeleteSalvagePrompt", "HideDeleteSalvageHelp", 39, kOn, kOff),
        tog("HideUsefulSalvagePrompt", "HideUsefulSalvageHelp", 96, kOn, kOff),
        tog("HideOpenSalvagePrompt", "HideOpenSalvageHelp", 107, kOn, kOff),
        tog("HideConvertConfirmPrompt", "HideConvertConfirmHelp", 111, kOn, kOff),
        tog("HideDeleteRecipePrompt", "HideDeleteRecipeHelp", 40, kOn, kOff),
        tog("HideInspirationFull", "HideInspirationFullHelp", 41, kOn, kOff),
        tog("HideSalvageFull", "HideSalvageFullHelp", 42, kOn, kOff),
        tog("HideRecipeFull", "HideRecipeFullHelp", 43, kOn, kOff),
        tog("HideEnhancementFull", "HideEnhancementFullHelp", 44, kOn, kOff),
        tog("HideCoopPrompt", "HideCoopHelp", 48, kOn, kOff),
        tog("PopHelpPrompt", "PopHelpHelp", 94, kOff, kOn),
        tog("ForcedPopHelpPrompt", "ForcedPopHelpHelp", 97, kOff, kOn),
        tog("HideFeeWarning", "HideFeeHelp", 95, kOff, kOn),
        hdr("OptionsMisc"),
        tog("OptionToolTips", "ToolTipHelp", 10, kOn, kOff),
        sld("TooltipDelay", "ToolTipDelayHelp", 58, nullptr, kValSliderFloat, &rTooltip),
        tog("DeclineNonTeamGifts", "DeclineNonTeamGiftsHelp", 13, kOn, kOff),
        tog("DeclineTeamGifts", "DeclineTeamGiftsHelp", 14, kOn, kOff),
        tog("UseOldTeamUI", "UseOldTeamUIHelp", 99, kOn, kOff),
        tog("LockPowerTray", "LockPowerTrayHelp", 28, kOn, kOff),
        tog("DisableLoadingTip", "DisableLoadingTipsHelp", 80, kOff, kOn),
        tog("NoXPPrompt", "NoXPHelp", 87, "OptionNoXP", "OptionEarnXP"),
        tog("NoXPExemplarPrompt", "NoXPExemplarHelp", 93, "OptionNoXPIng", "OptionEarnXP"),
        endRow(),
    };
}

void buildControls() {
    // Made as a toggle for its looks and labels, then switched to an adjust row so that a click
    // runs optAdjustJoystick instead of simply flipping the option.
    OptionRow joystick = tog("JoystickInput", "JoystickHelp", kOptionIdEnableJoystick, kOn, kOff);
    joystick.valueKind = kValAdjust;
    joystick.adjust = &optAdjustJoystick;
    g_controls = {
        hdr("ControlSensitivity"),
        sld("MouseLook", "MouseLookHelp", 1, nullptr, kValSliderFloat, &rMouse),
        sld("TurningSpeed", "TurningSpeedHelp", 2, nullptr, kValSliderFloat, &rTurn),
        hdr("Joystick"),
        joystick,
        hdr("Mouse"),
        tog("OptionMouseMovement", "MouseMovementHelp", 3, "OptionInverted", "OptionNormal"),
        tog("ClickToMove", "ClickToMoveHelp", 27, kOn, kOff),
        cus(&optDisplayMousePitch, "MousePitchHelp", 69, &optAdjustMousePitch),
        tog("ReverseMouseButtons", "ReverseMouseButtonsHelp", 75, "OptionReversed", "OptionNormal"),
        tog("DisableMouseScrollText", "MouseScrollTextHelp", 77, kOff, kOn),
        sld("MouseScrollSpeedText", "MouseScrollSpeedHelp", 81, nullptr, kValSliderInt, &rScroll),
        tog("FreeCamera", "FreeCameraHelp", 57, kOn, kOff),
        tog("DisableCameraShakeText", "CameraShakeHelp", 76, kOff, kOn),
        togv("OptionRazerNagaTray", "RazerMouseTrayHelp", &K().mouseTray, kOn, kOff),
        endRow(),
    };
}

// The shadow and ambient rows, which the graphics page lists twice, with their detail headers
// of the kind given.
void append(std::vector<OptionRow>& rows, const std::vector<OptionRow>& more) {
    rows.insert(rows.end(), more.begin(), more.end());
}

std::vector<OptionRow> shadowAndAmbientRows(int headerKind) {
    // Both copies of these rows point at the same working fields, so a change made in one shows in
    // the other. The state callbacks decide how each row appears.
    GfxSettings& w = W();
    OptionRow shadowHeader = sub("OptionShadowMapAdvanced", &optStateShadowDetail);
    OptionRow ambientHeader = sub("OptionAmbientAdvanced", &optStateAmbientDetail);
    // sub() made both rows sub-headers; this replaces the kind with the caller's, as the first
    // listing sits inside a section and the second stands on its own. The headers share a state
    // callback with the rows that follow, so they come and go with them.
    shadowHeader.kind = ambientHeader.kind = headerKind;
    return {
        togv("OptionShowShadowMapAdvanced", "OptionShowShadowMaptAdvancedHelp", &w.shadowMapShowAdvanced, kOn, kOff,
             &optStateShowShadowAdvanced),
        cusS(&optDisplayShadowMode, "OptionShadowModeHelp", kValNotchInt, &w.shadowMode, &nShadow,
             &optStateShadowMode),
        togv("OptionShowAmbientAdvanced", "OptionShowAmbientAdvancedHelp", &w.ambientShowAdvanced, kOn, kOff,
             &optStateShowAmbientAdvanced),
        cusS(&optDisplayAmbient, "AmbientOptionHelp", kValNotchFloat2, &w.ambientOptionScale, &nAmbient,
             &optStateAmbient),
        shadowHeader,
        cusS(&optDisplayShadowShader, "OptionShadowMapShaderHelp", kValNotchInt, &w.shadowMapShader, &nShader,
             &optStateShadowDetail),
        cusS(&optDisplayShadowSize, "OptionShadowMapSizeHelp", kValNotchInt, &w.shadowMapSize, &nSize,
             &optStateShadowDetail),
        cusS(&optDisplayShadowDistance, "OptionShadowMapDistanceHelp", kValNotchInt, &w.shadowMapDistance, &nSize,
             &optStateShadowDetail),
        ambientHeader,
        cus(&optDisplayAmbientStrength, "AmbientStrengthHelp", 0, &optAdjustAmbientStrength, &w.ambientStrength,
            &optStateAmbientDetail),
        cus(&optDisplayAmbientResolution, "AmbientResolutionHelp", 0, &optAdjustAmbientResolution,
            &w.ambientResolution, &optStateAmbientSub),
        cus(&optDisplayAmbientBlur, "AmbientBlurHelp", 0, &optAdjustAmbientBlur, &w.ambientBlur, &optStateAmbientSub),
    };
}

void buildGraphics() {
    // These rows point into the working settings, so an edit changes nothing live by itself. It
    // takes effect through previewGraphics, Apply or closing, all of which pass the whole
    // structure on.
    GfxSettings& w = W();
    OptionsWorking& k = K();
    // This row takes no value of its own because a combo box is laid over it. followRows finds it
    // by comparing the label text, so a changed label here must be changed there too.
    OptionRow resolution = row(0, kRowPlain, "OptionResolution", "OptionResolutionHelp", kValNone);
    // The refresh-rate row has no adjust callback and its value kind is cleared below, since a
    // combo box does the editing. followRows knows it by its display callback, not by a label.
    OptionRow refresh = cus(&optDisplayRefreshRate, "OptionRefreshRateHelp", 0, nullptr, nullptr, &optStateRefreshRate);
    refresh.valueKind = kValNone;
    // No visible row edits these four mode fields; the resolution and refresh choices write them
    // directly. The hidden rows still place them in the table that is passed to optionRowsSave on
    // opening and optionRowsRestore on Cancel.
    OptionRow never[4] = {togv("Thiswillneverdisplay", nullptr, &w.fullScreen, kOn, kOff, &optStateHidden),
                          sld("Thiswillneverdisplay", nullptr, 0, &w.screenX, kValSliderInt, &rNone, &optStateHidden),
                          sld("Thiswillneverdisplay", nullptr, 0, &w.screenY, kValSliderInt, &rNone, &optStateHidden),
                          sld("Thiswillneverdisplay", nullptr, 0, &w.refreshRate, kValSliderInt, &rNone,
                              &optStateHidden)};
    // One state callback shared by the rows that depend only on the advanced view.
    auto adv = &optStateAdvanced;
    g_graphics = {
        hdr("OptionsGraphics"),
        resolution,
        cusS(&optDisplay3DResolution, "Option3DResolutionHelp", kValSliderFloat, &k.renderScale, &rRender),
        refresh,
        sld("OptionGamma", "OptionGammaHelp", 0, &w.gamma, kValSliderFloat, &rGamma),
        cusS(&optDisplayAntialiasing, "AntialiasingHelp", kValNotchInt, &k.aaIndex, &k.aaRange,
             &optStateAntialiasing),
        togv("OptionShowAdvanced", "OptionShowAdvancedHelp", &w.showAdvanced, kOn, "OptionDisabledUltra"),
        cusS(&optDisplayQuality, "OptionSlowOrUglyHelp", kValNotchFloat, &w.graphicsQuality, &nQuality,
             &optStateQuality),
        hdr("OptionsUltraMode", adv),
        cusS(&optDisplayCubemap, "OptionCubemapModeHelp", kValNotchInt, &w.cubemapMode, &nCubemap, &optStateCubemap),
        cusS(&optDisplayWater, "WaterEffectsHelp", kValNotchInt, &w.useWater, &nWater, &optStateWater),
    };
    // The vector order is the order on the page, so these appends must stay between the list above
    // and the advanced rows below. The cubemap and water rows, like these, also appear a second
    // time further down.
    append(g_graphics, shadowAndAmbientRows(kRowSubHeader));
    append(g_graphics, {
        sub("OptionsGraphicsAdvanced", adv),
        togv("OptionSuppressCloseFx", "OptionSuppressCloseFxHelp", &w.suppressCloseFx, kOn, kOff, adv),
        togv("OptionAgeiaOn", "OptionAgeiaOnHelp", &w.ageiaOn, kOn, kOff, &optStateAgeia),
        cus(&optDisplayPhysics, "PhysicsQualityHelp", 0, &optAdjustPhysics, &w.physicsQuality, adv),
        cus(&optDisplayTexture, "TextureQualityHelp", 0, &optAdjustTexture, &w.mipLevel, adv),
        cus(&optDisplayCharTexture, "CharacterTextureQualityHelp", 0, &optAdjustCharTexture, &w.characterMipLevel,
            adv),
        sld("OptionWorldDetail", "OptionWorldDetailHelp", 0, &w.worldDetailLevel, kValSliderFloat, &rWorld, adv),
        sld("OptionCharacterDetail", "OptionCharacterDetailHelp", 0, &w.entityDetailLevel, kValSliderFloat, &rEntity,
            adv),
        sld("OptionMaxParticleCount", "OptionMaxParticleCountHelp", 0, &w.maxParticles, kValSliderInt, &rParticles,
            adv),
        togv("OptionVSync", "OptionVSyncHelp", &w.useVSync, kOn, kOff, adv),
        togv("OptionCursorMode", "OptionCursorModeHelp", &w.fancyMouseCursor, "OptionCursorColor",
             "OptionCursorCompatible", adv),
        cusS(&optDisplayCubemap, "OptionCubemapModeHelp", kValNotchInt, &w.cubemapMode, &nCubemap, &optStateCubemap),
        cus(&optDisplayVbo, "OptionUseGeometryBuffersHelp", 0, &optAdjustVbo, &w.enableVBOs, &optStateVbo),
        cus(&optDisplayAniso, "TextureAnisoHelp", 0, &optAdjustAniso, &w.texAniso, &optStateAniso),
        cus(&optDisplayLodBias, "TextureLODBiasToolHelp", 0, &optAdjustLodBias, &w.texLodBias, adv),
        cus(&optDisplayShader, "ShaderQualityHelp", 0, &optAdjustShader, &w.shaderDetail, &optStateShader),
        cusS(&optDisplayWater, "WaterEffectsHelp", kValNotchInt, &w.useWater, &nWater, &optStateWater),
        cus(&optDisplayDof, "DOFEffectsHelp", 0, &optAdjustDof, &w.useDOF, &optStateDof),
        cus(&optDisplayBloom, "BloomEffectsHelp", 0, &optAdjustBloom, &w.useBloom, &optStateBloom),
        sld("OptionBloomAmount", "OptionBloomAmountHelp", 0, &w.bloomMagnitude, kValSliderFloat, &rBloom,
            &optStateBloomAmount),
        cus(&optDisplayDesaturate, "DesaturateEffectsHelp", 0, &optAdjustDesaturate, &w.useDesaturate,
            &optStateDesaturate),
    });
    append(g_graphics, shadowAndAmbientRows(kRowHeader));
    append(g_graphics, {
        hdr("OptionsSound"),
        sld("OptionSoundFXVolume", "OptionSoundFXVolumeHelp", 0, &w.fxSoundVolume, kValSliderFloat, &rVolume),
        sld("OptionMusicVolume", "OptionMusicVolumeHelp", 0, &w.musicSoundVolume, kValSliderFloat, &rVolume),
        sld("OptionSoundVOVolume", "OptionSoundVOVolumeHelp", 0, &w.voiceoverSoundVolume, kValSliderFloat, &rVolume),
        togv("OptionSoundQuality", "OptionSoundQualityHelp", &w.forceSoftwareAudio, "CompatibilityString",
             "PerformanceString"),
        togv("Option3DSound", "Option3DSoundHelp", &w.enable3DSound, kOn, kOff, &optState3DSound),
        hdr("OptionsAlienFX"),
        togv("OptionHardwareLights", "OptionHardwareLightsHelp", &w.enableHWLights, kOn, kOff,
             &optStateHardwareLights),
        never[0], never[1], never[2], never[3],
        endRow(),
    });
}

void buildWindows() {
    OptionsWorking& k = K();
    // A plain row with an adjust callback acts as a push button: it holds no value, and using it
    // runs optAdjustResetWindows.
    OptionRow reset = row(0, kRowPlain, "ResetWindows", "ResetWindowHelp", kValAdjust);
    reset.adjust = &optAdjustResetWindows;
    std::vector<OptionRow> rows = {
        hdr("OptionsUI"),
        sld("OptionWindowScale", nullptr, 0, &k.windowScale, kValSliderFloat, &rWindowScale),
        sld("OptionBorderRed", nullptr, 0, &k.windowColour[0], kValSliderFloat, &rColour),
        sld("OptionBorderGreen", nullptr, 0, &k.windowColour[1], kValSliderFloat, &rColour),
        sld("OptionBorderBlue", nullptr, 0, &k.windowColour[2], kValSliderFloat, &rColour),
        sld("OptionBorderAlpha", nullptr, 0, &k.windowColour[3], kValSliderFloat, &rColour),
        sld("OptionCursorScale", "OptionCursorScaleHelp", kOptionIdCursorScale, nullptr, kValSliderFloat, &rCursor),
        hdr("OptionsReticle"),
        cus(&optDisplayShowVillain, "VillainNameHelp", 63, &optAdjustShowVillain),
        cus(&optDisplayShowVillain, "VillainHealthHelp", 64, &optAdjustShowVillain),
        cus(&optDisplayShowVillain, "VillainReticleHelp", 66, &optAdjustShowVillain),
        cus(&optDisplayShowPlayer, "PlayerNameHelp", 61, &optAdjustShowPlayer),
        cus(&optDisplayShowPlayer, "PlayerHealthHelp", 62, &optAdjustShowPlayer),
        cus(&optDisplayShowPlayer, "PlayerArchHelp", 59, &optAdjustShowPlayer),
        cus(&optDisplayShowPlayer, "PlayerSGHelp", 60, &optAdjustShowPlayer),
        cus(&optDisplayShowVillain, "PlayerReticalHelp", 65, &optAdjustShowVillain),
        cus(&optDisplayShowVillain, "AutoAssistHelp", 67, &optAdjustShowVillain),
        cus(&optDisplayOwnerName, "PersonalNameHelp", 68, &optAdjustOwnerName),
        cus(&optDisplayShowPlayer, "PlayerRatingHelp", 79, &optAdjustShowPlayer),
        hdr("OptionsWindow"),
        reset,
        tog("OptionDimChat", "DimChatHelp", 4, kOn, kOff),
        tog("OptionDimChat1", "DimChat1Help", 5, kOn, kOff),
        tog("OptionDimChat2", "DimChat2Help", 6, kOn, kOff),
        tog("OptionDimChat3", "DimChat3Help", 7, kOn, kOff),
        tog("OptionDimChat4", "DimChat4Help", 8, kOn, kOff),
        tog("OptionDimNav", "DimNavHelp", 9, kOn, kOff),
        tog("OptionDimTrays", "DimTrayHelp", 83, kOn, kOff),
        tog("OptionDimAll", "DimAllHelp", 23, kOn, kOff),
        hdr("OptionsChat"),
        tog("OptionAllowProfanity", "ProfanityHelp", 11, kOff, kOn),
        tog("OptionChatBalloons", "ChatBallonsHelp", 12, kOn, kOff),
        sld("ChatFontSize", "ChatFontSizeHelp", kOptionIdDefaultChatFontSize, nullptr, kValSliderInt, &rFont),
        tog("LogChat", "LogChatHelp", 24, kOn, kOff),
        tog("LogPrivateMsgs", "LogPrivatMsgsHelp", 78, kOn, kOff),
        tog("ShowEnemyPrivate", "ShowEnemyPrivateHelp", 45, kOn, kOff),
        tog("ShowEnemyBroadcast", "ShowEnemyBroadcastHelp", 46, kOn, kOff),
        tog("HideEnemyLocal", "ShowEnemyLocalHelp", 47, kOff, kOn),
        tog("IndividualNameColors", "NameColorHelp", 49, kOn, kOff),
        hdr("OptionsPets"),
        tog("ShowPetsOption", "ShowPetHelp", kOptionIdShowPets, kOn, kOff),
        cus(&optDisplayPetSay, "PetSayHelp", 0, &optAdjustPetSay, &k.petSayMode),
        tog("LockPetWindow", "LockPetHelp", 30, kOn, kOff, &optStateMastermind),
        tog("PetWindowMode", "PetWindowHelp", 32, kOn, kOff, &optStateMastermind),
        tog("DisablePetNames", "DisablePetNamesHelp", 36, kOn, kOff),
    };
    static const char* const kBuffHeaders[3] = {"StatusWindowBuffs", "GroupWindowBuffs", "PetWindowBuffs"};
    // The three blocks use b as the index into the working arrays. The same b picks the byte of
    // the packed buff option in optionsWindowOpen and optionsBuffSettingsValue, so the header
    // order here (status, group, pet) has to match that byte order.
    for (int b = 0; b < 3; ++b) {
        rows.push_back(hdr(kBuffHeaders[b]));
        rows.push_back(togv("HideAutoPowers", "HideAutoPowersHelp", &k.hideAuto[b], kOn, kOff));
        rows.push_back(togv("DisableBlinking", "DisableBlinkHelp", &k.noBlink[b], kOff, kOn));
        rows.push_back(cus(&optDisplayStacking, "IconStackHelp", 0, &optAdjustStacking, &k.stacking[b]));
        rows.push_back(togv("HideNumbers", "HideNumbersHelp", &k.hideNumbers[b], kOn, kOff));
        rows.push_back(togv("HideAllBuffs", "StopAllBuffsHelp", &k.hideAll[b], kOn, kOff));
    }
    // The first three names belong to bubbleText and the last three to bubbleBack, which is why
    // the second loop reads from index 3 + i.
    static const char* const kBubble[6] = {"OptionBubbleTextRed", "OptionBubbleTextGreen", "OptionBubbleTextBlue",
                                           "OptionBubbleBackRed", "OptionBubbleBackGreen", "OptionBubbleBackBlue"};
    rows.push_back(hdr("ChatBubbleColor"));
    for (int i = 0; i < 3; ++i)
        rows.push_back(sld(kBubble[i], nullptr, 0, &k.bubbleText[i], kValSliderFloat, &rBubbleText));
    for (int i = 0; i < 3; ++i)
        rows.push_back(sld(kBubble[3 + i], nullptr, 0, &k.bubbleBack[i], kValSliderFloat, &rBubbleBack));
    rows.push_back(endRow());
    g_windows = std::move(rows);
}

void buildTables() {
    // g_general is filled first and stands for all four tables, so the building happens once.
    // Rebuilding a live table would leave callers with pointers to freed rows.
    if (!g_general.empty()) return;
    buildGeneral();
    buildControls();
    buildGraphics();
    buildWindows();
}

// The order is general, controls, graphics, windows. It is not the tab order, where Keymapping
// comes third and has no table, so never index this with a tab number; the draw function picks its
// rows with a switch.
OptionRow* const* tables() {
    buildTables();
    static OptionRow* t[4];
    // The pointers are read again on each call because a reset clears the vectors, and the rebuilt
    // tables may lie elsewhere.
    t[0] = g_general.data(), t[1] = g_controls.data(), t[2] = g_graphics.data(), t[3] = g_windows.data();
    return t;
}

// ---- Helpers

bool status(float* x, float* y, float* w, float* h, float* scale, uint32_t* colour, uint32_t* back) {
    // The callers here have no use for the depth, so it goes to a local and is dropped.
    float z;
    return windowGetDims(kWdwStatus, x, y, &z, w, h, scale, colour, back) != 0;
}

void takeGlobalWindowLook() {
    // The status window stands in for all windows: its colour, background and scale become the
    // starting values of the sliders. The initial values given here remain if the window's
    // dimensions can't be read.
    float x = 0, y = 0, w = 0, h = 0, scale = 1;
    uint32_t colour = windowGetColor(kWdwStatus), back = 0xFF;
    status(&x, &y, &w, &h, &scale, &colour, &back);
    OptionsWorking& k = K();
    // Colours are packed with red in the top byte, then green, blue and alpha. The shifts are 24,
    // 16 and 8, so 0x3399FFFF gives 0.2, 0.6 and 1.0.
    for (int i = 0; i < 3; ++i) k.windowColour[i] = float((colour >> (24 - 8 * i)) & 0xFF) / 255.0f;
    // The fourth slider takes its value from the low byte of the background colour, not from the
    // border colour's own alpha.
    k.windowColour[3] = float(back & 0xFF) / 255.0f;
    // With the previous colours set equal to the current ones, windowColourFollow sees no movement
    // on the first frame and leaves the windows as they are.
    std::memcpy(k.windowColourPrev, k.windowColour, sizeof k.windowColour);
    k.windowScale = scale;
}

// Truncates and never returns less than 1: 0 becomes 1, 0.5 becomes 127 and 1 becomes 255. There
// is no upper limit here, so the caller must keep the value within 0 to 1, as the colour sliders'
// range does.
int channel(float v) { return std::max(int(v * 255), 1); }

void setGlobalWindowColour() {
    const float* c = K().windowColour;
    windowSetAllColors(channel(c[0]), channel(c[1]), channel(c[2]), channel(c[3]));
}

uint32_t bubbleColour(const float rgb[3]) {
    // Packs in the same byte order that optionsWindowOpen unpacks, with full alpha. The sliders'
    // lowest value of 0.004 gives 1.02 and so a channel of 1, which makes the default text colour
    // 0x010101FF.
    return uint32_t(int(rgb[0] * 255) & 0xFF) << 24 | uint32_t(int(rgb[1] * 255) & 0xFF) << 16 |
           uint32_t(int(rgb[2] * 255) & 0xFF) << 8 | 0xFFu;
}

void writeBubblesAndPetSay() {
    optionSet(kOptionIdChatBubbleColor1, int(bubbleColour(K().bubbleText)), false);
    optionSet(kOptionIdChatBubbleColor2, int(bubbleColour(K().bubbleBack)), false);
    // One three-way choice is stored as two options. Mode 0 sets the disable option, mode 2 sets
    // the team option and mode 1 clears both, so both have to be written each time or an old one
    // would linger.
    const int m = K().petSayMode;
    optionSet(kOptionIdChatDisablePetSay, m == 0 ? 1 : 0, false);
    optionSet(kOptionIdChatEnablePetTeamSay, m == 2 ? 1 : 0, false);
}

// Remembers three stored options that Cancel writes back by position, so the order here must match
// the one there. Apply calls this again, which makes a later Cancel return these options to the
// applied values and not to those at opening.
void takeBaselines() {
    g_state.baselines[0] = optionGet(kOptionIdDefaultChatFontSize);
    g_state.baselines[1] = optionGet(kOptionIdAutoAcceptTeamLevelAbove);
    g_state.baselines[2] = optionGet(kOptionIdAutoAcceptTeamLevelBelow);
}

void applyWindowScaleIfChanged() {
    // The exact comparison of floats works because windowScaleOnOpen was copied from this same
    // field. An untouched slider thus leaves all window scales alone, including ones that differ
    // from the status window's.
    if (K().windowScale != g_state.windowScaleOnOpen) windowSetAllScales(K().windowScale);
}

void screenSize(int* w, int* h) {
    // A forced size takes precedence over the real client area.
    if (g_gameWindow.forcedSize) {
        *w = g_gameWindow.forcedWidth, *h = g_gameWindow.forcedHeight;
        return;
    }
    windowClientSize(w, h);
}

// The boxes follow the window: their places are from its corner, in its unscaled units; they
// lie over the rows (drawn 2 and 3 above the window).
constexpr float kBoxZ = 4;
void rebuildResolutionBox() {
    g_resolutionPtrs.clear();
    for (const std::string& t : g_state.resolutionTexts) g_resolutionPtrs.push_back(t.c_str());
    // The place given here is only a start; while the graphics page is shown, followRows moves the
    // box to its row every frame.
    comboboxInit(&g_resolutionBox, 420, 97, kBoxZ, 120, 20, 200, &g_resolutionPtrs, kOptionsWindowId);
    // Set after the box has been initialised. An index of -1, for no match, falls back to the
    // first entry, so the box never holds a negative choice.
    g_resolutionBox.current = std::max(g_state.resolutionIndex, 0);
}

void rebuildRefreshBox() {
    g_refreshPtrs.clear();
    for (const std::string& t : g_state.refreshTexts) g_refreshPtrs.push_back(t.c_str());
    comboboxInit(&g_refreshBox, 420, 132, kBoxZ, 120, 20, 200, &g_refreshPtrs, kOptionsWindowId);
    g_refreshBox.current = std::max(g_state.refreshIndex, 0);
}

int findResolution(int width, int height, bool fullScreen) {
    for (size_t i = 0; i < g_state.resolutionWidths.size(); ++i) {
        // A width of 0 marks the windowed entry, and the size asked for is ignored in that case.
        if (!fullScreen && g_state.resolutionWidths[i] == 0) return int(i);
        // Entry 0 is the desktop's own resolution and is skipped, so a full-screen mode resolves
        // to its plain entry. With a 1920 x 1080 desktop that is also listed at index 3, the
        // answer is 3.
        if (fullScreen && i > 0 && g_state.resolutionWidths[i] == width && g_state.resolutionHeights[i] == height)
            return int(i);
    }
    return -1;
}

void setRefreshShown(bool shown) {
    // The flag, the row's state and the box must change together, so use this function rather than
    // setting the flag alone. Clearing a hidden box also drops its hold on the old list.
    g_state.refreshShown = shown;
    optionRowsSetRefreshListShown(shown);
    if (!shown) comboboxClear(&g_refreshBox);
}

// A copy of the window's scale, refreshed on each draw, for keyResetButton: that callback is
// called by the key-mapping code and gets no scale of its own.
float g_winScale = 1;

// The resolution and refresh boxes stand in the value columns of their rows, as the page
// scrolls them; a row scrolled out of the page hides its box. Places are from the window's
// corner in its unscaled units, as the boxes take them.
bool g_resolutionRowShown = true, g_refreshRowShown = true;
void followRows(const OptionRow* rows, float offset, float wd, float ht, float scale) {
    // Guards the divisions below against a zero scale.
    const float s = scale > 0 ? scale : 1;
    // Turns the window's width in screen pixels into unscaled units. A width of 800 at scale 1
    // gives 800 - 16 - 290 - 4 = 490; at scale 2 a width of 1600 gives the same.
    const float valueX = (wd - 16 * s - 290 * s) / s - 4;
    // Both flags start as false, so a row that its state hides, and which the loop therefore
    // skips, also hides its box.
    g_resolutionRowShown = g_refreshRowShown = false;
    int n = 0;
    for (const OptionRow* r = rows; !optionRowEnd(*r); ++r) {
        // Hidden rows take up no line on the page, so they must not count towards n, or the boxes
        // would sit too low.
        if (optionRowState(*r) == kRowHidden) continue;
        // The 30 matches the top of the page in optionsWindowDraw. The scroll offset is in screen
        // pixels and has to be divided by the scale first, while the other terms are unscaled
        // already.
        const float rowTop = 30 + kRowHeight * float(n) + 10 - offset / s;
        ++n;
        // The whole row must lie between the page's top and the button strip, which takes the
        // lowest 26 units. A box over a half-visible row would stick out of the page, so it is
        // hidden.
        const bool inPage = rowTop >= 30 && rowTop + kRowHeight <= ht / s - 26;
        ComboBox* box = nullptr;
        if (r->label && std::strcmp(r->label, "OptionResolution") == 0) {
            box = &g_resolutionBox;
            g_resolutionRowShown = inPage;
        } else if (r->display == &optDisplayRefreshRate) {
            box = &g_refreshBox;
            g_refreshRowShown = inPage;
        }
        if (!box) continue;
        box->x = valueX;
        box->y = rowTop - 3;
    }
}

}  // namespace

OptionsWindowState& optionsWindowState() { return g_state; }
// Each of these getters builds the tables on first use, so they can be called before the window
// has ever been drawn.
OptionRow* optionsGeneralRows() { return tables()[0]; }
OptionRow* optionsControlsRows() { return tables()[1]; }
OptionRow* optionsGraphicsRows() { return tables()[2]; }
OptionRow* optionsWindowsRows() { return tables()[3]; }

// Gates what needs a running game: sending options, window colours and scales, and the key
// bindings. Outside the game only the graphics page is offered.
bool optionsWindowInGame() { return menuIsCurrent(MENU_GAME); }

// ---- Resolution and refresh lists

int resolutionRefreshList(int width, int height, int currentRate) {
    // Refills the rate list for one resolution and returns the index of currentRate in it. An
    // unlisted resolution returns -1; a listed one without usable rates returns 0 with an empty
    // list, so callers must test both the result and the list.
    g_state.refreshTexts.clear();
    g_state.refreshRates.clear();
    DisplayMode desktop{};
    const DisplayMode* modes = nullptr;
    const int count = winEnumDisplayModes(&desktop, &modes);
    for (int i = 0; i < count; ++i) {
        if (modes[i].width != width || modes[i].height != height) continue;
        int found = -1;
        // eaSize takes the address of the array pointer, hence the local copy.
        int* rates = modes[i].refreshRates;
        for (int j = 0; j < eaSize(&rates); ++j) {
            const int r = rates[j];
            if (r == 0) continue;
            // The index counts kept rates, not j, because zeros are left out. With rates 0, 60,
            // 144 and a current rate of 144, j is 2 but found is 1.
            if (r == currentRate) found = int(g_state.refreshRates.size());
            g_state.refreshRates.push_back(r);
            g_state.refreshTexts.push_back(std::to_string(r));
        }
        // A rate that this mode lacks falls back to the first one listed. Only the first entry
        // with a matching size is used, as the function returns from inside the loop.
        g_state.refreshIndex = found >= 0 ? found : 0;
        return g_state.refreshRates.empty() ? 0 : g_state.refreshIndex;
    }
    g_state.refreshIndex = -1;
    return -1;
}

void optionsWindowChooseRefresh(int index) {
    // The index may be -1 or come from an empty list, so it is checked here and the call then
    // changes nothing.
    if (index < 0 || index >= int(g_state.refreshRates.size())) return;
    g_state.refreshIndex = index;
    W().refreshRate = g_state.refreshRates[size_t(index)];
}

void optionsWindowChooseResolution(int index) {
    if (index < 0 || index >= int(g_state.resolutionWidths.size())) return;
    g_state.resolutionIndex = index;
    GfxSettings& w = W();
    if (g_state.resolutionWidths[size_t(index)] == 0) {
        w.fullScreen = 0;
        // The windowed entry has no size of its own, so the present client size is taken;
        // otherwise the working settings would ask for a 0 x 0 screen.
        screenSize(&w.screenX, &w.screenY);
        setRefreshShown(false);
        return;
    }
    w.screenX = g_state.resolutionWidths[size_t(index)];
    w.screenY = g_state.resolutionHeights[size_t(index)];
    w.fullScreen = 1;
    // The old rate is kept if the new mode has it. Going from 144 to a mode that offers 60 and 75
    // yields index 0, and the call below then writes 60 to the working settings.
    const int current = resolutionRefreshList(w.screenX, w.screenY, w.refreshRate);
    setRefreshShown(current >= 0 && !g_state.refreshRates.empty());
    if (g_state.refreshShown) {
        rebuildRefreshBox();
        optionsWindowChooseRefresh(current);
    }
}

// ---- Building and opening

void optionsWindowBuild() {
    // Can be run again: the three lists are cleared and refilled side by side. The order is fixed,
    // with the desktop's resolution first, the listed modes next and the windowed entry last, and
    // findResolution relies on the desktop being at index 0.
    buildTables();
    g_state.resolutionTexts.clear();
    g_state.resolutionWidths.clear();
    g_state.resolutionHeights.clear();
    DisplayMode desktop{};
    const DisplayMode* modes = nullptr;
    const int count = winEnumDisplayModes(&desktop, &modes);
    char text[96];
    std::snprintf(text, sizeof text, "%d x %d %s", desktop.width, desktop.height,
                  localizedPrintf("CurrentDesktopResolution"));
    g_state.resolutionTexts.emplace_back(text);
    g_state.resolutionWidths.push_back(desktop.width);
    g_state.resolutionHeights.push_back(desktop.height);
    for (int i = 0; i < count; ++i) {
        std::snprintf(text, sizeof text, "%d x %d", modes[i].width, modes[i].height);
        g_state.resolutionTexts.emplace_back(text);
        g_state.resolutionWidths.push_back(modes[i].width);
        g_state.resolutionHeights.push_back(modes[i].height);
    }
    // No compatibility wrapper on this system: the windowed entry is always offered.
    g_state.resolutionTexts.emplace_back(localizedPrintf("OptionsWindowed"));
    // A width of 0 is what marks this entry as windowed for findResolution and
    // optionsWindowChooseResolution. Both lists need a value, so that the indexes stay in step
    // with the texts.
    g_state.resolutionWidths.push_back(0);
    g_state.resolutionHeights.push_back(0);
    // A provisional choice: followScreenMode looks up the real one when the window is first drawn
    // after opening.
    g_state.resolutionIndex = 0;
    rebuildResolutionBox();
    for (int t = 0; t < 4; ++t) optionRowsBuildTooltips(tables()[t]);
    g_state.tab = 0;
    g_state.built = true;
}

void optionsWindowOpen() {
    OptionsWorking& k = K();
    // The renderer's abilities come before the working settings and the antialiasing set-up.
    optionCapsFromRenderer();
    const EntCharacterServices& characters = entSvcCharacter();
    // The class name needs both an installed hook and a player. With either missing the name is
    // null and the mastermind flag ends up false, which the pet rows' state callback can then go
    // by.
    const char* cls = VTR_HOOK_INSTALLED(characters, className) && playerPtr() ? characters.className(playerPtr()) : nullptr;
    optionCaps().mastermind = cls && nocase::equal(cls, kMastermindClassName);
    gfxGetSettings(&k.working);
    screenSize(&k.screenWidth, &k.screenHeight);
    optionsSetupAntialiasing();
    // No real screen has a width of -1, so the first followScreenMode call after opening is sure
    // to see a change and fill in the mode, the chosen resolution and the refresh list.
    g_state.lastWidth = g_state.lastHeight = g_state.lastRefresh = g_state.lastFullScreen = -1;
    takeGlobalWindowLook();
    const uint32_t text = uint32_t(optionGet(kOptionIdChatBubbleColor1));
    const uint32_t back = uint32_t(optionGet(kOptionIdChatBubbleColor2));
    for (int i = 0; i < 3; ++i) {
        k.bubbleText[i] = float((text >> (24 - 8 * i)) & 0xFF) / 255.0f;
        k.bubbleBack[i] = float((back >> (24 - 8 * i)) & 0xFF) / 255.0f;
    }
    takeBaselines();
    g_state.windowScaleOnOpen = k.windowScale;
    // The upper limit of the scale slider grows with the screen: a width of 800 gives exactly 1,
    // and narrower screens give less when the slope is positive.
    k.windowScaleMax = 1 + float(k.screenWidth - 800) * kWindowScaleSlope;
    rWindowScale.max = k.windowScaleMax;
    // The slider shows a single scale, taken from the horizontal one; with render scaling off it
    // stands at 1.
    k.renderScale = k.working.useRenderScale ? k.working.renderScaleX : 1.0f;
    k.petSayMode = optionPetSayMode();
    // Each buff window has its own byte: bit 0 hides automatic powers, bit 2 stops blinking, bits
    // 3 and 4 hold the stacking mode, bit 5 hides numbers and bit 6 hides all. A value of 0x2900
    // leaves b = 0 clear and gives 0x29 for b = 1, so there hideAuto, stacking mode 1 and
    // hideNumbers are set.
    const uint32_t buff = uint32_t(optionGet(kOptionIdBuffSettings));
    for (int b = 0; b < 3; ++b) {
        const uint32_t s = buff >> (8 * b);
        k.hideAuto[b] = (s >> 0) & 1;
        k.noBlink[b] = (s >> 2) & 1;
        // Bit 3 wins if both stacking bits are set; neither bit means mode 0.
        k.stacking[b] = (s >> 3) & 1 ? 1 : (s >> 4) & 1 ? 2 : 0;
        k.hideNumbers[b] = (s >> 5) & 1;
        k.hideAll[b] = (s >> 6) & 1;
    }
    k.mouseTray = gameSettingsTrayLayout();
    // Must come after the working copy is completely filled, because this is the state that Cancel
    // restores. A field set later would be put back to a leftover from before.
    for (int t = 0; t < 4; ++t) optionRowsSave(tables()[t]);
    // The key map is initialised at the first opening within the game and then kept, while the
    // snapshot below is taken at every opening so that Cancel can revert to it.
    if (optionsWindowInGame() && !g_state.keymapReady) {
        keymapInit();
        g_state.keymapReady = true;
    }
    keymapSnapshot();
    g_state.opened = true;
}

void optionsWindowOnTab(int tab) {
    g_state.tab = tab;
    // The tooltip layout of all four tables is dropped, not only that of the page being entered.
    for (int t = 0; t < 4; ++t) optionRowsResetTooltipLayout(tables()[t]);
    // The page's changes stay pending until Apply sends them or Cancel undoes them; only a
    // capture left running stops, as it would hold back every key from the bindings.
    keymapCancelCapture();
}

// ---- Apply, Cancel, Defaults, closing

uint32_t optionsBuffSettingsValue(uint32_t current) {
    // The reverse of the unpacking in optionsWindowOpen. It starts from the present value so that
    // bits this window doesn't edit survive: bits 1 and 7 of each byte and the whole top byte.
    uint32_t v = current;
    const OptionsWorking& k = K();
    for (int b = 0; b < 3; ++b) {
        const int s = 8 * b;
        // For b = 0 this mask is 0x7D. The edited bits are cleared first and then set from the
        // working copy: a current value of 0xFF000002 with only stacking[0] at 2 becomes
        // 0xFF000012.
        const uint32_t edited = 1u << s | 1u << (s + 2) | 1u << (s + 3) | 1u << (s + 4) | 1u << (s + 5) | 1u << (s + 6);
        v &= ~edited;
        if (k.hideAuto[b]) v |= 1u << s;
        if (k.noBlink[b]) v |= 1u << (s + 2);
        if (k.stacking[b] == 1) v |= 1u << (s + 3);
        if (k.stacking[b] == 2) v |= 1u << (s + 4);
        if (k.hideNumbers[b]) v |= 1u << (s + 5);
        if (k.hideAll[b]) v |= 1u << (s + 6);
    }
    return v;
}

void optionsWindowApply() {
    // Graphics settings apply in and out of the game. The last argument is false here and true in
    // previewGraphics, which is what sets a real apply apart from the per-frame preview.
    gfxApplySettings(&W(), true, false);
    if (!optionsWindowInGame()) return;
    takeBaselines();
    setGlobalWindowColour();
    applyWindowScaleIfChanged();
    writeBubblesAndPetSay();
    // Reads the stored value afresh and merges the edited bits into it. Every option has to be
    // written before uiNet_sendOptions, so that what is sent includes them.
    optionSet(kOptionIdBuffSettings, int(optionsBuffSettingsValue(uint32_t(optionGet(kOptionIdBuffSettings)))),
              false);
    uiNet_sendOptions(false);
    gameSettingsSetOptionsApplied(true);
    // Sending clears the page's change flags once the changed keys are out.
    keymapSendChanges();
}

void optionsWindowCancel() {
    // The restore comes first because everything below reads the working copy: render scale,
    // window colours and scale, bubbles, pet speech and tray layout.
    for (int t = 0; t < 4; ++t) optionRowsRestore(tables()[t]);
    GfxSettings& w = W();
    const float s = K().renderScale;
    // The slider's value has to be turned back into the flag and scales of the graphics settings.
    // From 0.99 up counts as full size and switches scaling off; 0.75 switches it on with 0.75
    // both ways.
    if (s >= 0.99f) {
        w.useRenderScale = 0;
        w.renderScaleX = w.renderScaleY = 1.0f;
    } else {
        w.useRenderScale = 1;
        w.renderScaleX = w.renderScaleY = s;
    }
    gfxApplySettings(&w, true, false);
    if (optionsWindowInGame()) {
        setGlobalWindowColour();
        // The same positions as in takeBaselines: font size, level above, level below.
        optionSet(kOptionIdDefaultChatFontSize, g_state.baselines[0], false);
        optionSet(kOptionIdAutoAcceptTeamLevelAbove, g_state.baselines[1], false);
        optionSet(kOptionIdAutoAcceptTeamLevelBelow, g_state.baselines[2], false);
        applyWindowScaleIfChanged();
        writeBubblesAndPetSay();
        uiNet_sendOptions(false);
        gameSettingsSetOptionsApplied(true);
        keymapRevert();
    }
    // The restored copy is the setting again (the Controls page writes it only while shown).
    gameSettingsSetTrayLayout(K().mouseTray);
    keymapCancelCapture();
    // Cleared before the window starts to shrink. The next draws see the shrinking mode and call
    // optionsWindowClosing, which then returns at once and doesn't apply the graphics a second
    // time.
    g_state.opened = false;
    windowSetMode(kOptionsWindowId, kWdwShrinking);  // also sends the state in the game
}

void optionsWindowClosing() {
    // The draw function calls this on every frame while the window is shrinking or closed, so the
    // flag limits the work to the first call. Closing without Cancel applies the graphics as they
    // stand; it restores nothing and sends no options.
    if (!g_state.opened) return;
    keymapCancelCapture();
    gfxApplySettings(&W(), true, false);
    g_state.opened = false;
}

void optionsWindowDefaults() {
    GfxSettings& w = W();
    // Overwrites the whole graphics part of the working copy, so the choices shown on the page,
    // which live outside it, have to be brought into line below.
    gfxGetDefaultSettings(&w);
    if (w.fullScreen) {
        const int index = findResolution(w.screenX, w.screenY, true);
        if (index >= 0) {
            g_state.resolutionIndex = index;
            g_resolutionBox.current = index;
        }
        const int current = resolutionRefreshList(w.screenX, w.screenY, w.refreshRate);
        setRefreshShown(current >= 0 && !g_state.refreshRates.empty());
    } else {
        const int index = findResolution(0, 0, false);
        g_state.resolutionIndex = index;
        g_resolutionBox.current = std::max(index, 0);
        // As when choosing the windowed entry, the size is taken from the present client area
        // instead of the defaults.
        screenSize(&w.screenX, &w.screenY);
        setRefreshShown(false);
    }
    // Gamma is reset in the live settings straight away, on top of the working copy.
    gfxLiveSettings().gamma = 1.0f;
    OptionsWorking& k = K();
    k.renderScale = w.renderScaleX + 0.0005f;
    // These values outside the graphics settings are reset by hand. The bubble defaults become 1
    // and 255 per channel, nearly black text on white. The window colours are left alone.
    k.windowScale = 1.0f;
    for (int i = 0; i < 3; ++i) k.bubbleText[i] = 0.004f, k.bubbleBack[i] = 1.0f;
}

bool graphicsNeedApply() {
    // Compares the working copy with the live settings, field by field, for the settings listed
    // here. The result only makes the Apply button pulse; it doesn't stop anything from being
    // applied.
    GfxSettings live{};
    gfxGetSettings(&live);
    const GfxSettings& w = W();
    // Shadow modes from 2 up are treated as a group. Entering the group counts as a change, as
    // does another mode or shader within it, while going from 1 to 0 with no active shadows does
    // not.
    if (w.shadowMode >= 2 && live.shadowMode < 2) return true;
    if (w.shadowMode >= 2 && live.shadowMode >= 2 &&
        (w.shadowMode != live.shadowMode || w.shadowMapShader != live.shadowMapShader))
        return true;
    // Leaving the group is judged by the renderer's shadowsActive flag, not by the live mode.
    if (w.shadowMode < 2 && optionCaps().shadowsActive) return true;
    // Detail 3 stands for the highest level useful on this machine. If that level is 2, then 2 and
    // 3 compare as equal and the button doesn't pulse for a change without effect.
    auto detail = [](int d) { return d == 3 ? gfxShaderDetailMaxUseful() : d; };
    if (detail(w.shaderDetail) != detail(live.shaderDetail)) return true;
    return w.mipLevel != live.mipLevel || w.characterMipLevel != live.characterMipLevel || w.ageiaOn != live.ageiaOn ||
           w.physicsQuality != live.physicsQuality || w.screenX != live.screenX || w.screenY != live.screenY ||
           w.refreshRate != live.refreshRate || w.fullScreen != live.fullScreen;
}

uint32_t optionsPulseColour(uint32_t c, double seconds) {
    // One full swing per second, from -1 to 1. Taking the remainder first keeps the sine's
    // argument small however long the clock has run.
    const double p = std::sin(2 * M_PI * std::fmod(seconds, 1.0));
    uint32_t out = c & 0xFF;
    for (int shift = 24; shift >= 8; shift -= 8) {
        const double v = double((c >> shift) & 0xFF);
        // A negative swing fades the channel towards 0 and a positive one towards 255. A channel
        // of 100 stays 100 at 0 s, reaches 255 at 0.25 s and 0 at 0.75 s. The alpha byte is
        // carried over unchanged.
        const double n = p < 0 ? v * (p + 1) : v + p * (255 - v);
        out |= uint32_t(std::clamp(int(n), 0, 255)) << shift;
    }
    return out;
}

// ---- Drawing

namespace {

float listHeight(int tab, OptionRow* rows) {
    // The result is in unscaled units, and the caller multiplies it by the window's scale. Only
    // visible rows count, so the height follows sections being opened and closed.
    const int n = optionRowsCountVisible(rows);
    switch (tab) {
        case kOptionsTabControls: return kRowHeight * float(n) + 70;
        case kOptionsTabGraphics: {
            const GfxSettings& w = W();
            // Each of the three expandable sections that is open adds 22 units. The double
            // negation turns any nonzero setting into 1, so that it counts once.
            return kRowHeight * float(n) + 55 + 22 * float(!!w.showAdvanced + !!w.shadowMapShowAdvanced +
                                                          !!w.ambientShowAdvanced);
        }
        default: return kRowHeight * float(n) + 14 * float(optionRowsCountHeaders(rows));
    }
}

void followScreenMode() {
    const int fs = g_screen.fullScreen ? 1 : 0;
    // Without this early return the live mode would overwrite the working copy on every frame, and
    // a resolution picked but not yet applied would be lost at once.
    if (g_screen.width == g_state.lastWidth && g_screen.height == g_state.lastHeight &&
        g_screen.refresh == g_state.lastRefresh && fs == g_state.lastFullScreen)
        return;
    g_state.lastWidth = g_screen.width, g_state.lastHeight = g_screen.height;
    g_state.lastRefresh = g_screen.refresh, g_state.lastFullScreen = fs;
    GfxSettings& w = W();
    w.screenX = g_screen.width, w.screenY = g_screen.height, w.refreshRate = g_screen.refresh, w.fullScreen = fs;
    const int index = findResolution(w.screenX, w.screenY, fs != 0);
    // If the mode isn't in the list, the previous choice stays selected.
    if (index >= 0) {
        g_state.resolutionIndex = index;
        g_resolutionBox.current = index;
    }
    const int current = resolutionRefreshList(w.screenX, w.screenY, w.refreshRate);
    // Rates are offered only in full screen; the list is still refilled in a window, but the box
    // is cleared.
    setRefreshShown(fs && current >= 0 && !g_state.refreshRates.empty());
    if (g_state.refreshShown) rebuildRefreshBox();
}

void previewGraphics() {
    GfxSettings& w = W();
    // Turns off settings whose rows aren't in the normal state, so that an option the user can't
    // change isn't left on and passed to the renderer.
    if (optState3DSound() != kRowNormal) w.enable3DSound = 0;
    if (optStateHardwareLights() != kRowNormal) w.enableHWLights = 0;
    gfxApplySettings(&w, true, true);
}

// ---- The key-mapping page and the Windows page's extras

constexpr uint32_t kTitleTop = 0xFFFF00FF, kTitleBottom = 0xFF0000FF;
constexpr uint32_t kHoverText = 0xFFFF88FF;
// The binding list's visible band: what is scrolled out of it is neither drawn nor clickable.
float g_keyClipTop = 0, g_keyClipBottom = 0;
// The list's height as returned by the last keymapDraw. The scroll bar is drawn before the list
// and so works with the height from the frame before; on the first frame it is 0 and the visible
// height is used instead.
float g_keymapHeight = 0;
ScrollBar g_keymapBar;
// Room below the rows for what drawWindowsExtras draws: 60 units for the bubble and two file rows
// of 34 units make 128.
constexpr float kWindowsExtraHeight = 150;

bool inKeyBand(float y) { return y >= g_keyClipTop && y <= g_keyClipBottom; }

void keyTitle(const char* text, float x, float y, float z, float scale, uint32_t top, uint32_t bottom) {
    if (!inKeyBand(y)) return;
    fontColor(top, bottom);
    // Callers give the top of the line, and the text is printed 14 scaled units further down.
    printTextRaw(x, y + 14 * scale, z, scale, scale, 0, text);
}

// A text that is its own button; it lights while the mouse is over it.
bool textHit(const char* text, float x, float y, float z, float scale, uint32_t colour, bool centred) {
    if (!inKeyBand(y)) return false;
    const float width = float(textWidthNoTranslate(text, fontGet(), scale, scale));
    CBox box;
    // The box is at least 20 scaled units wide, so a one-letter key name can still be hit. For
    // centred text x is the middle: a width of 40 at x = 100 starts the box at 80.
    BuildCBox(&box, centred ? x - width / 2 : x, y, std::max(width, 20 * scale), 18 * scale);
    const bool over = mouseCollision(&box);
    fontColor(over ? kHoverText : colour, over ? kHoverText : colour);
    printTextRaw(x, y + 14 * scale, z, scale, scale, centred ? kPrintCenterX : 0, text);
    // The click is tested on the very box that was used for the highlight, so what lights up is
    // what reacts.
    return mouseClickHit(&box, kMouseButtonLeft);
}

bool keyLabel(const char* text, float x, float y, float z, float scale) {
    return textHit(text, x, y, z, scale, 0xFFFFFFFF, false);
}

bool keyButton(const char* text, float x, float y, float z, float scale, uint32_t rgba) {
    return textHit(text, x, y, z, scale, rgba, true);
}

bool keyResetButton(const char* text, float x, float y, float z, float width, uint32_t rgba) {
    // The signature is set by the key-mapping services and has no scale, so the height and text
    // size come from g_winScale.
    return drawStdButton(x, y, z, width, 22 * g_winScale, rgba, text, g_winScale, 0) == kStdButtonClicked;
}

// A framed area with its title in the two-colour title style above its contents.
void titledFrame(const char* title, float x, float y, float z, float w, float h, float scale, uint32_t colour) {
    drawFrame(10, 3, x, y, z, w, h, scale, colour, 0x00000060, kFrameModeNormal);
    fontColor(kTitleTop, kTitleBottom);
    printText(x + 10 * scale, y + 16 * scale, z + 1, scale, scale, title);
}

void drawKeymapPage(float x, float y, float z, float wd, float ht, float scale, uint32_t colour) {
    const float left = x + 10 * scale, width = wd - 20 * scale;
    // The profile area; the chooser places itself 40 below the window's top.
    const float profileTop = y + 30 * scale, profileHeight = 72 * scale;
    titledFrame("KeyProfile", left, profileTop, z, width, profileHeight, scale, colour);
    keymapProfileChooser(120);
    keybind_resetAll(x + 0.5f * wd, profileTop + 56 * scale, z + 2, scale);
    const float fileX = x + 0.8f * wd;
    if (drawStdButton(fileX, profileTop + 20 * scale, z + 2, 0.3f * wd, 20 * scale, colour, "SaveToFile", scale, 0) ==
        kStdButtonClicked)
        keybind_saveFile(nullptr, false);
    if (drawStdButton(fileX, profileTop + 48 * scale, z + 2, 0.3f * wd, 20 * scale, colour, "LoadFromFile", scale,
                      0) == kStdButtonClicked) {
        keybind_loadFile(nullptr, false);
        // The bindings shown on the page are refreshed after a load, as the file may have changed
        // them.
        keymapRefresh();
    }
    // The binding list, scrolled inside its own frame.
    const float listTop = profileTop + profileHeight + 6 * scale;
    const float listBottom = y + ht - 26 * scale;
    // In a very low window no space is left for the list. Returning here avoids a negative view
    // height, and it happens before the clipper push, so push and pop stay paired.
    if (listBottom <= listTop + 24 * scale) return;
    titledFrame("Keymapping", left, listTop, z, width, listBottom - listTop, scale, colour);
    const float bandTop = listTop + 24 * scale, bandBottom = listBottom - 4 * scale;
    UIBox band{};
    band.x = left, band.y = bandTop, band.width = width, band.height = bandBottom - bandTop;
    g_keymapBar.windowId = kOptionsWindowId;
    const int view = int(bandBottom - bandTop);
    // The content height is never given as less than the view, so a short list leaves nothing to
    // scroll.
    doScrollBar(&g_keymapBar, view, std::max(int(g_keymapHeight), view), x + wd - 8 * scale, bandTop, z + 3, nullptr,
                &band, scale, scale);
    clipperPush(&band);
    // The band reaches 18 scaled units, the height of one text line, above the visible area. A
    // line that is partly scrolled out is thus still drawn, and the clipper cuts it off at the
    // edge.
    g_keyClipTop = bandTop - 18 * scale, g_keyClipBottom = bandBottom;
    g_keymapHeight = keymapDraw(left + 10 * scale, bandTop - float(g_keymapBar.offset), z + 2, scale,
                                width - 30 * scale);
    // Closes the band again, so that text drawn through the callbacks outside this list is
    // rejected unless its y is exactly 0.
    g_keyClipTop = g_keyClipBottom = 0;
    clipperPop();
}

// Below the Windows rows: the sample bubble, then the chat and layout files.
void drawWindowsExtras(float x, float y, float z, float wd, float scale, uint32_t colour) {
    const OptionsWorking& k = K();
    // The sample is optional; without the hook its space stays empty and the rows below keep their
    // places.
    if (VTR_HOOK_INSTALLED(g_hooks, drawBubbleSample))
        g_hooks.drawBubbleSample("BubbleLook", x + wd / 2, y + 6 * scale, z, scale, bubbleColour(k.bubbleText),
                                 bubbleColour(k.bubbleBack));
    const PlayerCmdServices& player = commPlayerCmdServices();
    struct FileRow {
        const char* title;
        // The chat functions come from a service table and may be null. The button is drawn first
        // and the pointer tested after, so a missing function leaves a button that does nothing.
        bool (*save)(const char*);
        bool (*load)(const char*);
    };
    const FileRow files[] = {{"ChatSettings", player.chatSaveSettings, player.chatLoadSettings},
                             {"WindowSettings", &windowsSave, &windowsLoad}};
    float at = y + 60 * scale;
    for (const FileRow& f : files) {
        fontColor(kTitleTop, kTitleBottom);
        printText(x + 25 * scale, at + 5 * scale, z, scale, scale, f.title);
        if (drawStdButton(x + 0.55f * wd, at, z, 100 * scale, 20 * scale, colour, "SaveToFile", scale, 0) ==
                kStdButtonClicked &&
            f.save)
            f.save(nullptr);
        if (drawStdButton(x + 0.8f * wd, at, z, 100 * scale, 20 * scale, colour, "LoadFromFile", scale, 0) ==
                kStdButtonClicked &&
            f.load)
            f.load(nullptr);
        at += 34 * scale;
    }
}

void windowColourFollow() {
    OptionsWorking& k = K();
    // Lets the windows follow the colour sliders while they are dragged, without waiting for
    // Apply. All windows are recoloured only when a channel has moved, not on every frame.
    bool moved = false;
    for (int i = 0; i < 4; ++i)
        if (std::fabs(k.windowColour[i] - k.windowColourPrev[i]) > 0.00001f) moved = true;
    if (moved) setGlobalWindowColour();
    std::memcpy(k.windowColourPrev, k.windowColour, sizeof k.windowColour);
}

}  // namespace

int optionsWindowDraw() {
    float x = 0, y = 0, z = 0, wd = 0, ht = 0, scale = 1;
    uint32_t colour = 0, back = 0;
    if (!windowGetDims(kOptionsWindowId, &x, &y, &z, &wd, &ht, &scale, &colour, &back)) return 0;
    const int mode = windowGetMode(kOptionsWindowId);
    // A closing window is still drawn while it shrinks, so the clean-up is done here and nothing
    // else is drawn.
    if (mode == kWdwShrinking || mode == kWdwClosed) {
        optionsWindowClosing();
        return 0;
    }
    g_winScale = scale;
    // Building is done once and opening once per appearance, both on the first visible frame. The
    // order matters: opening saves the row tables, and followScreenMode below needs the resolution
    // list.
    if (!g_state.built) optionsWindowBuild();
    if (!g_state.opened) optionsWindowOpen();
    const bool inGame = optionsWindowInGame();
    // The other pages edit options and bindings that belong to a game in progress, so the tab is
    // forced on every frame, whatever was chosen before.
    if (!inGame) g_state.tab = kOptionsTabGraphics;
    followScreenMode();
    drawFrame(10, 3, x, y, z, wd, ht, scale, colour, back, kFrameModeNormal);
    if (inGame) {
        // The tab bar prints its labels as given: the keys' sentences, looked up each frame.
        static const char* const kTabKeys[] = {"OptionsGeneral", "OptionsControls", "Keymapping",
                                               "OptionsGraphicsAndSound", "OptionsWindows"};
        // The tab array holds pointers into these strings, so they have to outlive the call. The
        // array itself is emptied and reused each frame instead of being allocated anew.
        static std::string tabTexts[std::size(kTabKeys)];
        static const char** tabs = nullptr;
        eaSetSize(&tabs, 0);
        for (size_t i = 0; i < std::size(kTabKeys); ++i) {
            tabTexts[i] = localizedPrintf(kTabKeys[i]);
            eaPush(&tabs, tabTexts[i].c_str());
        }
        const int picked = drawTabBar(x + 10 * scale, y + 8 * scale, z + 1, scale, wd - 20 * scale, 20 * scale,
                                      0, tabs, g_state.tab);
        if (picked >= 0 && picked != g_state.tab) optionsWindowOnTab(picked);
    }
    const float top = y + 30 * scale;
    const float clipBottom = y + ht - 26 * scale;
    const float listX = x + 10 * scale, listW = wd - 6 * scale - 20 * scale;
    // Stays null for the Keymapping tab, which has no row table and is drawn by drawKeymapPage
    // instead.
    OptionRow* rows = nullptr;
    switch (g_state.tab) {
        case kOptionsTabGeneral: rows = optionsGeneralRows(); break;
        case kOptionsTabControls: rows = optionsControlsRows(); break;
        case kOptionsTabGraphics: rows = optionsGraphicsRows(); break;
        case kOptionsTabWindows: rows = optionsWindowsRows(); break;
        default: break;
    }
    if (rows) {
        // Each tab has its own bar, so a page keeps its scroll position when the user switches
        // away and back.
        ScrollBar& bar = g_pageBars[g_state.tab];
        bar.windowId = kOptionsWindowId;
        const int view = int(clipBottom - top);
        const float extra = g_state.tab == kOptionsTabWindows ? kWindowsExtraHeight : 0;
        // Heights come in unscaled units and are scaled here. The content is made at least as high
        // as the view, so a short page can't be scrolled.
        const int content = std::max(int((listHeight(g_state.tab, rows) + extra) * scale), view);
        UIBox area{};
        area.x = x, area.y = top, area.width = wd, area.height = float(view);
        // A window's bar stands at its right edge, its top given from the window's top.
        doScrollBar(&bar, view, content, 0, top - y, z + 3, nullptr, &area, 1, 1);
        optionRowsDraw(rows, listX, top - float(bar.offset), listW, top, clipBottom, z + 2, scale);
        // Has to run after the scroll bar, which may change the offset, and before the boxes are
        // displayed further down, or they would lag behind their rows.
        if (g_state.tab == kOptionsTabGraphics) followRows(rows, float(bar.offset), wd, ht, scale);
        if (g_state.tab == kOptionsTabWindows) {
            clipperPush(&area);
            // The extras begin right below the last row, at the scrolled height of the list, and
            // are clipped to the page because they scroll with it.
            drawWindowsExtras(x, top - float(bar.offset) + listHeight(g_state.tab, rows) * scale, z + 2, wd, scale,
                              colour);
            clipperPop();
        }
        // The tray layout takes effect while the page is shown, so the user sees the change at
        // once; Cancel sets the restored value again.
        if (g_state.tab == kOptionsTabControls) gameSettingsSetTrayLayout(K().mouseTray);
    } else {
        drawKeymapPage(x, y, z + 1, wd, ht, scale, colour);
    }
    if (g_state.tab == kOptionsTabGraphics) {
        if (const char* chosen = g_resolutionRowShown ? comboboxDisplay(&g_resolutionBox) : nullptr) {
            for (size_t i = 0; i < g_state.resolutionTexts.size(); ++i)
                if (g_state.resolutionTexts[i].c_str() == chosen)
                    optionsWindowChooseResolution(int(i));
        }
        if (g_state.refreshShown && W().fullScreen && g_refreshRowShown)
            if (comboboxDisplay(&g_refreshBox)) optionsWindowChooseRefresh(g_refreshBox.current);
        // Runs after the boxes, so a choice made in this frame is already in the working copy.
        previewGraphics();
    }
    if (g_state.tab == kOptionsTabWindows) windowColourFollow();
    // The bottom buttons.
    const float by = y + ht - 14 * scale;
    uint32_t applyColour = colour;
    // The clock is in milliseconds and the pulse expects seconds.
    if (graphicsNeedApply()) applyColour = optionsPulseColour(colour, double(clockMilliseconds() / 1000.0));
    if (drawStdButton(x + 60 * scale, by, z + 3, 100 * scale, 22 * scale, applyColour, "ApplyNow", scale, 0) ==
        kStdButtonClicked)
        optionsWindowApply();
    if (drawStdButton(x + wd - 52 * scale, by, z + 3, 100 * scale, 22 * scale, colour, "OptionsCancel", scale, 0) ==
        kStdButtonClicked) {
        optionsWindowCancel();
        // The opening has ended, so the remaining buttons must not act on the working copy in this
        // frame.
        return 0;
    }
    // The middle of the button strip depends on the page: Defaults resets graphics values and
    // appears only there, while the other pages offer loading and saving the options file.
    if (g_state.tab == kOptionsTabGraphics) {
        if (drawStdButton(x + wd * 2 / 3, by, z + 3, 100 * scale, 22 * scale, colour, "OptionsSetToDefaults", scale,
                          0) == kStdButtonClicked)
            optionsWindowDefaults();
    } else {
        if (drawStdButton(x + wd * 0.38f, by, z + 3, 100 * scale, 22 * scale, colour, "OptionsLoad", scale, 0) ==
            kStdButtonClicked)
            optionsLoad(nullptr);
        if (drawStdButton(x + wd * 0.63f, by, z + 3, 100 * scale, 22 * scale, colour, "OptionsSave", scale, 0) ==
            kStdButtonClicked)
            optionsSave(nullptr);
    }
    // Nonzero would end the window pass for the windows behind this one.
    return 0;
}

void optionsWindowSetHooks(const OptionsWindowHooks& hooks) { g_hooks = hooks; }
const OptionsWindowHooks& optionsWindowHooks() { return g_hooks; }

void optionsWindowInstall() {
    windowSetDrawFunction(kOptionsWindowId, &optionsWindowDraw);
    // Starts from the services already installed and replaces only the four drawing callbacks, so
    // that the others are kept.
    KeymapServices keys = keymapServices();
    keys.drawTitle = &keyTitle;
    keys.textButton = &keyLabel;
    keys.keyButton = &keyButton;
    keys.resetButton = &keyResetButton;
    keymapSetServices(keys);
}

void optionsWindowResetForTests() {
    g_state = OptionsWindowState{};
    g_resolutionBox = ComboBox{};
    g_refreshBox = ComboBox{};
    for (ScrollBar& bar : g_pageBars) bar = ScrollBar{};
    g_keymapBar = ScrollBar{};
    g_keymapHeight = 0;
    scrollBarResetArtForTests();
    for (auto* table : {&g_general, &g_controls, &g_graphics, &g_windows}) {
        // The tooltips hang off the rows, so they are freed while the table still exists. Clearing
        // the tables then makes buildTables fill them again on the next use.
        if (!table->empty()) optionRowsFreeTooltips(table->data());
        table->clear();
    }
    optionRowsResetForTests();
}
