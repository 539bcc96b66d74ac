// The GL information file "opengl.txt", written once per context for support: the driver's
// strings, the extension lists, key limits, every frame-buffer configuration and every display.
// It lives in the per-user state folder, opened without following a link and readable by its
// owner alone.
#pragma once

#include <cstdio>
#include <string>

struct PlatPixelFormat;
struct PlatDisplayDevice;

inline constexpr const char* kRtGlInfoFileName = "opengl.txt";

// Writes the file; answers its path, or null when it could not be opened (the kept path is
// cleared then).
const char* rtWriteGLInfoFile();
const char* rtGLInfoPath();

// The extension list: ", " between names, lines cut after the last whole name before 75
// characters ("    %s\n"), the last line "    %s.\n".
std::string rtFormatExtensionList(const char* list);
// The configuration table and the display list as the file writes them.
std::string rtFormatPixelFormats(const PlatPixelFormat* formats, int count);
std::string rtFormatDisplayDevices(const PlatDisplayDevice* devices, int count);
