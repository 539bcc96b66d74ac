// Text lists, the text queue and quad batches without a context, through the recorded GL calls.
#include "graphics/debugtext.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtdispatch.h"
#include "renderthread/rtfilter.h"
#include "renderthread/rtreflmenu.h"
#include "renderthread/rtpbuffer.h"
#include "renderthread/rtquads.h"
#include "rtfixture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

// The render thread reads the graphics frame's font and text records through its own mirror.
static_assert(sizeof(RtTextFont) == sizeof(DebugFont));
// Equal sizes alone would still pass if two fields of the same type traded places, so the offsets
// of the fields that are read are checked too. A mismatch stops the build instead of drawing
// garbage.
static_assert(offsetof(RtTextFont, glyphs) == offsetof(DebugFont, glyphs));
static_assert(offsetof(RtTextFont, glyphIndex) == offsetof(DebugFont, glyphIndex));
static_assert(offsetof(RtTextFont, width) == offsetof(DebugFont, width));
static_assert(sizeof(RtTextGlyph) == sizeof(DebugGlyph));
static_assert(sizeof(RtTextEntry) == sizeof(DebugTextEntry));
static_assert(offsetof(RtTextEntry, font) == offsetof(DebugTextEntry, font));

namespace {

// Fixture with a two-glyph font small enough to work out each vertex by hand. The render size is
// fixed because right-anchored text is placed relative to it.
class Text : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rtFilterReset();
        rtState().renderWidth = 1280;
        rtState().renderHeight = 1024;
        font_ = RtTextFont{};
        // -1 stands for "no glyph". Zero would not do, since 0 is a valid index and every unmapped
        // character would then draw as 'A'.
        for (int16_t& g : font_.glyphIndex) g = -1;
        font_.width = font_.height = 128;
        font_.textureId = 5;
        // 'A' is glyph 0 (6 wide), the map's entry 63 ('?') glyph 1 (4 wide).
        font_.glyphs[0] = RtTextGlyph{'A', 6, 0, 0, 8};
        font_.glyphs[1] = RtTextGlyph{'?', 4, 8, 0, 8};
        font_.glyphIndex[int('A')] = 0;
        font_.glyphIndex[63] = 1;
    }
    void TearDown() override {
        rtFilterReset();
        RecordingGl::TearDown();
    }
    // The x of every vertex drawn, in order.
    std::vector<double> vertexX() const {
        // Each glyph contributes four values in a row. Within a quad, index 0 is the left edge and
        // index 1 the right edge, which the tests use to read off both position and width.
        std::vector<double> xs;
        for (const PlatGlCall& c : rec_.calls)
            if (c.entry == kPlatGl_Vertex2f) xs.push_back(c.args[0]);
        return xs;
    }
    // One entry per colour call, not per vertex, as several quads may share a colour.
    std::vector<std::vector<double>> colours() const {
        std::vector<std::vector<double>> out;
        for (const PlatGlCall& c : rec_.calls)
            if (c.entry == kPlatGl_Color4ub) out.push_back({c.args[0], c.args[1], c.args[2], c.args[3]});
        return out;
    }
    // The entry points at the fixture's font_ and does not copy it, so a test can change the font
    // after making the entry.
    RtTextEntry entry(float x, float y, uint8_t alpha = 255) const {
        return RtTextEntry{x, y, 0, {255, 255, 255, alpha}, 1.0f, 1.0f, &font_};
    }
    RtTextFont font_;
};

// An x of 8192 or more marks an anchored entry. 8192 + 600 has to land at 1240, which is 40 short
// of the 1280 wide render area, while 100 and even 4096 are below the mark and are used as they
// stand.
TEST_F(Text, AnAnchoredEntryStartsFromTheRightEdge) {
    const char strings[] = "A";
    struct Case {
        float x;
        double firstX;
    };
    const Case cases[] = {{8192 + 600, 1240}, {100, 100}, {4096, 4096}};
    for (const Case& c : cases) {
        rec_.clear();
        const RtTextEntry e = entry(c.x, 10);
        rtDrawTextList(1, &e, strings, int(sizeof strings));
        const std::vector<double> xs = vertexX();
        ASSERT_EQ(xs.size(), 8u);  // backdrop and text, four corners each
        // Values 0 to 3 belong to the backdrop and 4 to 7 to the text. Both must start at the same
        // x, so a shift applied to only one of the passes is caught.
        EXPECT_EQ(xs[0], c.firstX) << c.x;
        EXPECT_EQ(xs[4], c.firstX) << c.x;
        // One glyph width further right: the 'A' is 6 wide and the entry's scale is 1.
        EXPECT_EQ(xs[1], c.firstX + 6) << c.x;
    }
}

TEST_F(Text, AMultiByteCharacterDrawsMapEntry63OnceAndSkipsItsTail) {
    // The literal is split in two because a hex escape takes in as many hex digits as follow, and
    // 'A' is one of them.
    const char strings[] = "\xC8\x81" "A";  // a two-byte character (first byte 200), then 'A'
    const RtTextEntry e = entry(0, 0);
    rtDrawTextList(1, &e, strings, int(sizeof strings));
    const std::vector<double> xs = vertexX();
    // Per pass: glyph 63 (4 wide) at 0, then 'A' at 4.
    ASSERT_EQ(xs.size(), 16u);
    EXPECT_EQ(xs[0], 0);
    EXPECT_EQ(xs[1], 4);
    EXPECT_EQ(xs[4], 4);
    EXPECT_EQ(xs[5], 10);
    const char* p = strings;
    // The step covers the lead byte and its tail together, which is what keeps the tail byte from
    // being drawn as a character of its own.
    EXPECT_EQ(rtNextCharacter(p), p + 2);
    const char truncated[] = "\xF0\x90";  // a four-byte lead cut short stops at the zero
    // The result points at the terminating zero and not beyond it, so a loop that stops at the
    // zero cannot run off the end of a damaged string.
    EXPECT_EQ(rtNextCharacter(truncated), truncated + 2);
}

// The backdrop's alpha is the smaller of the text's alpha and 170: 255 is cut to 170, while 100
// stays 100 so that fading text takes its backdrop with it.
TEST_F(Text, TheBackdropIsGreyAndNeverMoreOpaqueThan170) {
    const char strings[] = "A";
    for (uint8_t alpha : {uint8_t(255), uint8_t(100)}) {
        rec_.clear();
        wcwResetAll();
        const RtTextEntry e = entry(0, 0, alpha);
        rtDrawTextList(1, &e, strings, int(sizeof strings));
        bool backdrop = false;
        // The text itself is white, so the grey 70 singles out the backdrop. The flag makes sure
        // that the alpha check ran at all.
        for (const auto& c : colours())
            if (c[0] == 70 && c[1] == 70 && c[2] == 70) {
                backdrop = true;
                EXPECT_EQ(c[3], alpha > 170 ? 170 : alpha);
            }
        EXPECT_TRUE(backdrop);
    }
}

TEST_F(Text, EntriesWithoutAFontOrWithABadOffsetDrawNothing) {
    const char strings[] = "A";
    RtTextEntry noFont = entry(0, 0);
    noFont.font = nullptr;
    RtTextEntry outside = entry(0, 0);
    // The string block holds two bytes, 'A' and its zero, so 2 is the first offset outside it and
    // the tightest test of the bound.
    outside.textOffset = 2;
    for (const RtTextEntry& e : {noFont, outside}) {
        rec_.clear();
        rtDrawTextList(1, &e, strings, int(sizeof strings));
        EXPECT_EQ(calls(kPlatGl_Vertex2f), 0u);
    }
}

TEST_F(Text, TheQueueHoldsAHundredEntriesAndItsStringBlockThenDrops) {
    // rtQueueText takes no font argument, so the font has to be set before the queue is used.
    rtSetTextQueueFont(&font_);
    // The last 20 calls find the queue full and are dropped silently; the earlier entries stay and
    // are drawn, each as a backdrop quad and a text quad.
    for (int i = 0; i < 120; ++i) rtQueueText("A", 0, 0, 0xffffffffu);
    EXPECT_EQ(rtTextQueueCount(), kRtTextQueueEntries);
    rtDrawTextQueue();
    EXPECT_EQ(rtTextQueueCount(), 0);
    EXPECT_EQ(calls(kPlatGl_Vertex2f), 100u * 8u);
    // 3,200 bytes: two strings of 1,599 characters and their zeros fit, a third does not.
    const std::string longText(1599, 'A');
    // Each string takes 1,599 + 1 bytes, so two of them fill the block to its last byte. This also
    // shows that drawing gave back the space of the hundred strings before, or the second would
    // not have fitted.
    for (int i = 0; i < 3; ++i) rtQueueText(longText.c_str(), 0, 0, 0xffffffffu);
    EXPECT_EQ(rtTextQueueCount(), 2);
    rtDrawTextQueue();
}

// The payload is packed without padding: a 32-bit count, that many entries, then the string block.
// Two characters in two passes of four corners make 16 vertices.
TEST_F(Text, TheTextListCommandReadsItsCountEntriesAndStrings) {
    const char text[] = "AA";
    const RtTextEntry e = entry(0, 0);
    std::vector<unsigned char> payload(4 + sizeof e + sizeof text);
    const int32_t count = 1;
    std::memcpy(payload.data(), &count, 4);
    // Copied bytewise because offset 4 need not be aligned for an entry, which holds a pointer.
    std::memcpy(payload.data() + 4, &e, sizeof e);
    std::memcpy(payload.data() + 4 + sizeof e, text, sizeof text);
    rtDispatchCommand(RDRCMD_DRAW_TEXT_LIST, payload.data());
    EXPECT_EQ(calls(kPlatGl_Vertex2f), 16u);
}

// Fixture for quad commands, whose vertices go out in arrays. The tests therefore look at the
// ranges drawn and not at single vertices.
class Quads : public rttest::RecordingGl {
protected:
    static QuadVertex vertex(float x) { return QuadVertex{{x, 0, 0}, {255, 255, 255, 255}, {0, 0}}; }
    // Keeps the first vertex and the vertex count of each draw and leaves out the primitive type.
    std::vector<std::vector<double>> draws() const {
        std::vector<std::vector<double>> out;
        for (const PlatGlCall& c : rec_.calls)
            if (c.entry == kPlatGl_DrawArrays) out.push_back({c.args[1], c.args[2]});
        return out;
    }
};

// The records own no vertices: each takes the next four per quad from the shared array. Two quads
// cover 0 to 7, the following single quad covers 8 to 11, and the record with no quads must issue
// no draw.
TEST_F(Quads, RecordsOfOneListDrawConsecutiveVertexRanges) {
    const QuadRecord records[] = {{3, GL_TEXTURE_2D, {0, 0, 0, 0}, 0, 2}, {4, GL_TEXTURE_2D, {1, 2, 3, 4}, kQuadScissor, 1},
                                  {5, GL_TEXTURE_2D, {0, 0, 0, 0}, kQuadAdditive, 0}};
    // Announces 12 vertices and 3 records. The vertices start right after the last record, so a
    // wrong record count would shift every one of them.
    const QuadListHead head{0, 12, 3};
    std::vector<unsigned char> payload(sizeof head + sizeof records + 12 * sizeof(QuadVertex));
    std::memcpy(payload.data(), &head, sizeof head);
    std::memcpy(payload.data() + sizeof head, records, sizeof records);
    for (int i = 0; i < 12; ++i) {
        const QuadVertex v = vertex(float(i));
        std::memcpy(payload.data() + sizeof head + sizeof records + std::size_t(i) * sizeof v, &v, sizeof v);
    }
    rtDispatchCommand(RDRCMD_DRAW_TEXTURED_QUAD_LISTS, payload.data());
    EXPECT_EQ(draws(), (std::vector<std::vector<double>>{{0, 8}, {8, 4}}));
    // The empty record still sets its texture and blending.
    const PlatGlCall* bind = rec_.last(kPlatGl_BindTexture);
    ASSERT_NE(bind, nullptr);
    // Texture 5 belongs to the last record, the one without quads.
    EXPECT_EQ(bind->args[1], 5);
    bool additive = false, scissor = false;
    for (const PlatGlCall& c : rec_.calls) {
        // Only the empty record carries the additive flag, so finding this blend function shows
        // that its state was applied.
        if (c.entry == kPlatGl_BlendFunc && c.args[0] == GL_SRC_ALPHA && c.args[1] == GL_ONE) additive = true;
        // Looks at the rectangle's x and height only; y and width are not compared.
        if (c.entry == kPlatGl_Scissor && c.args[0] == 1 && c.args[3] == 4) scissor = true;
    }
    EXPECT_TRUE(additive);
    EXPECT_TRUE(scissor);
    // Depth writes go off for the list and on again.
    EXPECT_EQ(rec_.last(kPlatGl_DepthMask)->args[0], GL_TRUE);
}

// A single cube face cannot be bound as a 2D texture, so its picture is read back and uploaded to
// a scratch texture that the quad then uses.
TEST_F(Quads, ACubeFaceIsCopiedIntoTheScratchTexture) {
    // Answers every level query with 4, so the face reports itself as 4 by 4 and the upload's
    // width can be checked.
    rec_.backing.GetTexLevelParameteriv = [](GLenum, GLint, GLenum, GLint* out) { *out = 4; };
    // This command has no list head: the payload is the record followed directly by its four
    // vertices.
    struct {
        QuadRecord record;
        QuadVertex v[4];
    } payload{{9, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, {0, 0, 0, 0}, 0, 1}, {vertex(0), vertex(1), vertex(2), vertex(3)}};
    rtDispatchCommand(RDRCMD_DRAW_TEXTURED_QUADS, &payload);
    const PlatGlCall* get = rec_.last(kPlatGl_GetTexImage);
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->args[0], GL_TEXTURE_CUBE_MAP_POSITIVE_Y);
    const PlatGlCall* upload = rec_.last(kPlatGl_TexImage2D);
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->args[3], 4);
    EXPECT_NE(rtQuadScratchTexture(), 0u);
    EXPECT_EQ(draws(), (std::vector<std::vector<double>>{{0, 4}}));
    // The scratch texture is kept after the draw for later quads, so the test has to reset it
    // itself.
    rtQuadsReset();
}

TEST_F(Quads, RefusedStorageLeavesNoObjectBehind) {
    // Borrows the texture name source, so that creating a renderbuffer yields a name that can be
    // seen being deleted.
    rec_.backing.GenRenderbuffersEXT = rec_.backing.GenTextures;
    // Static so that the lambdas below, which capture nothing, can share it. It is assigned
    // separately because a static initialiser would not run again if the test were repeated.
    static bool refuse;
    refuse = false;
    rec_.backing.TexImage2D = [](GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*) { refuse = true; };
    // Like glGetError, reading the error clears it, so one refused call is reported exactly once
    // and does not spoil the next creation.
    rec_.backing.GetError = [] {
        const bool r = refuse;
        refuse = false;
        return GLenum(r ? GL_INVALID_ENUM : GL_NO_ERROR);
    };
    EXPECT_EQ(glTryCreateTexture(GL_TEXTURE_2D, 0x1234, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, nullptr), 0u);
    EXPECT_EQ(calls(kPlatGl_DeleteTextures), 1u);
    // With no backing function nothing raises the flag, so this creation succeeds. The delete
    // count must then stay at 1, since a texture that was accepted must not be deleted.
    rec_.backing.TexImage2D = nullptr;
    EXPECT_NE(glTryCreateTexture(GL_TEXTURE_2D, GL_RGBA8, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, nullptr), 0u);
    EXPECT_EQ(calls(kPlatGl_DeleteTextures), 1u);
    rec_.backing.RenderbufferStorageEXT = [](GLenum, GLenum, GLsizei, GLsizei) { refuse = true; };
    EXPECT_EQ(glTryCreateRenderbuffer(GL_RGBA8, 4, 4), 0u);
    EXPECT_EQ(calls(kPlatGl_DeleteRenderbuffersEXT), 1u);
}

// ---- The reflection blur through the temporary textures ----

class TargetBlur : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rtFilterReset();
    }
    // The tests write to the menu's variables, which outlive the fixture, so they are put back
    // along with the filter state.
    void TearDown() override {
        rtFilterReset();
        rtReflectionMenuReset();
        RecordingGl::TearDown();
    }
};

// The second case is the telling one: at the origin, a pass that ignored the view's offset would
// still look right.
TEST_F(TargetBlur, AViewOffTheTargetsOriginIsCopiedAndWrittenBackInPlace) {
    PBuffer target{};
    target.width = target.height = 256;
    target.colorTextures[0] = 40;
    pbufferMakeCurrent(&target);
    *rtReflectionMenuVars().blurFilter = kRtFilterBlurFast2d;
    *rtReflectionMenuVars().blurImplementation = 1;
    const struct {
        int x, y;
    } cases[] = {{0, 0}, {128, 64}};
    for (const auto& c : cases) {
        rec_.clear();
        RtFilterTargetCmd cmd{&target, c.x, c.y, 64, 32};
        rtDispatchCommand(RDRCMD_FILTER_TARGET, &cmd);
        const PlatGlCall* copy = rec_.last(kPlatGl_CopyTexImage2D);
        ASSERT_NE(copy, nullptr);
        // In glCopyTexImage2D arguments 3 to 6 are x, y, width and height, so the source must be
        // the view's own rectangle and not the whole 256 by 256 target.
        EXPECT_EQ(copy->args[3], c.x);
        EXPECT_EQ(copy->args[4], c.y);
        EXPECT_EQ(copy->args[5], 64);
        EXPECT_EQ(copy->args[6], 32);
        // The second pass writes the filtered picture back over the rectangle it came from.
        const PlatGlCall* attach = rec_.last(kPlatGl_FramebufferTexture2DEXT);
        ASSERT_NE(attach, nullptr);
        // The last texture attached must be the target's own colour texture, meaning that the
        // final pass draws into the target again and not into a temporary.
        EXPECT_EQ(attach->args[3], 40);
        const PlatGlCall* viewport = nullptr;
        for (const PlatGlCall& call : rec_.calls) {
            // attach points into rec_.calls, so comparing addresses compares positions in the log.
            // This holds because nothing is recorded during the search; a new call could move the
            // vector's storage. The first viewport after the attach is the one the write-back
            // uses.
            if (&call > attach && call.entry == kPlatGl_Viewport) {
                viewport = &call;
                break;
            }
        }
        ASSERT_NE(viewport, nullptr);
        EXPECT_EQ(std::vector<double>(viewport->args, viewport->args + 4),
                  (std::vector<double>{double(c.x), double(c.y), 64, 32}));
    }
    rtPbufferDelete(&target);
}

// The menu's filter and implementation choose the pass: none, through the temporaries (a copy of
// the picture), or in place through the target's second colour attachment (no copy).
TEST_F(TargetBlur, TheMenusChoicesPickNoBlurTheTemporariesOrTheSecondAttachment) {
    PBuffer target{};
    target.width = target.height = 128;
    target.colorTextures[0] = 40;
    target.secondColorTextures[0] = 41;
    // The target has to offer a second colour attachment, or the in-place implementation would
    // have nothing to draw into.
    target.flags = kPbFbo | kPbSecondColor;
    pbufferMakeCurrent(&target);
    // No filter wins over either implementation. With a filter chosen, 1 goes through the
    // temporaries and shows up as a copy, while 0 shows up as a draw buffer switched to the second
    // attachment; no case does both.
    const struct {
        int32_t filter, implementation;
        bool copied, secondAttachment;
    } cases[] = {{kRtFilterNone, 0, false, false},
                 {kRtFilterNone, 1, false, false},
                 {kRtFilterBlurFast2d, 1, true, false},
                 {kRtFilterBlurFast2d, 0, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "filter " << c.filter << " implementation " << c.implementation);
        *rtReflectionMenuVars().blurFilter = c.filter;
        *rtReflectionMenuVars().blurImplementation = c.implementation;
        rec_.clear();
        // The zero width and height do not cancel the blur: the last two cases still have to run
        // their passes.
        RtFilterTargetCmd cmd{&target, 0, 0, 0, 0};
        rtDispatchCommand(RDRCMD_FILTER_TARGET, &cmd);
        EXPECT_EQ(rec_.last(kPlatGl_CopyTexImage2D) != nullptr, c.copied);
        bool second = false;
        for (const PlatGlCall& call : rec_.calls)
            second |= call.entry == kPlatGl_DrawBuffer && call.args[0] == GL_COLOR_ATTACHMENT1_EXT;
        EXPECT_EQ(second, c.secondAttachment);
    }
    rtPbufferDelete(&target);
}

}  // namespace
