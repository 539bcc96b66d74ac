// The application's settings under its registry key, and the installer's entries there.
#include "system/registry.h"

#include "file/regreader.h"
#include "platform/settingsstore.h"
#include "system/appname.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

constexpr const char* kCurrentVersionName = "CurrentVersion";
constexpr const char* kLastVersionName = "LastVersion";
constexpr const char* kInstallDirName = "Installation Directory";
constexpr const char* kPatchValueName = "PatchValue";
constexpr const char* kTransferRateName = "TransferRate";
constexpr int kAppKeyPathSize = 1024;

// One answer kept per application name.
struct VersionCache {
    // While this is false, text may hold a leftover or a failed read, so it is tested before
    // either string is used. A name longer than kAppShortNameMax is stored cut and so does not
    // match on the next call.
    bool valid = false;
    char appName[kAppShortNameMax + 1] = "";
    char text[kRegVersionSize] = "";
};

// Guards the reader, both version caches and the kept strings below. It is not recursive, so a
// function that holds it must not call another one here that locks it.
std::mutex g_mutex;
RegReader* g_appKey = nullptr;
VersionCache g_currentVersion;
VersionCache g_lastVersion;
bool g_installDirValid = false;
char g_installDir[kRegInstallDirSize];
bool g_patchRead = false;
char g_patchValue[kRegAppStringSize];
bool g_transferRead = false;
char g_transferRate[kRegAppStringSize];

void buildAppKeyPath(char* out, size_t size) {
    std::snprintf(out, size, "%s%s", kRegQuillanKey, appShortName());
}

// Call with g_mutex held. The path is built from the short name of the first call only. The result
// of the open is not looked at and the reader is kept either way, so later calls do not try the
// open again.
RegReader* appKey() {
    if (!g_appKey) {
        char path[kAppKeyPathSize];
        buildAppKeyPath(path, sizeof path);
        g_appKey = createRegReader();
        regReaderOpen(g_appKey, path);
    }
    return g_appKey;
}

// A null appName stands for the running application. Only a success is kept: a missing value is
// looked up again on every call. With one slot per value name, asking for A, then B, then A reads
// the registry three times. The returned pointer leads into the cache, so a lookup for another
// name overwrites its text.
const char* cachedVersion(VersionCache& cache, const char* appName, const char* valueName) {
    if (!appName) appName = appShortName();
    std::lock_guard<std::mutex> lock(g_mutex);
    if (cache.valid && std::strcmp(cache.appName, appName) == 0) return cache.text;
    // Cleared before the read, because the reader writes straight into cache.text. A failure must
    // not leave the old name paired with changed text.
    cache.valid = false;
    RegReader* reader = createRegReader();
    regReaderOpenf(reader, "%s%s", kRegQuillanKey, appName);
    if (regReaderGetString(reader, valueName, cache.text, sizeof cache.text)) {
        std::snprintf(cache.appName, sizeof cache.appName, "%s", appName);
        cache.valid = true;
    }
    regReaderClose(reader);
    return cache.valid ? cache.text : nullptr;
}

// buffer must hold kRegAppStringSize bytes. Absence is remembered too, as "", so a value written
// later in the run is not noticed, and regClearCache does not reset it.
const char* readOnce(bool& read, char* buffer, const char* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!read) {
        if (!regReaderGetString(appKey(), name, buffer, kRegAppStringSize)) buffer[0] = '\0';
        read = true;
    }
    return buffer;
}

}  // namespace

const char* regGetAppKeyPath() {
    thread_local char path[kAppKeyPathSize];
    buildAppKeyPath(path, sizeof path);
    return path;
}

// Returns buffer itself, so the call can stand inside an expression; a null buffer comes back as
// null without a read.
char* regGetAppString(char* buffer, const char* name) {
    if (!buffer) return buffer;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!regReaderGetString(appKey(), name, buffer, kRegAppStringSize)) buffer[0] = '\0';
    return buffer;
}

void regSetAppString(const char* text, const char* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    regReaderSetString(appKey(), name, text);
}

int regGetAppInt(const char* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int value = 0;
    if (!regReaderGetInt(appKey(), name, &value)) value = 0;
    return value;
}

void regSetAppInt(int value, const char* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    regReaderSetInt(appKey(), name, value);
}

// Unlike regGetAppInt, this tells a stored 0 from an absent value. On false, *value keeps what the
// caller put there.
bool regFindAppInt(const char* name, int* value) {
    std::lock_guard<std::mutex> lock(g_mutex);
    int found = 0;
    if (!regReaderGetInt(appKey(), name, &found)) return false;
    if (value) *value = found;
    return true;
}

void regDeleteAppValue(const char* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    regReaderDeleteValue(appKey(), name);
}

const char* regGetCurrentVersion(const char* appName) {
    return cachedVersion(g_currentVersion, appName, kCurrentVersionName);
}

const char* regGetLastVersion(const char* appName) {
    return cachedVersion(g_lastVersion, appName, kLastVersionName);
}

// Drops the two version answers only; the install directory, patch value and transfer rate stay.
// The text is left in place, so pointers handed out earlier read the same until the next lookup.
void regClearCache() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_currentVersion.valid = false;
    g_lastVersion.valid = false;
}

const char* regGetInstallDir() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_installDirValid) return g_installDir;
    // A reader of its own rather than appKey(), so the path follows the short name of this moment.
    RegReader* reader = createRegReader();
    regReaderOpenf(reader, "%s%s", kRegQuillanKey, appShortName());
    if (!reader->keyOpen) {
        regReaderCreateKey(reader);
    } else {
        uint32_t type = kSettingsNone;
        // Asks for the type alone, with no buffer. The test has to come before regReaderGetString,
        // which also accepts expandable strings.
        if (settingsGetValue(reader->key, kInstallDirName, &type, nullptr, nullptr) == kSettingsOk) {
            if (type != kSettingsString)
                regReaderDeleteValue(reader, kInstallDirName);
            else if (regReaderGetString(reader, kInstallDirName, g_installDir, sizeof g_installDir))
                g_installDirValid = true;
        }
    }
    regReaderClose(reader);
    return g_installDirValid ? g_installDir : nullptr;
}

void regSetInstallDir(const char* path) {
    if (!path) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    RegReader* reader = createRegReader();
    regReaderOpenf(reader, "%s%s", kRegQuillanKey, appShortName());
    // Runs whether or not the open found a key; keyOpen then decides whether there is anything to
    // write to.
    regReaderCreateKey(reader);
    // Always a plain string, even over an expandable one.
    if (reader->keyOpen)
        settingsSetValue(reader->key, kInstallDirName, kSettingsString, path,
                         uint32_t(std::strlen(path)));
    regReaderClose(reader);
}

const char* regGetPatchValue() { return readOnce(g_patchRead, g_patchValue, kPatchValueName); }

const char* regGetTransferRate() {
    return readOnce(g_transferRead, g_transferRate, kTransferRateName);
}
