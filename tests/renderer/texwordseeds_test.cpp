// The seed corpus of the layout fuzz program (fuzz_texword_file): layouts as text and as the
// cache's binary image, each read and composited here the way the program does. With
// VTR_TEXWORD_SEED_DIR set the seeds are also written to its "texword_file" folder.
#include "core/simplebuf.h"
#include "renderer/texwords.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "texwordkit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace twtest;

namespace {

// The name becomes the stem of the seed's file names, and layouts is the number of TexWord blocks
// that reading the text must yield.
struct Seed {
    const char* name;
    std::string text;
    int layouts;
};

// The texts mix ordinary layouts with awkward ones: nested sub-layers, an image layer that names
// no image, a colour of two numbers, zero and negative sizes, and a position of 1e30. A seed with
// a changed number of blocks needs its count changed too.
std::vector<Seed> textSeeds() {
    return {
        {"image_and_text", R"(TexWord
	Size 300 100
	Layer
		Name title
		Type Text
		Text TexWordParam1
		Pos 10 20
		Size 200 40
		Rot 15
		Color0 255 0 0
		Color1 0 255 0
		Color2 0 0 255 128
		Color3 255 255 255
		Font
			Name veraviri.ttf
			Size 0
			Bold
			Outline 2
			DropShadow 1 2
		EndFont
		Filter
			Type DropShadow
			Magnitude 3
			Color 0 0 0 200
			Offset 2 2
			Spread 0.5
		EndFilter
	EndLayer
	Layer
		Type BaseImage
		Stretch Full
	EndLayer
EndTexWord
)",
         1},
        {"tiles_sublayer_filters", R"(TexWord
	Size 64 32
	Layer
		Type Image
		Image veraviri_tile
		Stretch Tile
		Size 7 5
		Pos 3 2
		Rot 30
		Color 200 100 50
		SubLayer
			Type Image
			Image white
			SubLayer
				Type Text
				Text Deep
			EndSubLayer
			SubBlend Add
		EndSubLayer
		SubLayer
			Type Image
		EndSubLayer
		SubBlend Multiply
		SubBlendWeight 1.5
		Filter
			Type Blur
			Magnitude 40
			Offset -1 3
			Blend Replace
		EndFilter
		Filter
			Type Desaturate
			Percent 0.5
			Blend Subtract
		EndFilter
	EndLayer
EndTexWord
)",
         1},
        {"two_layouts_hidden_empty", R"(TexWord
	Layer
		Type Image
		Hidden
	EndLayer
	Layer
		Type Image
		Size 0 0
		Color 1 2
	EndLayer
EndTexWord
TexWord
	Size 0 0
EndTexWord
)",
         2},
        {"huge_sizes", R"(TexWord
	Size 2000000000 -7
	Layer
		Type Image
		Stretch Tile
		Size 0.001 0
		Pos -1000000000 1e30
	EndLayer
EndTexWord
)",
         1},
    };
}

// Turns the text into the binary form by reading it into a list and writing that list to a buffer.
// The checks are EXPECT because ASSERT needs a function that returns void.
std::string asBinary(const Seed& seed) {
    TexWordList list{};
    StructInitFields(sizeof list, &list, ParseTexWordList);
    EXPECT_TRUE(ParserReadText(seed.text.c_str(), ParseTexWordList, &list));
    SimpleBuf* out = SimpleBufOpenWrite(nullptr);
    int bytes = 0;
    EXPECT_TRUE(ParserWriteBinaryTable(out, ParseTexWordList, &list, &bytes, 0, 0));
    // The bytes are copied by length, since a binary image may hold zeros, and before
    // SimpleBufClose, since they belong to the buffer.
    std::string image(reinterpret_cast<const char*>(out->data), out->size);
    SimpleBufClose(out);
    StructClearFields(ParseTexWordList, &list);
    return image;
}

// Does nothing unless the variable is set, so an ordinary run leaves no files behind.
void writeSeed(const std::string& name, const std::string& bytes) {
    const char* dir = std::getenv("VTR_TEXWORD_SEED_DIR");
    if (!dir) return;
    const std::filesystem::path folder = std::filesystem::path(dir) / "texword_file";
    std::filesystem::create_directories(folder);
    // Binary mode keeps newlines and zero bytes as they are on every platform. The unnamed stream
    // is flushed and closed at the end of the statement.
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

TEST(TexWordSeeds, EverySeedReadsRepairsAndCompositesOnACappedCanvas) {
    const TexWordFontHooks saved = texWordFontHooks();
    texWordSetFontHooks(fontDouble());
    // The cap keeps a seed such as huge_sizes, which asks for 2000000000 pixels across, from
    // needing a canvas of that width.
    twSetMaxCanvasSideForTests(64);
    // Declared outside the loop because layers of every seed point at it until their list is
    // cleared.
    Picture picture(6, 6, rgba(10, 20, 30, 255));
    for (const Seed& seed : textSeeds()) {
        SCOPED_TRACE(seed.name);
        // First byte: bit 0 the binary form, bits 1-3 the reduction level.
        writeSeed(std::string(seed.name) + "_text", std::string(1, '\x04') + seed.text);
        // The 0x04 above has bit 0 clear and 4 >> 1 = 2, so it means text at reduction level 2;
        // 0x01 here means binary at level 0.
        writeSeed(std::string(seed.name) + "_bin", std::string(1, '\x01') + asBinary(seed));
        TexWordList list{};
        StructInitFields(sizeof list, &list, ParseTexWordList);
        ASSERT_TRUE(ParserReadText(seed.text.c_str(), ParseTexWordList, &list));
        // An ASSERT, because the loop below indexes texWords up to the expected count and would
        // run past a shorter array.
        ASSERT_EQ(eaSize(&list.texWords), seed.layouts);
        for (int i = 0; i < seed.layouts; ++i) {
            TexWord* w = list.texWords[i];
            // The first call may repair the layout and its answer is ignored. The second must find
            // nothing left to complain about, which shows that one pass of repair is enough.
            texWordVerify(w);
            EXPECT_TRUE(texWordVerify(w));
            // Only top-level image layers are given the picture. Image sub-layers are left as they
            // were read, so compositing also meets layers that this test gave no image.
            for (int l = 0; l < eaSize(&w->layers); ++l)
                if (w->layers[l]->type == kTwLayerImage || w->layers[l]->type == kTwLayerBaseImage) showPicture(w->layers[l], picture);
            // Each layout gets a fresh texture record, so the load info checked and freed below
            // can only come from this composition.
            BasicTexture texture{};
            texture.name = "veraviri_seed";
            twDoComposition(w, &texture, false);
            ASSERT_NE(texture.texWordLoadInfo, nullptr);
            EXPECT_LE(texture.texWordLoadInfo->width, 64);
            EXPECT_LE(texture.texWordLoadInfo->height, 64);
            twLoadInfoFree(texture.texWordLoadInfo);
        }
        StructClearFields(ParseTexWordList, &list);
    }
    // 0 stands for no cap. Both this and the font hooks are global and would otherwise carry over
    // into later tests.
    twSetMaxCanvasSideForTests(0);
    texWordSetFontHooks(saved);
}

}  // namespace
