// Fuzzes the reader of the editor's custom menu file ("editmenu.txt"): any bytes give a list of
// rows, each with its text and command, and the reader never fails or runs past the text.
#include "fuzzutil.h"
#include "devtools/editmenus.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto rows = editMenuParseCustom(text.c_str());
    fuzz::check(rows.size() <= text.size());
    return 0;
}
