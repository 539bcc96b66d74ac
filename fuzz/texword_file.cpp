// Fuzzes a ".texword" layout file as the loader takes it (as text, or as the binary image the
// "texWords.bin" cache holds), its repair, and the composition of what it holds on a canvas
// capped at 64 pixels a side, with every image layer drawing a small picture and text drawn by a
// font stand-in that hands over one solid glyph a character. A repaired layout must need no
// second repair.
//
// The first byte picks the form (bit 0: the binary image, else text) and the reduction level
// (bits 1-3); the rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/simplebuf.h"
#include "fuzzutil.h"
#include "renderer/texfile.h"
#include "renderer/texture.h"
#include "renderer/texword.h"
#include "renderer/twcompose.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

namespace {

// The real faces clamp the pixel size the same way before they lay anything out.
int glyphSize(const TexWordTextStyle& s) { return std::clamp(s.renderSize, 1, 256); }

TexWordFontHooks solidGlyphs() {
    TexWordFontHooks h;
    h.loadFace = [](const char* face) { return face && face[0] != 'x'; };
    h.releaseFace = [](const char*) {};
    h.measure = [](const TexWordTextStyle& s, const char16_t*, int length, float* w, float* height) {
        *w = float(length) * float(glyphSize(s) / 2 + 1);
        *height = float(glyphSize(s) + 1);
    };
    h.draw = [](const TexWordTextStyle& s, float x, float y, float xs, float ys, const char16_t*, int length,
                const uint32_t colours[4], TexWordGlyphFn glyph, void* target) {
        static const std::vector<uint8_t> solid(3 * 5 * 4, 200);
        const float gw = float(glyphSize(s) / 2 + 1) * xs, gh = float(glyphSize(s) + 1) * ys;
        for (int i = 0; i < length && i < 64; ++i) glyph(target, y - gh, x + float(i) * gw, gh, gw, solid.data(), 3, 5, colours);
    };
    return h;
}

struct Picture {
    BasicTexture texture{};
    TexData data{};
    Picture() {
        texture.width = texture.height = data.width = data.height = 6;
        data.format = 0x8058;
        data.size = 6 * 6 * 4;
        data.data = static_cast<uint8_t*>(std::malloc(size_t(data.size)));
        for (int i = 0; i < data.size; ++i) data.data[i] = uint8_t(i * 37);
        texture.raw_info = &data;
        texture.name = "fuzz_picture";
    }
};

void showPictures(TexWordLayer* layer, Picture* p) {
    if (!layer) return;
    if (layer->type == kTwLayerImage || layer->type == kTwLayerBaseImage) layer->loaded.texture = &p->texture;
    for (int i = 0; i < eaSize(&layer->sublayers); ++i) showPictures(layer->sublayers[i], p);
}

void forgetPictures(TexWordLayer* layer) {
    if (!layer) return;
    layer->loaded.texture = nullptr;
    for (int i = 0; i < eaSize(&layer->sublayers); ++i) forgetPictures(layer->sublayers[i]);
}

const bool kSetUp = [] {
    texWordSetFontHooks(solidGlyphs());
    twSetMaxCanvasSideForTests(64);
    return true;
}();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1 << 16)) return 0;
    (void)kSetUp;
    TexWordList list{};
    StructInitFields(sizeof list, &list, ParseTexWordList);
    if (data[0] & 1) {
        SimpleBuf* in = SimpleBufSetData(data + 1, size - 1);
        int bytes = 0;
        ParserReadBinaryTable(in, ParseTexWordList, &list, &bytes);
        SimpleBufClose(in);
    } else {
        const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
        ParserReadText(text.c_str(), ParseTexWordList, &list);
    }
    texSetReductionLevels((data[0] >> 1) & 7, 0);
    static Picture picture;
    for (int i = 0; i < eaSize(&list.texWords) && i < 4; ++i) {
        TexWord* w = list.texWords[i];
        texWordVerify(w);
        fuzz::check(texWordVerify(w));
        for (int l = 0; l < eaSize(&w->layers); ++l) showPictures(w->layers[l], &picture);
        BasicTexture texture{};
        texture.name = "fuzz_layout";
        texture.width = 40;
        texture.height = 24;
        twDoComposition(w, &texture, false);
        const TexWordLoadInfo* info = texture.texWordLoadInfo;
        fuzz::check(info && info->pixels && info->width <= 64 && info->height <= 64);
        fuzz::check(info->width > 0 && info->height > 0 && (info->width & (info->width - 1)) == 0);
        twLoadInfoFree(texture.texWordLoadInfo);
        for (int l = 0; l < eaSize(&w->layers); ++l) forgetPictures(w->layers[l]);
    }
    StructClearFields(ParseTexWordList, &list);
    return 0;
}
