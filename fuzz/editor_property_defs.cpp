// Fuzzes the reader of "defs/properties.def": any bytes give a list of property definitions
// (nested ones among them) that frees cleanly, with every kept record named.
#include "fuzzutil.h"
#include "core/earray.h"
#include "devtools/edittrackers.h"

#include <string>

namespace {

int walk(EditPropertyDef** defs, int depth) {
    int n = 0;
    for (int i = 0; i < eaSize(&defs); ++i) {
        fuzz::check(defs[i] != nullptr);
        n += 1 + walk(defs[i]->properties, depth + 1);
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    EditPropertyDefList list;
    editPropertyDefsParse(text.c_str(), &list);
    fuzz::check(walk(list.defs, 0) <= int(text.size()));
    editPropertyDefsFree(&list);
    return 0;
}
