// Fuzzes the palette file reader of the editor's favourites: any bytes give entries of the
// form "Palettes/<palette>/<folder>/<piece>", each naming a library piece, never more than the
// bound, and the reader stops at the first empty word.
#include "fuzzutil.h"
#include "devtools/editlib.h"

#include <cstring>
#include <string>

namespace {

bool isPiece(const char* name) {
    // A small library: names starting with 'b' or equal to "folder2".
    return name && !std::strchr(name, '\\') && (name[0] == 'b' || std::strcmp(name, "folder2") == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> entries = editPaletteEntries("walls", text.c_str(), &isPiece, 64);
    fuzz::check(entries.size() <= 64);
    for (const std::string& e : entries) {
        fuzz::check(e.rfind("Palettes/walls/", 0) == 0);
        // The piece's own name may hold "/": some slash past the prefix starts it.
        bool named = false;
        for (size_t slash = e.find('/', 15); slash != std::string::npos && !named; slash = e.find('/', slash + 1))
            named = isPiece(e.c_str() + slash + 1);
        fuzz::check(named);
        fuzz::check(e.find('\\') == std::string::npos);
    }
    return 0;
}
