/*
 * Turns frame buffer and texture pixels into picture files under the per-user data folder. A still
 * screenshot first runs one extra engine update with its own display settings, while a movie frame
 * takes what is already drawn. The pixels are then read back, flipped, encoded in memory and
 * written under a name no file holds yet. The naming state lasts between shots, so pictures taken
 * within one second get rising numbers. The dump functions instead write a texture, or the frame's
 * colour, depth and stencil, into a dump folder under cleaned names.
 */
#include "graphics/screenshot.h"

#include "app/cmdgamevars.h"
#include "app/mainloop.h"
#include "file/conprint.h"
#include "file/fileops.h"
#include "graphics/gfxframe.h"
#include "graphics/gfxview.h"
#include "graphics/jpegio.h"
#include "platform/fileio.h"
#include "platform/fs.h"
#include "renderer/rdrrequests.h"
#include "system/image.h"
#include "system/osutil.h"
#include "system/timing.h"
#include "textparser/tgawrite.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

constexpr int kSafeNameMax = 128;
constexpr int kReadColour = 2, kReadDepth = 3, kReadStencil = 4;
constexpr char kDumpFolder[] = "dumps";

ScreenshotNaming g_naming;

bool isTga(const char* ext) { return ext && strcasecmp(ext, "tga") == 0; }
bool isJpg(const char* ext) { return ext && std::strcmp(ext, "jpg") == 0; }

// Whatever isn't "jpg" becomes a TGA here, so callers check the extension first. The tag goes into
// a JPEG and is dropped for a TGA. The TGA is written to the writer's memory target and copied
// out, leaving the caller with bytes of its own.
bool encode(const char* extension, const uint8_t* rgba, int width, int height, const uint8_t* tag, int tagLength,
            std::vector<uint8_t>* out) {
    if (isJpg(extension)) return jpegEncodeRgba(rgba, width, height, tag, tagLength, out);
    if (tgaWrite(4, width, rgba, kTgaMemoryTarget, height) != TGA_WRITE_OK) return false;
    size_t size = 0;
    const unsigned char* image = tgaMemoryImage(&size);
    if (!image) return false;
    out->assign(image, image + size);
    return true;
}

bool writeTga(const std::string& path, const uint8_t* rgba, int width, int height) {
    std::vector<uint8_t> bytes;
    if (!encode("tga", rgba, width, height, nullptr, 0, &bytes)) return false;
    makeDirectoriesForFile(path.c_str());
    return fileWriteReplacing(path.c_str(), bytes.data(), bytes.size());
}

}  // namespace

// Both slash kinds split the path, and empty, "." and ".." parts are dropped rather than resolved:
// "a/../b\c" gives base/a/b/c. Null gives the base itself, and an empty result means there is no
// data folder. The folder is not created here.
std::string gfxOutputFolder(const char* relative) {
    char base[1024];
    if (!fsDataDir(base, sizeof base)) return "";
    std::string out = base;
    const char* p = relative ? relative : "";
    while (*p) {
        const char* end = p + std::strcspn(p, "/\\");
        const std::string part(p, end);
        if (!part.empty() && part != "." && part != "..") out += "/" + part;
        // Step over a separator but stay on the terminator, or the loop would read past the end.
        p = *end ? end + 1 : end;
    }
    return out;
}

// Works byte by byte, so "a b/c" becomes "a_b_c" and a multi-byte character becomes several
// underscores. Longer text is cut at kSafeNameMax bytes.
std::string gfxSafeFileName(const char* text, const char* fallback) {
    std::string out;
    for (const char* p = text ? text : ""; *p && int(out.size()) < kSafeNameMax; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '_' || c == '-';
        out += keep ? char(c) : '_';
    }
    // Catches the empty name as well as ".", ".." and the like, which would name a folder. The
    // fallback is used as given, without filtering.
    if (out.find_first_not_of('.') == std::string::npos) out = fallback ? fallback : "file";
    return out;
}

// Colons cannot appear in Windows file names, and the text becomes part of one.
std::string gfxScreenshotTimeText(uint32_t seconds) {
    char text[32];
    timeSecondsToDigits(seconds, text, sizeof text);
    for (char* c = text; *c; ++c)
        if (*c == ':' || *c == ' ') *c = '-';
    return text;
}

ScreenshotNaming& gfxScreenshotNaming() { return g_naming; }

// Each call uses up a name, whether or not a file follows. For time text T the names run
// screenshot_T, screenshot_T_1, screenshot_T_2, and a new time text starts again without a number.
// Movie frames count separately, ignore the time, and pad to five digits: after 6 comes
// movie_00007.
std::string gfxScreenshotNextName(ScreenshotNaming* naming, const std::string& folder, bool movieFrame,
                                  const std::string& timeText, const char* extension) {
    char name[64];
    if (movieFrame) {
        std::snprintf(name, sizeof name, "movie_%05d.", ++naming->movieFrame);
        return folder + "/" + name + extension;
    }
    if (timeText != naming->lastTime) {
        naming->lastTime = timeText;
        naming->counter = 0;
        return folder + "/screenshot_" + timeText + "." + extension;
    }
    std::snprintf(name, sizeof name, "_%d.", ++naming->counter);
    return folder + "/screenshot_" + timeText + name + extension;
}

// Returns the path written, or an empty string on failure.
std::string gfxScreenshotWrite(const std::string& folder, bool movieFrame, const std::string& timeText,
                               const char* extension, const uint8_t* rgbaTopFirst, int width, int height,
                               const uint8_t* tag, int tagLength) {
    if (!isTga(extension) && !isJpg(extension)) return "";
    std::vector<uint8_t> bytes;
    if (!encode(extension, rgbaTopFirst, width, height, tag, tagLength, &bytes)) {
        conPrintf("Screenshot: the %d x %d picture could not be encoded\n", width, height);
        return "";
    }
    if (!makeDirectories(folder.c_str())) {
        conPrintf("Screenshot: the folder '%s' could not be made\n", folder.c_str());
        return "";
    }
    // Each picture has a name of its own: what killed writes left is swept for every name of
    // the kind, not only the next one.
    fioRemoveStaleTempFilesLike(folder.c_str(), movieFrame ? "movie_" : "screenshot_", kFileStaleTempSeconds);
    // A taken name is the one failure worth another try, since asking again moves the number on.
    // With screenshot_T and screenshot_T_1 left by an earlier run, the third try writes
    // screenshot_T_2. Other write errors end the loop at once.
    for (int i = 0; i < kScreenshotNameTries; ++i) {
        const std::string path = gfxScreenshotNextName(&g_naming, folder, movieFrame, timeText, extension);
        bool exists = false;
        if (fileWriteNew(path.c_str(), bytes.data(), bytes.size(), &exists)) return path;
        if (!exists) {
            conPrintf("Screenshot: '%s' could not be written\n", path.c_str());
            return "";
        }
    }
    conPrintf("Screenshot: no free name in '%s'\n", folder.c_str());
    return "";
}

std::string gfxScreenshot(const char* folder, bool movieFrame, const uint8_t* tag, int tagLength,
                          const char* extension) {
    if (!isTga(extension) && !isJpg(extension)) return "";
    // The still is drawn afresh without the frame rate, and without the 2-D layer unless
    // screenshotui is set. The saved settings go back straight after the update, before any early
    // return below.
    if (!movieFrame) {
        const int32_t showfps = g_gameVars.showfps, disable2D = g_gameVars.disable2D;
        g_gameVars.showfps = 0;
        if (!g_gameVars.screenshotui) g_gameVars.disable2D = 1;
        gfx_state.flags |= kGfxNoPresent;
        engine_update();
        gfx_state.flags &= ~kGfxNoPresent;
        g_gameVars.disable2D = disable2D;
        g_gameVars.showfps = showfps;
    }
    int width = 0, height = 0;
    gfxScreenSize(&width, &height);
    if (width <= 0 || height <= 0) return "";
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    // The synchronous read is needed because the flip uses the pixels at once. The frame buffer
    // gives the bottom row first, and the writer expects the top row first.
    rdrGetFrameBufferSync(0, 0, width, height, kReadColour, pixels.data());
    imageFlipRows(pixels.data(), width, height, 4);
    const std::string out = gfxOutputFolder(folder);
    if (out.empty()) {
        conPrintf("Screenshot: there is no per-user data folder\n");
        return "";
    }
    const uint32_t now = uint32_t(int64_t(timerSecondsSince2000()) + g_gameVars.timeoffset);
    return gfxScreenshotWrite(out, movieFrame, gfxScreenshotTimeText(now), extension, pixels.data(), width, height,
                              tag, tagLength);
}

// The pixels read back belong to this function and are freed whether or not the write succeeds.
// Without a name, texture 57 is dumped as texture_57.tga.
bool gfxDumpTexture(uint32_t textureId, const char* name) {
    int width = 0, height = 0;
    uint8_t* pixels = texReadPixels(textureId, &width, &height, true, true);
    if (!pixels) return false;
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "texture_%u", textureId);
    const std::string file = name && *name ? gfxSafeFileName(name, fallback) : std::string(fallback);
    const std::string path = gfxOutputFolder(kDumpFolder) + "/" + file + ".tga";
    const bool ok = writeTga(path, pixels, width, height);
    std::free(pixels);
    if (!ok) conPrintf("Could not write the texture dump '%s'\n", path.c_str());
    return ok;
}

bool gfxRenderDump(const char* format, ...) {
    char prefix[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(prefix, sizeof prefix, format, args);
    va_end(args);
    int width = 0, height = 0;
    gfxScreenSize(&width, &height);
    if (width <= 0 || height <= 0) return false;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    // Every buffer takes four bytes a pixel: four one-byte channels for colour, one four-byte
    // value for depth and for stencil.
    std::vector<uint8_t> colour(bytes), depth(bytes), stencil(bytes);
    rdrGetFrameBuffer(0, 0, width, height, kReadColour, colour.data());
    rdrGetFrameBuffer(0, 0, width, height, kReadDepth, depth.data());
    // The first two reads are only queued; this last one waits for the queue, which fills all
    // three buffers. They must stay alive and unread until it returns.
    rdrGetFrameBufferSync(0, 0, width, height, kReadStencil, stencil.data());
    conPrintf("Render queue flushed (performance warning)\n");
    const std::string folder = gfxOutputFolder(kDumpFolder);
    if (folder.empty() || !makeDirectories(folder.c_str())) return false;
    const std::string base = folder + "/" + gfxSafeFileName(prefix, "frame");
    char name[64];
    std::snprintf(name, sizeof name, kTiffDumpColorName, "");
    bool ok = tiffWriteFile(width, (base + name).c_str(), colour.data(), height, 4, 1, true);
    std::snprintf(name, sizeof name, kTiffDumpDepthName, "");
    // The write stands before "&& ok" so that an earlier failure doesn't skip the remaining files.
    ok = tiffWriteFile(width, (base + name).c_str(), depth.data(), height, 1, 4, false) && ok;
    std::snprintf(name, sizeof name, kTiffDumpStencilName, "");
    ok = tiffWriteFile(width, (base + name).c_str(), stencil.data(), height, 1, 4, false) && ok;
    return ok;
}
