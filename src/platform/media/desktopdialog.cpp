// Text-entry, file and folder dialogs of the desktop, shown by its dialog helper program
// ("zenity"), which is started without a shell and waited for.
#include "platform/media/desktopdialog.h"

#include "platform/media/msgbox.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kHelper = "zenity";
constexpr int kHelperCancelled = 1;   // the helper's exit status for Cancel or a closed dialog

// The helper reads the prompt as markup: the caller's text is shown as it stands.
std::string escapeMarkup(const char* text) {
    std::string out;
    for (const char* p = text ? text : ""; *p; ++p) {
        switch (*p) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += *p;
        }
    }
    return out;
}

// Runs the helper with the arguments (no shell: no text can become another command) and
// collects what it prints on its standard output.
PlatDialogResult runHelper(const std::vector<std::string>& args, std::string* out) {
    if (!platDisplayAvailable()) return PlatDialogResult::Unavailable;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return PlatDialogResult::Unavailable;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    // The toolkit's warnings would interleave with the client's own console.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(kHelper));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, kHelper, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return PlatDialogResult::Unavailable;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0) text.append(buffer, std::size_t(n));
        else if (n == 0 || errno != EINTR) break;
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status)) return PlatDialogResult::Unavailable;
    int code = WEXITSTATUS(status);
    if (code == kHelperCancelled) return PlatDialogResult::Cancelled;
    if (code != 0) return PlatDialogResult::Unavailable;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    *out = text;
    return PlatDialogResult::Ok;
}

}  // namespace

PlatDialogResult platTextEntryDialog(const char* title, const char* prompt, const char* value, std::string* out) {
    return runHelper({"--entry", std::string("--title=") + (title ? title : ""),
                      "--text=" + escapeMarkup(prompt), std::string("--entry-text=") + (value ? value : "")},
                     out);
}

PlatDialogResult platFileDialog(const char* path, const PlatFileFilter* filters, int filterCount, bool save,
                                std::string* out) {
    std::vector<std::string> args = {"--file-selection"};
    if (save) {
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
    }
    if (path && *path) args.push_back(std::string("--filename=") + path);
    for (int i = 0; i < filterCount; ++i) {
        std::string patterns;
        for (const char* p = filters[i].patterns ? filters[i].patterns : ""; *p; ++p)
            patterns += *p == ';' ? ' ' : *p;
        args.push_back(std::string("--file-filter=") + (filters[i].name ? filters[i].name : "") + " | " + patterns);
    }
    return runHelper(args, out);
}

PlatDialogResult platFolderDialog(const char* title, std::string* out) {
    return runHelper({"--file-selection", "--directory", std::string("--title=") + (title ? title : "")}, out);
}
