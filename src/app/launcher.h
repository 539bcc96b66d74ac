// The launcher that starts the client before all game data is there: its message pipe, the
// four data stages and the archives each allows, the progress it reports, and the stage the
// map server is told. Active only with "-lwc". Main thread only.
#pragma once

#include <cstdint>

struct Packet;
struct LauncherPlayerIds;

// The pipe's name; its socket lives in the user's runtime folder.
inline constexpr const char* kLwcPipeName = "Vtr_DovrikLauncher_Pipe";
inline constexpr int kLwcLastStage = 4;
inline constexpr int kLwcMessageMax = 9999;
inline constexpr int kLwcReportSeconds = 10;
// The map link's command that carries the stage report.
inline constexpr int kLwcStageReportCmd = 17;

enum LwcDownloadRate : int { kLwcRateNormal = 0, kLwcRateFastest = 1, kLwcRatePaused = 2 };

struct LwcState {
    bool active;
    bool pipeOpen;
    bool connected;
    int stage;         // 0 while inactive, else 1 to 4
    int desiredStage;  // 1 to 4
    double nextStageAllowed;  // processor-clock seconds before which no stage starts
    int downloadRate;  // LwcDownloadRate
    double nextStageEnd;
    float nextStageFraction;  // 0 to 1
    float downloadedAmount, downloadTotal;  // of the last "Downloading Stage" message
    double totalEnd;
    float totalFraction;
    double nextReport;
};
const LwcState* lwcState();

// "-lwc": stage 1, version check off, verification skipped, the archive filter installed and
// the pipe opened.
void lwcStart();
// Stage 0, the pipe closed ("Pipe disconnected\n"), every archive allowed again.
void lwcStop();
void lwcOpenPipe();
// One message with its terminator; failures go to the error handler.
void lwcSendMessage(const char* text);
void lwcHandleMessage(const char* text);
// 0 or less asks for 1, above 4 for 4; the next stage may start a second later.
void lwcSetDesiredStage(int stage);
// Normal while the browser is busy or the map link shows a connection problem, else fastest.
void lwcUpdateDownloadRate();
void lwcSetDownloadRate(int rate);  // 0 to 2; other values change nothing

// Whether the folder cache may read the archive of that name now.
int lwcArchiveFilter(const char* name);
// True while active at a non-zero stage: loaders then expect files to be missing.
bool lwcIsStagedDataMissing();
// The stage whose data a map (by its file name) needs.
int lwcStageForMap(const char* mapFile);
// Queues the data-not-ready box for a map of that stage.
void lwcShowDataNotReady(int stage);
// The character select's check: when the staged data lacks what the map needs, shows the box
// and answers true (the game is then not entered).
bool lwcRefuseMap(const char* mapFile);

// Once a frame.
void LWC_Tick();
void lwcReportStage(const LauncherPlayerIds* player);
// The report's fields after the command: database id, unique id, stage.
void lwcWriteStageReport(Packet* packet, const LauncherPlayerIds* player);

// Installs the console commands and the shell's start and frame steps.
void lwcInstall();

// The processor clock in whole seconds (null: the real one), and a fresh state (tests).
void lwcSetClockForTests(uint32_t (*seconds)());
void lwcResetForTests();
