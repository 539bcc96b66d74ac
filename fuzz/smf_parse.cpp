// Fuzzes formatted text from servers and players: any bytes through the tokenizer, the block's
// layout at two widths and every line-breaking mode, the mouse pressing, dragging and clicking
// over it (selection, links, the caret's place) and the drawing pass into the sprite list,
// checking that trees stay within the node and depth limits, that every box is finite and that
// the caret stays inside its block.

#include <cmath>
#include <string>

#include "font/smf.h"
#include "font/smfselect.h"
#include "font/ttfont.h"
#include "font/ttglyph.h"
#include "fontfuzz.h"
#include "fuzzutil.h"
#include "graphics/atlas.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "widgets/uimouse.h"

namespace {

// Every image name is the same flat art: the atlas would keep a handle per name.
AtlasTex* flatArt(const char*) {
    static AtlasTex art = [] {
        AtlasTex t{};
        t.width = 16;
        t.height = 8;
        t.name = "white";
        return t;
    }();
    return &art;
}

void check(const SMBlock* n, int depth) {
    fuzz::check(depth <= kSmfMaxDepth + 1);
    fuzz::check(std::isfinite(n->x) && std::isfinite(n->y) && std::isfinite(n->width) && std::isfinite(n->height));
    for (const SMBlock* c : n->children) {
        fuzz::check(c->parent == n);
        check(c, depth + 1);
    }
}

}  // namespace

// Input: a mode byte (format mode, mask mode, plain-copy mode), two 16-bit widths, then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > 16384) return 0;
    uiArtSetLookup(&flatArt);
    SmfTextDefaults defaults = smfDefaultAttribs;
    defaults.value[kSmfStackFace] = intptr_t(fuzz::monoFont());
    const uint8_t mode = data[0];
    const int widths[2] = {int(int16_t(data[1] | data[2] << 8)), int(int16_t(data[3] | data[4] << 8))};
    const std::string text(reinterpret_cast<const char*>(data + 5), size - 5);

    SMFBlock* block = smfblock_Create();
    block->formatMode = 1 + (mode & 3) % 3;
    block->maskMode = (mode & 4) ? 2 : 1;
    block->plainCopyMode = 1 + ((mode >> 3) & 7) % 5;
    block->interactMode = (mode & 0x40) ? 3 : 2;
    block->scale = (mode & 0x80) ? 1.5f : 0;
    block->text = text;
    smfSelectResetForTests();
    mouseResetForTests();
    // A press, a drag and a release with a click, at places the width bytes give.
    const int px = 10 + data[1] % 700, py = 10 + data[3] % 400, dx = 10 + data[2] % 700, dy = 10 + data[4] % 400;
    const MouseEvent steps[3] = {{px, py, 0, kMouseDown, 0, 0}, {dx, dy, 0, 0, 0, 0}, {dx, dy, 0, kMouseClick, 0, 0}};
    for (int width : widths) {
        for (int step = 0; step < 3; ++step) {
            mouseSetFrameForTests(&steps[step], steps[step].left ? 1 : 0, steps[step].x, steps[step].y);
            mouseSetHeldForTests(kMouseButtonLeft, step < 2);
            uiMouseCaptured = 0;
            smf_Update(1.0f / 30);
            smf_Display(block, 10, 10, 5, float(width), 0, false, false, &defaults, nullptr);
            fuzz::check(block->nodeCount <= kSmfMaxNodes);
            check(block->root, 0);
            const int caret = smf_CaretIndex();
            fuzz::check(caret >= -1 && caret <= block->charCount);
            smf_SelectedText();
            spriteListReset();
        }
    }
    smfSelectResetForTests();
    mouseResetForTests();
    smfblock_Destroy(block);
    return 0;
}
