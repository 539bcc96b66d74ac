// Fuzzes the ".window" reader (files pass between players) and the help.txt reader: any text
// gives windows or categories without a crash, and windows read from a file are written back
// as a text that reads again into the same windows.
//
// The first byte picks the reader (bit 0: help.txt, else a ".window" file); the rest is the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzutil.h"
#include "ui/uicustomwindow.h"
#include "ui/uihelp.h"

namespace {

void freeAll(std::vector<CustomWindow*>* windows) {
    for (CustomWindow* w : *windows) {
        for (CustomWindowButton* b : w->buttons) delete b;
        delete w;
    }
    windows->clear();
}

bool same(const CustomWindow* a, const CustomWindow* b) {
    if (a->name != b->name || a->open != b->open || a->buttons.size() != b->buttons.size()) return false;
    for (size_t i = 0; i < a->buttons.size(); ++i)
        if (a->buttons[i]->name != b->buttons[i]->name || a->buttons[i]->command != b->buttons[i]->command)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        std::vector<HelpCategory> categories;
        helpParse(text.c_str(), &categories);
        HelpViewer viewer;
        viewer.villain = data[0] & 2;
        viewer.roreduzaro = (data[0] >> 2) & 7;
        for (const HelpCategory& c : categories) {
            helpCategoryVisible(c, viewer);
            for (const HelpItem& item : c.items) helpItemText(item, viewer);
        }
        return 0;
    }
    std::vector<CustomWindow*> windows;
    if (customWindowsParse(text.c_str(), "customwindows/fuzz.window", &windows)) {
        std::vector<const CustomWindow*> view(windows.begin(), windows.end());
        const std::string written = customWindowsFileText(view);
        std::vector<CustomWindow*> again;
        if (!windows.empty()) {
            fuzz::check(customWindowsParse(written.c_str(), "customwindows/fuzz.window", &again));
            fuzz::check(again.size() == windows.size());
            for (size_t i = 0; i < windows.size() && i < again.size(); ++i) fuzz::check(same(windows[i], again[i]));
        }
        freeAll(&again);
    }
    freeAll(&windows);
    return 0;
}
