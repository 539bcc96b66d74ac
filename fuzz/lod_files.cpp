// Fuzzes the LOD-info files through their parse table: the first byte picks the form (bit 0:
// the record image "lods.bin" holds, else the text of "lods/*.txt"); the rest is the file.
// What was read comes back whole from its own image, then enters the table and answers
// lookups of its models.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "anim/lodinfo.h"
#include "anim/lodload.h"
#include "anim/lodtable.h"
#include "core/earray.h"
#include "fuzzutil.h"
#include "recordfuzz.h"
#include "system/error.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        errorSetCallback(fuzz::quiet);
        fuzz::quietConsole();
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    LodInfoList list{};
    if (data[0] & 1) {
        fuzz::readTableImage(kLodInfoListTable, data + 1, size - 1, &list);
    } else {
        std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
        ParserReadText(text.c_str(), kLodInfoListTable, &list);
    }
    std::vector<unsigned char> first = fuzz::tableImage(kLodInfoListTable, &list);
    LodInfoList again{};
    fuzz::check(fuzz::readTableImage(kLodInfoListTable, first.data(), first.size(), &again));
    fuzz::check(StructCompare(kLodInfoListTable, &list, &again) == 0);
    StructClearFields(kLodInfoListTable, &again);

    std::vector<std::string> names;
    for (int i = 0; i < eaSize(&list.infos); ++i) {
        if (list.infos[i]->modelName) names.emplace_back(list.infos[i]->modelName);
        // As the loader keys them: the lookups below then find the file's records.
        free(list.infos[i]->fileName);
        list.infos[i]->fileName = strdup("lods/fuzz.txt");
    }
    lodtableAddFromFile(list.infos, eaSize(&list.infos));
    eaDestroy(&list.infos);
    const float distances[3] = {300, 1000, 2000};
    for (const std::string& name : names) {
        LODInfo* info = lodinfoGetForModel(name.c_str(), "fuzz.geo", 500, 100000, distances);
        fuzz::check(info != nullptr);
    }
    lodtableResetForTests();
    return 0;
}
