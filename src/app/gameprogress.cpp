// The loading progress record: each loading step leaves its text in the settings store, so that
// the start after a crash during loading can tell the user, and offer safe mode.
#include "app/gameprogress.h"

#include "app/startup.h"
#include "app/winmsg.h"
#include "core/language/msgstore.h"
#include "file/regreader.h"
#include "platform/settingsstore.h"
#include "system/crash.h"
#include "system/loadprogress.h"
#include "system/registry.h"
#include "system/strprintf.h"

#include <csignal>
#include <cstring>

namespace {

bool g_recording = false;
char g_lastStep[kGameProgressTextMax + 1] = "";

// The application's key, opened for one use: the short name may change before the first.
class AppKey {
public:
    AppKey() : reader_(createRegReader()) { regReaderOpen(reader_, regGetAppKeyPath()); }
    ~AppKey() { regReaderClose(reader_); }
    AppKey(const AppKey&) = delete;
    AppKey& operator=(const AppKey&) = delete;
    RegReader* get() const { return reader_; }

private:
    RegReader* reader_;
};

}  // namespace

void recordGameProgress(const char* userStringKey, const char* text, int dialogType) {
    if (!g_recording) return;
    if (!text) text = "";
    {
        AppKey key;
        // The three values are saved together: a crash between them would pair a new step
        // with the previous one's message.
        settingsBeginBatch();
        regReaderSetString(key.get(), kGameProgressValue, text);
        if (userStringKey) regReaderSetString(key.get(), kGameProgressUserStringValue, userStringKey);
        else regReaderDeleteValue(key.get(), kGameProgressUserStringValue);
        regReaderSetInt(key.get(), kGameProgressDialogTypeValue, dialogType);
        settingsEndBatch();
    }
    bufPrintf(g_lastStep, sizeof g_lastStep, "%s", text);
    crashSetGameProgress(g_lastStep);
    if (g_startup.crashCheck && std::strcmp(text, g_startup.progressTestText) == 0) std::raise(SIGSEGV);
}

void checkCrashPrompt() {
    char userString[kGameProgressUserStringSize] = "";
    int dialogType = kProgressDialogNone;
    {
        AppKey key;
        if (!regReaderGetString(key.get(), kGameProgressUserStringValue, userString, sizeof userString))
            userString[0] = '\0';
        if (!regReaderGetInt(key.get(), kGameProgressDialogTypeValue, &dialogType)) dialogType = kProgressDialogNone;
    }
    bool safeMode = false;
    if (userString[0] && dialogType != kProgressDialogNone) {
        // The key comes from the store, which anybody may have edited: its message is shown as
        // it stands, never used as a format that would read arguments nobody passed.
        const char* caption = localizedFindMessage(kCrashDialogTitleKey);
        const char* text = localizedFindMessage(userString);
        bool yesNo = dialogType == kProgressDialogYesNo;
        safeMode = winMsgCrashPrompt(caption ? caption : kCrashDialogTitleKey, text ? text : userString, yesNo) &&
                   yesNo;
    }
    g_recording = true;
    if (safeMode) g_safeMode = 1;
}

const char* gameProgressLastStep() { return g_lastStep; }

bool gameProgressRecording() { return g_recording; }

void loadStartProgress(const char* text) {
    loadStartPrintf("%s", text);
    recordGameProgress(nullptr, text, kProgressDialogInfo);
}

void gameProgressReset() {
    g_recording = false;
    g_lastStep[0] = '\0';
}
