// Start-up switches set by the option passes, and the console settings start-up reads.
#include "app/startup.h"

#include "textparser/parserload.h"

// Defines the storage behind these settings and returns it to its load-time values in one call, so
// a variable added here needs a line in the reset as well.
StartupSwitches g_startup{};

int g_noPopup = 0;
int g_safeMode = 0;
int g_createBins = 0;
int g_noVbos = 0;
int g_noPBuffers = 0;
int g_trainingRoom = 0;
int g_askNoAudio = 0;
int g_noAudio = 0;
int g_askLocalMapServer = 0;
int g_localMapServer = 0;
int g_askQuickLogin = 0;
int g_quickLogin = 0;
int g_mtu = kDefaultMtu;
char g_texWordEditorName[kSettingTextSize] = "";
char g_costumeBuildDiff[kSettingTextSize] = "";
int g_startupAccessLevel = 0;

void startupResetSwitches() {
    g_startup = {};
    g_noPopup = g_safeMode = g_createBins = g_noVbos = g_noPBuffers = g_trainingRoom = 0;
    g_askNoAudio = g_noAudio = g_askLocalMapServer = g_localMapServer = g_askQuickLogin = g_quickLogin = 0;
    g_mtu = kDefaultMtu;
    // Clearing the first character is enough to make both read as empty.
    g_texWordEditorName[0] = g_costumeBuildDiff[0] = '\0';
    g_startupAccessLevel = 0;
    // Assigning g_createBins calls nothing, so the parser is told separately.
    parserSetCreateBins(false);
}
