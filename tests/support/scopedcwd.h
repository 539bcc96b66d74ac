// Changes the working directory for the life of a scope and puts the old one back.
#pragma once

#include <filesystem>
#include <string>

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

}  // namespace vtrtest
