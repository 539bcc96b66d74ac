// Which client this is: the program's file name, the version text shown to the user and sent to
// servers, whether the client runs from its installation folder, a developer build stamp, and
// the digest of a game file.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kExecutableNameSize = 128;
inline constexpr char kDefaultExecutableName[] = "Vantara.exe";
inline constexpr int kVersionOverrideSize = 256;
inline constexpr int kVersionIniTextSize = 100;
inline constexpr int kBuildInfoSize = 100;
inline constexpr std::size_t kFileDigestBytes = 16;
inline constexpr char kVersionIniFile[] = "version.ini";
inline constexpr char kVersionIniKey[] = "Version=";
inline constexpr char kNoVersionText[] = "Could not find registry key";

// Cut to kExecutableNameSize - 1 characters.
void setExecutableName(const char* name);
const char* getExecutableName();
// Cut to kVersionOverrideSize - 1 characters; a non-empty override wins over every other source.
void setVersionOverride(const char* text);
// The word after "Version=" in "version.ini" of the working folder, read on the first call
// only; null when the file or the entry was missing then.
const char* getVersionIniString();
// The word after "Version=" in the text of a "version.ini", as "%s" reads it (blanks skipped,
// then up to the next blank), cut to size - 1 characters; false when there is none.
bool readVersionEntry(const char* text, char* out, std::size_t size);
// Whether the program runs from the installation folder that the installer registered (both
// compared with '/' separators, without regard to case). No registered folder: false, and the
// question is asked again next time.
bool isRunningFromInstallDir();
// The override, else the "version.ini" text, else the "CurrentVersion" setting of the
// application (the default application when null), else kNoVersionText.
const char* getClientVersion(const char* appName);
const char* getClientVersionDefault();
// "dev: " with the program file's last change as local "YYYY-MM-DD hh:mm:ss", then a blank and
// the source-control status text. The data folders are set up first.
const char* getBuildInfoString();
// The MD5 digest of a game file's bytes; false when the file cannot be read.
bool fileDigest(const char* fileName, uint8_t digest[kFileDigestBytes]);
// The value text of a name in a static define table (core/staticdefine.h); null for a null
// name or table, or a name the table lacks.
const char* staticDefineLookupOrNull(const char* name, const void* defineTable);

