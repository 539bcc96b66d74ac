// The client's error handlers: every error is a console line and a line of the warning log;
// developers, testers and anyone on a test network also get it in a pop-up with the name of
// whoever last changed the file it is about.
#include "app/clienterror.h"

#include "app/cmdgamevars.h"
#include "app/cmdparse.h"
#include "app/services.h"
#include "app/startup.h"
#include "app/winmsg.h"
#include "file/conprint.h"
#include "file/regreader.h"
#include "net/sock.h"
#include "platform/cyclecounter.h"
#include "system/appname.h"
#include "system/error.h"
#include "system/loadprogress.h"
#include "system/strprintf.h"
#include "system/timing.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <string>

namespace {

constexpr const char* kNoticeWithLevel =
    "You are seeing pop-up errors because you have Access Level (%d) or you are on a QA server.  These will not be "
    "seen by customers.";
constexpr const char* kNoticeQa =
    "You are seeing pop-up errors because you are on a QA server.  These will not be seen by customers.";
// Compared for equality, so level 2 silences the pop-ups while 1 or 3 leaves them on.
constexpr int kPopupsOffVerboseLevel = 2;
constexpr uint64_t kHzPerMHz = 1000000;

// The build's test networks; none are known to this build.
const char* g_testNetworks[kTestNetworkPrefixes] = {nullptr, nullptr, nullptr};
// Atomic so that when errors arrive on two threads at once, only one of them shows the notice.
std::atomic<bool> g_noticeShown{false};
const ClientErrorPresenters* g_presenters = nullptr;

char g_clientError[kClientErrorTextMax + 1];
uint32_t g_clientErrorTime = 0;
bool g_clientErrorSet = false;

void defaultErrorWindow(const char* text, const char* title, const char* responsible) {
    winErrorPrint(nullptr, text, title, responsible);
}

void showAlert(const char* text) {
    if (g_presenters && g_presenters->alert) g_presenters->alert(text);
    else winMsgAlert(text);
}

void showErrorWindow(const char* text, const char* title, const char* responsible) {
    if (g_presenters && g_presenters->errorWindow) g_presenters->errorWindow(text, title, responsible);
    else defaultErrorWindow(text, title, responsible);
}

bool onTestNetwork(const char* address) {
    if (!address || !*address) return false;
    for (const char* prefix : g_testNetworks)
        if (prefix && *prefix && std::strncmp(address, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

bool popupsWanted(int level) {
    if (level > 0) return true;
    if (onTestNetwork(svcConnections().charServerAddress())) return true;
    if (g_localMapServer) return true;
    if (g_gameVars.db[0]) {
        // The setting goes through the numeric address and back, so the prefixes meet the address
        // in its normal written form; 0 counts as no address.
        uint32_t ip = ipFromString(g_gameVars.db);
        if (ip && onTestNetwork(ipToString(ip))) return true;
    }
    return false;
}

}  // namespace

void clientErrorHandler(const char* text) {
    if (!text) text = "";
    consolePrintf("%s\n", text);
    if (std::strlen(text) <= size_t(kWarningLogTextMax)) svcGraphics().warningLine(text);
    // The console and the log are served first, so this switch and the tests below hold back only
    // the pop-up.
    if (verboseGetLevel() == kPopupsOffVerboseLevel) return;
    if (!errorWantsPopup(text)) return;
    int level = accessLevel();
    if (!popupsWanted(level)) return;
    // The exchange returns the old value, so the notice comes ahead of the run's first pop-up and
    // is not repeated until the test reset.
    if (!g_noticeShown.exchange(true)) {
        char notice[512];
        if (level > 0) bufPrintf(notice, sizeof notice, kNoticeWithLevel, level);
        else bufPrintf(notice, sizeof notice, "%s", kNoticeQa);
        conPrintf("%s\n", notice);
        showAlert(notice);
    }
    errorAddBlame(text);
}

// Skips the verbose-level and access tests of clientErrorHandler: a fatal error goes to the window
// for everyone, without a responsible name.
void clientFatalHandler(const char* text) { showErrorWindow(text ? text : "", kFatalErrorTitle, nullptr); }

void clientErrorInstallHandlers() {
    errorSetCallback(&clientErrorHandler);
    fatalErrorSetCallback(&clientFatalHandler);
}

void errorResponsibleLine(const char* text, char* out, int size) {
    if (!out || size <= 0) return;
    out[0] = '\0';
    const char* at = text ? std::strstr(text, kAuthorStatusTag) : nullptr;
    if (!at) return;
    at += std::strlen(kAuthorStatusTag);
    size_t n = std::strcspn(at, "\r\n");
    if (n > size_t(kResponsibleMax)) n = size_t(kResponsibleMax);
    std::string rest(at, n);
    // "Last Author/Status:bob" gives "bob is Responsible"; a status of 15 characters or more is
    // copied unchanged. A space after the colon is kept and counts towards the 14.
    if (rest.size() > size_t(kResponsibleNameMax)) bufPrintf(out, size, "%s", rest.c_str());
    else bufPrintf(out, size, "%s is Responsible", rest.c_str());
}

void errorAddBlame(const char* text) {
    // Room for either form: 199 characters of status, or a name of at most 14 with the 15 of " is
    // Responsible", and the terminator.
    char responsible[kResponsibleMax + 32];
    errorResponsibleLine(text, responsible, sizeof responsible);
    showErrorWindow(text ? text : "", "Error", responsible[0] ? responsible : nullptr);
}

void clientErrorf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    bufPrintfArgs(g_clientError, sizeof g_clientError, format, args);
    va_end(args);
    g_clientErrorTime = timerCpuSeconds();
    g_clientErrorSet = true;
}

const char* clientErrorCurrent() {
    // The unsigned difference survives a wrap of the seconds counter. A text set at second 100 is
    // returned through 109 and gone at 110.
    if (!g_clientErrorSet || timerCpuSeconds() - g_clientErrorTime >= uint32_t(kClientErrorSeconds)) return nullptr;
    return g_clientError;
}

void clientErrorSetPresenters(const ClientErrorPresenters* presenters) { g_presenters = presenters; }

void clientErrorSetTestNetworks(const char* const prefixes[kTestNetworkPrefixes]) {
    // Only the pointers are copied, so the strings must stay valid while they are in use; a null
    // array clears every entry.
    for (int i = 0; i < kTestNetworkPrefixes; ++i) g_testNetworks[i] = prefixes ? prefixes[i] : nullptr;
}

void clientErrorResetForTests() {
    g_noticeShown = false;
    g_clientErrorSet = false;
    g_presenters = nullptr;
    clientErrorSetTestNetworks(nullptr);
}

int debugRegistryStopInactiveDisplay() {
    RegReader* reader = createRegReader();
    // Stays 0 when the key cannot be opened; the reader is closed on both paths.
    int value = 0;
    if (regReaderOpenf(reader, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Quillan\\%s\\debug", appShortName()))
        regReaderGetInt(reader, "StopInactiveDisplay", &value);
    regReaderClose(reader);
    return value;
}

uint64_t cpuSpeedHz() {
    // Read on the first call and kept. The widening comes before the product because 5000 MHz is
    // 5,000,000,000 Hz, more than 32 bits hold.
    static const uint64_t hz = uint64_t(cpuReportedMHz()) * kHzPerMHz;
    return hz;
}
