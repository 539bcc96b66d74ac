// Fuzzes the attribute descriptions as the definition load reads them, from their cache
// "bin/attrib_descriptions.bin": the input is the cache (first byte even) or a text of
// categories made into one (odd). Afterwards every description that has a key (other than 0,
// which the index cannot hold) is found by it, in itself or in the description the index kept
// for that key, and the attribute labels read for every code.
#include "character/attribdesc.h"
#include "core/earray.h"
#include "datasetfuzz.h"
#include "textparser/structops.h"

#include <cstring>

namespace {

volatile size_t g_sink;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    (void)fuzz::kQuietRun;
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("attrib-descriptions");
    {
        fuzz::ScratchGame::Visit write(game);
        fuzz::putDataSetBin(game, "attrib_descriptions.bin", ParseAttribCategoryList, sizeof(AttribCategoryList), in,
                            size);
    }
    fuzz::ScratchGame::Visit read(game);
    load_AttribDescriptions();
    AttribCategory** categories = g_AttribCategoryList.ppCategories;
    for (int c = 0; c < eaSize(&categories); ++c) {
        if (!categories[c]) continue;
        AttribDescription** descs = categories[c]->ppAttrib;
        for (int d = 0; d < eaSize(&descs); ++d) {
            if (!descs[d]) continue;
            const int key = attribdesc_Key(descs[d]);
            if (key == -1 || key == 0) continue;  // no key, and the one key an int table cannot hold
            const AttribDescription* found = attribdesc_FindByKey(key);
            fuzz::check(found != nullptr && attribdesc_Key(found) == key);
        }
    }
    for (int code = -4; code < kAttribNameSlots * 4 + 8; ++code) g_sink = std::strlen(attribName(code));
    attribdesc_Clear(&g_AttribCategoryList);
    StructClearFields(ParseAttribCategoryList, &g_AttribCategoryList);
    g_AttribCategoryList = AttribCategoryList{};
    return 0;
}
