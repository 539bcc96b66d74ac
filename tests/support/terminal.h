// Forked child processes whose standard input and output are a terminal (a pseudo-terminal in
// raw mode, so bytes pass unchanged both ways), for code that behaves differently on one.
#pragma once

#include "support/testutil.h"

#include <functional>
#include <string>

namespace vtrtest {

// Runs body in a child on a terminal of the given size, with input already typed into it;
// out is everything written to the terminal, err the child's standard error.
ProcessResult runChildInTerminal(const std::function<int()>& body, const std::string& input = {},
                                 int columns = 80, int rows = 24);

}  // namespace vtrtest
