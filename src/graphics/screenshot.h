// Pictures of the frame saved to files: screenshots, demo movie frames, texture dumps and the
// frame-buffer dumps of "renderdump". Every file goes under the per-user data folder
// ($XDG_DATA_HOME/vtr); screenshots and movie frames never replace a file already there.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kScreenshotNameTries = 1000;  // suffixes tried past names already taken

// The per-user data folder's path of a relative folder: its "", "." and ".." parts are dropped,
// so that the result stays inside. "" without a data folder.
std::string gfxOutputFolder(const char* relative);
// A file name from outside text: letters, digits, '.', '_' and '-' kept, every other byte '_';
// at most 128 characters; an empty or all-dot name becomes `fallback`.
std::string gfxSafeFileName(const char* text, const char* fallback);

// The time text of a screenshot taken at seconds since 2000 (local time): "YYMMDD-HH-MM-SS".
std::string gfxScreenshotTimeText(uint32_t seconds);

// Names in the order tried: a movie frame "<folder>/movie_%05d.<ext>" with the next frame
// number (from 1); a screenshot "<folder>/screenshot_<T>.<ext>" for a new time text T, and
// "<folder>/screenshot_<T>_<n>.<ext>" for the n-th further one of that text. Each call moves
// the state on; tests reset it.
struct ScreenshotNaming {
    std::string lastTime;
    int counter = 0;
    int movieFrame = 0;
};
ScreenshotNaming& gfxScreenshotNaming();
std::string gfxScreenshotNextName(ScreenshotNaming* naming, const std::string& folder, bool movieFrame,
                                  const std::string& timeText, const char* extension);

// Writes the encoded picture under the next free name of the sequence (names already taken,
// by this run or an earlier one, are passed over). The path written, or "" after a console
// line when none could be.
std::string gfxScreenshotWrite(const std::string& folder, bool movieFrame, const std::string& timeText,
                               const char* extension, const uint8_t* rgbaTopFirst, int width, int height,
                               const uint8_t* tag, int tagLength);

// Saves the current view: folder relative to the per-user data folder ("screenshots", or the
// demo's "client_demos/screens/<name>"); extension "jpg" (with the tag block) or "tga" (any
// case); anything else writes nothing. A screenshot first draws one frame of its own without
// the frame rate, and without the interface unless "screenshotui" is on. The path written or "".
std::string gfxScreenshot(const char* folder, bool movieFrame, const uint8_t* tag, int tagLength,
                          const char* extension);

// The texture's pixels as a 32-bit TGA in the per-user "dumps" folder: "<name>.tga" (a safe
// file name) or "texture_<id>.tga" without a name. False when it has no pixels or the file
// could not be written.
bool gfxDumpTexture(uint32_t textureId, const char* name);

// The colour, depth and stencil buffers of the frame as "<prefix>_color.tiff" (4 channels of a
// byte), "<prefix>_depth.tiff" and "<prefix>_stencil.tiff" (1 channel of 4 bytes) in the
// per-user "dumps" folder. False when a file could not be written.
bool gfxRenderDump(const char* format, ...) __attribute__((format(printf, 1, 2)));
