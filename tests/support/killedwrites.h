// The fault test of files replaced whole: a child process writes the file again and again and is
// killed with SIGKILL after each delay; what the file holds after each kill comes back.
#pragma once

#include <csignal>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace vtrtest {

// write(i) writes the file for the i-th time (the child alternates what it writes by i).
inline std::vector<std::string> contentsAfterKilledWrites(const std::string& path,
                                                          const std::function<void(int)>& write,
                                                          std::initializer_list<int> delaysMs = {3, 11, 29}) {
    std::vector<std::string> left;
    for (int delayMs : delaysMs) {
        const pid_t child = fork();
        if (child < 0) break;
        if (child == 0)
            for (int i = 0;; ++i) write(i);
        usleep(useconds_t(delayMs) * 1000);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        std::ifstream in(path, std::ios::binary);
        left.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return left;
}

}  // namespace vtrtest
