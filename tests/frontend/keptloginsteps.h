// Keeps the login screen's step hooks across a test: the login screen's test reset forgets the
// steps the front end installed once per process, and a later test of the same process runs them.
#pragma once

#include "frontend/login.h"

namespace frontendtest {

// Constructed before the test resets or replaces the steps (a fixture member, or the first line
// of a test); puts the steps it found back when it goes, after the fixture's TearDown.
class KeptLoginSteps {
public:
    KeptLoginSteps() : saved_(loginStepHooks()) {}
    ~KeptLoginSteps() { loginSetStepHooks(saved_); }
    KeptLoginSteps(const KeptLoginSteps&) = delete;
    KeptLoginSteps& operator=(const KeptLoginSteps&) = delete;

private:
    LoginStepHooks saved_;
};

}  // namespace frontendtest
