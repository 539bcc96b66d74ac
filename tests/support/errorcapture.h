// Collects the texts of non-fatal error reports while a test runs, instead of printing them.
#pragma once

#include "system/error.h"

#include <mutex>
#include <string>
#include <vector>

namespace vtrtest {

// While one exists, every Errorf text is kept here; the previous handler is not restored
// (tests run with none installed). The call sites recorded are forgotten too: the error module
// gives up once per process after ten of them, and its one-time text would otherwise land in
// whichever test reports next.
class ErrorCapture {
public:
    ErrorCapture() {
        clear();
        errorResetCallSites();
        errorSetCallback(&ErrorCapture::record);
    }
    ~ErrorCapture() { errorSetCallback(nullptr); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    std::vector<std::string> texts() const {
        std::lock_guard<std::mutex> lock(mutex());
        return store();
    }
    size_t count() const { return texts().size(); }
    // True when some report contains the piece of text.
    bool saw(const std::string& piece) const {
        for (const std::string& t : texts()) {
            if (t.find(piece) != std::string::npos) return true;
        }
        return false;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex());
        store().clear();
    }

private:
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    static std::vector<std::string>& store() {
        static std::vector<std::string> s;
        return s;
    }
    static void record(const char* text) {
        std::lock_guard<std::mutex> lock(mutex());
        store().emplace_back(text ? text : "");
    }
};

}  // namespace vtrtest
