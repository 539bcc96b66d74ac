// The kind checks the "Adjust" commands run on the selection before they prompt (lights, sounds,
// fog, beacons, one cubemap), and the "Adjust Cubemap" dialog: four validated fields, sent as a
// changed copy of the def, its screen position kept in the application's settings.
#pragma once

#include <string>

struct GroupDef;

inline constexpr const char* kCubemapDialogTitle = "Adjust Cubemap";
inline constexpr const char* kCubemapDialogXKey = "AdjustCubemapDialogX";
inline constexpr const char* kCubemapDialogYKey = "AdjustCubemapDialogY";
inline constexpr const char* kCubemapOneOnly = "Only one cubemap can be adjusted at a time.";
inline constexpr const char* kCubemapPowerOfTwo = "Error: Must be a power of 2";
inline constexpr const char* kCubemapBlurRange = "Error: Must be a number between 0.0 and 360.0";
inline constexpr const char* kCubemapBlurWarning = "Warning: Capture resolution is very high for this angle.";
inline constexpr const char* kCubemapTimeRange =
    "Error: Must be a number greater than or equal to 0.0, and less than 24.0";
// Capture size times blur angle over 90 above this draws the warning.
inline constexpr float kCubemapWarnRatio = 20.0f;
inline constexpr int kCubemapSizeChars = 5;
inline constexpr int kCubemapBlurChars = 16;
inline constexpr int kCubemapTimeChars = 6;

// The kinds of group, from the def and its first child's def.
bool editIsLightGroup(const GroupDef* def, bool omniRequired);
bool editIsCubemapGroup(const GroupDef* def);
bool editIsSoundGroup(const GroupDef* def, bool soundRequired);
bool editIsFogGroup(const GroupDef* def);
bool editIsBeaconGroup(const GroupDef* def);

// True when every selected group is of the kind; else the first failing def's name in the
// kind's alert.
bool editCheckLights(bool omniRequired);
bool editCheckSounds(bool soundRequired);
bool editCheckFog();
// Exactly one group selected, and a cubemap group.
bool editCheckCubemap();
// Every selected entry is a beacon group or the child of one; a child is replaced in the
// selection by that parent. Silent.
bool editCheckBeacons();

enum CubemapDialogState { kCubemapClosed = 0, kCubemapOpen = 1, kCubemapCancelled = 2, kCubemapAccepted = 3 };

struct CubemapDialog {
    int state = kCubemapClosed;
    int window = 0;  // the panel window's handle, 0 when closed
    char finalSize[kCubemapSizeChars + 1] = "";
    char captureSize[kCubemapSizeChars + 1] = "";
    char blurAngle[kCubemapBlurChars + 1] = "";
    char timeOfDay[kCubemapTimeChars + 1] = "";
};
CubemapDialog& cubemapDialog();

// The validation line of each field's text ("" when valid); the blur line may warn and still
// count as valid.
std::string cubemapSizeLine(const char* text);
std::string cubemapBlurLine(const char* blurText, const char* captureText);
std::string cubemapTimeLine(const char* text);
bool cubemapDialogValid();

void cubemapDialogOpen();
int cubemapDialogState();
bool cubemapDialogDone();
bool cubemapDialogAccepted();
void cubemapDialogOk();
void cubemapDialogCancel();
void cubemapDialogApply();
void cubemapDialogClose();
// The "adjustCubemap" step of the editor frame.
void editAdjustCubemap();

void editChecksResetForTests();
