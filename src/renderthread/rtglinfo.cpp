/*
 * Builds a plain-text report about the graphics driver in one string and writes it to a file in a
 * single call. The three formatting functions depend only on their arguments, while
 * rtWriteGLInfoFile gathers the data through platGl() and the platform hooks, so the GL context to
 * be described must be current on the calling thread. The path is kept in a static buffer, emptied
 * when a write starts and filled again only once the file has been closed without error.
 * rtGLInfoPath therefore answers an empty string before the first success and after a failed
 * attempt.
 */
#include "renderthread/rtglinfo.h"

#include "core/standin.h"
#include "platform/fs.h"
#include "platform/media/glapi.h"
#include "platform/media/glinfo.h"
#include "renderthread/rthooks.h"
#include "system/osutil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <vector>

namespace {

// Empty means no file is available. Callers get a pointer into this buffer, so the next
// rtWriteGLInfoFile call changes the text they hold.
char g_path[4096] = "";

// Meant for short lines: one call adds at most 511 characters. Text of unbounded length, such as
// the wrapped extension lists, is appended with += instead.
void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, not what was stored. For a
    // 600-character result n is 600 but text holds only 511, so the minimum keeps append inside
    // the buffer; a negative n is an encoding error and adds nothing.
    if (n > 0) out.append(text, std::min<std::size_t>(std::size_t(n), sizeof text - 1));
}

// Answers an empty string instead of null when the entry point is not loaded or GL has no answer,
// so the result can go straight to %s and to listHas.
const char* glText(GLenum which) {
    const PlatGlApi& gl = platGl();
    const GLubyte* s = gl.GetString ? gl.GetString(which) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

// v starts at 0 because GL leaves it untouched when it rejects the query; an unknown limit is thus
// reported as 0.
int glInt(GLenum which) {
    GLint v = 0;
    if (platGl().GetIntegerv) platGl().GetIntegerv(which, &v);
    return int(v);
}

// Asks about the fragment program target only. The caller checks for the program extensions first,
// as the query means nothing without them.
int fpLimit(GLenum which) {
    GLint v = 0;
    if (platGl().GetProgramivARB) platGl().GetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, which, &v);
    return int(v);
}

// Matches whole names, since one extension name is often the beginning of another:
// "GL_EXT_texture" must not be found in "GL_EXT_texture3D". A hit counts only if the list's start
// or a space precedes it and a space or the end follows. The name must not be empty, because the
// search advances by its length.
bool listHas(const char* list, const char* name) {
    const std::size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// A number, or " . " for 0, in a column of width.
void column(std::string& out, int value, int width) {
    // The width excludes the trailing space, so width 2 fills three characters: 24 gives "24 " and
    // 0 gives " . ".
    if (value) {
        appendf(out, "%*d ", width, value);
    } else {
        appendf(out, "%*s ", width, ".");
    }
}

constexpr const char* kFrame =
    " +-----+-------------------------+-----------------+----------+-----------------+----------+\n";

// On success the stream in out owns the descriptor, and the caller's fclose releases both.
// O_NOFOLLOW makes the open fail if the last path component is a symbolic link, and O_CLOEXEC
// keeps the descriptor out of programs started later. The 0600 mode given here applies only when
// the file is created.
bool openPrivate(const char* path, FILE** out) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A file left by an older run may have wider permissions.
    if (::fchmod(fd, 0600) != 0) {
        ::close(fd);
        return false;
    }
    *out = ::fdopen(fd, "w");
    // fdopen takes over the descriptor only when it succeeds, so on failure it still has to be
    // closed here.
    if (!*out) {
        ::close(fd);
        return false;
    }
    return true;
}

}  // namespace

// Works in two passes: split the list at spaces, then refill lines greedily. A null or empty list
// still produces the closing line, "    .".
std::string rtFormatExtensionList(const char* list) {
    std::vector<std::string> names;
    for (const char* p = list ? list : ""; *p;) {
        while (*p == ' ') ++p;
        const char* start = p;
        while (*p && *p != ' ') ++p;
        // After trailing spaces the scan stops at the terminator with p equal to start; the test
        // keeps that from adding an empty name.
        if (p > start) names.emplace_back(start, p);
    }
    std::string out, line;
    for (const std::string& name : names) {
        const std::string next = line.empty() ? name : line + ", " + name;
        // The limit of 75 counts neither the indent nor the closing comma. With 60 characters on
        // the line, a 13-character name still fits (60 + 2 + 13 = 75), while one of 14 starts a
        // new line. A single name longer than 75 is kept whole on its own line, because an empty
        // line is never flushed.
        if (!line.empty() && next.size() > 75) {
            out += "    " + line + ",\n";
            line = name;
        } else {
            line = next;
        }
    }
    out += "    " + line + ".\n";
    return out;
}

std::string rtFormatPixelFormats(const PlatPixelFormat* formats, int count) {
    std::string out = kFrame;
    out += "  |     |          visual         |      color      | ax dp st |      accum      |   layer  |\n";
    out += "  |  id | tp ac gd fm db sw st ms |  sz  r  g  b  a | bf th cl |  sz  r  g  b  a | ov un sw |\n";
    out += kFrame;
    for (int i = 0; i < count; ++i) {
        const PlatPixelFormat& f = formats[i];
        appendf(out, " |% 4d | ", f.id);
        const bool window = f.drawable & kPlatDrawWindow, pbuffer = f.drawable & kPlatDrawPbuffer;
        // Window support decides first: "wp" with pbuffers as well, "wn" without. Otherwise pixmap
        // is tested before pbuffer, so a format offering both of these but no window shows "bm".
        out += window ? (pbuffer ? "wp " : "wn ") : (f.drawable & kPlatDrawPixmap) ? "bm " : pbuffer ? "pb " : ".  ";
        static constexpr const char* kAccel[] = {"fu", "ge", "no", ". "};
        // The mask keeps the index inside the four-entry table whatever value arrives; kType below
        // relies on the same.
        out += kAccel[f.acceleration & 3];
        out += f.doubleBuffer ? " y" : " .";
        static constexpr const char* kType[] = {" i ", " f ", " c ", " . "};
        out += kType[f.pixelType & 3];
        out += f.stereo ? "y" : ".";
        out += " . ";  // the swap method: the window system does not say
        out += ". ";   // drawing through the desktop's own 2-D layer: never
        if (f.samples) {
            appendf(out, "%2d | ", f.samples);
        } else {
            out += " . | ";
        }
        column(out, f.colorBits, 3);
        column(out, f.red, 2);
        column(out, f.green, 2);
        column(out, f.blue, 2);
        column(out, f.alpha, 2);
        out += "| ";
        column(out, f.aux, 2);
        column(out, f.depth, 2);
        column(out, f.stencil, 2);
        out += "| ";
        // The size column is the sum of the four channels, so 16 bits each shows as 64.
        column(out, f.accumRed + f.accumGreen + f.accumBlue + f.accumAlpha, 3);
        column(out, f.accumRed, 2);
        column(out, f.accumGreen, 2);
        column(out, f.accumBlue, 2);
        column(out, f.accumAlpha, 2);
        out += "| ";
        // One signed level feeds two columns: positive values go to the overlay column, negative
        // ones to the underlay column without their sign. Level -1 prints "." and then 1.
        column(out, f.level > 0 ? f.level : 0, 2);
        column(out, f.level < 0 ? -f.level : 0, 2);
        out += " . ";
        out += "|\n";
    }
    out += kFrame;
    return out;
}

// Reads count entries from devices; a count of zero or less gives an empty string.
std::string rtFormatDisplayDevices(const PlatDisplayDevice* devices, int count) {
    static constexpr struct {
        unsigned bit;
        const char* name;
    } kFlags[] = {{0x1, "ACTIVE"},      {0x2, "MULTI"},       {0x4, "PRIMARY"},    {0x8, "MIRROR"},
                  {0x10, "VGA"},        {0x20, "REMOVABLE"},  {0x8000000, "MODESPRUNED"},
                  {0x4000000, "REMOTE"}, {0x2000000, "DISCONNECT"}};
    std::string out;
    for (int i = 0; i < count; ++i) {
        const PlatDisplayDevice& d = devices[i];
        appendf(out, "Display Device: %d\n", i + 1);
        appendf(out, "\tDevice Name : %s\n", d.name);
        appendf(out, "\tDevice String: %s\n", d.description);
        appendf(out, "\tDevice ID: %s\n", d.id);
        appendf(out, "\tDevice Key: %s\n", d.key);
        // The raw value comes first so that bits without a name in kFlags remain visible. Flags of
        // 0x5 print as "0x5 ACTIVE PRIMARY ".
        appendf(out, "\tDevice Flags: 0x%X ", d.flags);
        for (const auto& f : kFlags)
            if (d.flags & f.bit) appendf(out, "%s ", f.name);
        out += "\n";
    }
    return out;
}

const char* rtWriteGLInfoFile() {
    const RtPlatform& p = rtPlatform();
    char folder[4096];
    // Cleared before the first early return, so a failure cannot leave the path of an earlier file
    // behind.
    g_path[0] = '\0';
    if (!VTR_HOOK_INSTALLED(p, stateFolder) || !p.stateFolder(folder, sizeof folder)) return nullptr;
    char path[sizeof g_path];
    // snprintf returns the length it needed, so a result of at least the buffer size means the
    // path was cut. It is refused, as a shortened path would name a different file.
    if (std::snprintf(path, sizeof path, "%s/%s", folder, kRtGlInfoFileName) >= int(sizeof path)) return nullptr;
    FILE* file = nullptr;
    if (!openPrivate(path, &file)) return nullptr;

    std::string out;
    appendf(out, "OpenGL vendor string: %s\n", glText(GL_VENDOR));
    appendf(out, "OpenGL renderer string: %s\n", glText(GL_RENDERER));
    appendf(out, "OpenGL version string: %s\n", glText(GL_VERSION));
    const char* extensions = glText(GL_EXTENSIONS);
    out += "OpenGL extensions (GL_): \n";
    out += rtFormatExtensionList(extensions);
    appendf(out, "GL_MAX_TEXTURE_IMAGE_UNITS_ARB = %d\n", glInt(GL_MAX_TEXTURE_IMAGE_UNITS_ARB));
    appendf(out, "GL_MAX_TEXTURE_COORDS_ARB = %d\n", glInt(GL_MAX_TEXTURE_COORDS_ARB));
    // The limits below are read through an entry point that belongs to these extensions, so both
    // must be listed.
    if (listHas(extensions, "GL_ARB_vertex_program") && listHas(extensions, "GL_ARB_fragment_program")) {
        appendf(out, "GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB = %d\n", fpLimit(GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB));
        appendf(out, "GL_MAX_PROGRAM_ENV_PARAMETERS_ARB = %d\n", fpLimit(GL_MAX_PROGRAM_ENV_PARAMETERS_ARB));
        appendf(out, "GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB = %d\n", fpLimit(GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB));
        appendf(out, "GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB = %d\n", fpLimit(GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB));
        appendf(out, "GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB = %d\n", fpLimit(GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB));
    }
    if (listHas(extensions, "GL_EXT_texture_filter_anisotropic")) {
        GLfloat a = 0.0f;
        if (platGl().GetFloatv) platGl().GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &a);
        appendf(out, "GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT = %f\n", double(a));
    }
    if (listHas(extensions, "GL_EXT_framebuffer_multisample"))
        appendf(out, "GL_MAX_SAMPLES_EXT = %d\n", glInt(GL_MAX_SAMPLES_EXT));
    if (listHas(extensions, "GL_EXT_framebuffer_object"))
        appendf(out, "GL_MAX_RENDERBUFFER_SIZE_EXT = %d\n", glInt(GL_MAX_RENDERBUFFER_SIZE_EXT));
    appendf(out, "GLU version string: %s\n", VTR_HOOK_INSTALLED(p, gluVersion) ? p.gluVersion() : "");
    out += "GLU extensions (GLU_): \n";
    out += rtFormatExtensionList(VTR_HOOK_INSTALLED(p, gluExtensions) ? p.gluExtensions() : "");
    // The window system's extensions take the place of the other desktop's list.
    const char* glx = VTR_HOOK_INSTALLED(p, glxExtensions) ? p.glxExtensions() : "";
    if (*glx) {
        out += "GLX extensions (GLX_): \n";
        out += rtFormatExtensionList(glx);
    }
    if (!isTransgaming() && VTR_HOOK_INSTALLED(p, pixelFormats)) {
        // The first call, with no buffer, only asks for the number of formats; the second fills
        // the vector. The count is clamped at 0 before it becomes a size, and the smaller of the
        // two answers is printed so that no entry beyond the vector is read.
        const int count = p.pixelFormats(nullptr, 0);
        std::vector<PlatPixelFormat> formats(std::size_t(std::max(count, 0)));
        const int got = count > 0 ? p.pixelFormats(formats.data(), count) : 0;
        out += rtFormatPixelFormats(formats.data(), std::min(got, count));
    }
    if (VTR_HOOK_INSTALLED(p, displayDevices)) {
        PlatDisplayDevice devices[16];
        out += rtFormatDisplayDevices(devices, p.displayDevices(devices, 16));
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose comes first in the condition so that the stream is closed even after a short write.
    // Its result matters too, because buffered data may reach the disk only then and a full disk
    // can show up here.
    if (std::fclose(file) != 0 || !written) return nullptr;
    std::snprintf(g_path, sizeof g_path, "%s", path);
    return g_path;
}

const char* rtGLInfoPath() {
    return g_path;
}
