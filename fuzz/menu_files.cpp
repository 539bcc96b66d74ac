// Fuzzes the menu text files (".mnu" under "texts/English/menus/"): a file of any text loads as
// far as it reads, and every menu it holds is found by its name with its options' states.
#include "core/earray.h"
#include "costume/menufile.h"
#include "datasetfuzz.h"

#include <cstddef>
#include <cstdint>

namespace {

void walk(MenuFileItem* const* items, int depth) {
    for (int i = 0; i < eaSize(&items); ++i) {
        const MenuFileItem* item = items[i];
        if (item->type == kMenuItemOption) menuFiles_OptionState(item);
        if (depth < 64) walk(item->children, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* in, size_t size) {
    if (size > 65536) return 0;
    static const fuzz::ScratchGame game("menu-files");
    game.put("texts/English/menus/fuzz.mnu", in, size);
    fuzz::ScratchGame::Visit read(game);
    menuFiles_SetLanguage("English");
    menuFiles_Load();
    for (int i = 0; i < eaSize(&g_MenuFiles.items); ++i) {
        const MenuFileItem* item = g_MenuFiles.items[i];
        if (item->type == kMenuItemMenu && item->displayName) fuzz::check(menuFiles_Find(item->displayName) != nullptr);
    }
    walk(g_MenuFiles.items, 0);
    menuFiles_Clear();
    return 0;
}
