// What the message-store modules share among themselves: file access through the data folders
// and formatting into a string.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

struct MessageStore;


// The whole file named by a game path, with a terminating zero byte; null when it cannot be
// read. Free with std::free.
char* msFileAlloc(const char* path, int* length);
// The disk path of a game path for reading; false when the file is not found.
bool msFileLocateRead(const char* path, char* buffer, size_t size);
// The disk path a game path is written to, its folders made.
bool msFileLocateWrite(const char* path, char* buffer, size_t size);
// Replaces the file with the bytes through a temporary file, synced and renamed over it, so a
// reader sees the old file or the new one and never a torn one.
bool msFileWriteReplacing(const char* diskPath, const void* bytes, size_t size);
// Each file (not folder, not ".bak") under the game folder in every data folder, as a game path.
void msScanDataFolders(const char* folder, void (*visit)(const char* path, void* user), void* user);
bool msFileExists(const char* path);

// Calls back for files matching the pattern when they change (reason: added or updated).
void msWatchFiles(const char* pattern, void (*callback)(const char* path, int reason));
// Waits, bounded, until nobody is writing the file.
void msWaitForExclusiveAccess(const char* path);

// Formats the key (declared parameters, no script variables) into the string; its length.
int msVFormatToString(MessageStore* store, std::string* result, const char* key, int flags, va_list args);
