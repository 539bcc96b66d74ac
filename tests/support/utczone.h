// The process's time zone as UTC for a test: set() keeps the old TZ and switches to UTC,
// restore() puts the old one back (unset when there was none).
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

namespace vtrtest {

class UtcZone {
public:
    void set() {
        const char* tz = std::getenv("TZ");
        saved_ = tz ? tz : "";
        setenv("TZ", "UTC", 1);
        tzset();
    }
    void restore() {
        if (saved_.empty()) unsetenv("TZ");
        else setenv("TZ", saved_.c_str(), 1);
        tzset();
    }

private:
    std::string saved_;
};

}  // namespace vtrtest
