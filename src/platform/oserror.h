// The operating system's error codes and their texts.
#pragma once

#include <cstddef>

// The calling thread's last error code (0 when none).
int osLastError();
// The system's text for an error code into buf; false (buf empty) when it has no text for it.
bool osErrorText(int code, char* buf, std::size_t size);
// The same text as a constant, usable inside a signal handler; null when there is none.
const char* osErrorTextStatic(int code);
