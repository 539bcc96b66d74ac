// The check of the installed files against "client.chksum" at start-up.
#include "app/verify.h"

#include "app/verifylist.h"
#include "file/file.h"
#include "net/crypt.h"
#include "platform/fs.h"
#include "system/fsutil.h"
#include "system/osutil.h"
#include "system/progressdialog.h"
#include "system/registry.h"
#include "system/strprintf.h"

#include <chrono>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

VerifySwitches g_verifySwitches = {};

namespace {

constexpr const char* kConfirmText = "New Patch or Repair has been detected. Vantara will now verify the files.";
constexpr const char* kCancelQuestion =
    "Would you like to cancel the file verification? Doing so puts your game at risk of random crashes due "
    "to corrupted files. If you click Yes and are no longer able to run Vantara you will need to Repair "
    "this installation, which will re-verify the game data and fix any corrupted files you may have.";
constexpr const char* kProgressTitle = "Verifying Files";
constexpr const char* kFailedVersionRecord = "FailedVersion";
constexpr const char* kSkippedSuffix = " [SKIPPED]";

constexpr const char* kCancelledText = "cancelled.";
constexpr const char* kSucceededText = "succeeded.";
constexpr const char* kFailedText = "FAILED!";

bool printedQuestion(const char* text) {
    consolePrintf("%s\n", text);
    return false;
}

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

const VerifyUi kDefaultUi = {printedQuestion,      printedQuestion,     progressDialogStart,
                             progressDialogUpdate, progressDialogStop, steadySeconds};
const VerifyUi* g_ui = nullptr;

// The installed member, or the default where the installed record leaves one null.
template <typename Fn>
Fn ui(Fn VerifyUi::*member) {
    return g_ui && g_ui->*member ? g_ui->*member : kDefaultUi.*member;
}

// "./" joined to a listed path: the client's folder is the working directory.
std::string installedPath(const ChksumEntry& entry) { return "./" + entry.path; }

// A listed file opened for reading; null when it is missing or no regular file (a pipe or a
// device could hold the check up for ever, and is no installed file anyway).
FileWrapper* openInstalled(const std::string& path) {
    char disk[kFileDiskPathSize];
    if (!fsIsRegularFile(fileDiskPath(path.c_str(), disk, sizeof disk))) return nullptr;
    return fileOpen(path.c_str(), "rb");
}

struct CloseFile {
    void operator()(FileWrapper* f) const { x_fclose(f); }
};
using FileHandle = std::unique_ptr<FileWrapper, CloseFile>;

// The list read whole through the file layer and parsed; located gets the path it was found
// at, and opened tells whether it could be read at all (a parse error is printed here).
bool loadList(ChksumList* list, std::string* located, bool* opened) {
    *opened = false;
    char where[kFilePathSize * 2];
    if (!fileLocateRead(kChksumFileName, where, sizeof where)) return false;
    *located = where;
    if (!fileIsArchivePath(where)) {
        char disk[kFileDiskPathSize];
        if (!fsIsRegularFile(fileDiskPath(where, disk, sizeof disk))) return false;
    }
    int length = 0;
    char* text = static_cast<char*>(fileAlloc(where, &length));
    if (!text) return false;
    *opened = true;
    std::string error;
    ChksumRead read = chksumParse(text, std::size_t(length), list, &error);
    std::free(text);
    if (read == ChksumRead::Ok) return true;
    consolePrintf("%s\n", error.c_str());
    return false;
}

// The list's modification time as the file layer reports it; false for an archive entry.
bool listTime(const std::string& located, uint32_t* time) {
    if (fileIsArchivePath(located.c_str())) return false;
    char disk[kFileDiskPathSize];
    FileStat32 st{};
    if (fileStatWin32(&st, fileDiskPath(located.c_str(), disk, sizeof disk)) != 0) return false;
    *time = st.modifyTime;
    return true;
}

// Every file has its listed size; a missing file counts as empty.
bool sizesMatch(const ChksumList& list, uint64_t* total) {
    *total = 0;
    for (const ChksumEntry& entry : list.entries) {
        FileHandle f(openInstalled(installedPath(entry)));
        int64_t size = f ? x_fsize(f.get()) : 0;
        if (size < 0) size = 0;
        if (size != entry.size) {
            consolePrintf("Validation failed due to size mismatch for file \"%s\":  expected %" PRId64
                          ", got %" PRId64 "\n",
                          entry.path.c_str(), entry.size, size);
            return false;
        }
        *total += uint64_t(entry.size);
    }
    return true;
}

// The user confirms the full check; true when it was cancelled instead.
bool userCancelsAtStart() {
    if (isTransgaming()) return true;
    if (ui(&VerifyUi::okCancel)(kConfirmText)) return false;
    return ui(&VerifyUi::yesNo)(kCancelQuestion);
}

enum class CheckResult { Succeeded, Cancelled, Failed };

// Reads every listed file in pieces and compares its digest with the list's.
CheckResult digestsMatch(const ChksumList& list, uint64_t totalBytes) {
    if (!ui(&VerifyUi::progressOpen)(kProgressTitle)) {
        consolePrintf("Failed to initialize progress dialog, aborting full verify\n");
        return CheckResult::Cancelled;
    }
    auto seconds = ui(&VerifyUi::seconds);
    auto update = ui(&VerifyUi::progressUpdate);
    const uint64_t totalKb = totalBytes / 1024;
    double lastDraw = seconds();
    cryptMD5Init();
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kVerifyReadPiece]);
    update(0, totalKb, "", "");

    CheckResult result = CheckResult::Succeeded;
    bool dialogOpen = true;
    uint64_t done = 0;
    const int count = int(list.entries.size());
    for (int i = 0; i < count && result == CheckResult::Succeeded; ++i) {
        const ChksumEntry& entry = list.entries[i];
        std::string path = installedPath(entry);
        FileHandle f(openInstalled(path));
        // A missing file was taken as empty by the size check, so it digests as empty here.
        int64_t left = entry.size;
        bool readFailed = left > 0 && !f;
        while (left > 0 && !readFailed) {
            std::size_t want = std::size_t(left < kVerifyReadPiece ? left : kVerifyReadPiece);
            std::size_t got = x_fread(buffer.get(), 1, want, f.get());
            if (got != want) {
                readFailed = true;
                break;
            }
            cryptMD5Update(buffer.get(), got);
            left -= int64_t(got);
            done += got;

            double now = seconds();
            if (now - lastDraw < kVerifyRedrawSeconds) continue;
            lastDraw = now;
            char line[64];
            std::snprintf(line, sizeof line, "Processing file %d / %d", i + 1, count);
            if (!update(done / 1024, totalKb, line, entry.path.c_str())) continue;
            ui(&VerifyUi::progressClose)();
            dialogOpen = false;
            if (isTransgaming() || ui(&VerifyUi::yesNo)(kCancelQuestion)) {
                result = CheckResult::Cancelled;
                break;
            }
            if (!ui(&VerifyUi::progressOpen)(kProgressTitle)) {
                consolePrintf("Failed to initialize progress dialog, aborting full verify\n");
                result = CheckResult::Cancelled;
                break;
            }
            dialogOpen = true;
        }
        if (result != CheckResult::Succeeded) break;
        uint8_t digest[kCryptMD5Bytes];
        cryptMD5Final(digest);   // also resets the digest for the next file
        if (readFailed) {
            consolePrintf("Validation failed due to checksum calculation failure for file \"%s\"\n",
                          entry.path.c_str());
            result = CheckResult::Failed;
        } else if (std::memcmp(digest, entry.digest, kChksumDigestBytes) != 0) {
            consolePrintf("Validation failed due to checksum mis-match for file \"%s\"\n", entry.path.c_str());
            result = CheckResult::Failed;
        }
    }
    if (dialogOpen) ui(&VerifyUi::progressClose)();
    return result;
}

}  // namespace

void verifySetUi(const VerifyUi* ui) { g_ui = ui; }

bool validateFiles(bool verifyRequested, bool* cancelledOut) {
    if (cancelledOut) *cancelledOut = false;
    if (!g_verifySwitches.launcher && !verifyRequested) return true;

    const char* kind = "Fast";
    CheckResult outcome = CheckResult::Failed;
    ChksumList list{};
    bool listRead = false;
    uint32_t listTimeValue = 0;
    bool haveTime = false;

    if (g_verifySwitches.noVerify) {
        consolePrintf("Skipping verify step due to -noverify command line option\n");
        outcome = CheckResult::Cancelled;
    } else {
        consolePrintf("Validating files against checksum file: \"%s\"\n", kChksumFileName);
        std::string located;
        bool opened = false;
        listRead = loadList(&list, &located, &opened);
        if (!opened) consolePrintf("Failed to open \"%s\" file for calculating checksum!\n", kChksumFileName);
        uint64_t totalBytes = 0;
        bool forced = false;
        if (listRead) {
            forced = regFindAppInt(kVerifyOnNextUpdateValue, nullptr);
            if (forced) regDeleteAppValue(kVerifyOnNextUpdateValue);
        }
        if (listRead && sizesMatch(list, &totalBytes)) {
            haveTime = listTime(located, &listTimeValue);
            // A shift of exactly one hour is a daylight-saving change, not a new list.
            bool listChanged =
                haveTime && !fileTimesMatch(listTimeValue, uint32_t(regGetAppInt(kChecksumFileTimeValue)));
            if (!forced && !verifyRequested && !listChanged) {
                outcome = CheckResult::Succeeded;
            } else {
                kind = "Full";
                if (userCancelsAtStart()) {
                    outcome = CheckResult::Cancelled;
                } else {
                    // An interrupted check then runs again at the next start.
                    if (forced && !verifyRequested) regSetAppInt(0, kChecksumFileTimeValue);
                    outcome = digestsMatch(list, totalBytes);
                }
            }
        }
    }

    const char* outcomeText = outcome == CheckResult::Succeeded   ? kSucceededText
                              : outcome == CheckResult::Cancelled ? kCancelledText
                                                                 : kFailedText;
    consolePrintf("%s validation %s\n", kind, outcomeText);
    if (outcome != CheckResult::Failed) regSetAppInt(int(haveTime ? listTimeValue : 0), kChecksumFileTimeValue);
    if (outcome == CheckResult::Succeeded) return true;
    bool cancelled = outcome == CheckResult::Cancelled;
    if (!verifyRequested) {
        std::string record = listRead ? list.build : kFailedVersionRecord;
        if (cancelled) record += kSkippedSuffix;
        regSetAppString(record.c_str(), kLastPiggCorruptionValue);
    }
    if (cancelledOut) *cancelledOut = cancelled;
    return false;
}

VerifyOutcome verifyInstalledFiles() {
    bool cancelled = false;
    if (validateFiles(g_verifySwitches.verify, &cancelled)) return VerifyOutcome::Passed;
    return cancelled ? VerifyOutcome::Cancelled : VerifyOutcome::Failed;
}
