// The client warning log.
#include "graphics/warnlog.h"

#include "app/cmdgamevars.h"
#include "file/conprint.h"
#include "graphics/debugtext.h"
#include "platform/fileio.h"
#include "platform/fs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Formats a warning, echoes it to the console, and keeps it both in one in-memory string for the
// screen and in a file. Every added line passes the same level check, and a newline count beside
// the string drives trimming and overflow. The draw step trims the string from the front, while
// the file keeps what was written.
constexpr int kFormatMax = 2000;
constexpr const char* kWarnFileName = "client_warnings.txt";
constexpr const char* kOverflowNotice = "Log Overflow, Cleared Log";

struct WarnLog {
    bool started = false;
    std::string text;
    int lines = 0;
    bool fileTried = false;
    int fd = -1;
    std::string folder;  // empty: the state folder
};

WarnLog& wl() {
    static WarnLog log;
    return log;
}

bool shown(int level) {
    const int fxdebug = g_gameVars.fxdebug;
    if (level < 1) return (fxdebug & 4) != 0;
    return (fxdebug & 5) != 0;
}

// Opened once, emptied: the old file is removed first (a link is removed itself) and the new one
// made exclusively, so a planted link never redirects the write.
void openFile(WarnLog& log) {
    // Set before anything can fail, so a failed open is not retried for each line; only setting
    // the folder clears it.
    log.fileTried = true;
    char folder[4096];
    if (!log.folder.empty()) {
        std::snprintf(folder, sizeof folder, "%s", log.folder.c_str());
    } else if (!fsStateDir(folder, sizeof folder)) {
        return;
    }
    const std::string path = std::string(folder) + "/" + kWarnFileName;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);  // a file or a link, never what a link names
    log.fd = fioOpen(path.c_str(), kFioWrite, FioCreate::CreateNew, FioHint::Sequential);
}

void writeLine(WarnLog& log, const std::string& line) {
    if (!log.fileTried) openFile(log);
    if (log.fd < 0) return;
    // One write a line: a full disk loses whole lines, never half of one.
    fioWrite(log.fd, line.data(), line.size());
}

void add(int level, const char* text) {
    if (!shown(level)) return;
    WarnLog& log = wl();
    if (!log.started) {
        log.started = true;
        log.text.clear();
        log.lines = 0;
    }
    std::string line = text;
    line += '\n';
    // The console gets the line before it is cut, and "%s" keeps percent signs in the text from
    // being read as formats.
    conPrintf("%s", line.c_str());
    // The limit includes the line feed: 299 characters of text make a 300-character line, which is
    // cut to 298 plus a new line feed.
    if (line.size() >= kWarnLineMax + 1) {
        line.resize(kWarnLineMax - 1);
        line += '\n';
    }
    ++log.lines;
    if (log.lines > kWarnLogMaxLines || log.text.size() + line.size() >= kWarnLogMaxChars) {
        log.text.clear();
        log.lines = 0;
        // The nested call ends at once because text and count are now empty. At level 0 the notice
        // needs bit 2, so with fxdebug 1 the log is cleared without it. The count restarts at 0,
        // or at 1 with the notice, and the increment below adds the current line.
        add(0, kOverflowNotice);
        ++log.lines;
    }
    log.text += line;
    writeLine(log, line);
}

}  // namespace

void gfxWarningf(int level, const char* format, ...) {
    if (!shown(level)) return;
    char text[kFormatMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    add(level, text);
}

void gfxWarningsDraw() {
    WarnLog& log = wl();
    // Trims even when nothing is shown; the count must match the stored lines for this to drop the
    // right ones.
    while (log.lines > kWarnLogShownLines) {
        const std::size_t end = log.text.find('\n');
        log.text.erase(0, end == std::string::npos ? log.text.size() : end + 1);
        --log.lines;
    }
    if (!(g_gameVars.fxdebug & 5) || log.text.empty()) return;
    xyprintf(1, kDebugTextAnchor + 24, "'.' to clear, '/' to disable");
    int row = kDebugTextAnchor + 25;
    std::size_t start = 0;
    while (start < log.text.size()) {
        std::size_t end = log.text.find('\n', start);
        if (end == std::string::npos) end = log.text.size();
        xyprintf(1, row++, "%s", log.text.substr(start, end - start).c_str());
        start = end + 1;
    }
}

void gfxWarningsClear() {
    wl().text.clear();
    wl().lines = 0;
}

int gfxWarningLineCount() {
    return wl().lines;
}

// The pointer holds only until the log next changes.
const char* gfxWarningText() {
    return wl().text.c_str();
}

void gfxWarningSetFolder(const char* folder) {
    WarnLog& log = wl();
    // The next line logged opens the file anew, removing one already in the chosen folder.
    if (log.fd >= 0) fioClose(log.fd);
    log.fd = -1;
    log.fileTried = false;
    log.folder = folder ? folder : "";
}

void gfxWarningReset() {
    gfxWarningSetFolder(nullptr);
    WarnLog& log = wl();
    log.started = false;
    log.text.clear();
    log.lines = 0;
}
