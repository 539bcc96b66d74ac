// The GL test harness.
#include "support/gl/glharness.h"

#include "platform/media/video.h"
#include "platform/media/window.h"
#include "renderthread/rdrcmd.h"
#include "renderthread/rtframe.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtwin.h"
#include "support/xdisplay.h"

#include <png.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vtrtest {

namespace {

// Runs GL tests against a real window, with drawing, read-backs and buffer swaps all going through
// the render command queue. The fixture starts video, window, hooks and queue in that order and
// takes them down in nearly the reverse. Tests queue drawing, read pixels back, and may then
// compare them with a stored PNG. The window and frame clock are file-wide because the hooks,
// which capture nothing, read them.
PlatWindow* g_window = nullptr;
// The frame timer the swaps read: it moves only when a test's frame ends, so frame times are
// the same on every machine.
std::atomic<double> g_frameClockMs{0.0};

}  // namespace

// A start that fails returns early with window_ left null, which is what the skip macro and
// TearDown look at. Fixtures must set the size and threaded_ before this runs.
void GlFixture::SetUp() {
    if (!std::getenv("DISPLAY")) return;
    keepDesktopLibrariesLoaded();
    // Now and then one start does not reach the virtual display (the video system then falls
    // back to a driver that shows nothing and refuses): the next start does, so a few tries
    // come before the test is skipped.
    bool started = false;
    for (int attempt = 0; attempt < 4 && !started; ++attempt) started = platVideoStart();
    if (!started) return;
    window_ = platWindowCreate("gl test", 0, 0, windowWidth_, windowHeight_, kPlatWindowOpenGl);
    if (!window_ || !platWindowHasOpenGl(window_)) {
        platWindowDestroy(window_);
        window_ = nullptr;
        return;
    }
    g_window = window_;
    rtResetHooks();
    RtHooks hooks;
    hooks.gameWindow = [] { return g_window; };
    rtSetHooks(hooks);
    // Every test begins at time 0, so what it measures does not depend on the tests before it.
    g_frameClockMs.store(0.0);
    rtPlatform().milliseconds = [] { return g_frameClockMs.load(); };
    rdrCreateQueue(1 << 16);
    // The choice of threaded or inline drawing is made before the render thread is started.
    rdrSetThreaded(threaded_);
    rdrStartRenderThread();
    rdrQueue4(RDRCMD_SET_VSYNC, 0);
    rdrQueueFlush();
}

void GlFixture::TearDown() {
    if (!window_) return;
    // The context is released by a queued command, so it has to be flushed before the queue goes,
    // and the queue has to go before the window.
    rdrQueueCmd(RDRCMD_RELEASE_CONTEXT);
    rdrQueueFlush();
    rdrDestroyQueue();
    rtWinReset();
    rtResetHooks();
    platWindowDestroy(window_);
    window_ = g_window = nullptr;
    platVideoStop();
}

std::vector<uint32_t> GlFixture::readWords(int x, int y, int width, int height, int kind) {
    std::vector<uint32_t> out(std::size_t(width) * std::size_t(height));
    // The command carries a pointer into out, so the flush below must come before this function
    // returns.
    RtReadFrameBufferCmd c{x, y, width, height, out.data(), kind};
    rdrQueue(RDRCMD_READ_FRAME_BUFFER, &c, sizeof c);
    rdrQueueFlush();
    return out;
}

std::vector<uint8_t> GlFixture::readRgba(int x, int y, int width, int height) {
    std::vector<uint32_t> words = readWords(x, y, width, height, kRtReadRgba);
    std::vector<uint8_t> out(words.size() * 4);
    // Copies the words as they lie in memory, so each pixel's four bytes keep the order in which
    // the read-back stored them.
    std::memcpy(out.data(), words.data(), out.size());
    return out;
}

std::vector<float> GlFixture::readDepth(int x, int y, int width, int height) {
    std::vector<uint32_t> words = readWords(x, y, width, height, kRtReadDepthFloat);
    std::vector<float> out(words.size());
    // The words hold the bit patterns of floats; copying the bytes keeps them, where a numeric
    // conversion would change the values.
    std::memcpy(out.data(), words.data(), out.size() * sizeof(float));
    return out;
}

void queueViewport(int x, int y, int width, int height, bool scissor) {
    RtViewportCmd v{x, y, width, height, scissor ? 1 : 0};
    rdrQueue(RDRCMD_SET_VIEWPORT, &v, sizeof v);
}

void queueClear(float red, float green, float blue) {
    RtClearColorCmd c{red, green, blue};
    // The colour is queued ahead of the clear that uses it.
    rdrQueue(RDRCMD_SET_CLEAR_COLOR, &c, sizeof c);
    rdrQueue4(RDRCMD_CLEAR, uint32_t(kRtClearColor | kRtClearDepth));
}

void GlFixture::swap() {
    rdrQueueCmd(RDRCMD_SWAP_BUFFERS);
    rdrQueueFlush();
    // The clock moves after the flush, so the swap just run still read the old time and the next
    // one sees about 16.67 ms more.
    g_frameClockMs.store(g_frameClockMs.load() + kGlFrameMs);
}

// Writes 8-bit RGBA with the GL version as a text entry. False means the file could not be opened,
// libpng reported an error, or closing failed.
bool pngWrite(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height,
              const std::string& glVersion) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports later errors by jumping back to this setjmp, so this one branch cleans up for
    // failed creation and for every failing call below.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("GL_VERSION");
    text.text = const_cast<char*>(glVersion.c_str());
    // The text is set before the header is written, so it goes ahead of the pixels and pngRead can
    // fetch it before reading to the end.
    png_set_text(png, info, &text, 1);
    png_write_info(png, info);
    // GL's rows run bottom to top; the picture is written top row first.
    for (int y = height - 1; y >= 0; --y)
        png_write_row(png, const_cast<png_bytep>(rgba.data() + std::size_t(y) * std::size_t(width) * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may only reach the disk here, so a failing close counts as a failed write.
    return std::fclose(file) == 0;
}

bool pngRead(const std::string& path, std::vector<uint8_t>* rgba, int* width, int* height, std::string* glVersion) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    // Only 8-bit RGBA is accepted, because the buffer and row offsets below count four bytes a
    // pixel.
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB_ALPHA || png_get_bit_depth(png, info) != 8) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return false;
    }
    *width = int(png_get_image_width(png, info));
    *height = int(png_get_image_height(png, info));
    rgba->assign(std::size_t(*width) * std::size_t(*height) * 4, 0);
    // The file's top row goes to the end of the buffer, which restores GL's bottom-up order and
    // undoes the flip in pngWrite.
    for (int y = *height - 1; y >= 0; --y) png_read_row(png, rgba->data() + std::size_t(y) * std::size_t(*width) * 4, nullptr);
    png_textp texts = nullptr;
    int count = png_get_text(png, info, &texts, nullptr);
    // A file without this key leaves glVersion as the caller had it.
    for (int i = 0; i < count; ++i)
        if (std::strcmp(texts[i].key, "GL_VERSION") == 0) *glVersion = texts[i].text;
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return true;
}

namespace {

// A channel may be this far off on at most one pixel in this many.
constexpr int kChannelTolerance = 2;
constexpr int kPixelsPerOff = 1000;

// p is the byte offset of the pixel's first channel, not a pixel number. Against 100, a value of
// 102 passes and 103 does not; a pixel counts once however many channels are off.
bool pixelOff(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, std::size_t p) {
    bool bad = false;
    for (int c = 0; c < 4; ++c) bad |= std::abs(int(a[p + std::size_t(c)]) - int(b[p + std::size_t(c)])) > kChannelTolerance;
    return bad;
}

}  // namespace

bool withinGoldenTolerance(const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& golden, int width, int height) {
    // The sizes are checked first because pixelOff indexes both pictures without bounds checks.
    if (rgba.size() != golden.size() || rgba.size() != std::size_t(width) * std::size_t(height) * 4) return false;
    int off = 0;
    for (std::size_t p = 0; p < rgba.size(); p += 4) off += pixelOff(rgba, golden, p) ? 1 : 0;
    // Integer division rounds down: 128 x 96 is 12288 pixels, so 12 may be off, and a picture
    // under 1000 pixels allows none.
    return off <= width * height / kPixelsPerOff;
}

::testing::AssertionResult matchesGolden(const std::string& name, const std::vector<uint8_t>& rgba, int width,
                                         int height) {
    const std::string path = std::string(VTR_TEST_DATA_DIR) + "/gl/" + name + ".png";
    const std::string version = rtGlStrings().version;
    // In update mode the picture becomes the new golden and the test passes without any
    // comparison. Only a value starting with 1 turns it on.
    if (const char* update = std::getenv("VTR_UPDATE_GOLDENS"); update && update[0] == '1') {
        if (!pngWrite(path, rgba, width, height, version)) return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    std::vector<uint8_t> golden;
    int gw = 0, gh = 0;
    std::string goldenVersion;
    if (!pngRead(path, &golden, &gw, &gh, &goldenVersion))
        return ::testing::AssertionFailure() << "no golden " << path << " (VTR_UPDATE_GOLDENS=1 makes it)";
    if (gw != width || gh != height)
        return ::testing::AssertionFailure() << "golden " << path << " is " << gw << "x" << gh;
    // Pixels that are off show in full red; the others show the golden's green at a quarter of its
    // strength, so 200 becomes 50 and the shapes stay recognisable.
    std::vector<uint8_t> diff(rgba.size(), 0);
    int off = 0;
    for (std::size_t p = 0; p < rgba.size(); p += 4) {
        const bool bad = pixelOff(rgba, golden, p);
        diff[p] = bad ? 255 : 0;
        diff[p + 1] = bad ? 0 : golden[p + 1] / 4;
        diff[p + 3] = 255;
        off += bad ? 1 : 0;
    }
    // The same limit as in withinGoldenTolerance; a change to one belongs in the other too.
    const int allowed = width * height / kPixelsPerOff;
    if (off <= allowed) return ::testing::AssertionSuccess();
    const std::string diffPath = name + "-diff.png";
    pngWrite(diffPath, diff, width, height, version);
    pngWrite(name + "-actual.png", rgba, width, height, version);
    return ::testing::AssertionFailure() << off << " pixels differ from " << path << " (at most " << allowed
                                         << "); golden drawn by \"" << goldenVersion << "\", this by \"" << version
                                         << "\"; see " << diffPath;
}

}  // namespace vtrtest
