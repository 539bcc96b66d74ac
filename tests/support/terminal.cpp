// Forked child processes whose standard input and output are a terminal (a pseudo-terminal in
// raw mode, so bytes pass unchanged both ways), for code that behaves differently on one.
#include "support/terminal.h"

#include "support/child.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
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

    // The child's standard error stays the pipe the child fixture reads.
    Child child([&]() -> int {
        setsid();
        dup2(slave, 0);
        dup2(slave, 1);
        close(slave);
        close(master);
        return body();
    });
    close(slave);
    std::string out;
    for (;;) {
        char buf[4096];
        ssize_t n = read(master, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;   // EIO once the child has closed its end
        out.append(buf, std::size_t(n));
    }
    close(master);
    ProcessResult result = child.finish();
    result.out = out;
    return result;
}

}  // namespace vtrtest
