// The desktop clipboard: what is copied is what is pasted, and an empty clipboard has no text.
#include "platform/media/dialogbox.h"

#include "mediatest.h"

#include <SDL.h>

#include <string>

namespace {

using DesktopClipboard = mediatest::DesktopVideo;

TEST_F(DesktopClipboard, WhatIsCopiedIsPastedAndNothingIsNoText) {
    ASSERT_TRUE(platClipboardSetText("Veraviri\r\nline two"));
    char* text = platClipboardGetText();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "Veraviri\r\nline two");
    platClipboardFreeText(text);
    ASSERT_TRUE(platClipboardSetText(""));
    EXPECT_EQ(platClipboardGetText(), nullptr);
    platClipboardFreeText(nullptr);
}

}  // namespace
