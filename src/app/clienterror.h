// The client's error and fatal-error handlers, the responsibility line of developer pop-ups,
// the current client error, the developer switch read from the machine's settings, and the
// processor clock of the system reports.
#pragma once

#include <cstdint>

inline constexpr int kClientErrorTextMax = 999;
inline constexpr int kClientErrorSeconds = 10;
inline constexpr int kWarningLogTextMax = 999;  // longer texts stay off the warning log
inline constexpr int kResponsibleMax = 199;
inline constexpr int kResponsibleNameMax = 14;
inline constexpr int kTestNetworkPrefixes = 3;
inline constexpr const char* kAuthorStatusTag = "Last Author/Status:";
inline constexpr const char* kFatalErrorTitle = "Fatal Error";

// Every non-fatal error: a console line, the warning log, and for developers, testers and QA
// servers a pop-up naming who is responsible (at most four a call site, "NO LIMIT" texts
// excepted).
void clientErrorHandler(const char* text);
// Shows the text in the error window titled "Fatal Error"; the error module then ends the
// process with -1.
void clientFatalHandler(const char* text);
// Installs both in place of the library's defaults (start-up).
void clientErrorInstallHandlers();

// The error window with the responsibility line taken from the text.
void errorAddBlame(const char* text);
// "<name> is Responsible" for a short author name after "Last Author/Status:", a longer status
// as it stands, "" without one.
void errorResponsibleLine(const char* text, char* out, int size);

// The current client error (at most 999 characters), current for ten seconds.
void clientErrorf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Null once its ten seconds are over.
const char* clientErrorCurrent();

// Where pop-ups go: the alert box and the error window. Null members (and a null record) are
// the shell's own boxes.
struct ClientErrorPresenters {
    void (*alert)(const char* text);
    void (*errorWindow)(const char* text, const char* title, const char* responsible);
};
void clientErrorSetPresenters(const ClientErrorPresenters* presenters);  // the record must stay valid
// The address prefixes of the test networks, a build setting; null or empty ones match nothing.
void clientErrorSetTestNetworks(const char* const prefixes[kTestNetworkPrefixes]);
// The once-a-run notice shown again (tests).
void clientErrorResetForTests();

// "StopInactiveDisplay" under the machine's debug key of the application; 0 when absent.
int debugRegistryStopInactiveDisplay();
// The processor clock in Hz as the system reports it, read once; 0 when it cannot tell.
uint64_t cpuSpeedHz();
