// Texture commands on the recording GL table: what each stored format, flag and target sends
// to GL, the software conversions, the checked sender and the screen grabs.
#include "rtfixture.h"

#include "renderthread/rdrcmd.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rtmipmap.h"
#include "renderthread/rttexture.h"

#include <cstring>
#include <vector>

namespace {

using rttest::RecordingGl;
using Bytes = std::vector<uint8_t>;

// What one image call handed GL, with a copy of its pixels.
struct Image {
    GLenum target;
    // For a compressed image the internal format equals the format below. Sub-images, which name
    // no internal format, store 0.
    GLint level, internal;
    GLsizei width, height;
    GLint border;
    // The type is 0 for compressed data, which GL takes without one.
    GLenum format, type;
    // Empty when GL was given a null pointer, that is, when storage was reserved without contents.
    Bytes pixels;
    bool compressed;
};
// The fake GL functions are plain functions without a fixture to write to, so the list is static.
// SetUp clears it, and so do tests that look at several uploads.
std::vector<Image>& images() {
    static std::vector<Image> list;
    return list;
}

// Size of an uncompressed image with tightly packed rows: 2 x 1 of GL_BGR is 6 bytes, with no
// padding to 8. The packed 16-bit types take 2 bytes whatever the format, and floats take 4 for
// each component.
size_t plainBytes(GLsizei w, GLsizei h, GLenum format, GLenum type) {
    size_t texel = 0;
    switch (type) {
    case GL_UNSIGNED_SHORT_1_5_5_5_REV:
    case GL_UNSIGNED_SHORT_4_4_4_4_REV: texel = 2; break;
    case GL_FLOAT: texel = 4 * size_t(rtComponentsForFormat(format)); break;
    default: texel = format == GL_BGRA ? 4 : format == GL_BGR ? 3 : size_t(rtComponentsForFormat(format));
    }
    return size_t(w) * size_t(h) * texel;
}

// Copies the pixels at the time of the call, since the command's buffer is gone or reused by the
// time a test looks at them.
void GLAPIENTRY texImage(GLenum t, GLint l, GLint i, GLsizei w, GLsizei h, GLint b, GLenum f, GLenum ty, const void* d) {
    Bytes copy;
    if (d) copy.assign(static_cast<const uint8_t*>(d), static_cast<const uint8_t*>(d) + plainBytes(w, h, f, ty));
    images().push_back({t, l, i, w, h, b, f, ty, copy, false});
}
// GL is told the byte count here, so the copy is exactly what the caller claimed to send.
void GLAPIENTRY compressedImage(GLenum t, GLint l, GLenum i, GLsizei w, GLsizei h, GLint b, GLsizei size, const void* d) {
    const auto* p = static_cast<const uint8_t*>(d);
    images().push_back({t, l, GLint(i), w, h, b, i, 0, Bytes(p, p + size), true});
}
// The two offsets are dropped; tests that use this look at format, size and bytes.
void GLAPIENTRY subImage(GLenum t, GLint l, GLint, GLint, GLsizei w, GLsizei h, GLenum f, GLenum ty, const void* d) {
    const auto* p = static_cast<const uint8_t*>(d);
    images().push_back({t, l, 0, w, h, 0, f, ty, Bytes(p, p + plainBytes(w, h, f, ty)), false});
}
void GLAPIENTRY compressedSubImage(GLenum t, GLint l, GLint, GLint, GLsizei w, GLsizei h, GLenum f, GLsizei size,
                                   const void* d) {
    const auto* p = static_cast<const uint8_t*>(d);
    images().push_back({t, l, 0, w, h, 0, f, 0, Bytes(p, p + size), true});
}

// The block followed by the pixels, as the ring holds it.
Bytes command(const RtTexImageParams& p, const Bytes& pixels) {
    Bytes b(sizeof p);
    std::memcpy(b.data(), &p, sizeof p);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// Bytes 1, 6, 11 and so on. As 5 is odd, the values repeat after 256 bytes and not sooner, so a
// level read from a slightly wrong offset does not match.
Bytes counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 5 + 1);
    return b;
}

// Stores each texel low byte first: 0xF800 becomes 00 F8.
Bytes le16(std::initializer_list<unsigned> texels) {
    Bytes b;
    for (unsigned t : texels) b.push_back(uint8_t(t)), b.push_back(uint8_t(t >> 8));
    return b;
}

class Upload : public RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        images().clear();
        // All four image entries have to be replaced, or an upload that takes another path would
        // be missing from the list.
        rec_.backing.TexImage2D = &texImage;
        rec_.backing.CompressedTexImage2DARB = &compressedImage;
        rec_.backing.TexSubImage2D = &subImage;
        rec_.backing.CompressedTexSubImage2DARB = &compressedSubImage;
        // With these extensions texels can go to GL in BGRA and packed form; the conversion test
        // turns that off by force.
        rttest::extensions() = {"GL_EXT_bgra", "GL_EXT_packed_pixels"};
        rtTexSetForcedNoBgraForTest(false);
    }
    void TearDown() override {
        rtTexSetForcedNoBgraForTest(false);
        RecordingGl::TearDown();
    }
    void upload(const RtTexImageParams& p, const Bytes& pixels) {
        // A private copy, because the command may convert texels in place while the caller still
        // compares against the original.
        Bytes c = command(p, pixels);
        rtTexImageCmd(c.data());
    }
    // The value the last TexParameteri call gave a parameter, or -1 when none did.
    double lastParameter(GLenum name) const {
        // Walks backwards, so a parameter set twice reports its final value. Both the integer and
        // the float call count, and -1 stands for not set.
        for (auto it = rec_.calls.rbegin(); it != rec_.calls.rend(); ++it) {
            if ((it->entry == kPlatGl_TexParameteri || it->entry == kPlatGl_TexParameterf) && it->args[1] == name)
                return it->args[2];
        }
        return -1;
    }
};

// A mip chain for texture 9 with target 0, in the stored format given. The level count is turned
// into flag bits holding the highest level.
RtTexImageParams chain(uint32_t format, int w, int h, int levels, uint32_t flags = 0) {
    return {uint16_t(w), uint16_t(h), 0, 0, kTexUpChain | texUploadLevelFlags(levels) | flags, 9, 0, format, GL_RGBA8};
}

TEST_F(Upload, ChainsSendEachLevelInItsFormat) {
    struct Case {
        const char* what;
        uint32_t format;
        int width, height;
        // Given as raw bits, so that a row can also claim more levels than its size allows.
        uint32_t highestBits;
        std::vector<std::pair<int, int>> sizes;
        GLint internal;
        GLenum format_, type;
        // Bytes of each level; their sum is the length of the pixel data handed over.
        std::vector<size_t> bytes;
    };
    // A side that reaches 1 stays there while the other goes on halving, so 4 x 1 gives 16, 8 and
    // 4 bytes and stops even when level 3 is claimed. Compressed sizes round up to whole 4 x 4
    // blocks: 5 x 3 in DXT5 is 2 x 1 blocks of 16 bytes, 32 in all, and the 2 x 2 and 1 x 1 levels
    // of DXT1 still take 8.
    const Case cases[] = {
        {"4x1 8888 to its last level", 7, 4, 1, texUploadLevelFlags(3), {{4, 1}, {2, 1}, {1, 1}}, GL_RGBA8, GL_BGRA,
         GL_UNSIGNED_BYTE, {16, 8, 4}},
        {"4x1 stops where both sides reach 0", 7, 4, 1, 3u << 8, {{4, 1}, {2, 1}, {1, 1}}, GL_RGBA8, GL_BGRA,
         GL_UNSIGNED_BYTE, {16, 8, 4}},
        {"1x1", 7, 1, 1, 0, {{1, 1}}, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {4}},
        {"DXT1 blocks", GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8, 8, texUploadLevelFlags(4), {{8, 8}, {4, 4}, {2, 2}, {1, 1}},
         GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, {32, 8, 8, 8}},
        {"DXT5 5x3", GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 5, 3, 0, {{5, 3}}, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT,
         GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, {32}},
        {"DXT3 2x2", GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 2, 2, 0, {{2, 2}}, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
         GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, {16}},
        {"1555", 3, 2, 2, texUploadLevelFlags(2), {{2, 2}, {1, 1}}, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV,
         {8, 2}},
        {"4444", 5, 1, 2, texUploadLevelFlags(2), {{1, 2}, {1, 1}}, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV,
         {4, 2}},
        {"888", 8, 2, 1, texUploadLevelFlags(2), {{2, 1}, {1, 1}}, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, {6, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        images().clear();
        size_t total = 0;
        for (size_t b : c.bytes) total += b;
        const Bytes pixels = counting(total);
        // Each row passes GL_RGBA8, so an internal format such as GL_RGB5_A1 or GL_RGB8 in the
        // result shows that a chain goes by its stored format.
        RtTexImageParams p{uint16_t(c.width), uint16_t(c.height), 0, 0, kTexUpChain | c.highestBits, 9, 0, c.format, GL_RGBA8};
        upload(p, pixels);
        ASSERT_EQ(images().size(), c.sizes.size());
        size_t offset = 0;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            const Image& im = images()[i];
            EXPECT_EQ(im.level, int(i));
            EXPECT_EQ(im.width, c.sizes[i].first);
            EXPECT_EQ(im.height, c.sizes[i].second);
            EXPECT_EQ(im.internal, c.internal);
            EXPECT_EQ(im.format, c.format_);
            // Compressed images carry no type to compare.
            if (!im.compressed) {
                EXPECT_EQ(im.type, c.type);
            }
            EXPECT_EQ(im.border, 0);
            ASSERT_EQ(im.pixels.size(), c.bytes[i]);
            EXPECT_EQ(0, std::memcmp(im.pixels.data(), pixels.data() + offset, c.bytes[i]));
            // Levels follow one another without gaps, so the next one starts where this one ended.
            offset += c.bytes[i];
        }
    }
}

// Red moves down one bit, green loses its lowest bit, blue stays and the top bit is set for alpha.
// Pure red 0xF800 becomes 0x7C00 + 0x8000 = 0xFC00, and pure green 0x07E0 becomes 0x03E0 + 0x8000
// = 0x83E0.
TEST_F(Upload, FiveSixFiveBecomesOneFiveFiveFiveWithAlpha) {
    upload(chain(4, 3, 1, 1), le16({0xF800, 0x07E0, 0x001F}));
    ASSERT_EQ(images().size(), 1u);
    EXPECT_EQ(images()[0].internal, GL_RGB5_A1);
    EXPECT_EQ(images()[0].type, GLenum(GL_UNSIGNED_SHORT_1_5_5_5_REV));
    EXPECT_EQ(images()[0].pixels, le16({0xFC00, 0x83E0, 0x801F}));
}

TEST_F(Upload, WithoutBgraTheTexelsAreConverted) {
    // TearDown clears this switch again, so the later tests see the extension list as SetUp left
    // it.
    rtTexSetForcedNoBgraForTest(true);
    struct Case {
        const char* what;
        uint32_t format;
        Bytes in;
        GLint internal;
        GLenum glFormat;
        Bytes out;
    };
    // Five-bit channels are stretched to eight: 31 becomes 255 and 1 becomes 8, so 0x0421 is 8, 8,
    // 8 with alpha 0. For 4444, 0xF0A5 holds alpha F, red 0, green A and blue 5, which gives 00 AA
    // 55 FF in RGBA order.
    const Case cases[] = {
        {"888 swapped in place", 8, {1, 2, 3, 4, 5, 6}, GL_RGB8, GL_RGB, {3, 2, 1, 6, 5, 4}},
        {"8888 swapped in place", 7, {1, 2, 3, 4}, GL_RGBA8, GL_RGBA, {3, 2, 1, 4}},
        {"1555 widened", 3, le16({0xFC00, 0x0421}), GL_RGB5_A1, GL_RGBA, {255, 0, 0, 255, 8, 8, 8, 0}},
        {"565 widened", 4, le16({0xF800, 0x07E0}), GL_RGB5, GL_RGB, {255, 0, 0, 0, 255, 0}},
        {"4444 nibbles repeated", 5, le16({0xF0A5}), GL_RGBA4, GL_RGBA, {0x00, 0xAA, 0x55, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        images().clear();
        // The width follows from the data: six bytes of 888 at 3 a texel make a 2 x 1 image.
        const int texels = int(c.in.size()) / int(rtTexLevelBytes(c.format, 1, 1));
        Bytes block = command(chain(c.format, texels, 1, 1), c.in);
        rtTexImageCmd(block.data());
        ASSERT_EQ(images().size(), 1u);
        EXPECT_EQ(images()[0].internal, c.internal);
        EXPECT_EQ(images()[0].format, c.glFormat);
        EXPECT_EQ(images()[0].type, GLenum(GL_UNSIGNED_BYTE));
        EXPECT_EQ(images()[0].pixels, c.out);
    }
}

TEST_F(Upload, FlagsSetTheParameters) {
    // The expected values are the last ones GL received, with none meaning that the upload left
    // the parameter alone.
    struct Case {
        const char* what;
        uint32_t flags, target;
        double wrapS, wrapT, mag, min;
        GLenum bound, imageTarget;
    };
    const double none = -1;
    // Two rules are easy to miss. Border clamps both axes even when only S was asked for, and
    // keeping parameters wins over border. For cube maps the parameters go out with the first
    // face, so a later face sets none.
    const Case cases[] = {
        {"plain", 0, 0, none, none, GL_LINEAR, GL_LINEAR, GL_TEXTURE_2D, GL_TEXTURE_2D},
        {"clamped", kTexUpClampS | kTexUpClampT, 0, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR,
         GL_TEXTURE_2D, GL_TEXTURE_2D},
        {"mirrored", kTexUpMirrorS | kTexUpMirrorT, 0, GL_MIRRORED_REPEAT, GL_MIRRORED_REPEAT, GL_LINEAR, GL_LINEAR,
         GL_TEXTURE_2D, GL_TEXTURE_2D},
        {"point sampled", kTexUpPointSample, 0, none, none, GL_NEAREST, GL_NEAREST, GL_TEXTURE_2D, GL_TEXTURE_2D},
        {"mip-mapped", kTexUpMipmap, 0, none, none, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_TEXTURE_2D, GL_TEXTURE_2D},
        {"border", kTexUpBorder | kTexUpClampS, 0, GL_CLAMP, GL_CLAMP, GL_LINEAR, GL_LINEAR, GL_TEXTURE_2D, GL_TEXTURE_2D},
        {"kept parameters", kTexUpKeepParams | kTexUpBorder, 0, none, none, none, none, GL_TEXTURE_2D, GL_TEXTURE_2D},
        {"cube map", kTexUpClampS, GL_TEXTURE_CUBE_MAP, GL_CLAMP_TO_EDGE, none, GL_LINEAR, GL_LINEAR,
         GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X},
        {"first face", kTexUpClampS, GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_CLAMP_TO_EDGE, none, GL_LINEAR, GL_LINEAR,
         GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_X},
        {"a later face", kTexUpClampS | kTexUpBorder, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, none, none, none, none,
         GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        images().clear();
        rec_.clear();
        // All rows use texture 9; forgetting the cached state makes each row send its own bind and
        // parameters.
        wcwResetAll();
        RtTexImageParams p{2, 2, 0, 0, kTexUpChain | c.flags, 9, c.target, 7, GL_RGBA8};
        upload(p, counting(16));
        EXPECT_EQ(lastParameter(GL_TEXTURE_WRAP_S), c.wrapS);
        EXPECT_EQ(lastParameter(GL_TEXTURE_WRAP_T), c.wrapT);
        EXPECT_EQ(lastParameter(GL_TEXTURE_MAG_FILTER), c.mag);
        EXPECT_EQ(lastParameter(GL_TEXTURE_MIN_FILTER), c.min);
        ASSERT_NE(rec_.last(kPlatGl_BindTexture), nullptr);
        // The bind names the whole cube map while the image names one face; GL has no binding
        // point for a single face.
        EXPECT_EQ(rec_.last(kPlatGl_BindTexture)->args[0], c.bound);
        EXPECT_EQ(rec_.last(kPlatGl_BindTexture)->args[1], 9);
        ASSERT_EQ(images().size(), 1u);
        EXPECT_EQ(images()[0].target, c.imageTarget);
        // The border flag is clamping only: GL never gets a border.
        EXPECT_EQ(images()[0].border, 0);
    }
}

// Both conditions are tried in turn: first a level without the capability, then the capability,
// then point sampling, which turns anisotropy off for that texture.
TEST_F(Upload, AnisotropyFollowsTheStoredLevelWhereTheCardHasIt) {
    rtState().maxAnisotropy = 8;
    upload(chain(7, 1, 1, 1), counting(4));
    EXPECT_EQ(calls(kPlatGl_TexParameterf), 0u);
    rdr_caps.rdrCapsFlags |= kRdrCapsAnisotropy;
    upload(chain(7, 1, 1, 1), counting(4));
    EXPECT_EQ(lastParameter(GL_TEXTURE_MAX_ANISOTROPY_EXT), 8);
    upload(chain(7, 1, 1, 1, kTexUpPointSample), counting(4));
    // Still 1 after three uploads: the middle one sent it.
    EXPECT_EQ(calls(kPlatGl_TexParameterf), 1u);

    // The two commands take a pointer to the texture name and differ in the target they bind and
    // set.
    uint32_t name = 12;
    rtTexSetAnisotropyCubeCmd(&name);
    EXPECT_EQ(rec_.last(kPlatGl_TexParameterf)->args[0], GL_TEXTURE_CUBE_MAP);
    EXPECT_EQ(rec_.last(kPlatGl_BindTexture)->args[1], 12);
    rtTexSetAnisotropyCmd(&name);
    EXPECT_EQ(rec_.last(kPlatGl_TexParameterf)->args[0], GL_TEXTURE_2D);
    rdr_caps.rdrCapsFlags &= ~kRdrCapsAnisotropy;
    rec_.clear();
    rtTexSetAnisotropyCmd(&name);
    // Without the capability the command does nothing, not even bind the texture.
    EXPECT_EQ(rec_.total, 0u);
}

TEST_F(Upload, PlainUploadsCopiesAndFloats) {
    // Without the chain flag the stored format is a GL format, and the internal format is passed
    // through as given.
    RtTexImageParams plain{2, 1, 0, 0, 0, 9, 0, GL_RGB, GL_RGB8};
    upload(plain, counting(6));
    RtTexImageParams floats{1, 1, 0, 0, kTexUpFloat, 9, 0, GL_RGBA, GL_RGBA16F_ARB};
    upload(floats, counting(16));
    ASSERT_EQ(images().size(), 2u);
    EXPECT_EQ(images()[0].internal, GL_RGB8);
    EXPECT_EQ(images()[0].type, GLenum(GL_UNSIGNED_BYTE));
    EXPECT_EQ(images()[1].type, GLenum(GL_FLOAT));

    // Here the data comes from the frame buffer, so no pixels follow the block. The image is
    // reserved with null contents and then filled by a copy of 16 x 8 from screen position 3, 4 to
    // texel 0, 0.
    RtTexImageParams copy{16, 8, 3, 4, kTexUpCopyFrameBuffer, 9, 0, 0, 0};
    upload(copy, {});
    ASSERT_EQ(images().size(), 3u);
    EXPECT_EQ(images()[2].internal, GL_RGBA8);
    EXPECT_TRUE(images()[2].pixels.empty());
    const PlatGlCall* c = rec_.last(kPlatGl_CopyTexSubImage2D);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(std::vector<double>(c->args, c->args + 8), (std::vector<double>{GL_TEXTURE_2D, 0, 0, 0, 3, 4, 16, 8}));
}

// The data holds level 0 alone; the smaller six are made from it, down to 1 x 1, since 64 halves
// six times.
TEST_F(Upload, PlainMipMappedUploadsBuildTheirLevels) {
    RtTexImageParams p{64, 64, 0, 0, kTexUpMipmap, 9, 0, GL_RGBA, GL_RGBA8};
    upload(p, counting(64 * 64 * 4));
    ASSERT_EQ(images().size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(images()[size_t(i)].level, i);
        EXPECT_EQ(images()[size_t(i)].width, 64 >> i);
    }
}

TEST_F(Upload, ReadBackDeleteAndSubImages) {
    // Answers 256 for the width and 128 for anything else, so swapped width and height would show.
    rec_.backing.GetTexLevelParameteriv = [](GLenum, GLint, GLenum name, GLint* out) {
        *out = name == GL_TEXTURE_WIDTH ? 256 : 128;
    };
    int32_t w = 0, h = 0;
    // Size pointers with no pixel buffer ask for the dimensions; the command below does the
    // reverse and asks for the pixels.
    RtTexReadBackCmd size{5, &w, &h, 0, 0, nullptr};
    rtTexReadBackCmd(&size);
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 128);
    uint8_t buffer[16];
    RtTexReadBackCmd pixels{5, nullptr, nullptr, GL_UNSIGNED_BYTE, GL_RGBA, buffer};
    rtTexReadBackCmd(&pixels);
    const PlatGlCall* get = rec_.last(kPlatGl_GetTexImage);
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->args[2], GL_RGBA);
    // The recorder keeps arguments as doubles, so the buffer's address is compared in that form.
    EXPECT_EQ(get->args[4], double(reinterpret_cast<uintptr_t>(buffer)));

    // Binds texture 5 on unit 3, leaving a binding that the delete has to undo.
    WCW_BindTexture(3, 5, GL_TEXTURE_2D);
    rec_.clear();
    uint32_t name = 5;
    rtTexDeleteCmd(&name);
    ASSERT_FALSE(rec_.calls.empty());
    EXPECT_EQ(rec_.calls.back().entry, kPlatGl_DeleteTextures);
    // Unit 3 let go of the texture before it was deleted.
    const PlatGlCall* unbind = rec_.last(kPlatGl_BindTexture);
    ASSERT_NE(unbind, nullptr);
    // An unbind does not say which unit it hits. For each bind of 0, the loop goes back to the
    // nearest unit switch before it and checks whether that chose unit 3.
    bool unit3 = false;
    // Starts at 1, because a bind in first place has no earlier switch to find.
    for (size_t i = 1; i < rec_.calls.size(); ++i) {
        const PlatGlCall& c = rec_.calls[i];
        if (c.entry == kPlatGl_BindTexture && c.args[0] == GL_TEXTURE_2D && c.args[1] == 0) {
            for (size_t j = i; j-- > 0;) {
                if (rec_.calls[j].entry == kPlatGl_ActiveTextureARB) {
                    unit3 |= rec_.calls[j].args[0] == GL_TEXTURE0_ARB + 3;
                    break;
                }
            }
        }
    }
    EXPECT_TRUE(unit3);

    // Flag 0 sends the texels as they are in a GL format. Flag 1 marks stored formats: BGRA is
    // swapped to RGBA on the way, and DXT blocks go through the compressed call.
    struct Case {
        uint32_t flags, format;
        Bytes in, sent;
        GLenum glFormat;
        bool compressed;
    };
    const Case cases[] = {
        {0, GL_RGBA, {1, 2, 3, 4}, {1, 2, 3, 4}, GL_RGBA, false},
        {1, GL_BGRA, {1, 2, 3, 4}, {3, 2, 1, 4}, GL_RGBA, false},
        {1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, counting(8), counting(8), GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, true},
    };
    for (const Case& c : cases) {
        images().clear();
        // The area is 1 x 1 in each row, yet the DXT1 row carries 8 bytes, because one block is
        // the smallest piece of compressed data.
        RtTexSubImageParams p{0, 0, 1, 1, c.flags, 5, 0, c.format};
        Bytes block(sizeof p);
        std::memcpy(block.data(), &p, sizeof p);
        block.insert(block.end(), c.in.begin(), c.in.end());
        rtTexSubImageCmd(block.data());
        ASSERT_EQ(images().size(), 1u);
        EXPECT_EQ(images()[0].format, c.glFormat);
        EXPECT_EQ(images()[0].compressed, c.compressed);
        EXPECT_EQ(images()[0].pixels, c.sent);
        EXPECT_EQ(lastParameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    }
}

TEST_F(Upload, TheSenderSendsOnlyWhatTheBytesHold) {
    rdrCreateQueue(1 << 12);
    // Unthreaded, a queued command has run by the time the call returns, so the images can be
    // checked on the next line.
    rdrSetThreaded(false);
    EXPECT_EQ(texUploadLevelFlags(0), 0u);
    EXPECT_EQ(texUploadLevelFlags(1), 0u);
    // The bits hold the highest level and not the count: three levels give 2 << 8 = 0x200. Counts
    // too large for the four bits stop at 15, so 40 gives 0xF00.
    EXPECT_EQ(texUploadLevelFlags(3), 0x200u);
    EXPECT_EQ(texUploadLevelFlags(40), 0xF00u);

    // A chain that claims four levels but carries three (8x8, 4x4, 2x2 of 8888).
    const Bytes three = counting(256 + 64 + 16);
    EXPECT_TRUE(rdrQueueTexImage(chain(7, 8, 8, 4), three.data(), three.size()));
    ASSERT_EQ(images().size(), 3u);
    EXPECT_EQ(images()[2].width, 2);

    // The mip count stored as if it were the highest level: one level too many is never read.
    images().clear();
    RtTexImageParams overstated = chain(7, 4, 4, 1);
    // Now four levels are claimed for a 4 x 4 image, which has three: 64, 16 and 4 bytes.
    overstated.flags |= 3u << 8;
    const Bytes full = counting(64 + 16 + 4);
    EXPECT_TRUE(rdrQueueTexImage(overstated, full.data(), full.size()));
    EXPECT_EQ(images().size(), 3u);

    images().clear();
    // 4 x 4 of RGBA needs 64 bytes. A plain image has no level to drop, so 60 bytes refuse it as a
    // whole.
    RtTexImageParams plain{4, 4, 0, 0, 0, 9, 0, GL_RGBA, GL_RGBA8};
    const Bytes little = counting(60);
    EXPECT_FALSE(rdrQueueTexImage(plain, little.data(), little.size()));
    // The 84 bytes are enough for this image, so the next two refusals come from the unknown
    // format and from texture name 0.
    plain.format = 0x1234;
    EXPECT_FALSE(rdrQueueTexImage(plain, full.data(), full.size()));
    plain.format = GL_RGBA;
    plain.texture = 0;
    EXPECT_FALSE(rdrQueueTexImage(plain, full.data(), full.size()));
    EXPECT_TRUE(images().empty());

    // Sub-images: DXT blocks, BGRA texels or the GL format's texels, never fewer bytes.
    RtTexSubImageParams sub{0, 0, 5, 3, 1, 9, 0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT};
    EXPECT_EQ(rtTexSubImageBytes(sub), 32u);
    // One byte short of the two blocks is refused; with more than enough, 32 bytes are sent and
    // the rest is ignored.
    EXPECT_FALSE(rdrQueueTexSubImage(sub, full.data(), 31));
    EXPECT_TRUE(rdrQueueTexSubImage(sub, full.data(), full.size()));
    ASSERT_EQ(images().size(), 1u);
    EXPECT_EQ(images()[0].pixels.size(), 32u);
    sub.flags = 0;
    sub.format = GL_RGB;
    // The same 5 x 3 area in plain RGB: 15 texels of 3 bytes.
    EXPECT_EQ(rtTexSubImageBytes(sub), 45u);
    sub.format = 0x1234;
    EXPECT_FALSE(rdrQueueTexSubImage(sub, full.data(), full.size()));
}

TEST_F(Upload, GrabsUseTheFramesTexture) {
    // The grab rotates through its textures by frame: with two in the colour list, frame 5 takes
    // entry 5 % 2 = 1, which is texture 22.
    rtState().frameNumber = 5;
    RtScreenGrab g{2, {21, 22, 0, 0}, 1, {31, 0, 0, 0}, 256, 128, 200, 100, 0.5f, 0};
    rtGrabScreenCmd(&g);
    ASSERT_EQ(images().size(), 2u);
    EXPECT_EQ(images()[0].internal, GL_RGB8);
    EXPECT_EQ(images()[1].internal, GL_DEPTH_COMPONENT24);
    EXPECT_EQ(rec_.count(kPlatGl_CopyTexSubImage2D), 2u);
    // The copy is 200 wide, the width of the grabbed area, while the texture itself is 256.
    EXPECT_EQ(rec_.last(kPlatGl_CopyTexSubImage2D)->args[6], 200);

    images().clear();
    g.flags = kGrabFloat;
    rtGrabScreenCmd(&g);
    EXPECT_EQ(images()[0].internal, GL_RGB16F_ARB);
    EXPECT_EQ(images()[0].type, GLenum(GL_FLOAT));
    EXPECT_EQ(lastParameter(GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    images().clear();
    // The flag says that the textures already have storage, so the grab copies without making
    // images again.
    g.flags = kGrabAllocated;
    rtGrabScreenCmd(&g);
    EXPECT_TRUE(images().empty());

    rec_.clear();
    g.flags = kGrabNoBlend;
    // Sets a blend function before the draw, so that there is blend state for the quad to suspend
    // and give back.
    WCW_SetBlendBase(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    rtDrawGrabCmd(&g);
    std::vector<double> coords;
    for (const PlatGlCall& c : rec_.calls)
        if (c.entry == kPlatGl_TexCoord2f) coords.insert(coords.end(), {c.args[0], c.args[1]});
    // The edges sit half a texel off the grid: u1 is 200.5 / 256, about 0.7832, and v1 is 99.5 /
    // 128, about 0.7773. They follow the grabbed area and not the texture's full size.
    const double u0 = 0.5 / 256, u1 = 200.0 / 256 + 0.5 / 256, v0 = 0.5 / 128, v1 = 100.0 / 128 - 0.5 / 128;
    ASSERT_EQ(coords.size(), 8u);
    // Corners in drawing order, starting at the left edge with v1 and going round to the left edge
    // with v0.
    const double want[8] = {u0, v1, u1, v1, u1, v0, u0, v0};
    for (int i = 0; i < 8; ++i) EXPECT_NEAR(coords[size_t(i)], want[i], 1e-6);
    // Entry 1 of the colour list is frame 5's; blending went off for the quad and came back.
    int bound22 = -1, blendOff = -1, blendOn = -1, end = -1;
    // Later matches overwrite earlier ones, so each index ends at the last such call in the
    // record.
    for (int i = 0; i < int(rec_.calls.size()); ++i) {
        const PlatGlCall& c = rec_.calls[size_t(i)];
        if (c.entry == kPlatGl_BindTexture && c.args[1] == 22) bound22 = i;
        if (c.entry == kPlatGl_Disable && c.args[0] == GL_BLEND) blendOff = i;
        if (c.entry == kPlatGl_Enable && c.args[0] == GL_BLEND) blendOn = i;
        if (c.entry == kPlatGl_End) end = i;
    }
    EXPECT_GE(bound22, 0);
    EXPECT_TRUE(blendOff >= 0 && blendOff < end) << blendOff << " " << end;
    // Blending must return after the quad has ended; GL does not allow Enable between Begin and
    // End.
    EXPECT_GT(blendOn, end);
}

}  // namespace
