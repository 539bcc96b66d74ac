// Fuzzes the costume creator's data: the body parts of "BodyParts.bin" and the costume menus of
// "costume.bin" (each any file, or one made from a text of definitions; the input is cut at its
// first NUL byte into the two). Every body part is found by its name at its place, and the
// menus' tables answer for every body set they hold. Body parts that end the program by design
// (more than the list takes, or a bone count other than 1 or 2) are left out.
#include "core/earray.h"
#include "core/sharedmem.h"
#include "costume/bodypart.h"
#include "costume/costumemenu.h"
#include "datasetfuzz.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

bool bodyPartsEndTheProgram(const fuzz::ScratchGame& game) {
    BodyPartList peek{};
    StructInitFields(sizeof peek, &peek, ParseBodyPartList);
    ParserReadBinaryFile(nullptr, nullptr, game.diskPath("bin/BodyParts.bin").c_str(), ParseBodyPartList, &peek,
                         nullptr);
    bool fatal = eaSize(&peek.bodyParts) > kBodyPartMax;
    for (int i = 0; !fatal && i < eaSize(&peek.bodyParts); ++i)
        fatal = peek.bodyParts[i]->boneCount != 1 && peek.bodyParts[i]->boneCount != 2;
    StructClearFields(ParseBodyPartList, &peek);
    return fatal;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("costume-menus");
    // Each run reads the files: a set shared by an earlier run would be attached instead.
    static const bool privately = (sharedMemorySetMode(kSharedMemoryOff), true);
    (void)privately;
    const uint8_t* cut = static_cast<const uint8_t*>(std::memchr(in, 0, size));
    const size_t parts = cut ? size_t(cut - in) : size;
    {
        fuzz::ScratchGame::Visit write(game);
        fuzz::putDataSetBin(game, "BodyParts.bin", ParseBodyPartList, sizeof(BodyPartList), in, parts);
        if (cut) {
            fuzz::putDataSetBin(game, "costume.bin", ParseCostumeMenuList, sizeof(CostumeMenuList), cut + 1,
                                size - parts - 1);
        } else {
            game.remove("bin/costume.bin");
        }
        if (bodyPartsEndTheProgram(game)) return 0;
    }
    fuzz::ScratchGame::Visit read(game);
    load_BodyParts();
    for (int i = 0; i < eaSize(&g_BodyPartList.bodyParts); ++i) {
        const BodyPart* bp = g_BodyPartList.bodyParts[i];
        fuzz::check(bp->num == i);
        if (bp->name) fuzz::check(bodyPartIndexFromName(bp->name) >= 0);
    }
    load_CostumeMenus();
    for (int i = 0; i < eaSize(&g_CostumeMenu.bodySets); ++i) {
        const CostumeBodySet* set = g_CostumeMenu.bodySets[i];
        if (set && set->name) costumeMenu_BodyTypeOfSet(set->name);
    }
    costumeMenu_TaggedCostumePart(0, "Vekkori");
    costumeMenu_Clear();
    bodyParts_Clear();
    return 0;
}
