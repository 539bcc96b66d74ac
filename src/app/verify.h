// The check of the installed files against "client.chksum" at start-up: a size check on every
// start, and an MD5 check of every file, under a progress display the user may cancel, when the
// list changed, the launcher asked for it or "-verify" was given.
#pragma once

#include <cstdint>

// Registry values under the application key.
inline constexpr const char* kVerifyOnNextUpdateValue = "VerifyOnNextUpdate";
inline constexpr const char* kChecksumFileTimeValue = "ChecksumFileTime";
inline constexpr const char* kLastPiggCorruptionValue = "LastPiggCorruption";

inline constexpr int kVerifyReadPiece = 1 << 20;          // bytes read at a time
inline constexpr double kVerifyRedrawSeconds = 0.1;       // the display changes at most this often

// The start-up switches the check reads; the option pass sets them ("-launcher", "-verify",
// "-noverify"), and so does the launcher pipe's start ("-lwc" skips the check as "-noverify").
struct VerifySwitches {
    bool launcher;
    bool verify;
    bool noVerify;
};
extern VerifySwitches g_verifySwitches;

// What the user sees and answers. A null member keeps its default: the questions print their
// text and answer Cancel and No (as without a desktop, so the check goes on), and the display
// is the console's progress line (system/progressdialog.h). seconds is the clock the redraws
// are paced by.
struct VerifyUi {
    bool (*okCancel)(const char* text);   // true for OK
    bool (*yesNo)(const char* text);      // true for Yes
    bool (*progressOpen)(const char* title);
    // True when the user asked to cancel.
    bool (*progressUpdate)(uint64_t done, uint64_t total, const char* line1, const char* line2);
    void (*progressClose)();
    double (*seconds)();
};
// The record must stay valid while installed; null puts every default back.
void verifySetUi(const VerifyUi* ui);

// True when the client may start without complaint. *cancelled is set when the user cancelled
// or the check was skipped ("-noverify"); false with *cancelled clear means the files are
// missing or damaged.
bool validateFiles(bool verifyRequested, bool* cancelled);

enum class VerifyOutcome {
    Passed,      // checked (or nothing to check): start
    Cancelled,   // skipped or cancelled by the user: start all the same
    Failed,      // missing or damaged files: show the "Repair" alert and exit with code 0
};
// The start-up step: validateFiles with the switches' "-verify".
VerifyOutcome verifyInstalledFiles();
