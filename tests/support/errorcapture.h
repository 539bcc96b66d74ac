// Collects the texts of non-fatal error reports while a test runs.
#pragma once

#include <string>
#include <vector>

#include "system/error.h"

namespace vtrtest {

// Installs itself as the error callback for its lifetime; reports land in texts.
class ErrorCapture {
public:
    ErrorCapture() {
        texts().clear();
        errorSetCallback(capture);
    }
    ~ErrorCapture() { errorSetCallback(nullptr); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    static std::vector<std::string>& texts() {
        static std::vector<std::string> all;
        return all;
    }

private:
    static void capture(const char* text) { texts().push_back(text); }
};

}  // namespace vtrtest
