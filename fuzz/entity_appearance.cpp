// Fuzzes the appearance names a server may send: each line of the input is used as an entity
// type name, a bone geometry name (for a slot from its first byte) and a pair of texture
// names. Whatever the text, a geometry file is only ever looked up inside the bone library,
// through a path that stays in the data folders, and a sequencer is only made for a loaded
// type.
#include <cstring>
#include <string>

#include "entity/entappear.h"
#include "entityfuzz.h"
#include "file/file.h"
#include "support/entity/seqkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    entfuzz::setUp();
    static enttest::SeqDoubles* seqs = nullptr;
    if (!seqs) {
        seqs = new enttest::SeqDoubles;
        EntSeqServices s = entSvcSeq();
        s.modelFind = [](const char* path, const char* model) {
            fuzz::check(std::strncmp(path, "player_library/", 15) == 0);
            fuzz::check(fileIsSafeGamePath(path) && !fileIsAbsolutePath(path + 15));
            return model[0] == 'G';
        };
        s.load = [](const char* name, uint32_t, Entity*) -> SeqInst* {
            fuzz::check(enttest::SeqDoubles::loadedTypes().count(name) != 0);
            return nullptr;
        };
        entSvcSetSeq(s);
    }
    Entity* e = entCreate();
    enttest::SeqDoubles::attach(e);
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    for (int round = 0; round < 32 && at <= text.size(); ++round) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string name = text.substr(at, end - at);
        const int slot = name.empty() ? 0 : int(uint8_t(name[0])) - 20;
        entSetSeqByName(e, name.c_str());
        entSetBoneGeometry(name.c_str(), e, slot);
        entSetBoneTextures(e, name.c_str(), slot, name.c_str());
        at = end + 1;
    }
    entfuzz::reset();
    enttest::SeqDoubles::dropAll();
    return 0;
}
