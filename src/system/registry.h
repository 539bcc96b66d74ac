// The application's settings under its registry key, and the installer's entries there.
#pragma once

inline constexpr int kRegAppStringSize = 1024;
inline constexpr int kRegVersionSize = 260;
inline constexpr int kRegInstallDirSize = 260;

// "HKEY_CURRENT_USER\SOFTWARE\Quillan\" and the application's short name, rebuilt on each call
// (in a buffer of this thread).
const char* regGetAppKeyPath();

// The application key is opened on first use and kept for the run, even when the short name
// changes later.
// The value's text when it is a string (plain or expandable), else "". buffer holds
// kRegAppStringSize bytes.
char* regGetAppString(char* buffer, const char* name);
void regSetAppString(const char* text, const char* name);
// The 32-bit value; 0 when it or the key is absent.
int regGetAppInt(const char* name);
void regSetAppInt(int value, const char* name);
// True when the value exists as a 32-bit number, which goes to *value (may be null).
bool regFindAppInt(const char* name, int* value);
// Removes the value, whatever its type; nothing when it is absent.
void regDeleteAppValue(const char* name);

// "CurrentVersion" / "LastVersion" of an application, or null when the key or a string value
// is missing; kept per application name until regClearCache.
const char* regGetCurrentVersion(const char* appName);
const char* regGetLastVersion(const char* appName);
void regClearCache();

// "Installation Directory" under the application key, or null. A value of another type than a
// plain string is removed; a missing key is created. A found path is kept for later calls.
const char* regGetInstallDir();
void regSetInstallDir(const char* path);

// The patcher's hand-over values ("" when absent), read once.
const char* regGetPatchValue();
const char* regGetTransferRate();
