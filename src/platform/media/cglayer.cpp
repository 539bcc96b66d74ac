// The Cg program layer: ARB assembly under the preprocessor, loaded and bound through the GL
// call table.
#include "platform/media/cglayer.h"

#include "platform/media/cgpre.h"
#include "platform/media/glapi.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

// Turns program text into ARB assembly and carries it to the GL. A context holds the include texts
// and the latest listing. Creating a program runs the text through the preprocessor, checks the
// result, and reads the declared parameters out of the final assembly. No GL call is made until
// the program is loaded, and binding is refused until a load has succeeded. Failures go through
// one process-wide error code and callback, with details in the context's listing for compiles and
// in a shared string for loads.
struct CgContext {
    std::string listing;
    std::map<std::string, std::string> includes;
    CgIncludeCallback includeCallback = nullptr;
};

struct CgProgram {
    // Not owned; destroying the program leaves the context alone.
    CgContext* context = nullptr;
    int profile = 0;
    std::string compiled;
    std::vector<CgParameter> parameters;
    // Stays 0 until the first load generates a GL object, so a nonzero name alone does not mean
    // the last load succeeded.
    GLuint name = 0;
    bool loaded = false;
};

namespace {

int g_lastError = kCgNoError;
CgErrorCallback g_errorCallback = nullptr;
std::string g_glError;

// The code is stored before the callback runs, so a callback that calls cgGetError reads this
// error and also clears it.
void raise(int error) {
    g_lastError = error;
    if (g_errorCallback) g_errorCallback(error);
}

GLenum targetOf(int profile) {
    return cgIsVertexProfile(profile) ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
}

bool includeFromContext(void* user, const char* name, std::string* text) {
    CgContext* context = static_cast<CgContext*>(user);
    // One leading slash is dropped, as it is at registration, so "/fx/a.cg" and "fx/a.cg" share
    // the key "fx/a.cg".
    std::string key = name[0] == '/' ? name + 1 : name;
    auto it = context->includes.find(key);
    if (it == context->includes.end() && context->includeCallback) {
        // The callback returns nothing; it answers by registering a text, hence the second lookup.
        // It receives the name as written, slash included.
        context->includeCallback(context, name);
        it = context->includes.find(key);
    }
    if (it == context->includes.end()) return false;
    *text = it->second;
    return true;
}

std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    std::size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// The env/local parameters from PARAM declarations and the samplers from "#sampler" lines.
std::vector<CgParameter> readParameters(const std::string& text) {
    std::vector<CgParameter> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = trim(text.substr(pos, end - pos));
        // For a last line without a newline, end is the text size, so this steps past it and ends
        // the loop.
        pos = end + 1;
        if (line.rfind("#sampler", 0) == 0) {
            char name[64] = "";
            int unit = -1;
            // The 63 leaves room for the terminator in name[64]. Both fields must be read, so a
            // line without a unit adds nothing.
            if (std::sscanf(line.c_str() + 8, " %63s %d", name, &unit) == 2 && unit >= 0)
                out.push_back({name, 2, unit});
            continue;
        }
        if (line.rfind("PARAM", 0) != 0) continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = trim(line.substr(5, eq - 5));
        // Array declarations are skipped: only names without a bracket can be looked up later.
        if (name.empty() || name.find('[') != std::string::npos) continue;
        std::string value = trim(line.substr(eq + 1));
        int space = -1;
        if (value.rfind("program.env[", 0) == 0) space = 0;
        else if (value.rfind("program.local[", 0) == 0) space = 1;
        if (space < 0) continue;
        // 12 and 14 are the lengths of the two prefixes, so atoi starts at the index. "PARAM scale
        // = program.local[3];" gives the name "scale", space 1 and index 3.
        int index = std::atoi(value.c_str() + (space == 0 ? 12 : 14));
        if (index >= 0) out.push_back({name, space, index});
    }
    return out;
}

// One more than the highest program.local index the text names.
int localParamsUsed(const std::string& text) {
    int used = 0;
    const char* key = "program.local[";
    // For "program.local[4..7]" first is 4 and last is 7, so used becomes 8; a later
    // "program.local[2]" leaves it at 8.
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const char* p = text.c_str() + at + std::strlen(key);
        long first = std::strtol(p, nullptr, 10);
        long last = first;
        // The dots count only when they come before the closing bracket; otherwise a range further
        // down the text would be taken for this one's.
        if (const char* dots = std::strstr(p, ".."); dots && dots < std::strchr(p, ']'))
            last = std::strtol(dots + 2, nullptr, 10);
        long top = first > last ? first : last;
        // The upper bound keeps the conversion to int and the added 1 from overflowing.
        if (top >= 0 && top < 1 << 20 && int(top) + 1 > used) used = int(top) + 1;
    }
    return used;
}

}  // namespace

CgContext* cgCreateContext() {
    return new CgContext();
}

void cgDestroyContext(CgContext* context) {
    delete context;
}

void cgSetErrorCallback(CgErrorCallback callback) {
    g_errorCallback = callback;
}

// Successful calls do not reset the code, so an older error stays until someone reads it. Read
// once beforehand to tell a new failure from an old one.
int cgGetError() {
    int e = g_lastError;
    g_lastError = kCgNoError;
    return e;
}

void cgRaiseError(int error) {
    raise(error);
}

const char* cgGetErrorString(int error) {
    switch (error) {
        case kCgNoError: return "CG_NO_ERROR";
        case kCgCompilerError: return "The compile returned an error.";
        case kCgUnknownProfileError: return "The profile is not supported.";
        case kCgProgramLoadError: return "The program could not load.";
        case kCgInvalidProgramError: return "Invalid program handle.";
        case kCgInvalidParameterError: return "Invalid parameter handle.";
        default: return "Unknown error.";
    }
}

// The pointer goes into the context's own string: copy the text if it must outlive the next
// compile, the next cgSetLastListing or the context.
const char* cgGetLastListing(CgContext* context) {
    return context ? context->listing.c_str() : "";
}

void cgSetLastListing(CgContext* context, const char* text) {
    if (context) context->listing = text ? text : "";
}

void cgSetCompilerIncludeCallback(CgContext* context, CgIncludeCallback callback) {
    context->includeCallback = callback;
}

// Registering a name again replaces its text. A null text still registers the name, so later
// lookups succeed without asking the callback.
void cgSetCompilerIncludeString(CgContext* context, const char* name, const char* text) {
    if (!name) return;
    context->includes[name[0] == '/' ? name + 1 : name] = text ? text : "";
}

void cgResetCompilerIncludes(CgContext* context) {
    context->includes.clear();
}

bool cgContextIncludeText(CgContext* context, const char* name, std::string* text) {
    return context && name && includeFromContext(context, name, text);
}

int cgGLGetLatestProfile(int profileClass) {
    const PlatGlApi& gl = platGl();
    // With no extension query in the call table, both classes come back as unknown.
    auto has = [&](const char* name) { return gl.extensionSupported && gl.extensionSupported(name); };
    if (profileClass == kCgProfileClassVertex)
        return has("GL_ARB_vertex_program") ? kCgProfileArbVp1 : kCgProfileUnknown;
    if (profileClass == kCgProfileClassFragment)
        return has("GL_ARB_fragment_program") ? kCgProfileArbFp1 : kCgProfileUnknown;
    return kCgProfileUnknown;
}

bool cgIsVertexProfile(int profile) {
    return profile == kCgProfileArbVp1;
}

CgProgram* cgCreateProgram(CgContext* context, int sourceKind, const char* text, int profile,
                           const char* entry, const char* const* args) {
    (void)entry;  // assembly has a single entry
    if (!context || !text) {
        raise(kCgInvalidProgramError);
        return nullptr;
    }
    // Cleared up front, so whatever the listing holds afterwards belongs to this compile.
    context->listing.clear();
    if (profile != kCgProfileArbVp1 && profile != kCgProfileArbFp1) {
        context->listing = std::string("error: profile ") + std::to_string(profile) + " is not supported\n";
        raise(kCgUnknownProfileError);
        return nullptr;
    }
    std::string compiled;
    // Object text skips the preprocessor, the options, the header check and the local parameter
    // limit; only the profile has been checked.
    if (sourceKind == kCgObject) {
        compiled = text;
    } else {
        CgPreprocessInput in;
        in.text = text;
        in.name = "program";
        in.include = &includeFromContext;
        in.user = context;
        bool posinv = false;
        int maxLocal = 0;
        for (int i = 0; args && args[i]; ++i) {
            const char* a = args[i];
            if (std::strncmp(a, "-D", 2) == 0 && a[2]) {
                // "-DSIZE=4" defines SIZE as "4"; "-DBLUR_HOR" has no '=' and gets an empty value.
                const char* eq = std::strchr(a + 2, '=');
                if (eq) in.defines.emplace_back(std::string(a + 2, eq), std::string(eq + 1));
                else in.defines.emplace_back(a + 2, "");
            } else if (std::strncmp(a, "-I", 2) == 0 && a[2]) {
                in.includeDirs.emplace_back(a + 2);
            } else if (std::strcmp(a, "-posinv") == 0) {
                posinv = true;
            } else if (std::strcmp(a, "-profileopts") == 0 && args[i + 1]) {
                // Consumes the value, so the loop does not read it as an option of its own.
                ++i;
                // A comma-separated list: "MaxInstructions=2048,MaxLocalParams=1024,...".
                for (const char* o = args[i]; o; o = std::strchr(o, ',') ? std::strchr(o, ',') + 1 : nullptr)
                    if (std::strncmp(o, "MaxLocalParams=", 15) == 0) maxLocal = std::atoi(o + 15);
            }
        }
        std::string error;
        if (!cgPreprocess(in, &compiled, &error)) {
            context->listing = error + "\n";
            raise(kCgCompilerError);
            return nullptr;
        }
        std::size_t start = compiled.find_first_not_of(" \t\r\n");
        const char* header = profile == kCgProfileArbVp1 ? "!!ARBvp1.0" : "!!ARBfp1.0";
        // Both headers are 10 characters long, which this compare and the insertion below rely on.
        if (start == std::string::npos || compiled.compare(start, 10, header) != 0) {
            context->listing = std::string("program(1) : error: the program does not begin with ") + header + "\n";
            raise(kCgCompilerError);
            return nullptr;
        }
        // Must come before the insertion: only with leading blanks gone does offset 10 fall right
        // after the header, where the OPTION line goes.
        compiled.erase(0, start);
        if (posinv && profile == kCgProfileArbVp1) compiled.insert(10, "\nOPTION ARB_position_invariant;");
        int used = localParamsUsed(compiled);
        // Without a positive MaxLocalParams there is no limit. With a limit of 4, a text naming
        // program.local[4..7] uses 8 and fails.
        if (maxLocal > 0 && used > maxLocal) {
            context->listing = "program : error: " + std::to_string(used) + " local parameters used, the profile allows " +
                               std::to_string(maxLocal) + "\n";
            raise(kCgCompilerError);
            return nullptr;
        }
    }
    CgProgram* program = new CgProgram();
    program->context = context;
    program->profile = profile;
    program->compiled = std::move(compiled);
    // Read from the program's own copy, since the local string has just been moved from.
    program->parameters = readParameters(program->compiled);
    return program;
}

void cgDestroyProgram(CgProgram* program) {
    if (!program) return;
    // A program that was never loaded has name 0 and needs no GL call; otherwise the GL context
    // that owns the name should be current.
    if (program->name && platGl().DeleteProgramsARB) platGl().DeleteProgramsARB(1, &program->name);
    delete program;
}

const char* cgGetProgramString(CgProgram* program, int which) {
    if (!program || which != kCgCompiledProgram) return "";
    return program->compiled.c_str();
}

// The match is exact, and the first of several equal names wins. The pointer is good until the
// program is destroyed, as the list does not change after creation.
const CgParameter* cgGetNamedParameter(const CgProgram* program, const char* name) {
    if (!program || !name) return nullptr;
    for (const CgParameter& p : program->parameters)
        if (p.name == name) return &p;
    return nullptr;
}

bool cgGLLoadProgram(CgProgram* program) {
    const PlatGlApi& gl = platGl();
    g_glError.clear();
    if (!program || !gl.GenProgramsARB || !gl.ProgramStringARB) {
        raise(kCgProgramLoadError);
        return false;
    }
    // A repeated load reuses the same GL object and replaces its string.
    if (!program->name) gl.GenProgramsARB(1, &program->name);
    GLenum target = targetOf(program->profile);
    // Drains errors left by earlier GL calls; otherwise one of them would be blamed on this
    // program.
    while (gl.GetError && gl.GetError() != GL_NO_ERROR) {
    }
    // ProgramStringARB acts on the bound program, so the bind comes first. The program stays bound
    // to its target after the load.
    gl.BindProgramARB(target, program->name);
    gl.ProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(program->compiled.size()),
                        program->compiled.c_str());
    GLenum error = gl.GetError ? gl.GetError() : GL_NO_ERROR;
    // -1 is the GL's value for no error position. It also stands when GetIntegerv is absent,
    // leaving the decision to GetError.
    GLint position = -1;
    if (gl.GetIntegerv) gl.GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
    if (error == GL_NO_ERROR && position == -1) {
        program->loaded = true;
        return true;
    }
    const GLubyte* text = gl.GetString ? gl.GetString(GL_PROGRAM_ERROR_STRING_ARB) : nullptr;
    g_glError = cgNormalizeProgramError(reinterpret_cast<const char*>(text));
    // After a failed reload the name is still nonzero, so this flag is what makes cgGLBindProgram
    // refuse the program.
    program->loaded = false;
    raise(kCgProgramLoadError);
    return false;
}

bool cgGLIsProgramLoaded(const CgProgram* program) {
    return program && program->loaded;
}

// Binding does not enable the target; cgGLEnableProfile does that separately.
void cgGLBindProgram(CgProgram* program) {
    if (!program || !program->loaded) {
        raise(kCgInvalidProgramError);
        return;
    }
    platGl().BindProgramARB(targetOf(program->profile), program->name);
}

// Other profile numbers are ignored without raising an error.
void cgGLEnableProfile(int profile) {
    if (profile == kCgProfileArbVp1 || profile == kCgProfileArbFp1) platGl().Enable(targetOf(profile));
}

void cgGLDisableProfile(int profile) {
    if (profile == kCgProfileArbVp1 || profile == kCgProfileArbFp1) platGl().Disable(targetOf(profile));
}

// Each load clears or rewrites this string, so copy it before loading another program.
const char* cgGLProgramErrorString() {
    return g_glError.c_str();
}

std::string cgNormalizeProgramError(const char* text) {
    std::string s = text ? text : "";
    // Mesa writes "line 3, char 7: error: ..."; reports read "line %d, column %d".
    for (std::size_t at = s.find(", char "); at != std::string::npos; at = s.find(", char ", at + 1))
        s.replace(at, 7, ", column ");
    return s;
}
