// The edit-box test ground: a box in the fixture's face with recorded sounds, key and character
// records, the mono face for widths in whole advances, and the checks every change must pass.
#pragma once

#include "font/fontfixture.h"

#include "app/input.h"
#include "graphics/gfxframe.h"
#include "ui/uihooks.h"
#include "widgets/uiedit.h"
#include "widgets/uiime.h"

#include <string>
#include <vector>

namespace edittest {

// Feeds hand-made input records straight to one edit box and collects the sounds it plays in a
// shared list that SetUp empties for each test. A test sends keys or characters, runs frame when
// wrapping, scrolling or drawing must catch up, then compares the lines, the joined text and the
// recorded sounds. The invariant check recounts the whole text, so it can follow any change. Tests
// that depend on widths switch to the mono face first and size the box in multiples of its
// advance.
struct Heard {
    std::string name;
    int owner;
    bool spatial;
};
inline std::vector<Heard> g_heard;

// The joined text's measure, and no half of a pair alone on any line.
inline void expectSound(UIEdit* box, const std::string& where = "") {
    int chars = 0, bytes = 0;
    uiEditMeasureText(box, &chars, &bytes);
    EXPECT_EQ(box->charsUsed, chars) << where;
    EXPECT_EQ(box->bytesUsed, bytes) << where;
    // A fatal failure leaves just this helper, so a loop calling it has to test HasFatalFailure
    // itself to stop.
    ASSERT_FALSE(box->lines.empty()) << where;
    for (const EditLine* line : box->lines)
        for (size_t i = 0; i < line->text.size(); ++i) {
            const char16_t c = line->text[i];
            // The mask keeps the top six bits: 0xD83D gives 0xD800, a high half, and 0xDE00 gives
            // 0xDC00, a low one. A high half that ends a line fails here even when its low half
            // opens the next.
            if ((c & 0xFC00) == 0xD800) {
                ASSERT_LT(i + 1, line->text.size()) << where;
                ASSERT_EQ(line->text[i + 1] & 0xFC00, 0xDC00) << where;
                // Steps past the checked low half; otherwise the next turn would report it as
                // alone.
                ++i;
            } else {
                ASSERT_NE(c & 0xFC00, 0xDC00) << where;
            }
        }
}

inline std::string utf8(UIEdit* box) {
    const char* t = uiEditGetUTF8TextTemp(box);
    // An empty box yields null, which std::string must not be built from.
    return t ? t : "";
}

inline std::vector<std::pair<std::string, bool>> lines(UIEdit* box) {
    std::vector<std::pair<std::string, bool>> out;
    for (const EditLine* line : box->lines) {
        std::string s;
        // One question mark per UTF-16 unit, so an accented letter shows as one and an emoji as
        // two.
        for (char16_t c : line->text) s.push_back(c < 128 ? char(c) : '?');
        out.emplace_back(s, bool(line->flags & kEditLineHardBreak));
    }
    return out;
}

class EditBox : public fonttest::FontFixture {
public:
protected:
    void SetUp() override {
        FontFixture::SetUp();
        g_heard.clear();
        UiSoundHooks sound;
        sound.play = [](const char* name, int owner) { g_heard.push_back({name, owner, false}); };
        sound.playSpatial = [](const char* name, int owner) { g_heard.push_back({name, owner, true}); };
        uiSetSoundHooks(sound);
        inpClear();
        imeResetForTests();
        frameTimeStep = 1;
        box = uiEditCreateSimple();
        uiEditSetFont(box, &context);
        uiEditSetOuterBox(box, 10, 10, 400, 200);
    }
    void TearDown() override {
        uiEditDestroy(box);
        uiSetSoundHooks({});
        inpClear();
        uiEditSetClipboardReader(nullptr);
        FontFixture::TearDown();
        ttFontChainDestroy(monoChain_);
    }
    void key(int code, int modifiers = 0) {
        const InpTextRecord r{kInpTextKey, code, modifiers};
        uiEditHandleKey(box, &r);
    }
    void type(const std::string& chars) {
        for (char c : chars) {
            // Meant for ASCII: where char is signed, a byte above 127 would become a negative
            // code. Use typeWide for the rest.
            const InpTextRecord r{kInpTextChar, c, 0};
            uiEditHandleKey(box, &r);
        }
    }
    void typeWide(std::initializer_list<char16_t> units) {
        for (char16_t u : units) {
            const InpTextRecord r{kInpTextWide, u, 0};
            uiEditHandleKey(box, &r);
        }
    }
    // A box this wide (text box) in the mono face, where every character has one advance.
    float monoAdvance() {
        TTFontChain* mono = ttFontChainCreate();
        ttFontChainAppend(mono, ttFontLoadCached("solomon.ttf", 1, nullptr));
        ttCacheRegisterChain(manager, mono);
        monoChain_ = mono;
        // Works on a copy, so the fixture's own context keeps its chain.
        TTDrawContext m = context;
        m.chain = mono;
        uiEditSetFont(box, &m);
        EditLine probe;
        probe.text = u"a";
        return uiEditCharAdvances(box, &probe)[0];
    }
    void frame() { uiEditProcess(box); }

    UIEdit* box = nullptr;
    TTFontChain* monoChain_ = nullptr;
};

}  // namespace edittest
