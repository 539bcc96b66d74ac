// The options window as the running client draws it in the game: its tab bar shows the
// sentences of the tabs' message keys (the bar prints its labels as given).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "frontend/optionrows.h"
#include "frontend/optionswindow.h"
#include "program.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uitooltip.h"

namespace {

// Collects the text of each print call in draw order. TearDown empties it, so one test's strings
// can't satisfy the next test's checks.
std::vector<std::string> g_printed;

class OptionsTabs : public clienttest::Program {
protected:
    void SetUp() override {
        Program::SetUp();
        saved_ = uiTextSeam();
        // Starts from a copy of the installed seam, so only printing is replaced and its other
        // members stay as the program set them.
        UiTextSeam seam = saved_;
        seam.print = [](int, float, float, float, float, float, int, uint32_t, uint32_t, const char* text) {
            g_printed.push_back(text);
        };
        uiTextSetSeam(seam);
        store_ = msCreate(false);
        initMessageStore(store_, 0, nullptr);
        msLoadFromMemory(store_, "\"OptionsGeneral\", \"General\"\r\n\"OptionsControls\", \"Controls\"\r\n"
                                 "\"Keymapping\", \"Key bindings\"\r\n");
        // Kept because the main store is one program-wide pointer, which TearDown has to put back.
        previous_ = localizedGetMainStore();
        localizedSetMainStore(store_);
    }
    void TearDown() override {
        // The previous store goes back before this one is destroyed, so the main store pointer
        // never refers to a freed store.
        localizedSetMainStore(previous_);
        destroyMessageStore(store_);
        uiTextSetSeam(saved_);
        windowSetMode(kOptionsWindowId, kWdwClosed);
        optionsWindowResetForTests();
        toolTipsResetForTests();
        g_printed.clear();
        Program::TearDown();
    }
    // Compares whole strings: a substring search would find "General" inside an untranslated
    // "OptionsGeneral" and pass wrongly.
    static bool printed(const char* text) {
        for (const std::string& t : g_printed)
            if (t == text) return true;
        return false;
    }

    UiTextSeam saved_;
    MessageStore* store_ = nullptr;
    MessageStore* previous_ = nullptr;
};

TEST_F(OptionsTabs, TheTabsShowTheirSentencesInTheGame) {
    menuSetGame();
    windowInitAll(true);
    windowSetDims(kOptionsWindowId, 100, 20, 824, 730);
    windowSetMode(kOptionsWindowId, kWdwOpen);
    // Stops the test here if another draw function, or none, is installed, since the next line
    // calls it directly.
    ASSERT_EQ(windowState(kOptionsWindowId)->drawFunction, &optionsWindowDraw);
    windowState(kOptionsWindowId)->drawFunction();
    for (const char* sentence : {"General", "Controls", "Key bindings"}) EXPECT_TRUE(printed(sentence)) << sentence;
    // A key among the printed strings would mean a label was drawn without being looked up in the
    // store.
    for (const char* key : {"OptionsGeneral", "OptionsControls", "Keymapping"}) EXPECT_FALSE(printed(key)) << key;
}

}  // namespace
