// The card's render path and feature words, its limits, the default GL state, and the shader
// folders and reloads.
#include "renderthread/rtglinfo.h"
#include "core/standin.h"
#include "renderthread/rtcaps.h"

#include "file/fileutil.h"
#include "platform/media/glapi.h"
#include "renderthread/rtcommands.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtwin.h"
#include "renderthread/wcw.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <cctype>

// Finds out what the graphics card can do, and manages the folders and reloads of the shader
// files. rtInit creates the context first and then runs rtDetectGLCaps, which turns vendor and
// extension strings into the render path bits, feature flags and limits of rdr_caps; drawing code
// and rtDefaultGLState read them from there. Shader reloads filter the changed file by its
// extension, remember its name and rebuild all shader sets through the hooks. The folder names
// live in fixed buffers that the getters hand out directly, so a returned pointer shows later
// changes.
RdrCaps rdr_caps{};

namespace {

constexpr int kPathSize = 261;

char g_cacheFolder[kPathSize] = "";
// Records that the folder was attempted, not that it succeeded; a failure is not retried until
// rtCapsReset.
bool g_cacheFolderMade = false;
char g_shaderPath[kPathSize] = "";
// Filled on first use from the running process, or beforehand by rtSetExecutablePath.
char g_exePath[kPathSize] = "";
// The file behind the latest reload; empty when everything was reloaded without a name.
char g_reloadedFile[kPathSize] = "";

struct NamedBit {
    uint32_t bit;
    const char* name;
};

// Order matters: rtRenderPathName returns the first row that matches, so a card with both the NV1X
// and ARBFP bits is reported as NV1X.
constexpr NamedBit kPathNames[] = {
    {kRdrChipTexEnvCombine, "TEX_ENV_COMBINE"}, {kRdrChipNv1x, "NV1X"}, {kRdrChipNv2x, "NV2X"},
    {kRdrChipNv3x, "NV3X"}, {kRdrChipNv4x, "NV4X"}, {kRdrChipR200, "R200"}, {kRdrChipR300, "R300"},
    {kRdrChipR430, "R430"}, {kRdrChipArbVp, "ARBVP"}, {kRdrChipArbFp, "ARBFP"}, {kRdrChipGlsl, "GLSL"},
    {kRdrChipDx10Class, "DX10_CLASS"},
};

// Searched in the order written, which is not strictly by bit value: 0x220 gives DOF, because that
// row stands before HQBUMP.
constexpr NamedBit kFeatureNames[] = {
    {0x1, "WATER"},      {0x2, "BLOOM"},          {0x4, "TONEMAP"},       {0x8, "MULTITEX"},
    {0x10, "MULTITEX_DUAL"}, {0x40, "MULTITEX_HQBUMP"}, {0x80, "FPRENDER"}, {0x100, "WATER_DEPTH"},
    {0x200, "DOF"},      {0x20, "HQBUMP"},        {0x400, "BUMPMAPS"},    {0x800, "BUMPMAPS_WORLD"},
    {0x1000, "DESATURATE"}, {0x2000, "AMBIENT"},  {0x4000, "CUBEMAP"},    {0x8000, "SHADOWMAP"},
    {0x10000, "WATER_REFLECTIONS"},
};

const PlatGlApi& gl() {
    return platGl();
}

bool has(const char* name) {
    // Without the query function every extension counts as absent.
    return gl().extensionSupported && gl().extensionSupported(name);
}

int getInt(GLenum what) {
    // Stays 0 when the query is unavailable or OpenGL rejects the name; callers apply their own
    // minimum.
    GLint v = 0;
    if (gl().GetIntegerv) gl().GetIntegerv(what, &v);
    return int(v);
}

// Ignores case, so "WATER.FP" ends with ".fp". A suffix longer than the text never matches.
bool endsWith(const char* text, const char* suffix) {
    std::size_t n = std::strlen(text), m = std::strlen(suffix);
    if (n < m) return false;
    for (std::size_t i = 0; i < m; ++i)
        if (std::tolower(static_cast<unsigned char>(text[n - m + i])) != std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

// The GL version as major * 10 + minor ("2.1 Mesa ..." gives 21).
int glVersion() {
    const GLubyte* v = gl().GetString ? gl().GetString(GL_VERSION) : nullptr;
    int major = 0, minor = 0;
    // An unreadable version leaves 0, which fails the tests against 20.
    if (v) std::sscanf(reinterpret_cast<const char*>(v), "%d.%d", &major, &minor);
    return major * 10 + minor;
}

const char* executablePath() {
    // An empty buffer means not yet known, so a failed lookup is tried again on the next call.
    if (!g_exePath[0]) {
        std::error_code error;
        std::string exe = std::filesystem::read_symlink("/proc/self/exe", error).string();
        std::snprintf(g_exePath, sizeof g_exePath, "%s", error ? "" : exe.c_str());
    }
    return g_exePath;
}

// $XDG_CACHE_HOME/vtr (by default ~/.cache/vtr), made for the user alone; "" when it cannot be.
std::string privateCacheFolder() {
    namespace fs = std::filesystem;
    std::string base;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is ignored, as it would depend on the working directory.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || !home[0]) return {};
        base = std::string(home) + "/.cache";
    }
    const fs::path folder = fs::path(base) / "vtr";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !fs::is_directory(folder, error)) return {};
    // The mode is replaced rather than added to, so a folder that existed with wider access is
    // narrowed as well.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, error);
    return error ? std::string() : folder.string();
}

bool cgMode() {
    // A hook that is not installed means the ARB program files are in use.
    return VTR_HOOK_INSTALLED(rtHooks(), shaderMode) && rtHooks().shaderMode() != 0;
}

}  // namespace

void rtReloadShaderSets() {
    const RtHooks& h = rtHooks();
    // The old sets are deleted before new ones are made. Vertex programs are initialised only on a
    // card with the ARB or GLSL path.
    VTR_CALL_HOOK(h, shaderSetsDelete);
    VTR_CALL_HOOK(h, shaderInitFixedFunction);
    if ((rdr_caps.chip & (kRdrChipArbVp | kRdrChipGlsl)) && VTR_HOOK_INSTALLED(h, shaderInitVertexPrograms)) h.shaderInitVertexPrograms();
}

void rtReportUnsupported(const char* extension) {
    char text[256];
    std::snprintf(text, sizeof text, "Your card or driver doesn't support %s", extension);
    std::printf("%s\n", text);
}

void rtDetectGLCaps() {
    RdrCaps& c = rdr_caps;
    // The createbins setting silences the messages only; a missing extension is still recorded in
    // the flags.
    const bool quiet = *rtSettings().createbins != 0;
    bool missing = false;
    for (const char* essential : {"GL_ARB_multitexture", "GL_ARB_texture_compression"}) {
        if (has(essential)) continue;
        // Adding 3 skips "GL_", so the message names ARB_multitexture.
        if (!quiet) rtReportUnsupported(essential + 3);
        missing = true;
    }
    if (!gl().ActiveTextureARB || !gl().ClientActiveTextureARB) missing = true;

    // Detection can run again: the path bits start from zero, and set() below clears bits as well
    // as setting them.
    c.rdrCapsFlags &= ~kRdrCapsCleared;
    c.chip = 0;
    const GLubyte* vendorText = gl().GetString ? gl().GetString(GL_VENDOR) : nullptr;
    const char* vendor = vendorText ? reinterpret_cast<const char*>(vendorText) : "";
    c.isAti = std::strstr(vendor, "ATI Technologies Inc.") != nullptr;
    c.isNvidia = std::strstr(vendor, "NVIDIA Corporation") != nullptr;
    if (c.isAti) {
        if (has("GL_ATI_fragment_shader")) c.chip |= kRdrChipR200;
        // This extension marks the card as R300, which includes the R200 bit, so tests for the
        // older path still succeed.
        if (has("GL_ARB_depth_texture")) c.chip |= kRdrChipR300 | kRdrChipR200;
        if (has("GL_ATI_texture_compression_3dc")) c.chip |= kRdrChipR430;
    } else if (c.isNvidia && has("GL_NV_register_combiners") && has("GL_NV_vertex_program")) {
        c.chip |= kRdrChipNv1x;
        if (has("GL_NV_register_combiners2")) c.chip |= kRdrChipNv2x;
        if (has("GL_NV_vertex_program2")) c.chip |= kRdrChipNv3x;
        if (has("GL_NV_vertex_program3")) c.chip |= kRdrChipNv4x;
    }
    if (has("GL_ARB_shading_language_100") && has("GL_ARB_shader_objects") && has("GL_ARB_fragment_shader") &&
        has("GL_ARB_vertex_shader"))
        c.chip |= kRdrChipGlsl;
    if (has("GL_EXT_texture_compression_rgtc") || has("GL_EXT_texture_compression_latc")) c.chip |= kRdrChipDx10Class;
    if (has("GL_ARB_vertex_program")) {
        c.chip |= kRdrChipArbVp;
        if (has("GL_ARB_fragment_program")) c.chip |= kRdrChipArbFp;
    }
    // No translation layer runs here, so the GeForce FX rule always applies to such a card.
    if (c.isNvidia && (c.chip & kRdrChipArbFp) && !(c.chip & kRdrChipNv4x)) {
        std::printf("Disabling ARBFP on GeForce FX (5XXX) because of poor performance\n");
        c.chip &= ~(kRdrChipArbFp | kRdrChipGlsl);
    }
    // The fallback path, chosen only when none of the listed fragment paths is left. It therefore
    // has to come after the rule above.
    if (!(c.chip & (kRdrChipArbFp | kRdrChipR200 | kRdrChipNv1x | kRdrChipNv2x)) && has("GL_ARB_texture_env_combine"))
        c.chip |= kRdrChipTexEnvCombine;

    // Writes the user setting itself, so later code needs to test only novbos.
    if (!has("GL_ARB_vertex_buffer_object")) *rtSettings().novbos = 1;
    // Off-screen targets here are frame-buffer objects: the window system's pbuffers are not used.
    *rtSettings().noPBuffers = 1;

    const int version = glVersion();
    auto set = [&](uint32_t bit, bool on) {
        if (on) c.rdrCapsFlags |= bit;
        else c.rdrCapsFlags &= ~bit;
    };
    set(kRdrCapsNonPow2, has("GL_ARB_texture_non_power_of_two") || (c.isAti && version >= 20));
    set(kRdrCapsNonPow2Targets, (c.rdrCapsFlags & kRdrCapsNonPow2) || (version >= 20 && has("GL_ARB_texture_rectangle")));
    set(kRdrCapsTexRect, has("GL_ARB_texture_rectangle"));
    set(kRdrCapsPBuffer, false);
    set(kRdrCapsFbo, has("GL_EXT_framebuffer_object"));
    set(kRdrCapsFloatTargets, has("GL_ARB_texture_float") && has("GL_ARB_color_buffer_float"));
    set(kRdrCapsShaderTexLod, (c.isNvidia && has("GL_NV_vertex_program3")) || (c.isAti && has("GL_ATI_shader_texture_lod")));
    set(kRdrCapsRenderTexture, false);
    set(kRdrCapsBlendMinMax, has("GL_EXT_blend_minmax") && has("GL_EXT_blend_subtract"));
    set(kRdrCapsPBufferMultisample, false);
    set(kRdrCapsFboMultisample, has("GL_EXT_framebuffer_multisample"));
    set(kRdrCapsFboBlit, has("GL_EXT_framebuffer_blit"));
    set(kRdrCapsAnisotropy, has("GL_EXT_texture_filter_anisotropic"));
    set(kRdrCapsPackedDepthStencil, has("GL_EXT_packed_depth_stencil"));
    set(kRdrCapsOcclusionQuery, has("GL_ARB_occlusion_query"));
    set(kRdrCapsShadow, has("GL_ARB_shadow"));
    set(kRdrCapsNvFragmentProgram2, has("GL_NV_fragment_program2"));
    set(kRdrCapsDirectStateAccess, has("GL_EXT_direct_state_access"));

    // Also sets the number of blend units in rdr_caps, and turns a failed query, 0, into one unit.
    rdrSetMaxTexUnits(getInt(GL_MAX_TEXTURE_IMAGE_UNITS_ARB));
    // At least two coordinate sets are reported, even when the query returns 0.
    c.numTexCoords = std::max(getInt(GL_MAX_TEXTURE_COORDS_ARB), 2);
    c.maxTexSize = getInt(GL_MAX_TEXTURE_SIZE);
    // Zeroed first so that, without ARB fragment programs, no limits from an earlier detection
    // remain.
    c.maxFpLocalParams = c.maxFpEnvParams = c.maxFpNativeAttribs = c.maxFpNativeInstructions =
        c.maxFpNativeTemporaries = 0;
    if ((c.chip & kRdrChipArbFp) && gl().GetProgramivARB) {
        auto limit = [](GLenum what) {
            GLint v = 0;
            gl().GetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, what, &v);
            return int(v);
        };
        c.maxFpLocalParams = limit(GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB);
        c.maxFpEnvParams = limit(GL_MAX_PROGRAM_ENV_PARAMETERS_ARB);
        c.maxFpNativeAttribs = limit(GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB);
        c.maxFpNativeInstructions = limit(GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB);
        c.maxFpNativeTemporaries = limit(GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB);
    }
    // 1 means no anisotropic filtering, and it stays when the extension is absent.
    c.maxAnisotropy = 1;
    if (c.rdrCapsFlags & kRdrCapsAnisotropy) {
        GLfloat a = 1.0f;
        if (gl().GetFloatv) gl().GetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &a);
        c.maxAnisotropy = int(a);
    }
    c.pbufferSamples = 1;
    c.fboSamples = 1;
    // Depends on the multisample flag set above. The minimum of 1 stands for a target without
    // multisampling.
    if (c.rdrCapsFlags & kRdrCapsFboMultisample) c.fboSamples = std::max(getInt(GL_MAX_SAMPLES_EXT), 1);
    set(kRdrCapsMissingEssential, missing);
}

void rdrSetMaxTexUnits(int units) {
    // Both limits are kept together here, so change the unit count through this function; there
    // are never more blend units than texture units.
    rdr_caps.numTexUnits = std::clamp(units, 1, kRdrMaxTexUnits);
    rdr_caps.numBlendUnits = std::min(rdr_caps.numTexUnits, kRdrMaxBlendUnits);
}

const char* rtRenderPathName(uint32_t chip) {
    for (const NamedBit& row : kPathNames)
        if (chip & row.bit) return row.name;
    return nullptr;
}

const char* rtRenderFeatureName(uint32_t features) {
    for (const NamedBit& row : kFeatureNames)
        if (features & row.bit) return row.name;
    return nullptr;
}

// Needs a current context and a filled rdr_caps, whose unit count limits the texture matrices
// reset here.
void rtDefaultGLState() {
    const PlatGlApi& api = gl();
    api.ClearColor(0, 0, 0, 0);
    WCW_LoadProjectionIdentity();
    // The cached projection stays the identity.
    api.Frustum(-4, 4, -2.7042250633239746, 2.7042250633239746, 4, 4096);
    WCW_LoadColorMatrixIdentity();
    for (int unit = 0; unit < 2 && unit < rdr_caps.numTexUnits; ++unit) WCW_LoadTextureMatrixIdentity(unit);
    WCW_LoadModelViewIdentity();
    api.CullFace(GL_BACK);
    // Clockwise triangles count as front faces, the reverse of OpenGL's default; with back faces
    // culled, counter-clockwise ones vanish.
    api.FrontFace(GL_CW);
    api.Enable(GL_CULL_FACE);
    api.DepthFunc(GL_LEQUAL);
    api.Enable(GL_DEPTH_TEST);
    api.ShadeModel(GL_SMOOTH);
    WCW_BlendFunc(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    WCW_EnableBlend();
    WCW_SetBlendBase(GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA);
    api.Enable(GL_ALPHA_TEST);
    // Drops only fragments whose alpha is exactly 0.
    api.AlphaFunc(GL_GREATER, 0);
    WCW_EnableFog(1);
    // OpenGL assumes rows aligned to 4 bytes by default. A row of 5 RGB pixels is 15 bytes and
    // would be read as 16, skewing the image.
    api.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    WCW_EnableTexTarget(0, GL_TEXTURE_2D);
    api.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    WCW_Color4ub(255, 255, 255, 255);
    api.Enable(GL_LIGHT0);
    api.Enable(GL_LIGHT1);
    // Lets the current colour drive the lit material, so vertex colours still count with lighting
    // on.
    api.Enable(GL_COLOR_MATERIAL);
}

void rtDefaultGLStateCmd(void*) {
    rtDefaultGLState();
}

void rtInit(void*) {
    // The queries that follow need a current context, and the info file is written once the
    // capabilities are known.
    rtInitGLContext();
    rtDetectGLCaps();
    rtWriteGLInfoFile();  // a folder that cannot be written only loses the file
    VTR_CALL_HOOK(rtHooks(), cgfxStartup);
}

// ---- Shader files

void rtReloadShaderFile(const char* name) {
    const RtHooks& h = rtHooks();
    if (name && name[0]) {
        // Files with unrelated extensions leave here without a reload, so an editor's backup copy
        // does not trigger one.
        if (endsWith(name, ".bak")) return;
        if (cgMode()) {
            if (!endsWith(name, ".cg") && !endsWith(name, ".cgh") && !endsWith(name, ".cgfx")) return;
        } else if (!endsWith(name, ".fp") && !endsWith(name, ".fph") && !endsWith(name, ".vp")) {
            return;
        }
        // Reached only in Cg mode, since the other mode has already turned .cgh files away.
        if (endsWith(name, ".cgh") && VTR_HOOK_INSTALLED(h, shaderCacheRebuild)) h.shaderCacheRebuild();
        fileWaitForExclusiveAccess(name);
        std::printf("ERRORLOG FILERELOAD: %s\n", name);
        // Stored before the sets are rebuilt, so the name is already in place for the code run by
        // the reload.
        std::snprintf(g_reloadedFile, sizeof g_reloadedFile, "%s", name);
        if (endsWith(name, ".cgfx") && VTR_HOOK_INSTALLED(h, cgfxReloadEffect)) h.cgfxReloadEffect(name);
    } else {
        g_reloadedFile[0] = '\0';
    }
    // Whichever file changed, all the sets are rebuilt; a null or empty name comes straight here.
    rtReloadShaderSets();
}

void rtReloadShaderFileCmd(void* payload) {
    rtReloadShaderFile(static_cast<const char*>(payload));
}

void rtReloadShadersCmd(void*) {
    // Does nothing unless bit 0 of the renderer state is set.
    if (!(*rtSettings().rendererState & 1)) return;
    g_reloadedFile[0] = '\0';
    rtReloadShaderSets();
}

void rtSetShaderPath(const char* path) {
    if (!path || !path[0]) {
        g_shaderPath[0] = '\0';
        return;
    }
    std::string folder;
    // A path starting with a dot is relative to the program's folder, not to the working
    // directory.
    if (path[0] == '.') {
        const char* rest = path;
        if ((rest[0] == '.' && (rest[1] == '/' || rest[1] == '\\'))) rest += 2;
        int up = 0;
        // Counts the leading ".." steps only; one further inside the path stays in the text.
        while (rest[0] == '.' && rest[1] == '.' && (rest[2] == '/' || rest[2] == '\\' || rest[2] == '\0')) {
            ++up;
            rest += rest[2] ? 3 : 2;
        }
        std::string exe = executablePath();
        for (char& ch : exe)
            if (ch == '\\') ch = '/';
        // The file name goes, then one folder for each "..".
        for (int i = 0; i <= up; ++i) {
            std::size_t slash = exe.find_last_of('/');
            exe = slash == std::string::npos ? std::string() : exe.substr(0, slash);
        }
        folder = exe + "/" + rest;
    } else {
        folder = path;
    }
    for (char& ch : folder)
        if (ch == '\\') ch = '/';
    std::snprintf(g_shaderPath, kPathSize, "%s", folder.c_str());
    // The hook receives the folder before the closing slash is added.
    VTR_CALL_HOOK(rtHooks(), addShaderFolder, g_shaderPath);
    rtEnsureTrailingChar(g_shaderPath, kPathSize, '/');
}

void rtSetShaderPathCmd(void* payload) {
    rtSetShaderPath(static_cast<const char*>(payload));
}

// A folder set by rtSetShaderPath wins; otherwise the user's cache folder is used, and created if
// need be.
const char* rtShaderFolder() {
    if (g_shaderPath[0]) return g_shaderPath;
    return rtShaderUserFolder();
}

const char* rtShaderOverrideFolder() {
    return g_shaderPath;
}

const char* rtShaderUserFolder() {
    if (!g_cacheFolderMade) {
        // Set before the attempt, so a failure leaves the empty name in place for later calls.
        g_cacheFolderMade = true;
        std::snprintf(g_cacheFolder, sizeof g_cacheFolder, "%s", privateCacheFolder().c_str());
        rtEnsureTrailingChar(g_cacheFolder, kPathSize, '/');
    }
    return g_cacheFolder;
}

const char* rtReloadedShaderFile() {
    return g_reloadedFile;
}

void rtClearReloadedShaderFile() {
    g_reloadedFile[0] = '\0';
}

// Kind 1 is a vertex program; any other value counts as a fragment program. In Cg mode *out is not
// written.
void rtGenProgramName(int kind, uint32_t* out) {
    if (cgMode()) {
        // The Cg layer makes its programs itself; the name stays for it to fill.
        if (kind == 1) rdr_caps.cgVertexProgramExists = true;
        else rdr_caps.cgFragmentProgramExists = true;
        return;
    }
    gl().GenProgramsARB(1, out);
    if (kind == 1) rdr_caps.vertexProgramExists = true;
    else rdr_caps.fragmentProgramExists = true;
}

int rtEnsureTrailingChar(char* text, int capacity, char c) {
    int length = int(std::strlen(text));
    // Empty text stays empty: adding a slash would turn "no folder" into the root folder.
    if (length == 0) return 0;
    char& last = text[length - 1];
    if (last == '\\' || last == '/') {
        // An existing slash of either kind is replaced, so passing '\0' strips it.
        last = c;
    } else if (length < capacity - 2 && c != '\0') {
        text[length] = c;
        text[length + 1] = '\0';
    }
    return length;
}

void rtSetExecutablePath(const char* path) {
    // A null path empties the buffer, which makes the next use ask the system again.
    std::snprintf(g_exePath, sizeof g_exePath, "%s", path ? path : "");
}

// The executable path survives the reset.
void rtCapsReset() {
    rdr_caps = RdrCaps{};
    g_cacheFolder[0] = g_shaderPath[0] = g_reloadedFile[0] = '\0';
    g_cacheFolderMade = false;
}
