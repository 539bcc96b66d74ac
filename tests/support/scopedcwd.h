// Changes the working directory for the life of a scope and puts the old one back.
#pragma once

#include <filesystem>
#include <string>

#include "file/file.h"

namespace vtrtest {

class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& path) : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~ScopedCwd() {
        std::error_code ec;
        std::filesystem::current_path(saved_, ec);
    }
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::filesystem::path saved_;
};

// The working directory as the game folder: the file layer finds its data folders again from
// it, and from the old one afterwards (it keeps the first ones it found).
class ScopedGameFolder {
public:
    explicit ScopedGameFolder(const std::string& path) : cwd_(path) { fileResetForTests(); }
    ~ScopedGameFolder() {
        // The working directory goes back only after this body, so the reset comes first and
        // the next lookup starts over from there.
        fileResetForTests();
    }
    ScopedGameFolder(const ScopedGameFolder&) = delete;
    ScopedGameFolder& operator=(const ScopedGameFolder&) = delete;

private:
    ScopedCwd cwd_;
};

}  // namespace vtrtest
