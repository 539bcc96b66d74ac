// Command dispatch: every textual command of the client enters through cmdParse, passes down
// the key-profile stack and reaches the game command list; also the access level, developer
// access, "config.txt", name completion, command listings and the server's command names.
#pragma once

#include <cstddef>
#include <cstdint>

struct Cmd;
struct CmdList;

inline constexpr int kCmdParsefSize = 1000;
inline constexpr int kConfigLineMax = 999;
inline constexpr const char* kConfigFileName = "config.txt";
inline constexpr int kCmdCompletionSize = 256;
inline constexpr int kAccessLevelDeveloper = 9;

// Runs every command of the line ("$$" separates them outside double quotes); 1 when every
// piece was handled by the first profile asked. A null line answers 1.
int cmdParse(const char* line, int x, int y);
// cmdParse at the mouse position.
int cmdParseDefault(const char* line);
int cmdParsef(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The line as one game command: 1 when it ran (also when it only set variables), 0 when it
// was no valid game command. An unknown one goes to the map server while the link is up.
int cmdGameHandle(const char* line);

// Lines of the command line at start-up: the commands reserved to it may run (see
// cmdIsCommandLineOnly); answers like cmdParse.
int cmdParseCommandLine(const char* line, int x, int y);
// Text that came from a server or another player: each piece runs at access level 0 and only
// when its command's id is one of the given ones; nothing is forwarded to the server. 1 when
// every piece ran.
int cmdParseRestricted(const char* line, const int* allowedIds, int count);
// Commands that set what the client connects to or runs at exit ("auth", "db", "cs",
// "project", "exitlaunch"): only from the command line or at developer level.
bool cmdIsCommandLineOnly(const Cmd* row);
// Whether the command runs from the command line now, or the caller is a developer: the file
// commands then take any path.
bool cmdCallerTrusted();

// The player's folder: the program's, unless set (tests).
const char* cmdPlayerFolder();
void cmdSetPlayerFolder(const char* path);  // null: the program's again
// File names that file commands take from the player: relative, without ".." and without a
// drive or archive part.
bool cmdPlayerFileNameSafe(const char* name);
// The disk path of a file command's name: relative names lie in the player's folder (the
// program's folder); other names only for a trusted caller. False when refused.
bool cmdResolvePlayerFile(const char* name, char* out, int size);

// The time of the key event whose binding runs the current command.
void cmdSetCommandTime(uint32_t time);
uint32_t cmdCommandTime();

// The larger of devAccessLevel and the player entity's level (start-up's access level,
// g_startupAccessLevel, without a player entity).
int accessLevel();

// ---- Developer access ----

inline constexpr const char* kDevAccessFile = "./dev_access.key";
inline constexpr int kDevAccessBlockBytes = 256;
inline constexpr int kDevAccessKeyBytes = 16;
inline constexpr int kDevAccessTokenLength = 7;
inline constexpr int kDevAccessRetrySeconds = 15;
inline constexpr int kDevAccessNameSize = 128;

// What a build that grants developer access from the file supplies: the cipher key and the
// token the deciphered text must begin with.
struct DevAccessSecrets {
    uint8_t key[kDevAccessKeyBytes];
    char token[kDevAccessTokenLength + 1];
};
// The level the developer access file granted, looked for at most every 15 seconds and never
// again once accepted; 0 while no file is enabled, which is always the case outside developer
// builds.
int devAccessLevel();
const char* devAccessName();
// Turns the file on under the secrets (null: off). Developer builds call it with their own.
void devAccessEnableFile(const DevAccessSecrets* secrets);
// Deciphers the first 256 bytes and checks them: exactly three words, the first the token
// (any case), then the level and a name. Shorter files are refused.
bool devAccessCheck(const uint8_t* data, size_t size, const DevAccessSecrets* secrets, int* level, char* name,
                    int nameSize);
void devAccessResetForTests();

// ---- config.txt ----

// Sets command variables from each line of "config.txt" in the data folders; only "bind"
// lines act (without being sent). Nothing else runs and no message shows.
void configFileExecute();
// The same over a text already read (the file's lines).
void configTextExecute(const char* text);

// ---- Completion and listings ----

// The next (previous) name of the ring that begins with typed, after the current position;
// the match goes to out and its position is answered. With nothing else matching the start's
// candidate comes back; from position 0 with no match out becomes empty.
int cmdCompletion(const char* typed, char* out, int size, bool backwards);
void cmdCompletionSetPosition(int position);

// The names of the map server's commands, for completion.
void cmdServerNamesClear();
void cmdServerNamesAdd(const char* name);
bool cmdIsKnownName(const char* name);

// Prints the table's commands at the level onto the console.
void cmdLevelCommandsList(const Cmd* table, int level, const char* filter, bool header, bool usage);
