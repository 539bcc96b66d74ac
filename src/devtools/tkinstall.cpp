// The editor toolkit's start-up installs: the ten panel windows' draw function in the window
// manager, and the text-on-texture editor's text prompt and file choosers over the shell's
// developer dialogs, answering only paths inside a data folder.
#include "devtools/tkinstall.h"

#include "app/winmsg.h"
#include "devtools/tkpanel.h"
#include "file/file.h"
#include "renderer/twedit.h"
#include "ui/uiwindows.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Lets the texture text editor ask for a line of text or a file through the shell's dialogs, and
// gives the panel windows their draw function. The prompt starts from the given text, cut to the
// buffer size. A chosen file passes through editorDataRelativePath, so callers receive a path
// relative to a data folder or false.
bool askText(const char* prompt, const char* initial, char* out, int size) {
    if (!out || size <= 0) return false;
    std::snprintf(out, size_t(size), "%s", initial ? initial : "");
    return winEnterTextDialog(prompt ? prompt : "", out, size_t(size));
}

bool chooseFile(const char* filter, const char* start, char* out, int size, bool save) {
    if (!out || size <= 0) return false;
    std::string path = fileDataDir() ? fileDataDir() : "";
    if (start && *start) path += std::string("/") + start;
    char buffer[kFileDialogPathMax + 1];
    std::snprintf(buffer, sizeof buffer, "%s", path.c_str());
    // Label and pattern each end in a zero byte, with one more to close the list.
    std::string pairs = std::string("Files") + '\0' + (filter && *filter ? filter : "*") + '\0' + '\0';
    if (!winFileDialog(buffer, pairs.c_str(), save)) return false;
    return editorDataRelativePath(buffer, out, size);
}

bool openFile(const char* filter, const char* folder, char* out, int size) {
    return chooseFile(filter, folder, out, size, false);
}

bool saveFile(const char* filter, const char* start, char* out, int size) {
    return chooseFile(filter, start, out, size, true);
}

}  // namespace

bool editorDataRelativePath(const char* chosen, char* out, int size) {
    if (!chosen || !out || size <= 0) return false;
    for (int i = 0; i < fileDataDirCount(); ++i) {
        const char* dir = fileDataDirAt(i);
        if (!dir || !*dir) continue;
        const size_t n = std::strlen(dir);
        // The '/' test stops "/data" from matching "/database/x"; "/data/maps/a.txt" gives
        // "maps/a.txt".
        if (std::strncmp(chosen, dir, n) != 0 || chosen[n] != '/' || !chosen[n + 1]) continue;
        const char* rel = chosen + n + 1;
        // Any ".." refuses the path, even inside a file name.
        if (std::strstr(rel, "..")) return false;
        // Too long a path fails rather than being cut short into another name.
        if (std::strlen(rel) >= size_t(size)) return false;
        std::snprintf(out, size_t(size), "%s", rel);
        return true;
    }
    return false;
}

void editorToolkitInstall() {
    for (int i = 0; i < kEditorUIWindowCount; ++i) windowSetDrawFunction(editorUIWindowId(i), &editorPanelWindow);
    // Starts from the current set, so entries not replaced here are kept.
    TwEditDialogs d = twEditDialogs();
    d.ask = &askText;
    d.openFile = &openFile;
    d.saveFile = &saveFile;
    twEditSetDialogs(d);
}
