// SMF test ground: the interface fixture with art of exact sizes, a monospaced invented face
// (every character 10 units wide at 20 px, unhinted) as the blocks' face, outline off, and
// helpers that parse, lay out and list a block's nodes.
#pragma once

#include "app/services.h"
#include "font/fontfixture.h"
#include "font/smf.h"
#include "ui/artfixture.h"

#include <string>
#include <vector>

namespace smftest {

// The console lines formatted text ran, while a RecordedCommands lives.
inline std::vector<std::string>& ranCommands() {
    static std::vector<std::string> lines;
    return lines;
}
// Stands in for the console's command runner, recording what links ask it to run.
struct RecordedCommands {
    ShellServices saved = svcShell();
    RecordedCommands() {
        ShellServices shell = saved;
        shell.runCommand = [](const char* text, int, int) {
            ranCommands().push_back(text);
            return 1;
        };
        svcSetShell(shell);
        ranCommands().clear();
    }
    ~RecordedCommands() { svcSetShell(saved); }
};

class SmfFixture : public uitest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        menu(MENU_GAME);
        fonttest::ensureInventedFonts();
        manager_ = ttCacheCreate();
        TTFont* face = ttFontLoadCached("vtr_mono.ttf", 1, nullptr);
        ASSERT_NE(face, nullptr);
        face->hinting = 3;
        chain_ = ttFontChainCreate();
        ttFontChainAppend(chain_, face);
        ttCacheRegisterChain(manager_, chain_);
        mono_ = TTDrawContext{};
        mono_.chain = chain_;
        mono_.pointSize = mono_.renderSize = 20;
        ttFontFlushDimensions();
        defaults_ = smfDefaultAttribs;
        defaults_.value[kSmfStackFace] = intptr_t(&mono_);
        defaults_.value[kSmfStackOutline] = 0;
        *smfSelection() = SmfSelection{};
        block_ = smfblock_Create();
        block_->formatMode = 2;
        block_->plainCopyMode = 2;
        block_->maskMode = 1;
    }
    void TearDown() override {
        smfblock_Destroy(block_);
        smfSetImageHooks({});
        *smfSelection() = SmfSelection{};
        ttCacheDestroy(manager_);
        ttFontChainDestroy(chain_);
        ttFontCacheResetForTests();
        ttFontFlushDimensions();
        ArtFixture::TearDown();
    }
    // Parsed and laid out at the width; the root.
    SMBlock* layout(const std::string& text, int width = 400, int mode = 2) {
        block_->formatMode = mode;
        smf_ParseAndFormat(text.c_str(), block_, 0, 0, 0, float(width), 0, false, true, true, &defaults_, nullptr);
        return block_->root;
    }
    SMBlock* parse(const std::string& text) { return layout(text); }
    // Drawn at (x, y) into the frame's sprite list.
    int display(const std::string& text, float x, float y, int width = 400) {
        block_->text = text;
        return smf_Display(block_, x, y, 10, float(width), 0, false, false, &defaults_, nullptr);
    }
    // The nodes in tree order, as "row:text" ("ws" for blanks, the tag name for others).
    static void list(const SMBlock* n, std::vector<std::string>* out) {
        for (const SMBlock* c : n->children) {
            if (c->tagIndex == kSmfRowText)
                out->push_back(std::string("'") + static_cast<const char*>(c->data) + "'");
            else
                out->push_back(smfTagTable[c->tagIndex].name);
            list(c, out);
        }
    }
    std::vector<std::string> nodes(const std::string& text) {
        std::vector<std::string> out;
        list(parse(text), &out);
        return out;
    }
    // The n-th word node holding the text.
    static SMBlock* word(SMBlock* n, const char* text, int nth = 0) {
        for (SMBlock* c : n->children) {
            if (c->tagIndex == kSmfRowText && std::string(static_cast<const char*>(c->data)) == text && nth-- == 0)
                return c;
            if (SMBlock* found = word(c, text, nth)) return found;
        }
        return nullptr;
    }
    static SMBlock* byRow(SMBlock* n, int row, int nth = 0) {
        for (SMBlock* c : n->children) {
            if (c->tagIndex == row && nth-- == 0) return c;
            if (SMBlock* found = byRow(c, row, nth)) return found;
        }
        return nullptr;
    }

    TTFontManager* manager_ = nullptr;
    TTFontChain* chain_ = nullptr;
    TTDrawContext mono_;
    SmfTextDefaults defaults_;
    SMFBlock* block_ = nullptr;
};

}  // namespace smftest
