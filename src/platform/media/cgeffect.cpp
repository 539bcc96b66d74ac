// Effects of the Cg layer: the text format, techniques and passes, pass programs and render states.
#include "platform/media/cgeffect.h"

#include "platform/media/cglayer.h"
#include "platform/media/glapi.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Turns an effect's text into techniques, passes and parameters, and applies a pass to OpenGL on
// request. cgCreateEffect parses the whole text but compiles nothing: cgGetPassProgram reads and
// compiles a pass's program on first use, whether for validation or for cgSetPassState. The
// parameter setters only store values in the effect, and the next cgSetPassState sends them, so
// they must be called before the pass is set. The effect owns everything parsed from its text, and
// the technique, pass and parameter pointers handed out last until cgDestroyEffect.
enum StateKind { kBool, kBlendFunc, kDepthFunc, kColorMask };

struct StateName {
    const char* name;
    StateKind kind;
    // Zero for DepthMask, which has its own GL call instead of Enable and Disable; cgSetPassState
    // tells it apart by this.
    GLenum cap;  // for kBool
};

// Names are matched exactly, including case. A new entry of an existing kind needs no parser
// change.
constexpr StateName kStates[] = {
    {"BlendEnable", kBool, GL_BLEND},         {"DepthTestEnable", kBool, GL_DEPTH_TEST},
    {"CullFaceEnable", kBool, GL_CULL_FACE},  {"AlphaTestEnable", kBool, GL_ALPHA_TEST},
    {"DepthMask", kBool, 0},                  {"BlendFunc", kBlendFunc, 0},
    {"DepthFunc", kDepthFunc, 0},             {"ColorMask", kColorMask, 0},
};

struct Named {
    const char* name;
    GLenum value;
};

constexpr Named kBlendFactors[] = {
    {"Zero", GL_ZERO}, {"One", GL_ONE}, {"SrcColor", GL_SRC_COLOR}, {"OneMinusSrcColor", GL_ONE_MINUS_SRC_COLOR},
    {"SrcAlpha", GL_SRC_ALPHA}, {"OneMinusSrcAlpha", GL_ONE_MINUS_SRC_ALPHA}, {"DstAlpha", GL_DST_ALPHA},
    {"OneMinusDstAlpha", GL_ONE_MINUS_DST_ALPHA}, {"DstColor", GL_DST_COLOR},
    {"OneMinusDstColor", GL_ONE_MINUS_DST_COLOR},
};

constexpr Named kDepthFuncs[] = {
    {"Never", GL_NEVER}, {"Less", GL_LESS}, {"LEqual", GL_LEQUAL}, {"Equal", GL_EQUAL},
    {"Greater", GL_GREATER}, {"NotEqual", GL_NOTEQUAL}, {"GEqual", GL_GEQUAL}, {"Always", GL_ALWAYS},
};

// One parsed setting; the kind decides which fields count. BlendFunc uses a and b, DepthFunc only
// a, a boolean only flags[0], and ColorMask all four flags in red, green, blue, alpha order.
struct State {
    const StateName* which;
    GLenum a = 0, b = 0;
    bool flags[4] = {};
};

// The file and options come from the effect text, while the name is supplied later by the caller.
// A null program means not compiled yet while tried is false, and failed once it is true.
struct PassProgram {
    std::string file;
    std::vector<std::string> options;
    std::string name;
    CgProgram* program = nullptr;
    bool tried = false;
};

}  // namespace

struct CgPass {
    CgTechnique* technique;
    std::string name;
    // Index 0 is the vertex program and index 1 the fragment program, here and wherever a domain
    // is passed.
    PassProgram programs[2];
    std::vector<State> states;
    // Whether the text names a program for the domain, regardless of whether it compiles.
    bool present[2] = {false, false};
};

struct CgTechnique {
    CgEffect* effect;
    std::string name;
    // Held by pointer so that a pass keeps its address as the list grows; callers hold these
    // addresses.
    std::vector<std::unique_ptr<CgPass>> passes;
};

struct CgEffectParameter {
    std::string name;
    int slot = 0;  // first local slot, or the texture unit
    int rows = 1;  // 0 for a sampler
    std::vector<float> values;  // rows x 4
    // Rows that were never set are not sent, so the zeros in values do not overwrite anything in
    // the program.
    std::vector<bool> set;      // per row
    GLuint texture = 0;
    GLenum target = GL_TEXTURE_2D;
    // Becomes true with the first cgSetEffectSampler; until then cgSetPassState leaves the texture
    // unit alone.
    bool bound = false;
};

struct CgEffect {
    // Borrowed, and used again whenever a pass's program is first compiled, so it must still exist
    // then.
    CgContext* context;
    std::string name;
    // Compiler arguments copied from the caller, because programs compile long after
    // cgCreateEffect has returned.
    std::vector<std::string> args;
    std::vector<std::unique_ptr<CgTechnique>> techniques;
    std::vector<CgEffectParameter> parameters;
};

namespace {

// A recursive descent parser over one string. Its methods return false on failure and their
// callers pass that straight up, so parsing ends at the first error.
struct Parser {
    explicit Parser(const std::string& text) : s(text) {}
    // A reference, not a copy: the string must outlive the parser.
    const std::string& s;
    std::size_t p = 0;
    int line = 1;
    std::string error;

    // Skips white space and comments up to the end of their line. The loop repeats because more of
    // either may follow a comment. It is also where lines are counted, so text must not be stepped
    // over elsewhere if it can hold a line break.
    void skip() {
        for (;;) {
            while (p < s.size() && std::isspace(static_cast<unsigned char>(s[p]))) {
                if (s[p] == '\n') ++line;
                ++p;
            }
            // Comparing at the very end of the text is allowed and simply does not match, so no
            // length check is needed.
            if (s.compare(p, 2, "//") == 0) {
                while (p < s.size() && s[p] != '\n') ++p;
                continue;
            }
            return;
        }
    }
    bool fail(const std::string& message) {
        if (error.empty()) error = "effect(" + std::to_string(line) + ") : error: " + message;
        return false;
    }
    // Takes letters, digits and underscores in any order, so a name may begin with a digit.
    bool word(std::string* out) {
        skip();
        std::size_t start = p;
        while (p < s.size() && (std::isalnum(static_cast<unsigned char>(s[p])) || s[p] == '_')) ++p;
        if (p == start) return fail("a name expected");
        *out = s.substr(start, p - start);
        return true;
    }
    // Returns false without an error when no quote comes next, which lets it read an optional
    // string. A caller that needs the string must report the failure itself, and one that does not
    // must check error afterwards.
    bool quoted(std::string* out) {
        skip();
        if (p >= s.size() || s[p] != '"') return false;
        std::size_t end = s.find('"', p + 1);
        if (end == std::string::npos) return fail("unterminated string");
        *out = s.substr(p + 1, end - p - 1);
        // A line break here would bypass the line count kept by skip.
        if (out->find('\n') != std::string::npos) return fail("a line break in a string");
        p = end + 1;
        return true;
    }
    bool expect(char c) {
        skip();
        if (p < s.size() && s[p] == c) {
            ++p;
            return true;
        }
        return fail(std::string("'") + c + "' expected");
    }
    // Also false at the end of the text, so a loop waiting for a closing brace must test for the
    // end itself or it would not stop for the right reason.
    bool peek(char c) {
        skip();
        return p < s.size() && s[p] == c;
    }
    // Stops after six digits, so the conversion cannot overflow. Of 1234567 it takes 123456, and
    // the 7 left over then fails where a semicolon is expected.
    bool number(int* out) {
        skip();
        std::size_t start = p;
        while (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p])) && p - start < 6) ++p;
        if (p == start) return fail("a number expected");
        *out = std::stoi(s.substr(start, p - start));
        return true;
    }
    bool boolean(bool* out) {
        std::string w;
        if (!word(&w)) return false;
        if (w == "true") *out = true;
        else if (w == "false") *out = false;
        else return fail("true or false expected, not " + w);
        return true;
    }
    // Takes the table by reference so that its length comes from its type. The failure message
    // names the word that was not found.
    template <std::size_t N>
    bool named(const Named (&table)[N], GLenum* out) {
        std::string w;
        if (!word(&w)) return false;
        for (const Named& n : table)
            if (w == n.name) {
                *out = n.value;
                return true;
            }
        return fail("unknown value " + w);
    }

    // Reads a pass body after its opening brace and takes the closing one. Each entry is a key, an
    // equals sign, a value and a semicolon.
    bool pass(CgPass* out) {
        while (!peek('}')) {
            if (p >= s.size()) return fail("'}' expected");
            std::string key;
            if (!word(&key) || !expect('=')) return false;
            if (key == "VertexProgram" || key == "FragmentProgram") {
                int domain = key == "VertexProgram" ? 0 : 1;
                PassProgram& program = out->programs[domain];
                if (out->present[domain]) return fail(key + " given twice");
                if (!quoted(&program.file)) return fail("a program file expected");
                std::string option;
                while (quoted(&option)) program.options.push_back(option);
                // The loop above ends both when the options run out and when a string is
                // malformed; only the error text tells the two apart.
                if (!error.empty()) return false;
                out->present[domain] = true;
            } else {
                const StateName* which = nullptr;
                for (const StateName& n : kStates)
                    if (key == n.name) which = &n;
                if (!which) return fail("unknown render state " + key);
                State st{which};
                switch (which->kind) {
                    case kBool:
                        if (!boolean(&st.flags[0])) return false;
                        break;
                    case kBlendFunc:
                        if (!expect('(') || !named(kBlendFactors, &st.a) || !expect(',') || !named(kBlendFactors, &st.b) ||
                            !expect(')'))
                            return false;
                        break;
                    case kDepthFunc:
                        if (!named(kDepthFuncs, &st.a)) return false;
                        break;
                    case kColorMask:
                        if (!expect('(')) return false;
                        // Commas follow the first three values and the bracket the fourth, as in
                        // (true, true, true, false).
                        for (int i = 0; i < 4; ++i)
                            if (!boolean(&st.flags[i]) || !expect(i < 3 ? ',' : ')')) return false;
                        break;
                }
                // States stay in the order of the text and are applied in it, so if one is given
                // twice the later value wins.
                out->states.push_back(st);
            }
            if (!expect(';')) return false;
        }
        return expect('}');
    }

    // Reads top-level entries until the text ends. The skip in the loop header moves past trailing
    // blanks and comments, so they are not taken for another entry.
    bool effect(CgEffect* out) {
        for (skip(); p < s.size(); skip()) {
            std::string key;
            if (!word(&key)) return false;
            if (key == "parameter") {
                CgEffectParameter parameter;
                std::string space;
                if (!word(&parameter.name) || !word(&space)) return false;
                if (space == "sampler") {
                    // No rows is what marks a sampler from here on: the upload loop passes over
                    // it, and setting float values on it fails.
                    parameter.rows = 0;
                    if (!number(&parameter.slot)) return false;
                    if (parameter.slot >= kCgEffectMaxUnits) return fail("sampler units are 0 to 31");
                } else if (space == "local") {
                    if (!number(&parameter.slot)) return false;
                    skip();
                    // Only a look ahead, since the row count is optional and defaults to 1. The
                    // whole word is read next, so a longer word that starts the same way is
                    // refused.
                    if (s.compare(p, 4, "rows") == 0) {
                        std::string rows;
                        if (!word(&rows) || rows != "rows") return fail("';' expected");
                        if (!number(&parameter.rows)) return false;
                        if (parameter.rows < 1 || parameter.rows > kCgEffectMaxRows) return fail("rows must be 1 to 256");
                    }
                } else {
                    return fail("parameters live in local slots or samplers");
                }
                if (!expect(';')) return false;
                for (const CgEffectParameter& other : out->parameters)
                    if (other.name == parameter.name) return fail("parameter " + parameter.name + " given twice");
                if (out->parameters.size() >= std::size_t(kCgEffectMaxParameters)) return fail("too many parameters");
                // Four floats per row: a parameter of 4 rows gets 16 values and 4 flags, a sampler
                // none.
                parameter.values.assign(std::size_t(parameter.rows) * 4, 0.0f);
                parameter.set.assign(std::size_t(parameter.rows), false);
                out->parameters.push_back(std::move(parameter));
            } else if (key == "technique") {
                auto t = std::make_unique<CgTechnique>();
                t->effect = out;
                if (!word(&t->name) || !expect('{')) return false;
                while (!peek('}')) {
                    std::string passWord;
                    if (p >= s.size()) return fail("'}' expected");
                    if (!word(&passWord)) return false;
                    if (passWord != "pass") return fail("pass expected, not " + passWord);
                    auto pass = std::make_unique<CgPass>();
                    // The back pointers let a pass reach its technique and, through it, the
                    // effect's parameters and context.
                    pass->technique = t.get();
                    // The local variable hides the method of the same name, hence the explicit
                    // this.
                    if (!word(&pass->name) || !expect('{') || !this->pass(pass.get())) return false;
                    if (t->passes.size() >= std::size_t(kCgEffectMaxPasses)) return fail("too many passes");
                    t->passes.push_back(std::move(pass));
                }
                if (!expect('}')) return false;
                if (t->passes.empty()) return fail("technique " + t->name + " has no pass");
                if (out->techniques.size() >= std::size_t(kCgEffectMaxTechniques)) return fail("too many techniques");
                out->techniques.push_back(std::move(t));
            } else {
                return fail("technique or parameter expected, not " + key);
            }
        }
        if (out->techniques.empty()) return fail("no technique");
        return true;
    }
};

const PlatGlApi& gl() {
    return platGl();
}

}  // namespace

CgEffect* cgCreateEffect(CgContext* context, const char* text, const char* const* args) {
    if (!context || !text) return nullptr;
    auto effect = std::make_unique<CgEffect>();
    effect->context = context;
    for (int i = 0; args && args[i]; ++i) effect->args.emplace_back(args[i]);
    std::string source = text;
    Parser parser(source);
    // On failure the half-built effect is freed by its owner pointer. That is enough because
    // parsing compiles no programs that would need destroying.
    if (!parser.effect(effect.get())) {
        // The listing is stored before the error is raised, so it is already in place for whoever
        // responds to the error.
        cgSetLastListing(context, (parser.error + "\n").c_str());
        cgRaiseError(kCgCompilerError);
        return nullptr;
    }
    return effect.release();
}

void cgDestroyEffect(CgEffect* effect) {
    if (!effect) return;
    // The passes hold their programs as raw pointers, so deleting the effect alone would not
    // destroy them.
    for (auto& t : effect->techniques)
        for (auto& pass : t->passes)
            for (PassProgram& program : pass->programs) cgDestroyProgram(program.program);
    delete effect;
}

void cgSetEffectName(CgEffect* effect, const char* name) {
    if (effect) effect->name = name ? name : "";
}

CgTechnique* cgGetFirstTechnique(CgEffect* effect) {
    return effect && !effect->techniques.empty() ? effect->techniques[0].get() : nullptr;
}

CgTechnique* cgGetNextTechnique(CgTechnique* technique) {
    if (!technique) return nullptr;
    auto& list = technique->effect->techniques;
    // Finds the technique by address and stops one short of the end, so the last one yields null.
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
        if (list[i].get() == technique) return list[i + 1].get();
    return nullptr;
}

CgTechnique* cgGetNamedTechnique(CgEffect* effect, const char* name) {
    if (!effect || !name) return nullptr;
    for (auto& t : effect->techniques)
        if (t->name == name) return t.get();
    return nullptr;
}

const char* cgGetTechniqueName(const CgTechnique* technique) {
    return technique ? technique->name.c_str() : "";
}

// Compiles and loads every program the technique names, and goes on after a failure so that the
// others are tried too. A domain without a program does not count against it.
bool cgValidateTechnique(CgTechnique* technique) {
    if (!technique) return false;
    bool valid = true;
    for (auto& pass : technique->passes)
        for (int domain = 0; domain < 2; ++domain) {
            if (!pass->present[domain]) continue;
            CgProgram* program = cgGetPassProgram(pass.get(), domain);
            if (!program || (!cgGLIsProgramLoaded(program) && !cgGLLoadProgram(program))) valid = false;
        }
    return valid;
}

CgPass* cgGetFirstPass(CgTechnique* technique) {
    return technique && !technique->passes.empty() ? technique->passes[0].get() : nullptr;
}

CgPass* cgGetNextPass(CgPass* pass) {
    if (!pass) return nullptr;
    auto& list = pass->technique->passes;
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
        if (list[i].get() == pass) return list[i + 1].get();
    return nullptr;
}

CgPass* cgGetNamedPass(CgTechnique* technique, const char* name) {
    if (!technique || !name) return nullptr;
    for (auto& pass : technique->passes)
        if (pass->name == name) return pass.get();
    return nullptr;
}

const char* cgGetPassName(const CgPass* pass) {
    return pass ? pass->name.c_str() : "";
}

bool cgPassHasProgram(const CgPass* pass, int domain) {
    return pass && (domain == 0 || domain == 1) && pass->present[domain];
}

// Compiles at the first call and gives the same result afterwards.
CgProgram* cgGetPassProgram(CgPass* pass, int domain) {
    if (!cgPassHasProgram(pass, domain)) return nullptr;
    PassProgram& p = pass->programs[domain];
    if (p.tried) return p.program;
    // Set before any work, so a missing file or a failed compile is reported once and not again
    // each time the pass is set.
    p.tried = true;
    CgEffect* effect = pass->technique->effect;
    std::string text;
    if (!cgContextIncludeText(effect->context, p.file.c_str(), &text)) {
        cgSetLastListing(effect->context, ("effect : error: program file \"" + p.file + "\" not found\n").c_str());
        cgRaiseError(kCgCompilerError);
        return nullptr;
    }
    std::vector<const char*> args;
    // The effect's arguments come first, then the pass's own options, then the closing null. The
    // pointers refer to strings the effect holds, so they stay good through the call.
    for (const std::string& a : effect->args) args.push_back(a.c_str());
    for (const std::string& a : p.options) args.push_back(a.c_str());
    args.push_back(nullptr);
    p.program = cgCreateProgram(effect->context, kCgSource, text.c_str(), domain == 0 ? kCgProfileArbVp1 : kCgProfileArbFp1,
                                "main", args.data());
    return p.program;
}

void cgSetPassProgramName(CgPass* pass, int domain, const char* name) {
    if (cgPassHasProgram(pass, domain)) pass->programs[domain].name = name ? name : "";
}

// The placeholder also appears when the program compiled but no name was set. The returned text is
// good until the name is changed or the effect destroyed.
const char* cgGetPassProgramName(const CgPass* pass, int domain) {
    if (!cgPassHasProgram(pass, domain) || pass->programs[domain].name.empty()) return "<failed-compile>";
    return pass->programs[domain].name.c_str();
}

// Applies the programs with their parameters, then the textures, then the render states. A domain
// whose program cannot be compiled or loaded is skipped, and the rest of the pass still takes
// effect.
void cgSetPassState(CgPass* pass) {
    if (!pass) return;
    CgEffect* effect = pass->technique->effect;
    for (int domain = 0; domain < 2; ++domain) {
        CgProgram* program = cgGetPassProgram(pass, domain);
        if (!program) continue;
        if (!cgGLIsProgramLoaded(program) && !cgGLLoadProgram(program)) continue;
        int profile = domain == 0 ? kCgProfileArbVp1 : kCgProfileArbFp1;
        cgGLEnableProfile(profile);
        // Must come before the parameters: program local parameters are stored in the program
        // bound to the target, so they would otherwise go to the previous one.
        cgGLBindProgram(program);
        GLenum target = domain == 0 ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
        // Every parameter goes to both domains' programs at the same slots. With slot 8 and 4
        // rows, row 2 goes to local parameter 10 and is read from values[8] on.
        for (const CgEffectParameter& parameter : effect->parameters)
            for (int row = 0; row < parameter.rows; ++row)
                if (parameter.set[std::size_t(row)])
                    gl().ProgramLocalParameter4fvARB(target, GLuint(parameter.slot + row), &parameter.values[std::size_t(row) * 4]);
    }
    bool unitChanged = false;
    for (const CgEffectParameter& parameter : effect->parameters)
        if (parameter.rows == 0 && parameter.bound) {
            gl().ActiveTextureARB(GLenum(GL_TEXTURE0 + parameter.slot));
            gl().BindTexture(parameter.target, parameter.texture);
            unitChanged = true;
        }
    // Selecting a unit persists, so unit 0 is made active again for code that binds textures
    // without choosing one.
    if (unitChanged) gl().ActiveTextureARB(GL_TEXTURE0);
    for (const State& st : pass->states) {
        switch (st.which->kind) {
            case kBool:
                // DepthMask, with no capability of its own, takes the else branch.
                if (st.which->cap) st.flags[0] ? gl().Enable(st.which->cap) : gl().Disable(st.which->cap);
                else gl().DepthMask(st.flags[0] ? GL_TRUE : GL_FALSE);
                break;
            case kBlendFunc: gl().BlendFunc(st.a, st.b); break;
            case kDepthFunc: gl().DepthFunc(st.a); break;
            case kColorMask: gl().ColorMask(st.flags[0], st.flags[1], st.flags[2], st.flags[3]); break;
        }
    }
}

// Looks at the stored program instead of calling cgGetPassProgram, so leaving a pass does not
// compile anything.
void cgResetPassState(CgPass* pass) {
    if (!pass) return;
    for (int domain = 0; domain < 2; ++domain)
        if (pass->present[domain] && pass->programs[domain].program)
            cgGLDisableProfile(domain == 0 ? kCgProfileArbVp1 : kCgProfileArbFp1);
    // The attribute set pushed around the pass restores the render states.
}

namespace {

CgEffectParameter* findParameter(CgEffect* effect, const char* name) {
    if (!effect || !name) return nullptr;
    for (CgEffectParameter& parameter : effect->parameters)
        if (parameter.name == name) return &parameter;
    return nullptr;
}

}  // namespace

// Stores rows from the first one on and leaves any later rows as they were. The input is packed by
// width: with width 3, row 1 reads values[3] to values[5] and its fourth component becomes 0. More
// rows than were declared are refused, and so is any sampler, having none.
bool cgSetEffectParameterRows(CgEffect* effect, const char* name, const float* values, int rows, int width) {
    CgEffectParameter* parameter = findParameter(effect, name);
    if (!parameter || !values || rows < 1 || rows > parameter->rows || width < 1 || width > 4) return false;
    for (int row = 0; row < rows; ++row) {
        float* out = &parameter->values[std::size_t(row) * 4];
        for (int i = 0; i < 4; ++i) out[i] = i < width ? values[row * width + i] : 0.0f;
        parameter->set[std::size_t(row)] = true;
    }
    return true;
}

bool cgSetEffectParameter4fv(CgEffect* effect, const char* name, const float* values) {
    return cgSetEffectParameterRows(effect, name, values, 1, 4);
}

// Without transpose the input is taken as column-major, as OpenGL stores matrices, and turned so
// that each parameter row holds a matrix row: the x translation in matrix[12] lands in rows[3].
// With transpose the values are stored in the order given. The parameter must have at least 4
// rows.
bool cgSetEffectMatrixParameter(CgEffect* effect, const char* name, const float* matrix, bool transpose) {
    if (!matrix) return false;
    float rows[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) rows[r * 4 + c] = transpose ? matrix[r * 4 + c] : matrix[c * 4 + r];
    return cgSetEffectParameterRows(effect, name, rows, 4, 4);
}

// Only records the texture; the binding happens in cgSetPassState. A target of 0 means a plain 2D
// texture.
bool cgSetEffectSampler(CgEffect* effect, const char* name, unsigned texture, unsigned target) {
    CgEffectParameter* parameter = findParameter(effect, name);
    if (!parameter || parameter->rows != 0) return false;
    parameter->texture = texture;
    parameter->target = target ? target : GL_TEXTURE_2D;
    parameter->bound = true;
    return true;
}

// The pointer stays good for the effect's life, because the parameter list does not grow after
// parsing.
CgEffectParameter* cgGetNamedEffectParameter(CgEffect* effect, const char* name) {
    return findParameter(effect, name);
}

int cgGetEffectParameterRows(const CgEffectParameter* parameter) {
    return parameter ? parameter->rows : 0;
}

int cgGetEffectParameterSlot(const CgEffectParameter* parameter) {
    return parameter ? parameter->slot : -1;
}

// Four floats per row, zero where nothing was set; null for a sampler.
const float* cgGetEffectParameterValues(const CgEffectParameter* parameter) {
    return parameter && parameter->rows > 0 ? parameter->values.data() : nullptr;
}

bool cgIsEffectSampler(const CgEffectParameter* parameter) {
    return parameter && parameter->rows == 0;
}

int cgGetEffectParameterCount(const CgEffect* effect) {
    return effect ? int(effect->parameters.size()) : 0;
}
