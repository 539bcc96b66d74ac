// The map writer: saving a map (its defs and root trackers, with layer files split off), the
// modified object-library files, and the text files themselves (backed up, then replaced whole so
// a crash leaves the old file or the new one).
#pragma once

#include <cstdint>

struct DefTracker;
struct GroupDef;
struct GroupFile;

inline constexpr uint32_t kMapSaveTimestampSlack = 30;  // seconds
inline constexpr int kMapLayerPathSize = 256;
inline constexpr uint32_t kMapBackupKeepSeconds = 14 * 86400;
// The setting that names the folder of map backups; by default $XDG_DATA_HOME/vtr/BACKUPS
// (~/.local/share/vtr/BACKUPS).
inline constexpr char kMapBackupSetting[] = "MapBackupFolder";

// The backup folder, and a numbered copy of a file there ("<folder>/<path>.<n>", n one above the
// highest), removing that file's copies older than 14 days. False when nothing was copied.
const char* groupMapBackupFolder();
bool groupMapBackup(const char* path);

// One def in the file format, appended to the EString *text.
void groupWriteDef(char** text, GroupDef* def, bool fullName);
// A placement's "PYR" and "Pos" lines (each only when not the identity) at tabs tabs.
void groupWriteMat(char** text, const float mat[4][3], int tabs);
// Writes the map made of the root trackers into *out (made when null); with a path, splits off
// layers and writes the layer files and the map file. The text's length, or -1 when a file could
// not be written.
int groupSave(char** out, const char* path, DefTracker** refs, int count);
int groupSaveAllToString(char** out);
int groupSaveAllToPath(const char* path);
// Every modified object-library group file; the sum of the written files' sizes.
int groupSaveLibs();
int groupFileSaveLib(GroupFile* file);
// Writes text as the whole file (a backup of the old one first). The text (an EString) is freed
// in every case. False when it could not be written.
bool groupWriteTextFile(const char* path, char** text);
