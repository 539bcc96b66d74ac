// The preview's camera and turning on the creation, costume, tailor, load and save screens: the
// camera offset of each screen, the smooth move to a body part's close-up, the rotate, zoom and
// background-brightness buttons, and the turn back to face the camera.
#pragma once

// The costume's own body types the preview treats apart.
inline constexpr int kCostumeBodyFemale = 1, kCostumeBodyHuge = 4;

// Default view and the zoom table's rows (by body type: male, female, huge).
inline constexpr float kPreviewDefaultView[3] = {0.7015f, 2.6f, 13.5f};
inline constexpr float kPreviewZoomViews[2][3][3] = {
    {{0.6991f, 4.2f, 6.0f}, {0.6777f, 4.0f, 7.0f}, {0.7312f, 4.3f, 5.0f}},
    {{0.0f, 4.2f, 6.0f}, {0.0f, 4.0f, 7.0f}, {0.0f, 4.3f, 5.0f}},
};
// A move reaches a new view point in this many ticks.
inline constexpr float kPreviewMoveTicks = 15;
inline constexpr float kPreviewTurnPerTick = 5;   // degrees, the rotate buttons and the turn to front
inline constexpr float kPreviewSpinPerTick = 0.4f;
inline constexpr int kPreviewFacing = 10;  // degrees the turn to front rests at
inline constexpr int kBackgroundBrightnessLimit = 4;
inline constexpr int kRotateSoundChannel = 100069;
inline constexpr int kInterfaceSoundChannel = 100001;

struct PreviewCameraState {
    float offset[3] = {3.4f, 3.1f, 20.5f};  // sideways, height, distance
    float current[3] = {};
    float target[3] = {};  // the previous view point
    float move[3] = {};    // per 15 ticks
    bool zoomedIn = false;
    bool rotateToFront = false;
    int bgBrightness = 0;
    bool rotating = false;  // a rotate button was held last frame
};
PreviewCameraState& previewCamera();

void costumeCameraForMenu(int menu);
// The showcase view of the enhancement and registration screens (2.25 x the aspect, 2.8, 15),
// turning by 0.4 a tick while spin is set.
void costumeCameraShowcase(bool spin);
void costumeDefaultView(bool centred, float out[3]);
void costumeZoomView(int row, float out[3]);
void costumeCameraMove(const float view[3], bool jump);
void costumeAvatarSize();
// Whether the screens show the preview figure now, behind their interface (the interface's
// sprites then keep the depth test, so the figure may stand in front of what lies behind it).
bool costumeFigureShown();
// (x, y) in reference units. The zoom button too when zoomButton is set, and with it the
// brightness buttons, unless noExtraButtons. True while a rotate button is held.
bool avatarRotateButtons(float x, float y, bool zoomButton, bool noExtraButtons);
// The brightness overlay of the current level (white above 0, black below, 50 alpha a level).
void drawBackgroundBrightness();
bool costumeTurnToFront(bool active);
void classicSpinButtons(float xScale, float yScale);

void previewCameraResetForTests();
