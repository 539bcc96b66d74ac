// Progress of a long check (the installed-file check) shown on one console line.
#include "system/progressdialog.h"

#include "platform/console.h"
#include "system/osutil.h"
#include "system/strprintf.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr std::size_t kPathShownMax = 48;
constexpr char kNoGuiMessage[] = "Dialog boxes not supported when running with -nogui.\n";

bool g_running = false;
bool g_cancelled = false;
int g_lastPercent = -1;

// Keeps the start and the end of a long path, as a dialog compacts it to its width.
std::string compactPath(const char* path) {
    std::string text = path ? path : "";
    if (text.size() <= kPathShownMax) return text;
    std::size_t head = (kPathShownMax - 3) / 3;
    std::size_t tail = kPathShownMax - 3 - head;
    return text.substr(0, head) + "..." + text.substr(text.size() - tail);
}

}  // namespace

bool progressDialogStart(const char* title) {
    if (isNoGuiMode()) {
        consolePrintf("%s", kNoGuiMessage);
        return false;
    }
    g_running = true;
    g_cancelled = false;
    g_lastPercent = -1;
    if (consoleIsTerminal())
        consolePrintf("%s (Esc to cancel)\n", title ? title : "");
    else
        consolePrintf("%s\n", title ? title : "");
    std::fflush(stdout);
    return true;
}

bool progressDialogUpdate(uint64_t done, uint64_t total, const char* line1, const char* line2) {
    if (!g_running) return false;
    // Every key typed since the last update is taken, so that none is left for later readers.
    for (int key = consolePollKey(); key >= 0; key = consolePollKey())
        if (key == kProgressCancelKey) g_cancelled = true;
    if (g_cancelled) {
        line1 = kProgressCancelText;
        line2 = "";
    }
    int percent = total ? int(double(done > total ? total : done) * 100.0 / double(total)) : 0;
    std::string path = compactPath(line2);
    if (consoleIsTerminal()) {
        // Rewrites the same line, clearing what a longer earlier text left behind.
        consolePrintf("\r%3d%% %s %s\x1b[K", percent, line1 ? line1 : "", path.c_str());
    } else if (percent != g_lastPercent) {
        // Redirected output keeps one line for each whole percent, not one for each update.
        consolePrintf("%3d%% %s %s\n", percent, line1 ? line1 : "", path.c_str());
    }
    g_lastPercent = percent;
    std::fflush(stdout);
    return g_cancelled;
}

void progressDialogStop() {
    if (!g_running) return;
    g_running = false;
    if (consoleIsTerminal()) consolePrintf("\n");
    std::fflush(stdout);
}
