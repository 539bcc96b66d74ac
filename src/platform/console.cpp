// The terminal behind standard output: whether there is one, its text colours, title and size,
// and single key presses from it.
#include "platform/console.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

// Console colour indexes put red in bit 2 and blue in bit 0; terminal colours the other way.
int terminalColorIndex(int consoleColor) {
    return ((consoleColor & 1) << 2) | (consoleColor & 2) | ((consoleColor & 4) >> 2);
}

}  // namespace

bool consoleIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void consoleTerminalColor(int attribute) {
    if (!consoleIsTerminal()) return;
    int foreground = attribute & 0xF;
    int background = (attribute >> 4) & 0xF;
    // The escape goes through the same stream as the text so that it lands between the right
    // characters.
    if (foreground == 7 && background == 0) {
        std::fputs("\x1b[0m", stdout);
        return;
    }
    int fg = (foreground & 8 ? 90 : 30) + terminalColorIndex(foreground);
    if (background == 0) {
        std::fprintf(stdout, "\x1b[0;%dm", fg);
    } else {
        int bg = (background & 8 ? 100 : 40) + terminalColorIndex(background);
        std::fprintf(stdout, "\x1b[0;%d;%dm", fg, bg);
    }
}

void consoleTerminalTitle(const char* title) {
    if (!consoleIsTerminal() || !title) return;
    std::string clean;
    for (const char* p = title; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // C1 controls written in UTF-8 (C2 80 to C2 9F) count as controls too.
        if (c == 0xC2 && static_cast<unsigned char>(p[1]) >= 0x80 && static_cast<unsigned char>(p[1]) <= 0x9F) {
            ++p;
            continue;
        }
        if (c >= 0x20 && c != 0x7F) clean.push_back(char(c));
    }
    std::fprintf(stdout, "\x1b]0;%s\x07", clean.c_str());
    std::fflush(stdout);
}

bool consoleTerminalSize(int* width, int* height) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
    if (width) *width = ws.ws_col;
    if (height) *height = ws.ws_row;
    return true;
}

int consoleReadKey() {
    std::fflush(stdout);
    termios saved{};
    bool raw = isatty(STDIN_FILENO) == 1 && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (raw) {
        termios keys = saved;
        keys.c_lflag &= tcflag_t(~(ICANON | ECHO));
        keys.c_cc[VMIN] = 1;
        keys.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &keys);
    }
    unsigned char c = 0;
    ssize_t n;
    do {
        n = read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR);
    if (raw) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return n == 1 ? int(c) : -1;
}

int consolePollKey() {
    termios saved{};
    if (isatty(STDIN_FILENO) != 1 || tcgetattr(STDIN_FILENO, &saved) != 0) return -1;
    termios keys = saved;
    keys.c_lflag &= tcflag_t(~(ICANON | ECHO));
    keys.c_cc[VMIN] = 0;   // answer at once, with or without a key
    keys.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &keys);
    unsigned char c = 0;
    ssize_t n;
    do {
        n = read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR);
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return n == 1 ? int(c) : -1;
}
