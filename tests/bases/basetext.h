// A base's ".base" text as a string, for the tests and the fuzz programs that compare bases.
#pragma once

#include <string>

#include "bases/base.h"
#include "core/estring.h"

namespace basekit {

inline std::string textOf(Base* base) {
    char* text = nullptr;
    baseToText(base, &text);
    std::string out(text ? text : "", size_t(estrLength(&text)));
    estrDestroy(&text);
    return out;
}

}  // namespace basekit
