// Fuzzes the key-mapping page's command categories of "command.bin" (any file, or one made from
// a text of categories): every listed command finds its keys in the game's bindings, and the
// slot a new binding of it takes is the primary or the alternate.
#include "app/keybind.h"
#include "app/keymap.h"
#include "core/earray.h"
#include "datasetfuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("command-categories");
    static const bool bound = [] {
        keybind_setKey(17, keybindGameProfile(), 0, "+forward", 0, false);
        keybind_setKey(200, keybindGameProfile(), 0, "+forward", 1, false);
        keybind_setKey(30, keybindGameProfile(), 1, "say hello", 0, false);
        return true;
    }();
    (void)bound;
    {
        fuzz::ScratchGame::Visit write(game);
        fuzz::putDataSetBin(game, "command.bin", ParseKeymapCategoryList, sizeof(KeymapCategoryList), in, size);
    }
    fuzz::ScratchGame::Visit read(game);
    keybind_loadCommandCategories();
    keymapRefresh();
    KeymapCategoryList* list = keymapCategories();
    for (int i = 0; i < eaSize(&list->categories); ++i) {
        const KeymapCategory* category = list->categories[i];
        for (int j = 0; category && j < eaSize(&category->commands); ++j) {
            const KeymapCommand* c = category->commands[j];
            fuzz::check(c->primary.key >= 0 && c->primary.key < kKeyBindKeys);
            const int slot = keymapSlotFor(c->cmdString);
            fuzz::check(slot == 0 || slot == 1);
        }
    }
    return 0;
}
