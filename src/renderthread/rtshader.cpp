// The shader manager: defines, the assembly preprocessors, path roots, the compiled-program
// cache, program loads with their failure reports, and the shared Cg context's program table.
#include "renderthread/rtshader.h"

#include "file/file.h"
#include "net/crypt.h"
#include "platform/media/cglayer.h"
#include "platform/media/glapi.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtcgfx.h"
#include "renderthread/wcw.h"
#include "system/error.h"
#include "system/osutil.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>
#include <strings.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// shaderAddDefines cuts longer words to this length before the duplicate test, so two words that
// agree in their first 127 characters become one define.
constexpr int kDefineNameMax = 127;
// Conditional blocks nest by recursion; a hostile file must not run the stack out.
constexpr int kIfDefMaxDepth = 256;

// One #macro block. Parameters are matched to call arguments by position; the body keeps CR LF
// between its lines but not after the last, so a one-line body expands in place inside a line.
struct ShaderMacro {
    std::string name;
    std::vector<std::string> params;
    std::string body;
};

struct NamedBit {
    uint32_t bit;
    const char* name;
};

// The names serve twice: as conditions the assembly #ifdef can test and as -D arguments for Cg
// compiles. Renaming one changes what both kinds of shader source see, and also the cache file
// names of Cg programs, since the arguments are hashed.
constexpr NamedBit kChipNames[] = {
    {kRdrChipTexEnvCombine, "TEX_ENV_COMBINE"}, {kRdrChipNv1x, "NV1X"}, {kRdrChipNv2x, "NV2X"},
    {kRdrChipNv3x, "NV3X"}, {kRdrChipNv4x, "NV4X"}, {kRdrChipR200, "R200"}, {kRdrChipR300, "R300"},
    {kRdrChipR430, "R430"}, {kRdrChipArbVp, "ARBVP"}, {kRdrChipArbFp, "ARBFP"}, {kRdrChipGlsl, "GLSL"},
    {kRdrChipDx10Class, "DX10_CLASS"},
};

// extra holds further compiler arguments separated by tabs, or null for none.
struct ProfileRow {
    const char* name;
    int profile;
    const char* extra;
};

// The name column goes into the PROFILE= build hint, which is part of the hashed build text, so
// changing a name makes existing cache entries unreachable. A profile not listed here compiles
// without hints and without extra arguments.
constexpr ProfileRow kProfiles[] = {
    {"fp30", 6149, "-DPROFILE_FP30"},    {"vp30", 6148, "-DPROFILE_VP30"},
    {"fp40", 6151, "-DPROFILE_FP40"},    {"vp40", 7001, "-DPROFILE_VP40"},
    {"gpu_fp", 7010, "-DPROFILE_NV8_GPU_FP"}, {"gpu_vp", 7011, "-DPROFILE_NV8_GPU_VP"},
    {"glslf", 7008, nullptr},            {"glslv", 7007, nullptr},
    {"arbfp1", 7000, nullptr},           {"arbvp1", 6150, nullptr},
};

// Indexed by shader mode, then 0 for fragment and 1 for vertex. Mode 1 gives 7000 and 6150, which
// kProfiles names arbfp1 and arbvp1; mode 0 gives no profile for either kind.
constexpr int kDefaultProfiles[6][2] = {{0, 0}, {7000, 6150}, {7008, 7007}, {6149, 6148}, {6151, 7001}, {7010, 7011}};

// All mutable state of the module except the file reader. The defines and macros belong to the
// load being prepared, while the context, slots and profiles live until shutdown. No lock guards
// any of it.
struct State {
    std::vector<std::string> defines;
    std::vector<ShaderMacro> macros;
    // Copy of the defines, taken by resetPreprocess just before it clears them, so a failure found
    // later by the GL can still list them.
    std::string definesReport;
    RtShaderOptions options;
    // Used by rtFeaturesAllowed and rtFeaturesEnabled as long as the options do not point at
    // outside variables.
    uint32_t ownAllowed = 0, ownEnabled = 0;
    int shaderMode = 0;
    CgContext* context = nullptr;
    // The latest error the Cg callback delivered, held until rtCgTakeError collects it; a second
    // error before that replaces the first.
    int cgError = 0;
    // True only while cached object code is being loaded, so that its listing is not reported as
    // new warnings.
    bool warningsSuppressed = false;
    // Entries 0 and 1 are placeholders that cgSlot refuses to hand out; real programs start at
    // index 2. Each entry owns its program.
    std::vector<CgProgramSlot> slots;
    int nextSequence[2] = {0, 0};
    // Index 0 or 1 is the program kind. The enabled profile mirrors what was last switched on in
    // the GL and lets cgSetWantedProfile leave out repeated enable calls.
    int wantedProfile[2] = {0, 0}, enabledProfile[2] = {0, 0};
    // Slot last bound per kind, -1 when the next bind must reach the GL.
    int boundSlot[2] = {-1, -1};
};

// Never destroyed: the programs it holds are GL objects that outlive no context, so they are
// freed by the render thread's shutdown, not by a destructor at exit.
State& st() {
    static State& s = *new State;
    return s;
}

const PlatGlApi& gl() {
    return platGl();
}

bool equalsNoCase(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

bool startsWithNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

void printColored(int color, const std::string& text) {
    consoleSetColor(kConsoleKeepColor, color);
    std::fputs(text.c_str(), stdout);
    consoleSetColor(kConsoleKeepColor, kConsoleGrey);
    std::fflush(stdout);
}

// The array ends at a null pointer. A null array gives an empty string, which cgBindSlot relies on
// when it reports without arguments.
std::string joinArgs(const char* const* args) {
    std::string out;
    for (int i = 0; args && args[i]; ++i) out += std::string(args[i]) + " ";
    return out;
}

// Runs inside Cg calls, so it only prints and stores the code; cgReportResult turns the stored
// code into a full report after the call has returned.
void cgErrorKeeper(int error) {
    st().cgError = error;
    std::printf("%s\n", cgGetErrorString(error));
}

// One line of text (CR and LF both end a line); advances pos past its line break.
std::string nextLine(const std::string& text, std::size_t* pos) {
    std::size_t end = text.find_first_of("\r\n", *pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(*pos, end - *pos);
    *pos = end;
    // CR followed by LF counts as one break, and a blank line is returned as an empty string. For
    // "a\r\nb" the first call returns "a" and moves pos from 0 to 3. Keeping blank lines is what
    // keeps line counts right in the failure report.
    if (*pos < text.size() && text[*pos] == '\r') ++*pos;
    if (*pos < text.size() && text[*pos] == '\n') ++*pos;
    return line;
}

// A directive line: its word and the text after it; false for any other line.
bool directiveOf(const std::string& line, std::string* word, std::string* rest) {
    // Blanks are allowed before and after the '#': "  # ifdef  A B" gives the word "ifdef" and the
    // rest "A B". Trailing blanks stay in the rest.
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return false;
    i = line.find_first_not_of(" \t", i + 1);
    // A lone '#' still counts as a directive, with an empty word, so callers treat it as an
    // unknown one and pass it on.
    if (i == std::string::npos) {
        *word = *rest = "";
        return true;
    }
    std::size_t j = line.find_first_of(" \t", i);
    if (j == std::string::npos) j = line.size();
    *word = line.substr(i, j - i);
    std::size_t k = line.find_first_not_of(" \t", j);
    *rest = k == std::string::npos ? std::string() : line.substr(k);
    return true;
}

// Tries the fixed words, then the chip bits, the current defines, the debug defines and last the
// feature mask. The comparisons with names ignore case.
bool nameTrue(const std::string& name) {
    // listTrue produces empty pieces between doubled separators and at the end of a list; they
    // must not make a condition true.
    if (name.empty()) return false;
    if (equalsNoCase(name, "true") || name == "1") return true;
    for (const NamedBit& b : kChipNames)
        if ((rdr_caps.chip & b.bit) && equalsNoCase(name, b.name)) return true;
    if (shaderHasDefine(name.c_str())) return true;
    std::istringstream debug(shaderDebugDefines());
    for (std::string d; debug >> d;)
        if (equalsNoCase(name, d.c_str())) return true;
    // This name follows the feature mask, so assembly programs can test it without anyone adding
    // it as a define; loadProgramCG adds it explicitly for Cg.
    return equalsNoCase(name, "NO_FPRENDER") && !(rtFeaturesEnabled() & kRtFeatureFpRender);
}

// True when at least one name is true, so blanks and '|' both mean "or". "NV3X|NV4X" is tested as
// characters 0 to 3, then 5 to 8; pos then becomes 10, past the size of 9, and the loop ends.
bool listTrue(const std::string& names) {
    std::size_t pos = 0;
    while (pos <= names.size()) {
        std::size_t end = names.find_first_of(" \t|", pos);
        if (end == std::string::npos) end = names.size();
        if (nameTrue(names.substr(pos, end - pos))) return true;
        pos = end + 1;
    }
    return false;
}

// One cursor is shared by all recursion levels: a nested call moves pos past its own #endif and
// the outer level goes on from there. Setting stop ends every level after an error.
struct IfCursor {
    std::string* text;
    std::size_t pos;
    const char* path;
    bool stop;
};

// Mode 0 keeps lines, 1 skips while looking for a true branch, 2 skips up to the #endif because a
// branch was already taken or the enclosing block is off. Skipped lines are turned into comments
// rather than removed, so the text keeps its length and its line numbers.
void ifDefs(IfCursor& c, int mode, int depth) {
    if (depth > kIfDefMaxDepth) {
        errorFilenamef(c.path, "#ifdef blocks nested too deeply");
        c.stop = true;
        return;
    }
    std::string& text = *c.text;
    while (c.pos < text.size() && !c.stop) {
        std::size_t start = c.pos;
        std::string line = nextLine(text, &c.pos);
        std::string word, rest;
        if (!directiveOf(line, &word, &rest)) {
            // Overwriting the first character turns "MOV a, b;" into "#OV a, b;", a comment in ARB
            // assembly. An empty line is left alone, because its first character is the line break
            // and overwriting that would change the line count.
            if (mode != 0 && start < text.size() && text[start] != '\r' && text[start] != '\n') text[start] = '#';
            continue;
        }
        const char* w = word.c_str();
        if (equalsNoCase(word, "ifdef")) {
            // A block inside skipped text starts in mode 2, so none of its #else or #elif branches
            // can switch lines back on.
            ifDefs(c, mode == 0 ? (listTrue(rest) ? 0 : 1) : 2, depth + 1);
        } else if (equalsNoCase(word, "ifndef")) {
            ifDefs(c, mode == 0 ? (listTrue(rest) ? 1 : 0) : 2, depth + 1);
        } else if (equalsNoCase(word, "else")) {
            // With A false and B true, "#ifdef A" starts mode 1, "#elif B" changes it to 0, and
            // the "#else" after that changes it to 2. Mode 2 has no way out but the #endif.
            if (mode == 0) mode = 2;
            else if (mode == 1) mode = 0;
        } else if (!strcasecmp(w, "elseifdef") || !strcasecmp(w, "elifdef") || !strcasecmp(w, "elif") ||
                   !strcasecmp(w, "elseif")) {
            // The condition is evaluated only in mode 1; once a branch was taken, later conditions
            // do not matter.
            if (mode == 0) mode = 2;
            else if (mode == 1 && listTrue(rest)) mode = 0;
        } else if (equalsNoCase(word, "endif")) {
            // At depth 0 no block is open, so an #endif there is an error that stops the whole
            // pass.
            if (depth > 0) return;
            errorFilenamef(c.path, "#endif without matching #ifdef");
            c.stop = true;
            return;
        } else if (equalsNoCase(word, "define")) {
            if (mode == 0) {
                // Only the name is kept; text after it is dropped, since conditions test presence
                // alone. The define counts at once for the lines that follow.
                std::size_t end = rest.find_first_of(" \t");
                shaderAddDefine(rest.substr(0, end).c_str());
            }
        }
    }
}

// Tokens between "(" and the first ")" at or after from, split at ", \t()".
std::vector<std::string> splitList(const std::string& text, std::size_t from, std::size_t* after) {
    // For "(a, b) c" and from 0 the result is "a" and "b", with after at 6, just behind the
    // parenthesis. If the ")" is missing, the rest of the text counts as arguments and after is
    // the end of the text.
    std::vector<std::string> out;
    std::size_t open = text.find('(', from);
    if (open == std::string::npos) {
        *after = from;
        return out;
    }
    std::size_t close = text.find(')', open);
    if (close == std::string::npos) close = text.size();
    std::string inner = text.substr(open + 1, close - open - 1);
    std::size_t pos = 0;
    while (pos < inner.size()) {
        std::size_t s = inner.find_first_not_of(", \t()", pos);
        if (s == std::string::npos) break;
        std::size_t e = inner.find_first_of(", \t()", s);
        if (e == std::string::npos) e = inner.size();
        out.push_back(inner.substr(s, e - s));
        pos = e;
    }
    *after = close < text.size() ? close + 1 : text.size();
    return out;
}

bool identChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Replaces whole identifiers only: with word "a", neither "tab" nor "a1" changes. Inserted text is
// not searched again within the call.
std::string replaceWord(const std::string& text, const std::string& word, const std::string& with) {
    if (word.empty()) return text;
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, word.size(), word) == 0 && (i == 0 || !identChar(text[i - 1])) &&
            (i + word.size() >= text.size() || !identChar(text[i + word.size()]))) {
            out += with;
            i += word.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The first macro call of a line expanded; false when the line calls none.
bool expandLine(const std::string& line, std::string* out) {
    // Walks the line identifier by identifier and looks each one up among the macros. A macro name
    // without parentheses is expanded too, with no arguments.
    std::size_t i = 0;
    while (i < line.size()) {
        // Moves on unless this is the first character of an identifier, so a macro name inside a
        // longer word does not match.
        if (!identChar(line[i]) || (i > 0 && identChar(line[i - 1]))) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && identChar(line[j])) ++j;
        std::string word = line.substr(i, j - i);
        // The first macro stored under a name wins; a later one with the same name has no effect
        // until resetPreprocess clears the list.
        for (const ShaderMacro& m : st().macros) {
            if (m.name != word) continue;
            std::size_t after = j;
            std::vector<std::string> args = splitList(line, j, &after);
            std::string body = m.body;
            // Surplus arguments are dropped, and a parameter without an argument keeps its own
            // name in the expanded text.
            std::size_t n = std::min(args.size(), m.params.size());
            for (std::size_t k = 0; k < n; ++k) body = replaceWord(body, m.params[k], args[k]);
            *out = line.substr(0, i) + body + line.substr(after);
            return true;
        }
        i = j;
    }
    return false;
}

// When set, it replaces both the override folder and the game files in shaderReadFile. Reads of
// cache entries and header stamps go through readDisk and do not see it.
ShaderFileReader g_reader = nullptr;

bool fileExistsAt(const std::string& path) {
    std::error_code e;
    return fs::is_regular_file(path, e);
}

// Root 0 is the game's own file search and has no prefix, hence the empty text.
std::string rootText(int root) {
    if (root == 1) return rtShaderOverrideFolder();
    if (root == 2) return rtShaderUserFolder();
    return {};
}

std::string hexOf(const uint8_t digest[16]) {
    char hex[33];
    shaderDigestHex(digest, hex);
    return hex;
}

// No context is handed from call to call, so the three belong together in this order, with no
// other digest started in between.
void md5(const void* bytes, std::size_t length, uint8_t out[16]) {
    cryptMD5Init();
    cryptMD5Update(bytes, length);
    cryptMD5Final(out);
}

// False means the file could not be opened, and out is then untouched. An empty file is a success
// with an empty string.
bool readDisk(const std::string& path, std::string* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    std::ostringstream ss;
    ss << f.rdbuf();
    *out = ss.str();
    return true;
}

// Written beside, then renamed over: a reader never sees half an entry.
bool writeDisk(const std::string& path, const std::string& text) {
    std::error_code e;
    // A failure here is not checked, because opening the temporary file below then fails as well.
    fs::create_directories(fs::path(path).parent_path(), e);
    std::string temp = path + ".tmp";
    {
        // The inner block closes the stream before the rename that follows it.
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        if (!f) return false;
        f << text;
        if (!f.flush()) {
            fs::remove(temp, e);
            return false;
        }
    }
    fs::rename(temp, path, e);
    if (e) fs::remove(temp, e);
    return !e;
}

// The disk folders that hold the source "shaders/cgfx" tree.
std::vector<std::string> sourceCgfxFolders() {
    std::vector<std::string> out;
    // An override folder replaces the data folders completely. Its text is joined without a
    // separator, so it has to end in a slash.
    const char* root1 = rtShaderOverrideFolder();
    if (root1[0]) {
        out.push_back(std::string(root1) + "shaders/cgfx");
        return out;
    }
    for (int i = 0; fileDataDirAt(i); ++i) out.push_back(std::string(fileDataDirAt(i)) + "/shaders/cgfx");
    return out;
}

// Calls f with the disk path of each .cgh file and its path relative to the cgfx folder, with
// forward slashes; the stamp files in the cache are named by that relative path. Missing folders
// are passed over.
template <typename F>
void forEachHeader(F&& f) {
    for (const std::string& folder : sourceCgfxFolders()) {
        std::error_code e;
        if (!fs::is_directory(folder, e)) continue;
        // The walk uses the error_code forms throughout, so an unreadable folder ends the walk of
        // that tree instead of throwing.
        for (auto it = fs::recursive_directory_iterator(folder, e); !e && it != fs::recursive_directory_iterator();
             it.increment(e)) {
            if (!it->is_regular_file(e) || it->path().extension() != ".cgh") continue;
            f(it->path().string(), fs::relative(it->path(), folder, e).generic_string());
        }
    }
}

// An empty result means the header could not be read. The text must have the same form when
// written and when compared, since shaderCacheCheckHeaders compares whole files.
std::string stampText(const std::string& headerPath) {
    std::string bytes;
    if (!readDisk(headerPath, &bytes)) return {};
    uint8_t digest[16];
    md5(bytes.data(), bytes.size(), digest);
    return "CONTENT=" + hexOf(digest) + "\n";
}

void cgIncludeCallback(CgContext* context, const char* name) {
    // The leading slash is dropped for the file lookup only. The text is registered under the name
    // as Cg passed it, because that is the name the compiler is waiting for.
    const char* n = name[0] == '/' ? name + 1 : name;
    // The cgfx folder is tried before effects, and the first file found wins. If neither has it,
    // nothing is registered and the compiler reports the missing include itself.
    for (const char* format : {"shaders/cgfx/%s", "shaders/cgfx/effects/%s"}) {
        char path[1024];
        std::snprintf(path, sizeof path, format, n);
        std::string text;
        if (shaderReadFile(path, &text)) {
            cgSetCompilerIncludeString(context, name, text.c_str());
            return;
        }
    }
}

const char* profileName(int profile) {
    for (const ProfileRow& r : kProfiles)
        if (r.profile == profile) return r.name;
    return nullptr;
}

// Builds a program of n instructions: three MOVs plus n - 3 LRPs. For n = 5 the loop runs with k =
// 2 and 1, giving 2 LRPs and 5 instructions in all. Values of 3 or less give the three MOVs alone.
std::string syntheticFragmentProgram(int n) {
    static const char* kLines[] = {"LRP a.x, a.y, a, 1;", "LRP a.y, a.z, a, 1;", "LRP a.z, a.w, a, 1;",
                                   "LRP a.w, a.x, a, 1;"};
    std::string s = "!!ARBfp1.0\nPARAM const0 = program.env[0];\nTEMP a;\nMOV a, const0;\n";
    for (int k = n - 3; k >= 1; --k) s += std::string(kLines[k % 4]) + "\n";
    s += "MOV result.color.xyz, a;\nMOV result.color.w, 1;\nEND\n";
    return s;
}

// With the option on, every program is reported, unless a reloaded file is set; then only that
// file is, compared without its leading slash and without regard to case.
bool perfReportWanted(const char* path) {
    if (!*st().options.nvPerfShaders) return false;
    const char* reloaded = rtReloadedShaderFile();
    if (!reloaded[0]) return true;
    if (reloaded[0] == '/') ++reloaded;
    return strcasecmp(reloaded, path) == 0;
}

// The defines become part of the name so that variants of one source do not overwrite each other:
// "shaders/arb/foo.vp" with defines A and B gives "./shaders_processed/foo_A_B.vp".
std::string dumpFileName(const char* path) {
    std::string p = path;
    std::size_t slash = p.find_last_of('/');
    std::string base = slash == std::string::npos ? "/" + p : p.substr(slash);
    std::string ext;
    std::size_t dot = base.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        ext = base.substr(dot);
        base.erase(dot);
    }
    std::string out = "./shaders_processed" + base;
    for (const std::string& d : st().defines) out += "_" + d;
    return out + ext;
}

void writeDump(const char* path, const std::string& text) {
    std::string name = dumpFileName(path);
    std::error_code e;
    fs::permissions(name, fs::perms::owner_write, fs::perm_options::add, e);
    if (!writeDisk(name, text)) errorPrintf("Could not write %s", name.c_str());
}

// Creates and GL-loads a program from source or from cached object code. The caller owns the
// result; null means that the failure was already printed and the program destroyed.
CgProgram* cgLoadFromText(const char* name, int sourceKind, const char* text, int profile, const char* const* args) {
    CgContext* context = rtCgContext();
    // Emptied first, because cgReportResult treats any listing text as belonging to this compile.
    cgSetLastListing(context, "");
    CgProgram* program = cgCreateProgram(context, sourceKind, text, profile, "main", args);
    bool warned = false;
    if (cgReportResult(program, name, "compiling", args, &warned) != 0 || !program) {
        cgDestroyProgram(program);
        return nullptr;
    }
    if (*st().options.cgSaveShaderListing) {
        std::string listing = std::string("./") + (name[0] ? name : "<failed-compile>") + ".lst";
        writeDisk(listing, cgGetProgramString(program, kCgCompiledProgram));
    }
    if (!cgGLLoadProgram(program)) {
        cgReportResult(program, name, "loading", args, &warned);
        printColored(kConsoleBrightRed, std::string("[ARB]-") + cgGLProgramErrorString() + "\n");
        cgDestroyProgram(program);
        return nullptr;
    }
    return program;
}

}  // namespace

// The reference stays usable across rtShaderReset, which rebuilds the options in the same storage.
RtShaderOptions& rtShaderOptions() {
    return st().options;
}

// Joins up to three sources with blanks: the shader test, the debug channel and the free text.
// Test 2 with channel 2 gives "SPECULAR_ONLY DIFFUSE_ONLY". Test and channel values outside their
// tables add nothing.
std::string shaderDebugDefines() {
    static const char* kTests[] = {"NO_SPECULAR",   "SPECULAR_ONLY", "SPECULAR_GLOSS", "HIGH_QUALITY",  "TEXCOORDS0",
                                   "TEXCOORDS1",    "WHICH_SHADER",  "SHOWLIGHTING",   "SHOW_DOF",      "TEXCOORD_TEST",
                                   "SHOW_LIGHTMAP", "DIFFUSE_ONLY",  "BASE_TEXTURE_ONLY", "BLEND_TEXTURE_ONLY"};
    static const char* kChannels[] = {"SPECULAR_ONLY", "DIFFUSE_ONLY", "NORMALS_ONLY", "TANGENTS_ONLY",
                                      "BASE_TEXTURE_ONLY", "BLEND_TEXTURE_ONLY"};
    const RtShaderOptions& o = st().options;
    std::string out;
    if (*o.shaderTest >= 1 && *o.shaderTest <= 14) out += kTests[*o.shaderTest - 1];
    // Read once into a local, so the range check and the table index use the same value even if
    // another thread changes the channel meanwhile.
    int channel = o.debugChannel.load(std::memory_order_relaxed);
    if (channel >= 1 && channel <= 6) out += std::string(out.empty() ? "" : " ") + kChannels[channel - 1];
    if (!o.debugDefines.empty()) out += (out.empty() ? "" : " ") + o.debugDefines;
    return out;
}

// The choice between the outside variable and the module's own is made at each call, so a kept
// reference goes stale when the options are pointed elsewhere.
uint32_t& rtFeaturesAllowed() {
    return st().options.featuresAllowed ? *st().options.featuresAllowed : st().ownAllowed;
}

uint32_t& rtFeaturesEnabled() {
    return st().options.featuresEnabled ? *st().options.featuresEnabled : st().ownEnabled;
}

// ---- Defines

void shaderAddDefine(const char* name) {
    // Duplicates are found without regard to case, and the first spelling is the one that stays.
    if (!name || !name[0] || shaderHasDefine(name)) return;
    if (int(st().defines.size()) >= kShaderMaxDefines) {
        errorPrintf("Too many shader defines (%d): \"%s\" dropped", kShaderMaxDefines, name);
        return;
    }
    st().defines.emplace_back(name);
}

void shaderAddDefines(const char* text) {
    if (!text) return;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        if (word.size() > kDefineNameMax) word.resize(kDefineNameMax);
        shaderAddDefine(word.c_str());
    }
}

bool shaderHasDefine(const char* name) {
    for (const std::string& d : st().defines)
        if (equalsNoCase(d, name)) return true;
    return false;
}

// Ends the preparation of one program. The report copy has to be made before the list is cleared,
// and the macros go too, so that the next load starts with none of either.
void resetPreprocess() {
    State& s = st();
    s.definesReport.clear();
    for (std::size_t i = 0; i < s.defines.size(); ++i) s.definesReport += (i ? " " : "") + s.defines[i];
    s.defines.clear();
    s.macros.clear();
}

int shaderDefineCount() {
    return int(st().defines.size());
}

// The pointer belongs to the list and lasts only until the defines change; an index out of range
// gives null.
const char* shaderDefineAt(int index) {
    return index >= 0 && index < shaderDefineCount() ? st().defines[std::size_t(index)].c_str() : nullptr;
}

// ---- Assembly preprocessors

void shaderPreProcessIfDefs(std::string* text, const char* path) {
    IfCursor c{text, 0, path ? path : "", false};
    ifDefs(c, 0, 0);
}

// Collects #macro blocks, taking them out of the text, and expands calls in the lines after them.
// Macros go into the shared state, so they also serve later texts until resetPreprocess.
void shaderPreProcessMacros(std::string* text) {
    State& s = st();
    std::string out;
    // A text without macro blocks or calls is left byte for byte as it was; otherwise every line
    // break becomes CR LF.
    bool changed = false;
    ShaderMacro* current = nullptr;
    ShaderMacro building;
    std::size_t pos = 0;
    while (pos < text->size()) {
        std::string line = nextLine(*text, &pos);
        std::string word, rest;
        if (directiveOf(line, &word, &rest)) {
            // Inside a block another #macro line is taken as body text, so blocks do not nest.
            if (word == "macro" && !current) {
                building = ShaderMacro{};
                std::size_t end = rest.find_first_of(", \t()");
                building.name = rest.substr(0, end);
                std::size_t after = 0;
                if (end != std::string::npos) building.params = splitList(rest, end, &after);
                if (building.params.size() > std::size_t(kShaderMaxMacroParams)) building.params.resize(kShaderMaxMacroParams);
                current = &building;
                changed = true;
                continue;
            }
            if (word == "endmacro" && current) {
                // The line that receives the expansion gets its own CR LF, so the body's last one
                // would add a blank line.
                if (current->body.size() >= 2 && current->body.compare(current->body.size() - 2, 2, "\r\n") == 0)
                    current->body.resize(current->body.size() - 2);
                // A macro over the limit is reported and dropped; calls to it then stay in the
                // text unexpanded.
                if (int(s.macros.size()) < kShaderMaxMacros) s.macros.push_back(std::move(*current));
                else errorPrintf("Too many shader macros (%d)", kShaderMaxMacros);
                current = nullptr;
                continue;
            }
            // Other directives are kept, in bodies as well, so an #ifdef inside a macro is decided
            // by shaderPreProcessIfDefs after the expansion.
            if (current) current->body += line + "\r\n";
            else out += line + "\r\n";
            continue;
        }
        if (current) {
            current->body += line + "\r\n";
            continue;
        }
        std::string expanded;
        if (expandLine(line, &expanded)) {
            out += expanded + "\r\n";
            changed = true;
        } else {
            out += line + "\r\n";
        }
    }
    if (changed) *text = std::move(out);
}

// Replaces #include lines by the files' text in one pass; the text brought in is not scanned for
// further includes here. A text without an #include is left untouched.
void shaderPreProcessIncludes(const char* path, std::string* text, const char* folder) {
    std::string out;
    bool seen = false;
    std::size_t pos = 0;
    while (pos < text->size()) {
        std::string line = nextLine(*text, &pos);
        std::string word, rest;
        if (!directiveOf(line, &word, &rest)) {
            out += line + "\r\n";
            continue;
        }
        if (word != "include") {
            out += "#" + word + " " + rest + "\r\n";
            continue;
        }
        seen = true;
        std::string name = rest;
        if (!name.empty() && name[0] == '"') {
            std::size_t last = name.find_last_of('"');
            // For "lib.inc" in quotes, last is 8 and seven characters are taken from index 1. With
            // only an opening quote last is 0, and everything after it is the name.
            name = last > 0 ? name.substr(1, last - 1) : name.substr(1);
        }
        // A name with a slash or backslash is used as a full game path; a bare name is looked up
        // in the folder of the including program.
        std::string includePath =
            name.find_first_of("/\\") != std::string::npos ? name : std::string(folder ? folder : "") + "/" + name;
        std::string included;
        if (!shaderReadFile(includePath.c_str(), &included)) {
            errorFilenamef(path, "Include file not found: \"%s\"", includePath.c_str());
            // The line is dropped and the load goes on, so the failure normally shows again when
            // the GL compiles the incomplete text.
            continue;
        }
        out += included + "\r\n";
    }
    if (seen) *text = std::move(out);
}

// ---- Paths and files

int shaderResolvePath(const char* path, char* out, int size) {
    std::string formed;
    int root = 0;
    const char* root1 = rtShaderOverrideFolder();
    for (int r : {1, 0}) {
        if (r == 1 && !root1[0]) continue;
        root = r;
        formed = (r == 1 ? std::string(root1) : std::string()) + path;
        char last = formed.empty() ? '\0' : formed.back();
        // A folder path is accepted without an existence check, so it resolves to the override
        // folder whenever one is set.
        if (last == '/' || last == '\\') break;
        if (r == 1 ? fileExistsAt(formed) : fileExists(formed.c_str()) == 1) break;
    }
    std::string clean;
    for (char ch : formed) {
        // Backslashes become slashes and runs of slashes collapse to one: "a\b//c" comes out as
        // "a/b/c".
        if (ch == '\\') ch = '/';
        if (ch == '/' && !clean.empty() && clean.back() == '/') continue;
        clean += ch;
    }
    if (out && size > 0) std::snprintf(out, std::size_t(size), "%s", clean.c_str());
    return root;
}

void shaderSetFileReader(ShaderFileReader reader) {
    g_reader = reader;
}

bool shaderReadFile(const char* path, std::string* out) {
    if (g_reader) return g_reader(path, out);
    const char* root1 = rtShaderOverrideFolder();
    // With an override folder set there is no fallback to the game files: a file missing there is
    // a failed read.
    if (root1[0]) return readDisk(std::string(root1) + path, out);
    int length = 0;
    char* bytes = static_cast<char*>(fileAlloc(path, &length));
    if (!bytes) return false;
    // Copied by length, so zero bytes inside the file survive.
    out->assign(bytes, std::size_t(length));
    free(bytes);
    return true;
}

// Prints the digest as four little-endian words, so bytes 01 02 03 04 come out as "04030201",
// unlike the usual MD5 notation. Cache folders, file names and stamps all use this form; changing
// it would orphan existing entries.
void shaderDigestHex(const uint8_t digest[16], char out[33]) {
    uint32_t w[4];
    for (int i = 0; i < 4; ++i)
        w[i] = uint32_t(digest[i * 4]) | uint32_t(digest[i * 4 + 1]) << 8 | uint32_t(digest[i * 4 + 2]) << 16 |
               uint32_t(digest[i * 4 + 3]) << 24;
    std::snprintf(out, 33, "%08x%08x%08x%08x", w[0], w[1], w[2], w[3]);
}

// The cache sits in the user folder, in a subfolder named by a digest of the override root, so
// that sources from different roots do not share entries. Without a user folder the result is
// empty, which callers take as no cache.
std::string shaderCacheFolder() {
    std::string user = rtShaderUserFolder();
    if (user.empty()) return {};
    const char* root1 = rtShaderOverrideFolder();
    std::string root = root1[0] ? root1 : "";
    // Brings different spellings of one root to a single digest: "C:/Data/" and "c:\data" both end
    // up as "c:\data".
    for (char& ch : root) ch = ch == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(ch)));
    if (!root.empty() && root.back() == '\\') root.pop_back();
    if (root.empty()) root = "_EMPTY_STRING_";
    uint8_t digest[16];
    md5(root.data(), root.size(), digest);
    return user + "shaders/" + hexOf(digest);
}

// "shaders/cgfx/water.cg" becomes "water.cg." plus the build digest, inside the cache folder.
// Every change of arguments or hints therefore leads to another file. An empty result switches
// caching off for that program.
std::string shaderCacheFileName(const char* path, const uint8_t buildDigest[16]) {
    std::string folder = shaderCacheFolder();
    if (folder.empty()) return {};
    std::string p = path;
    for (char& ch : p)
        if (ch == '\\') ch = '/';
    if (startsWithNoCase(p.c_str(), "shaders/cgfx/")) p.erase(0, 13);
    // A program path is game data: nothing in it may leave the cache folder.
    if (!fileIsSafeGamePath(p.c_str())) return {};
    return folder + "/" + p + "." + hexOf(buildDigest);
}

// A cache entry's source digest covers the program file but not the headers it includes. The
// headers are therefore compared with their stamps here, and one mismatch discards the whole
// cache, because nothing records which programs use which header.
void shaderCacheCheckHeaders() {
    if (!*st().options.shaderCache) return;
    std::string folder = shaderCacheFolder();
    if (folder.empty()) return;
    bool stale = false;
    forEachHeader([&](const std::string& disk, const std::string& relative) {
        std::string want = stampText(disk);
        std::string have;
        std::error_code e;
        if (want.empty() || fs::file_size(disk, e) == 0 || !readDisk(folder + "/" + relative + ".txt", &have) ||
            have != want)
            stale = true;
    });
    if (stale) shaderCacheRebuild();
}

// Deletes the cached programs, then writes a stamp for each readable header, so that the next
// shaderCacheCheckHeaders has current values to compare with.
void shaderCacheRebuild() {
    std::string folder = shaderCacheFolder();
    if (folder.empty()) return;
    std::error_code e;
    if (fs::is_directory(folder, e)) {
        // Paths are collected first and removed afterwards, so the directory is not altered while
        // it is being walked. The ".cg" test also matches ".cgh.txt" stamps, which the second half
        // writes again.
        std::vector<fs::path> doomed;
        for (auto it = fs::recursive_directory_iterator(folder, e); !e && it != fs::recursive_directory_iterator();
             it.increment(e))
            if (it->is_regular_file(e) && it->path().filename().string().find(".cg") != std::string::npos)
                doomed.push_back(it->path());
        for (const fs::path& p : doomed) fs::remove(p, e);
    }
    forEachHeader([&](const std::string& disk, const std::string& relative) {
        std::string stamp = stampText(disk);
        if (!stamp.empty()) writeDisk(folder + "/" + relative + ".txt", stamp);
    });
}

// ---- Loads

std::string shaderProgramErrorString() {
    const GLubyte* text = gl().GetString ? gl().GetString(GL_PROGRAM_ERROR_STRING_ARB) : nullptr;
    return cgNormalizeProgramError(reinterpret_cast<const char*>(text));
}

// The meaning of slot depends on the flag: for Cg it is an index into the slot table, for assembly
// it is the GL program name itself.
bool loadProgram(int slot, int profile, int kind, const char* path, int flags) {
    if (flags & kShaderLoadCg) return loadProgramCG(flags, path, kind, profile, slot);
    uint32_t target = kind == kShaderKindVertex ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
    return loadProgramARB(kind, path, target, uint32_t(slot));
}

// Order matters: includes come first so that macros from included files are known, then macros,
// then conditionals, which may stand in expanded bodies. True is also returned when
// shaderReportFailure decides to tolerate the error.
bool loadProgramARB(int kind, const char* path, uint32_t target, uint32_t slot) {
    bool perf = perfReportWanted(path);
    std::string text;
    // The instruction test replaces every fragment program by a generated one, and the file is not
    // read at all.
    if (st().options.perfTestInstructions && kind == kShaderKindFragment) {
        text = syntheticFragmentProgram(st().options.perfTestInstructions);
    } else {
        if (!shaderReadFile(path, &text)) {
            errorPrintf("Error loading %s", path);
            shaderReportFailure(path, "", kind, int(slot), 1);
            return false;
        }
        std::string folder = path;
        std::size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
        shaderPreProcessIncludes(path, &text, folder.c_str());
        shaderPreProcessMacros(&text);
    }
    shaderPreProcessIfDefs(&text, path);
    // Must come before resetPreprocess, because the dump's file name is built from the current
    // defines.
    if (*st().options.writeProcessedShaders || perf) writeDump(path, text);
    resetPreprocess();
    // Clears errors left by earlier GL calls; otherwise the check after the upload would blame
    // this program for them.
    while (gl().GetError() != GL_NO_ERROR) {
    }
    gl().BindProgramARB(target, slot);
    gl().ProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.c_str());
    GLenum error = gl().GetError();
    if (error != GL_NO_ERROR) {
        // The same text gets a second try, and only the result of that try counts.
        gl().ProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.c_str());
        error = gl().GetError();
    }
    if (perf) {
        std::string line;
        if (kind == kShaderKindVertex) line = dumpFileName(path) + "\r\n";
        line += "     ";
        const struct {
            GLenum what;
            const char* label;
        } kStats[] = {{GL_PROGRAM_INSTRUCTIONS_ARB, "Ins"},        {GL_PROGRAM_NATIVE_INSTRUCTIONS_ARB, "NatIns"},
                      {GL_PROGRAM_TEMPORARIES_ARB, "ProgTemp"},    {GL_PROGRAM_NATIVE_TEMPORARIES_ARB, "NatTemp"},
                      {GL_PROGRAM_ALU_INSTRUCTIONS_ARB, "ALU"},    {GL_PROGRAM_NATIVE_ALU_INSTRUCTIONS_ARB, "NatALU"},
                      {GL_PROGRAM_NATIVE_TEX_INSTRUCTIONS_ARB, "NatTEX"}};
        for (const auto& s : kStats) {
            GLint v = 0;
            gl().GetProgramivARB(target, s.what, &v);
            line += std::string(s.label) + ":" + std::to_string(v) + " ";
        }
        OutputDebugStringf("%s\r\n", line.c_str());
    }
    if (error == GL_NO_ERROR) return true;
    return shaderReportFailure(path, text.c_str(), kind, int(slot), int(error)) == 0;
}

// Returns 0 when the caller should treat the load as successful, otherwise the error it was given.
// In the second case the report is printed and a replacement error program is loaded into the same
// slot.
int shaderReportFailure(const char* path, const char* text, int kind, int slot, int error) {
    GLint position = -1;
    if (error == GL_INVALID_ENUM && gl().GetIntegerv) gl().GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    // An enum error the program text did not cause (position -1) leaves the program loaded.
    if (error == GL_INVALID_ENUM && kind == kShaderKindFragment && position == -1) return 0;
    // Stops the recursion: if an error program itself fails, trying to load it again would come
    // back here without end.
    if (startsWithNoCase(path, "shaders/arb/error.") || startsWithNoCase(path, "shaders/cgfx/error")) return 0;
    std::string report = std::string("Shader Compilation failure in ") + path + "\r\n";
    if (st().definesReport.size()) report += "Defines: '" + st().definesReport + "'\n";
    // An error of -1 marks a failed Cg load, whose message comes from the Cg runtime instead of
    // from the GL string.
    std::string glText = error == -1 ? std::string(cgGLProgramErrorString()) : shaderProgramErrorString();
    if (!glText.empty()) {
        report += glText;
        // Drivers that end their text without a line break get one.
        if ((rdr_caps.chip & 0x100) || glText.back() != '\n') report += "\r\n";
        int line = 0, column = 0;
        const char* at = std::strstr(glText.c_str(), "line ");
        if (at && std::sscanf(at, "line %d, column %d", &line, &column) == 2 && line >= 1) {
            std::string source = text ? text : "";
            std::size_t pos = 0;
            std::string l;
            for (int n = 1; n <= line && pos <= source.size(); ++n) {
                // The text ends before the line the driver named, so an empty line is shown
                // instead of the last one.
                if (pos == source.size() && n < line) {
                    l.clear();
                    break;
                }
                l = nextLine(source, &pos);
            }
            if (l.size() > 1023) l.resize(1023);
            // The column comes from driver text; the clamp keeps the number of spaces below
            // positive and bounded.
            column = std::clamp(column, 0, 1023);
            report += l + "\r\n" + std::string(std::size_t(column + 1), ' ') + " ^\r\n";
        }
    }
    printColored(kConsoleBrightRed, report);
    if (rtShaderMode() != 0) {
        // Profile 0 lets loadProgramCG choose the default profile for the current shader mode.
        loadProgramCG(kShaderLoadCg, kind == kShaderKindVertex ? "shaders/cgfx/errorvp.cg" : "shaders/cgfx/errorfp.cg", kind,
                      0, slot);
    } else if (kind == kShaderKindVertex) {
        loadProgramARB(kind, "shaders/arb/error.vp", GL_VERTEX_PROGRAM_ARB, uint32_t(slot));
    } else {
        loadProgramARB(kind, "shaders/arb/error.fp", GL_FRAGMENT_PROGRAM_ARB, uint32_t(slot));
    }
    return error;
}

// Builds the argument list, hashes it together with the hints to name the cache entry, obtains a
// loaded program, and only then replaces what the slot holds. On a failed compile it returns
// false, although an error program may have been put into the slot.
bool loadProgramCG(int flags, const char* path, int kind, int profile, int slot) {
    State& s = st();
    bool perf = perfReportWanted(path);
    CgBuildInfo info;
    info.handle = uint32_t(slot);
    if (profile == 0) profile = shaderDefaultProfile(s.shaderMode, kind);
    std::string normalized = path;
    for (char& ch : normalized)
        if (ch == '\\') ch = '/';
    std::size_t slash = normalized.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : normalized.substr(0, slash);
    int root = shaderResolvePath(path, nullptr, 0);

    auto arg = [&](const std::string& text) {
        // The last element is kept for the terminating null; arguments beyond that are dropped.
        // The args pointers refer to the strings in argStore, so those must not change while info
        // is in use.
        if (info.argCount >= int(std::size(info.args)) - 1) return;
        info.argStore[info.argCount] = text;
        info.args[info.argCount] = info.argStore[info.argCount].c_str();
        ++info.argCount;
    };
    arg("-I" + rootText(root) + folder);
    arg("-O3");
    arg("-fastprecision");
    // Added as ordinary defines, and before the loop that turns defines into -D arguments, so a
    // caller who has already set the name does not produce it twice.
    if (s.options.dxt5nmNormalMaps) shaderAddDefine("DXT5NM_NORMAL_MAPS");
    if (!(rtFeaturesEnabled() & kRtFeatureFpRender)) shaderAddDefine("NO_FPRENDER");
    for (const std::string& d : s.defines) arg("-D" + d);
    // Going by bit instead of by table row gives a fixed order. The order matters because the
    // arguments are hashed into the cache file name.
    for (int bit = 0; bit < 32; ++bit)
        for (const NamedBit& b : kChipNames)
            if (b.bit == (1u << bit) && (rdr_caps.chip & b.bit)) arg(std::string("-D") + b.name);
    {
        std::istringstream debug(shaderDebugDefines());
        for (std::string d; debug >> d;) arg("-D" + d);
    }
    // For this profile -posinv makes the program's position match the fixed-function transform, so
    // both kinds of pass produce equal depth. Loads flagged as skinned go without it.
    if (kind == kShaderKindVertex && profile == kCgProfileArbVp1 && !(flags & kShaderLoadSkinned)) arg("-posinv");
    if (const char* name = profileName(profile)) {
        // The slot number becomes part of the hashed build text, so the same source loaded into
        // another slot has its own cache entry.
        info.hints[0] = "HANDLE=" + std::to_string(slot);
        info.hints[1] = std::string("PROFILE=") + name;
        info.hintCount = 2;
        for (const ProfileRow& r : kProfiles) {
            if (r.profile != profile || !r.extra) continue;
            std::string extra = r.extra;
            std::size_t p = 0;
            while (p <= extra.size()) {
                std::size_t e = extra.find('\t', p);
                if (e == std::string::npos) e = extra.size();
                if (e > p) arg(extra.substr(p, e - p));
                p = e + 1;
            }
        }
    }
    if (kind == kShaderKindFragment && profile == kCgProfileArbFp1 && rdr_caps.maxFpLocalParams) {
        // -profileopts takes the argument after it as its value, so these two must stay next to
        // each other.
        arg("-profileopts");
        arg("MaxLocalParams=" + std::to_string(rdr_caps.maxFpLocalParams));
    }
    // cgCreateProgram and joinArgs both find the end of the list by this null.
    info.args[info.argCount] = nullptr;

    std::string build;
    if (info.hintCount) {
        build += "======= BUILD HINTS =======\n";
        for (int i = 0; i < info.hintCount; ++i) build += info.hints[i] + "\n";
    }
    if (info.argCount) {
        build += "==== CGC COMPILE FLAGS ====\n";
        for (int i = 0; i < info.argCount; ++i) build += std::string(info.args[i]) + "\n";
    }
    info.buildTextLength = build.size() < sizeof info.buildText ? int(build.size()) : 0;
    std::snprintf(info.buildText, sizeof info.buildText, "%s", info.buildTextLength ? build.c_str() : "");
    md5(info.buildText, std::size_t(info.buildTextLength), info.buildDigest);
    info.cachePath = shaderCacheFileName(path, info.buildDigest);

    std::string compiled;
    CgProgram* program = cgPrepareAndCacheProgramHdl(path, kind, profile, &info, &compiled);
    if (!program) {
        // Discards an error still pending from this failure, so that it is not charged to the
        // error program loaded next.
        rtCgTakeError();
        std::string source;
        shaderReadFile(path, &source);
        // The GL's line numbers count the compiled text when the compile itself succeeded.
        shaderReportFailure(path, compiled.empty() ? source.c_str() : compiled.c_str(), kind, slot, -1);
        return false;
    }
    if (*s.options.writeProcessedShaders || perf) writeDump(path, compiled);
    resetPreprocess();
    CgProgramSlot* entry = cgSlot(slot);
    // Slots 0 and 1 and indexes past the table have no entry. The program then has no owner and
    // must be destroyed here.
    if (!entry) {
        cgDestroyProgram(program);
        return false;
    }
    if (entry->program && entry->program != program) cgDestroyProgram(entry->program);
    entry->program = program;
    std::snprintf(entry->name, sizeof entry->name, "%s", normalized.substr(slash == std::string::npos ? 0 : slash + 1).c_str());
    entry->kind = kind;
    entry->profile = profile;
    // The slot now holds a different program under the same number; without this, cgBindSlot would
    // take it as already bound and skip the bind.
    if (s.boundSlot[kind] == slot) s.boundSlot[kind] = -1;
    return true;
}

// Returns a GL-loaded program, from the cache if the entry matches, otherwise by compiling.
// compiled receives the program text, and it stays filled when the compile worked but the GL load
// failed, which tells the caller which text the error lines refer to.
CgProgram* cgPrepareAndCacheProgramHdl(const char* path, int kind, int profile, CgBuildInfo* info,
                                       std::string* compiled) {
    compiled->clear();
    std::string p = path;
    std::size_t slash = p.find_last_of('/');
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    // Generated test programs bypass the cache in both directions.
    if (st().options.perfTestInstructions && kind == kShaderKindFragment) {
        std::string text = syntheticFragmentProgram(st().options.perfTestInstructions);
        CgProgram* program = cgLoadFromText(name.c_str(), kCgSource, text.c_str(), profile, info->args);
        if (program) *compiled = cgGetProgramString(program, kCgCompiledProgram);
        return program;
    }
    std::string source;
    if (!shaderReadFile(path, &source)) {
        errorPrintf("Error loading %s", path);
        return nullptr;
    }
    md5(source.data(), source.size(), info->sourceDigest);
    std::string hex = hexOf(info->sourceDigest);
    const std::string& cacheFile = info->cachePath;
    if (*st().options.shaderCache && !cacheFile.empty()) {
        std::string companion, cached;
        // The companion must begin with "CONTENT=" (8 characters) and the 32 digits of the current
        // source digest, so an edited source misses. The build flags need no comparison, since
        // they are already part of the file name.
        if (readDisk(cacheFile + ".txt", &companion) && companion.compare(0, 8 + hex.size(), "CONTENT=" + hex) == 0 &&
            readDisk(cacheFile, &cached)) {
            st().warningsSuppressed = true;
            CgProgram* program = cgLoadFromText(name.c_str(), kCgObject, cached.c_str(), profile, info->args);
            st().warningsSuppressed = false;
            if (program) {
                *compiled = cached;
                return program;
            }
            // A damaged entry costs a compile; the compile below writes it anew.
            rtCgTakeError();
        }
    }
    CgContext* context = rtCgContext();
    cgSetLastListing(context, "");
    CgProgram* program = cgCreateProgram(context, kCgSource, source.c_str(), profile, "main", info->args);
    bool warned = false;
    if (cgReportResult(program, name.c_str(), "compiling", info->args, &warned) != 0 || !program) {
        cgDestroyProgram(program);
        return nullptr;
    }
    *compiled = cgGetProgramString(program, kCgCompiledProgram);
    // The shaderCache option governs reading only; entries are written in either case. The build
    // text after the digest in the companion is not compared when it is read.
    if (!cacheFile.empty()) {
        // A cache that cannot be written is no failure: the next start compiles again.
        if (writeDisk(cacheFile, *compiled))
            writeDisk(cacheFile + ".txt", "CONTENT=" + hex + "\n" + std::string(info->buildText));
    }
    if (!cgGLLoadProgram(program)) {
        cgReportResult(program, name.c_str(), "loading", info->args, &warned);
        printColored(kConsoleBrightRed, std::string("[ARB]-") + cgGLProgramErrorString() + "\n");
        cgDestroyProgram(program);
        return nullptr;
    }
    return program;
}

// ---- The Cg context and its program table

CgContext* rtCgContext() {
    // Created at first use and kept until rt_cgfxShutdown; a call after that creates a new context
    // with both callbacks set again.
    State& s = st();
    if (!s.context) {
        s.context = cgCreateContext();
        cgSetErrorCallback(&cgErrorKeeper);
        cgSetCompilerIncludeCallback(s.context, &cgIncludeCallback);
    }
    return s.context;
}

// Clears both the stored code and Cg's own pending error, so each error is reported at most once.
int rtCgTakeError() {
    int e = st().cgError;
    st().cgError = 0;
    cgGetError();
    return e;
}

// Call it directly after the Cg action it describes, because it consumes the pending error and
// reads the last listing. It returns 5 for an error and 0 otherwise; warnings do not count as
// failure.
int cgReportResult(CgProgram* program, const char* name, const char* action, const char* const* args, bool* warned) {
    (void)program;
    State& s = st();
    const char* listing = cgGetLastListing(rtCgContext());
    int error = rtCgTakeError();
    if (error) {
        printColored(kConsoleBrightRed, std::string("Error ") + action + " CgFX Shader " + name + ": " +
                                            cgGetErrorString(error) + "\nOptions: " + joinArgs(args) + "\n" + listing);
        return 5;
    }
    // No error but a non-empty listing means that the compiler left warnings.
    if (listing[0] && !s.warningsSuppressed) {
        if (*s.options.shaderInitLogging)
            printColored(kConsoleYellow, std::string("Cg/CgFX Shader ") + name + " generated warnings:\nOptions: " +
                                             joinArgs(args) + "\n" + listing);
        else
            printColored(kConsoleYellow, std::string("Cg/CgFX Shader ") + name +
                                             " generated warnings.\n  Run with \"shader_init_logging 1\" for more info.\n");
        if (warned) *warned = true;
    } else if (*s.options.shaderInitLogging) {
        std::printf("Compiled Cg/CgFX Shader '%s' %s\n", name, joinArgs(args).c_str());
    }
    return 0;
}

// Chip bits for program types that Cg offers no profile for are removed here, before programs are
// loaded according to them. Returns 5 if an error arose since the first line cleared the old ones.
int rt_cgfxStartup() {
    rtCgTakeError();
    rtCgContext();
    int fragment = cgGLGetLatestProfile(kCgProfileClassFragment);
    int vertex = cgGLGetLatestProfile(kCgProfileClassVertex);
    if (fragment == kCgProfileUnknown && (rdr_caps.chip & kRdrChipArbFp)) {
        std::printf("Removing ARBFP since cg doesn't support arbfp1 profile\n");
        rdr_caps.chip &= ~kRdrChipArbFp;
    }
    if (vertex == kCgProfileUnknown && (rdr_caps.chip & (kRdrChipArbVp | kRdrChipArbFp))) {
        std::printf("Removing ARBVP since cg doesn't support arbvp1 profile on this card\n");
        // Without a vertex profile the assignment drops every other chip bit as well, fragment
        // programs included, leaving texture-environment rendering alone.
        rdr_caps.chip = kRdrChipTexEnvCombine;
    }
    cgSlotsReset();
    return st().cgError ? 5 : 0;
}

// Effects and programs are freed before the context they were created in, and the GL context must
// still be current at that point.
void rt_cgfxShutdown() {
    State& s = st();
    cgfxDestroyAll();
    cgSlotsFreeAll();
    s.slots.clear();
    if (s.context) cgDestroyContext(s.context);
    s.context = nullptr;
    cgSetErrorCallback(nullptr);
}

// Hands out count consecutive indexes and returns the first. On a fresh table a call for 3 returns
// 2 and fills entries 2 to 4. Growth can move the table, so pointers from cgSlot must not be kept
// across this call.
int cgSlotsAllocate(int kind, int count) {
    State& s = st();
    if (s.slots.size() < 2) s.slots.resize(2, CgProgramSlot{nullptr, "", 0, 0, -1});
    int first = int(s.slots.size());
    // Grown in steps of 32 entries, zero-filled.
    std::size_t want = s.slots.size() + std::size_t(count);
    // Rounds up to a multiple of 32: a wanted size of 5 reserves 32 entries, 33 reserves 64.
    if (want > s.slots.capacity()) s.slots.reserve((want + 31) / 32 * 32);
    for (int i = 0; i < count; ++i) s.slots.push_back(CgProgramSlot{nullptr, "", kind, 0, s.nextSequence[kind & 1]++});
    return first;
}

CgProgramSlot* cgSlot(int index) {
    State& s = st();
    if (index < 2 || index >= int(s.slots.size())) return nullptr;
    return &s.slots[std::size_t(index)];
}

// Destroys the programs but keeps the entries, so slot indexes stay in range and simply have no
// program.
void cgSlotsFreeAll() {
    State& s = st();
    for (CgProgramSlot& e : s.slots) {
        cgDestroyProgram(e.program);
        e.program = nullptr;
        e.sequence = -1;
    }
    s.boundSlot[0] = s.boundSlot[1] = -1;
}

// Goes further than cgSlotsFreeAll: the entries go too and sequences restart at 0, so indexes
// handed out earlier are no longer valid.
void cgSlotsReset() {
    State& s = st();
    cgSlotsFreeAll();
    s.slots.assign(2, CgProgramSlot{nullptr, "", 0, 0, -1});
    s.nextSequence[0] = s.nextSequence[1] = 0;
}

// The old profile is disabled before the new one is enabled, and profile 0 leaves the kind
// disabled. The GL is called only when the enabled profile really changes.
void cgSetWantedProfile(int kind, int profile) {
    State& s = st();
    s.wantedProfile[kind & 1] = profile;
    if (s.enabledProfile[kind & 1] != profile) {
        if (s.enabledProfile[kind & 1]) cgGLDisableProfile(s.enabledProfile[kind & 1]);
        if (profile) cgGLEnableProfile(profile);
        s.enabledProfile[kind & 1] = profile;
    }
}

// An empty or reserved slot binds nothing but still applies the wanted profile. A filled slot sets
// the wanted profile to its own first, since a program works only with its profile enabled.
void cgBindSlot(int kind, int slot) {
    State& s = st();
    kind &= 1;
    if (slot == 0) slot = 1;
    CgProgramSlot* entry = cgSlot(slot);
    if (entry && entry->program) s.wantedProfile[kind] = entry->profile;
    cgSetWantedProfile(kind, s.wantedProfile[kind]);
    // Skips the redundant bind. This relies on boundSlot being set to -1 whenever a slot's program
    // is replaced or freed.
    if (s.boundSlot[kind] == slot && s.enabledProfile[kind]) return;
    if (!entry || !entry->program) return;
    bool warned = false;
    if (!cgGLIsProgramLoaded(entry->program) && !cgGLLoadProgram(entry->program)) {
        cgReportResult(entry->program, "Combination Shader", "loading", nullptr, &warned);
        return;
    }
    cgGLBindProgram(entry->program);
    cgReportResult(entry->program, entry->name, "binding", nullptr, &warned);
    s.boundSlot[kind] = slot;
}

void shaderClearReloaded() {
    rtClearReloadedShaderFile();
}

int rtShaderMode() {
    return st().shaderMode;
}

void rtSetShaderModeValue(int mode) {
    st().shaderMode = mode;
}

// Profile 0, meaning none, is returned for modes outside 0 to 5. Mode 3 with the vertex kind gives
// 6148, the vp30 row of kProfiles.
int shaderDefaultProfile(int mode, int kind) {
    if (mode < 0 || mode > 5) return 0;
    return kDefaultProfiles[mode][kind == kShaderKindVertex ? 1 : 0];
}

void rtShaderReset() {
    // Comes first, because freeing the programs still needs the slot table and the context.
    rt_cgfxShutdown();
    State& s = st();
    s.defines.clear();
    s.macros.clear();
    s.definesReport.clear();
    // Destroyed and constructed again in place, which restores every default while references from
    // rtShaderOptions keep pointing at the live object.
    s.options.~RtShaderOptions();
    new (&s.options) RtShaderOptions();
    s.ownAllowed = s.ownEnabled = 0;
    s.shaderMode = 0;
    s.cgError = 0;
    s.wantedProfile[0] = s.wantedProfile[1] = s.enabledProfile[0] = s.enabledProfile[1] = 0;
    g_reader = nullptr;
}
