// The drawing widgets the classic creation menus share with the level-up, respecification,
// enhancement and tailor screens: the cross-fading menu background, the blue frame, glowing arrow
// buttons, the title bar, check boxes and bars, the enhancement tray, the colour-cycling text
// button, the colour ring, Accept and Cancel, the dotted titles and the skin colour table.
// Positions are reference-screen units (1024 x 768); every widget draws and hit-tests in one call.
#pragma once

#include <cstdint>

struct AtlasTex;

// The colours every skin-aware widget reads, filled by uiSetSkinColors for the current skin.
struct CreationSkinColors {
    uint32_t normalBase, normalTextTop, normalTextBottom, normalEdge, normalFill, normalHighlight, sliderColor;
    uint32_t selectedBase, selectedTextTop, selectedTextBottom, selectedEdge, selectedFill, selectedHighlight;
    uint32_t pressedBase, pressedText, sliderActive;
    uint32_t disabledBase, disabledTextTop, disabledTextBottom, disabledEdge, disabledFill, disabledHighlight;
};
extern CreationSkinColors creationSkinColors;
// Any skin other than 1 or 2 takes the skin 0 colours.
void uiSetSkinColors();
void uiSetSkinColorsFor(int skin);

// Widget results.
inline constexpr int kUtilNothing = 0, kUtilHover = 1, kUtilHeld = 2, kUtilClicked = 3;

// Accept and Cancel: flags in, bits out.
inline constexpr int kAcceptDisabled = 1, kCancelDisabled = 2;
inline constexpr int kAcceptClicked = 1, kCancelClicked = 2, kAcceptClickedDisabled = 4, kCancelClickedDisabled = 8;

// Colour ring flags.
inline constexpr int kRingSelected = 1, kRingClickable = 2, kRingHoverRing = 4;

// Corner kind 12 selects the 12-radius art, any other value the 25-radius art.
inline constexpr int kBlueFrame12 = 12, kBlueFrame25 = 25;

// Passing null keeps the current texture; a new one waits for a running fade to end.
void drawMenuBackground(AtlasTex* texture);
void drawBlueFrame(int cornerKind, float x, float y, float z, float width, float height, uint32_t frameColour,
                   uint32_t backgroundColour);
// direction 0 left, else right; 1 when clicked and not locked.
int drawGlowArrowButton(float x, float y, float z, float scale, int direction, bool locked, const char* label);
int drawNextArrowButton(float x, float y, float z, float scale, int direction, bool locked);
// The classic screens' "BackString" and "NextString" glow arrows at (40, 740) and (980, 740);
// Next also by Enter while no text field has the focus. Which was pressed (Back first).
inline constexpr int kClassicNone = 0, kClassicBack = 1, kClassicNext = 2;
int drawClassicBackNext(bool nextShown);
void drawTitleBar(float x, float y, const char* label, float scale, bool restart);
// x, y: the bar's left end on its centre line. A disabled bar may report hover but never a click.
int drawCheckBar(float x, float y, float z, float scale, float width, const char* label, bool checked,
                 bool clickable, bool disabled, bool powerRing, bool smallLabel, AtlasTex* icon);
int drawCheckBarLarge(float x, float y, float z, float scale, float width, const char* label, bool selected,
                      bool inactive, uint32_t barColour, int font, bool skinLabelColours);
void drawEnhancementTray(float centreX, float y, float width, float scale);
// 1 when clicked.
int drawColorCycleTextButton(uint32_t colourA, float x, float y, float z, float scale, const char* label,
                             uint32_t colourB);
int drawColorRing(float x, float y, float z, int flags, uint32_t swatch, float scale);
int drawAcceptCancelButtons(int flags, float xScale, float yScale);
void drawDottedTitle(const char* label, float x, float y, float z, uint32_t top, uint32_t bottom, float scale);
void drawDescriptionTitle(float x, float y, float scale, const char* label);

// The colour-cycle button's twelve channels (four corners x red, green, blue), and the four
// corner colours it drew last (upper-left, upper-right, lower-right, lower-left).
const int* colorCycleChannels();
const uint32_t* colorCycleCorners();
// The module's animation state back to the start (tests); the colour channels reseed from seed.
void utilMenuResetForTests(uint32_t seed = 1);
// The background's fade fraction and the title bar's drawn width (tests).
float menuBackgroundFade();
float titleBarWidth();
