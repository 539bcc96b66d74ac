// Start-up wiring of the combo box, the list view, the amount prompt and the colour picker: the
// contents of windows 84 and 97, the server's copy of the saved column widths, and the profile
// chooser of the key-mapping page.
#include "widgets/install.h"

#include "app/keymap.h"
#include "protocol/gamecmdservices.h"
#include "ui/uiwindows.h"
#include "widgets/uiamountprompt.h"
#include "widgets/uicolorpicker.h"
#include "widgets/uicombobox.h"
#include "widgets/uilistview.h"

#include <vector>

namespace {

// The key-mapping page lives in the options window and names only the chooser's left edge.
constexpr float kKeymapChooserTop = 40;
constexpr float kKeymapChooserWidth = 200;
constexpr float kKeymapChooserHeight = 24;
constexpr float kKeymapChooserList = 200;

int keymapChooser(const char* const* names, int count, int selected, float x) {
    static ComboBox box;
    static std::vector<const char*> strings;
    strings.assign(names, names + (names && count > 0 ? count : 0));
    if (box.type == 0)
        comboboxInit(&box, x, kKeymapChooserTop, 0, kKeymapChooserWidth, kKeymapChooserHeight, kKeymapChooserList,
                     &strings, kWdwOptions);
    box.x = x;
    if (!box.open) box.current = selected;
    comboboxDisplay(&box);
    return box.current;
}

}  // namespace

void widgetsInstallLists() {
    windowSetDrawFunction(kAmountPromptWindow, &amountPromptWindow);
    windowSetDrawFunction(kChatTabColourWindow, &chatTabColourWindow);

    GameCmdServices game = commGameCmdServices();
    game.dividersSet = &listViewSetSavedWidths;
    game.dividersGet = &listViewGetSavedWidths;
    commSetGameCmdServices(game);

    KeymapServices keymap = keymapServices();
    keymap.comboBox = &keymapChooser;
    keymapSetServices(keymap);
}
