// Demos: text files of what the client saw (map, entities with their looks, positions, moves,
// hit points and effects, the camera, dynamic objects, sky, chat and floating texts), written
// by the recorder while the player plays and played back without a server, optionally in
// timed loops that write frame-rate results. One line a record: the time step in
// milliseconds, the subject (an entity's server id, 0 for the demo as a whole, or "CAM",
// "DYNGROUPS", "SKYFILE"), a command word and its arguments.
#pragma once

#include "system/mathutil.h"

#include <cstdint>

struct Entity;
struct DemoFxEvent;

inline constexpr int kDemoUnitsPerSecond = 3000;
inline constexpr int kDemoVersion = 2;
inline constexpr int kDemoPathSize = 1000;
inline constexpr int kDemoMaxWords = 100;
inline constexpr int kDemoEntityIds = 10240;  // server ids 1 .. 10239
inline constexpr int kDemoMapNameMax = 259;
inline constexpr int kDemoResultsTextMax = 10000;
// Positions this far apart in time are never interpolated.
inline constexpr int kDemoInterpolateMax = 3000;

// Subjects that are not entities.
inline constexpr int kDemoSubjectWhole = 0;
inline constexpr int kDemoSubjectCamera = -2;
inline constexpr int kDemoSubjectDynGroups = -3;
inline constexpr int kDemoSubjectSky = -4;

inline constexpr const char* kDemoExtension = ".vtrdemo";
inline constexpr const char* kDemoFolder = "client_demos";
inline constexpr const char* kDemoResultsCaption = "Performance Results";

// The console settings of playback; the game command table binds its rows to them.
struct DemoSettings {
    char play[1000];   // "demoplay": the demo start-up plays
    int loop;          // "demoloop": passes before the process ends; 0 loops for ever
    int frameStats;    // "demoframestats": per-frame lines in the results
    int pause;         // "demopause": milliseconds into the demo where playback holds
    float speedScale;  // "demospeedscale": 0 counts as 1
    int fps;           // "demofps": a fixed frame rate; 0 plays in real time
    int dump;          // "demodump": a picture of every frame, one pass, then the end
    int dumpTga;       // "demodumptga": the pictures as TGA
    int hideNames;     // "demohidenames" and the three below: read by the interface
    int hideDamage;
    int hideChat;
    int hideAllEntityUi;
};
extern DemoSettings g_demoSettings;

// Command ids of the game command table.
inline constexpr int kCmdIdDemoPlay = 268;
inline constexpr int kCmdIdDemoRecord = 269;
inline constexpr int kCmdIdDemoRecordAuto = 270;
inline constexpr int kCmdIdDemoStop = 271;
inline constexpr int kCmdIdDemoDumpTga = 272;

// The path of a demo file into a buffer of kDemoPathSize: a name that begins with "." is used
// as it is; any other goes to "client_demos" beside the data folder, with ".vtrdemo" added
// when it holds no dot; the folders are made. False (and nothing made) for a name that would
// lead out of the game folder: absolute, with a drive, or with a ".." part.
bool demoPath(const char* name, char* out);
// The same without the confinement, for a demo the player named on the program's own command
// line ("../" may lead out of the game folder).
bool demoPathAnywhere(const char* name, char* out);

// ---- Recording ----

// Stops any recording or playback, then records the current state to demoPath(name); the
// file is written when the recording stops. A file that cannot be made is named in an alert
// and nothing is recorded.
void demoRecordStart(const char* name);
// Stops recording (writing the file, through a temporary file renamed over it) and playback
// (freeing the demo's entities).
void demoStop();
bool demoIsRecording();
// The subject of the lines that follow: a server id or one of the kDemoSubject values.
void demoSetSubject(int subject);
void demoSetEntity(Entity* entity);
// One line for the current subject, its words joined by single blanks (empty ones and ones
// holding a blank or tab in double quotes); nothing while not recording.
void demoPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The writers of the entity and world lines; each does nothing while not recording.
void demoRecordCostume(Entity* entity);
void demoRecordHp(Entity* entity);  // only what changed since it last wrote
void demoRecordFx(const DemoFxEvent* event);
void demoRecordMove(Entity* entity, int moveIndex, int number);
void demoRecordPos(const Vec3 position);
void demoRecordPyr(const Vec3 pyr);
void demoRecordDynArray();
void demoRecordSky(int sky1, int sky2, float fade);
// Once a frame: the controlled entity under prediction and the camera, at most every 1/60 s.
void demoRecordCamera();
// The entity was freed: its last written hit points go with it.
void demoForgetEntity(Entity* entity);

// ---- Playback ----

// Reads the file into the demo's subjects; false when it cannot be read or its first line is
// not a version-2 header (which is reported).
bool demoReadFile(const char* path);
// The same for a file named by its full path on the disk, outside the file layer's folders.
bool demoReadDiskFile(const char* path);
// The same over text already in memory (length bytes, terminated); the text is cut into words.
bool demoReadText(char* text, int length, const char* name);
// Stops recording and playback, then reads "demos/<name>.vtrdemo" from the data folders, or
// else the file at demoPath(name); a demo read starts at its first time. The name the player's
// command line gave "demoplay" may lead anywhere: a full path ("/...") is read from the disk,
// and any other name goes through demoPathAnywhere.
bool demoLoad(const char* name);

// Demo time in units of 1/3000 s; 0 while nothing plays.
int64_t demoTime();
void demoSetTime(int64_t time);
int64_t demoLastTime();
bool demoPlaying();  // the playback loop is running
// Playback made the entity for a subject and moves it.
bool demoDrivesEntity(const Entity* entity);
// Playback places the camera itself this frame (its recorded path or the free camera), so the
// frame's camera step leaves the demo's player as no anchor of it.
bool demoDrivesCamera();

// One frame's playback step (from engine_update).
void demoCheckPlay();
void demoApplyEntities();
void demoApplyDynGroups();
void demoApplySky();
void demoCameraUpdate();
void demoKeys();
void demoFreeCamera();
// The end of a pass with "demoloop": the run's line in the results; the last run adds the
// averages of every run but the first, shows the results and ends the process.
void demoWriteResults();

// The loop that replaces the frame loop when start-up ends with a demo named: its start
// (loading the demo and its map), then one pass of it at a time.
void demoPlayStart();
void demoPlayFrame();
[[noreturn]] void demoPlayLoop();

// The demo commands' handlers and the shell's demo members (stopping, the playback step, the
// recorder's camera step). Once at start-up, before the command tables.
void demoInstall();

// Everything back to a fresh process (tests).
void demoResetForTests();
