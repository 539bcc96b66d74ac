// The new creator's controls: layered textures tinted from the idle and selected palettes, a
// hover fade that brightens and enlarges them, short sounds on hover and select, and one tooltip
// shared by all of them. Callers give positions in screen pixels (scaleToScreen); hit boxes come
// back to reference units through cornerBoxFromScreen.
#pragma once

#include <cstdint>

struct AtlasTex;
struct CBox;
struct CreationStep;

inline constexpr int kSelectionPictures = 6;

// One entry of the creator's choice lists; what a selection tab, row or button draws.
struct SelectionEntry {
    int id;
    const char* name;  // message key (or plain text with labelFlags 4)
    const char* help;  // message key
    const char* pictures[kSelectionPictures];
    const void* definition;
    float fade;
    float flash;
    AtlasTex* textures[kSelectionPictures];
    int labelFlags;
};
inline constexpr int kLabelAsGiven = 4;

// Palettes: layer 0 dark, 1 light, 2 middle.
inline constexpr uint32_t creatorIdlePalette[3] = {0x073D6CFFu, 0x93B1CBFFu, 0x046ECAFFu};
inline constexpr uint32_t creatorSelectedPalette[3] = {0x711016FFu, 0x9D585CFFu, 0xEE5C35FFu};
inline constexpr uint32_t kCreatorFrameColour = 0xFBCF31FFu;
// Loops and results that must be stopped or replaced play on their own channel.
inline constexpr int kCreationSoundLoopOwner = 100071;

// Results.
inline constexpr int kCreatorNothing = 0, kCreatorHover = 1, kCreatorHeld = 2, kCreatorClicked = 3,
                     kCreatorDoubleClicked = 6;

// Arrow tab flags.
inline constexpr int kArrowDisabled = 1, kArrowTwoLayers = 2, kArrowSnapFade = 4, kArrowLeft = 8, kArrowRight = 16;
// Selection tab flags.
inline constexpr int kSelCentre1 = 1, kSelTipsBoth = 2, kSelSoftLeft = 4, kSelTipLeft = 8, kSelRightEnd = 16,
                     kSelDisplayOnly = 0x20, kSelSweep = 0x40, kSelDisabled = 0x100, kSelSnapFade = 0x200,
                     kSelPlain = 0x400, kSelSmallRound = 0x800, kSelSansLabel = 0x1000, kSelGoldLabel = 0x2000,
                     kSelSmallLabel = 0x4000, kSelFullFade = 0x8000;
// Origin tab flags.
inline constexpr int kOriginDisplayOnly = 0x20, kOriginDisabled = 0x100;
// Circular button flags.
inline constexpr int kCircleNoHover = 1, kCircleMirror = 2, kCircleSoftWhite = 4, kCircleShrink = 8,
                     kCircleBase = 16, kCircleSnapFade = 0x40;

// The fade of a control: towards 1 by 0.5 a unit while `in`, else towards 0, with the hover
// sounds for a control that is not selected (starting in from exactly 0, out from exactly 1).
void creatorFade(float* fade, bool in, bool sounds);
void creatorPlaySound(const char* name);
// A loop or result on its own channel (restarted), and that channel silenced.
void creatorPlayOn(const char* name, int channel);
void creatorSilenceChannel(int channel);

// The screen scale pair the widgets use: (1, 1) unless the position mode is 0 or 3.
void creatorScreenScale(float* sx, float* sy);

// One step tab of the step bar, centred at (x, 40) in reference units. `look`: the row's state
// for this frame. 3 when clicked (never while disabled), 1 hovered.
struct StepTabLook {
    bool current, disabled, flashing, redirectTarget;
    float phase;
};
int drawCreationStepTab(CreationStep* row, float x, const StepTabLook& look);

int drawArrowTab(SelectionEntry* entry, float x, float y, float z, float width, float scale, uint32_t colour,
                 int flags);
int drawSelectionTab(SelectionEntry* entry, bool selected, float x, float y, float z, float width, float heightScale,
                     int flags, float alpha, int anchor);
int drawOriginSelectTab(SelectionEntry* entry, float x, float y, bool selected, int flags, float alpha);
int drawSelectionRow(SelectionEntry* entry, float x, float y, float z, float yScale, bool selected,
                     float alphaFactor);
int drawCircularButton(SelectionEntry* entry, float x, float y, float z, float scale, uint32_t colourMask, int flags,
                       const char* tooltipParameter);
void drawTabIndicator(float x, float y, float z, float scale, float brightness, float turn);

// The shared tooltip: set by a control this frame; taken out of the tooltip list after the
// current menu has drawn when nothing set it.
void setCreationToolTip(const CBox* box, const char* key);
void creationToolTipExpire();
bool creationToolTipShown();
struct ToolTip;
ToolTip* creationToolTip();

// Loads the entry's named pictures; a name that resolves to the "white" stand-in stays empty.
void selectionEntryLoadTextures(SelectionEntry* entry);

void creatorWidgetsResetForTests();

// The shared tooltip out of the tooltip list with its texts freed (the navigation reset).
void creationToolTipFree();
