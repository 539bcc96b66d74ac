// A window's child buttons show their labels through the message store: "TrayTab" draws the
// store's text, and a label the store lacks ("+", a chat window's number) draws as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "artfixture.h"
#include "core/language/msgstore.h"
#include "ui/uiwindows.h"

namespace {

// Adds child buttons to the tray window and checks which text each one prints. SetUp installs a
// small message store of its own as the main one, so a known label can be told from an unknown
// one. The text seam records what was drawn, and printed() searches that record.
class ChildLabels : public uitest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        saved_ = localizedGetMainStore();
        store_ = msCreate(false);
        initMessageStore(store_, 0, nullptr);
        msLoadFromMemory(store_, "\"TrayTab\", \"Tray\"\r\n\"ChatTab\", \"Chat\"\r\n");
        localizedSetMainStore(store_);
    }
    void TearDown() override {
        // The old store goes back first, so the main store never points at a destroyed one.
        localizedSetMainStore(saved_);
        destroyMessageStore(store_);
        ArtFixture::TearDown();
    }
    static bool printed(const std::string& text) {
        const auto& p = uitest::artBook().printed;
        return std::any_of(p.begin(), p.end(), [&](const uitest::PrintedText& t) { return t.text == text; });
    }
    MessageStore* saved_ = nullptr;
    MessageStore* store_ = nullptr;
};

TEST_F(ChildLabels, LabelsAreTranslatedAndUnknownOnesShownAsTheyAre) {
    WindowState* w = windowState(kWdwTray);
    ASSERT_NE(w, nullptr);
    // The new buttons go after the window's existing ones, which stay untouched.
    const int before = w->childCount;
    windowInitChildButton(before, w, 0, "TrayTab", "tray");
    windowInitChildButton(before + 1, w, 0, "+", "tray");
    w->childCount = before + 2;
    uitest::artBook().printed.clear();
    windowChildButtonDraw(before, w, 0, 10, nullptr);
    windowChildButtonDraw(before + 1, w, 0, 10, nullptr);
    EXPECT_TRUE(printed("Tray"));
    // The label is a key, so it must not appear beside its translation.
    EXPECT_FALSE(printed("TrayTab"));
    EXPECT_TRUE(printed("+"));
    // Takes the two added buttons out of the window's count again.
    w->childCount = before;
}

}  // namespace
