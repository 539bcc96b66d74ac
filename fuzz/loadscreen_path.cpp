// Fuzzes the map path the server names into the loading screen's picture choice, and the list
// of loading screens it may send with it.

#include <string>
#include <vector>

#include "fuzzutil.h"
#include "graphics/loadscreen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Up to the first NUL: the map path; after it, NUL-separated browsing names.
    const size_t cut = text.find('\0');
    const std::string path = text.substr(0, cut);
    std::vector<std::string> names;
    for (size_t at = cut; at != std::string::npos && at < text.size();) {
        const size_t next = text.find('\0', at + 1);
        names.push_back(text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        at = next;
    }
    std::vector<const char*> list;
    for (const std::string& n : names) list.push_back(n.c_str());
    loadScreenSetBrowseList(list.data(), int(list.size()));
    loadScreenSelect(path.c_str());
    fuzz::check(loadScreenPictureName() != nullptr);
    loadScreenSelect(path.c_str());
    loadScreenReset();
    return 0;
}
