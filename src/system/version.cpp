// Which client this is: program name, version text, installation folder test, build stamp and
// game file digests.
#include "system/version.h"

#include "core/nocase.h"
#include "core/staticdefine.h"
#include "file/file.h"
#include "net/crypt.h"
#include "platform/clock.h"
#include "platform/fs.h"
#include "system/appname.h"
#include "system/fsutil.h"
#include "system/registry.h"
#include "system/error.h"
#include "system/strprintf.h"
#include "system/sysinfo.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

// Guards the buffers and flags below while they are filled. std::mutex is not recursive, so a
// function here must release it before calling another that locks it.
std::mutex g_lock;
char g_executableName[kExecutableNameSize] = "Vantara.exe";
char g_versionOverride[kVersionOverrideSize];
// Read records that the file was tried, Found that the try gave a value; a missing file or entry
// leaves the first true and the second false.
bool g_versionIniRead = false;
bool g_versionIniFound = false;
char g_versionIni[kVersionIniTextSize];
int g_fromInstallDir = -1;  // not yet known, 0, 1
char g_buildInfo[kBuildInfoSize];

// The whole of a file, terminated by a zero byte, in memory the caller frees; null when it
// cannot be read. Game files are read from the working folder until the file layer serves them.
char* readWholeFile(const char* path, std::size_t* length) {
    return fsReadRegularFile(path, SIZE_MAX, length);
}

void toForwardSlashes(char* path) {
    for (char* p = path; *p; ++p)
        if (*p == '\\') *p = '/';
}

}  // namespace

// Takes the first occurrence of the key as a plain substring, skips white space after it, line
// breaks included, and copies up to the next white space. On false, out is left untouched.
bool readVersionEntry(const char* text, char* out, std::size_t size) {
    const char* p = std::strstr(text, kVersionIniKey);
    if (!p) return false;
    p += std::strlen(kVersionIniKey);
    while (*p && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    std::size_t n = 0;
    // Keeps one byte for the terminator: with size 4 the value 1.2.3 is cut to 1.2. A size of 0 or
    // 1 leaves n at 0 and so returns false.
    while (p[n] && !std::isspace(static_cast<unsigned char>(p[n])) && n + 1 < size)
        ++n;
    if (n == 0) return false;
    std::memcpy(out, p, n);
    out[n] = '\0';
    return true;
}

void setExecutableName(const char* name) {
    std::lock_guard<std::mutex> guard(g_lock);
    bufPrintf(g_executableName, kExecutableNameSize, "%s", name ? name : "");
}

const char* getExecutableName() {
    return g_executableName;
}

void setVersionOverride(const char* text) {
    std::lock_guard<std::mutex> guard(g_lock);
    bufPrintf(g_versionOverride, kVersionOverrideSize, "%s", text ? text : "");
}

const char* getVersionIniString() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_versionIniRead) {
        // Set before the attempt, so a failed read is remembered too and the file is tried once
        // per process.
        g_versionIniRead = true;
        char folder[kExecutablePathSize], path[kExecutablePathSize + 16];
        if (!fsCurrentDir(folder, sizeof folder)) folder[0] = '\0';
        bufPrintf(path, sizeof path, "%s/%s", folder[0] ? folder : ".", kVersionIniFile);
        if (char* text = readWholeFile(path, nullptr)) {
            g_versionIniFound = readVersionEntry(text, g_versionIni, sizeof g_versionIni);
            std::free(text);
        }
    }
    return g_versionIniFound ? g_versionIni : nullptr;
}

// Caches the comparison, but not a missing registry entry: that case returns false and is looked
// up again on the next call.
bool isRunningFromInstallDir() {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_fromInstallDir >= 0) return g_fromInstallDir == 1;
    }
    const char* registered = regGetInstallDir();
    if (!registered) return false;
    char installDir[kExecutablePathSize], programDir[kExecutablePathSize];
    // Copied because the slashes are rewritten in place; C:\Game and c:/game then compare equal.
    bufPrintf(installDir, sizeof installDir, "%s", registered);
    getExecutableDir(programDir, sizeof programDir);
    toForwardSlashes(installDir);
    toForwardSlashes(programDir);
    bool same = nocase::equal(installDir, programDir);
    std::lock_guard<std::mutex> guard(g_lock);
    g_fromInstallDir = same ? 1 : 0;
    return same;
}

// The first source that has a value wins: override, version file, registry, then the fixed text.
const char* getClientVersion(const char* appName) {
    {
        // The inner block ends the lock here, since getVersionIniString takes the same mutex and
        // would otherwise deadlock.
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_versionOverride[0]) return g_versionOverride;
    }
    if (const char* ini = getVersionIniString()) return ini;
    if (const char* registered = regGetCurrentVersion(appName ? appName : appShortName()))
        return registered;
    return kNoVersionText;
}

const char* getClientVersionDefault() {
    return getClientVersion(nullptr);
}

// The stamp is the executable's modification time in local time. Each call rewrites the one shared
// buffer, so earlier returned pointers see the new text.
const char* getBuildInfoString() {
    fileDataDirInit();
    char folder[kExecutablePathSize], path[kExecutablePathSize + kExecutableNameSize + 2];
    getExecutableDir(folder, sizeof folder);
    bufPrintf(path, sizeof path, "%s/%s", folder, getExecutableName());
    std::tm when{};
    FsInfo info{};
    bool known = fsStat(path, &info) && clockToLocalCalendar(info.modifyTime, &when);
    // Fetched before locking, so that no outside call runs while g_lock is held.
    const char* status = errorLastAuthorStatus();
    std::lock_guard<std::mutex> guard(g_lock);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 print as 2024-01. Without a known
    // time the date fields are forced to 0 rather than showing those offsets.
    bufPrintf(g_buildInfo, kBuildInfoSize, "dev: %04d-%02d-%02d %02d:%02d:%02d %s",
              known ? when.tm_year + 1900 : 0, known ? when.tm_mon + 1 : 0,
              known ? when.tm_mday : 0, when.tm_hour, when.tm_min, when.tm_sec,
              status ? status : "");
    return g_buildInfo;
}

bool fileDigest(const char* fileName, uint8_t digest[kFileDigestBytes]) {
    if (!fileName || !digest) return false;
    std::size_t length = 0;
    char* data = readWholeFile(fileName, &length);
    if (!data) return false;
    // The three calls hand no context to each other, so they depend on running in exactly this
    // order.
    cryptMD5Init();
    cryptMD5Update(data, length);
    cryptMD5Final(digest);
    std::free(data);
    return true;
}

// The untyped pointer is cast unchecked: it must point to a StaticDefine table.
const char* staticDefineLookupOrNull(const char* name, const void* defineTable) {
    if (!name || !defineTable) return nullptr;
    return StaticDefineLookup(static_cast<const StaticDefine*>(defineTable), name);
}
