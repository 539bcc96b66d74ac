// File utilities over the file layer and the folder cache: walks of a game folder across every
// data folder and archive, waiting for exclusive access before a reload, paths with the disk's
// letter case, newest change times, and the helper tools.
#pragma once

#include "file/file.h"

#include <cstddef>
#include <cstdint>

inline constexpr int kExclusiveMissingTries = 17;
inline constexpr int kExclusiveDefaultTimeoutMs = 10000;

// callback(folder holding the entry, entry) for every file and folder under folder: a game
// folder walks the folder cache (the holder is a game path) or, without a tree, every data
// folder on disk (a file found in an earlier one is not reported again); a disk folder walks
// the disk. Walks never overlap.
void fileScanAllDataDirs(const char* folder, FileScanCallback callback);
// Waits until nobody writes the file any longer (an editor saving it): 1 once it could be read
// alone; 0 when it does not exist, after 17 tries 1 ms apart, or when it stays busy longer
// than the timeout.
int fileWaitForExclusiveAccess(const char* gamePath);
// The longest fileWaitForExclusiveAccess waits for a file that exists; the previous value.
int fileSetExclusiveAccessTimeout(int milliseconds);
// True when the file (located for writing) can be read with nobody writing it; otherwise
// fileExclusiveMissing tells whether it failed because the file does not exist.
bool fileCanOpenExclusive(const char* gamePath);
bool fileExclusiveMissing();
// The path with each existing component in the letter case the disk stores, '/' between them
// and "/./" collapsed; answers out.
char* fileGetCanonicalPath(const char* path, char* out, std::size_t size);
// There are no drives to reconnect here: always false.
bool fileReconnectDrive(const char* path);
// 0 for a null or empty path or one beginning with '0'; otherwise the path's fileLastChanged
// time when it is later than *time (stored there too), else 0.
uint32_t fileCheckNewer(const char* gamePath, uint32_t* time);
// Whether target is at least as new as every file of folder ending with the extension (every
// file for ""), or, with a null folder, as new as the source file.
bool fileIsUpToDate(const char* folder, const char* extensionOrSource, const char* target);
int fileCountLines(const char* path);
bool fileIsDiskFile(const char* path);
// The helper programs, looked for in the game folder and the system's folders once: the first
// that exists, else the bare name (found through $PATH when run).
const char* fileZipTool();
const char* fileGzipTool();
const char* fileUserdumpTool();
// Runs the tool on the path (a previous path + extension is kept as its ".bak" first); the
// tool's exit status, -1 when it could not be run. Programs get their arguments as a vector,
// never through a shell.
int fileCompressWithTool(const char* path, const char* tool, const char* extension);
int fileGzip(const char* path);
int fileZip(const char* path);
int fileGunzip(const char* path);
// The working directory in a static buffer of 260 characters.
const char* fileGetCwd();
