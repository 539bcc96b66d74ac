// Forked child processes whose standard input and output are a terminal (a pseudo-terminal in
// raw mode, so bytes pass unchanged both ways), for code that behaves differently on one.
#include "support/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace vtrtest {

ProcessResult runChildInTerminal(const std::function<int()>& body, const std::string& input, int columns,
                                 int rows) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pseudo-terminal");
    char name[128];
    if (ptsname_r(master, name, sizeof(name)) != 0) throw std::runtime_error("ptsname failed");
    int slave = open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) throw std::runtime_error("cannot open the terminal");
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(slave, TIOCSWINSZ, &size);
    for (std::size_t done = 0; done < input.size();) {
        ssize_t n = write(master, input.data() + done, input.size() - done);
        if (n <= 0) throw std::runtime_error("cannot type into the terminal");
        done += std::size_t(n);
    }
    int errPipe[2];
    if (pipe(errPipe) != 0) throw std::runtime_error("pipe failed");

    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        setsid();
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(errPipe[1], 2);
        for (int fd : {slave, master, errPipe[0], errPipe[1]}) close(fd);
        int code = body();
        std::fflush(nullptr);
        _exit(code);
    }
    close(slave);
    close(errPipe[1]);

    ProcessResult result;
    pollfd fds[2] = {{master, POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof(buf));
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buf, std::size_t(n));
            } else {
                // The terminal reports EIO once the child has closed its end.
                close(fds[i].fd);
                fds[i].fd = -1;
            }
        }
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
    return result;
}

}  // namespace vtrtest
