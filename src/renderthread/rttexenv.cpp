// Texture-environment programs. The ".tec" reader takes the text parser's layout: words
// separated by blanks, "{" and "}" blocks, a keyword and its values on one line.
#include "renderthread/rttexenv.h"

#include "platform/media/glapi.h"
#include "renderthread/rtblend.h"
#include "renderthread/rtcaps.h"
#include "renderthread/rtshader.h"
#include "renderthread/wcw.h"
#include "system/error.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

const PlatGlApi& gl() {
    return platGl();
}

// The programs of the ten blend modes; null: none loaded.
TexEnvProgram* g_programs[kBlendModeCount] = {};
// Set while a program with NoLighting has lighting switched off. The next program without that
// flag switches it on again once, so lighting is not touched on draws that never changed it.
// g_colourFromConstant works the same way for the vertex colour.
bool g_lightingRemembered = false;
bool g_colourFromConstant = false;

// One file can serve two blend modes: mode, and nv1xMode where that is not -1. Since
// rtLoadTexEnvPrograms counts modes from 0, -1 matches nothing.
struct ProgramFile {
    int mode, nv1xMode;
    const char* file;
};
// Modes that appear in neither column get no program at all, not even the error program, and fall
// back to modulating two units.
constexpr ProgramFile kProgramFiles[] = {
    {2, 6, "shaders/texenv/colorBlendDual.tec"},
    {1, 5, "shaders/texenv/multiplyReg.tec"},
    {3, -1, "shaders/texenv/addGlow.tec"},
    {4, -1, "shaders/texenv/alphaDetail.tec"},
};
// Tried when a mode's own file can't be read or parsed; it is not used for modes without a table
// row.
constexpr const char* kErrorProgram = "shaders/texenv/error.tec";

// Separators inside an expression, not in the file at large. The dot is one of them, so
// "primary.a" gives the tokens "primary" and "a". The operators are not, so "texture*primary" is a
// single unknown token and needs blanks around the "*".
bool isSeparator(char c) {
    return c == ',' || c == '=' || c == '.' || c == '(' || c == ')' || c == '\t' || c == ' ' || c == '\n' ||
           c == '\r';
}

// The whole token has to match, ignoring case; prefixes don't count.
bool named(const std::string& token, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (strcasecmp(token.c_str(), n) == 0) return true;
    return false;
}

// ---- The reader ----

struct Reader {
    // Points into text the reader does not own, which must outlive it.
    const char* p;
    std::string error;

    // The next word: a line break ends nothing but is reported as "\n".
    std::string next() {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == ',') ++p;
        // A comment is only seen where a word would start. The skip stops on the line break, so
        // the break is still reported and ends a line() in progress.
        if (*p == '/' && p[1] == '/') {
            while (*p && *p != '\n') ++p;
        }
        if (!*p) return {};
        if (*p == '\n') {
            ++p;
            return "\n";
        }
        // Quotes keep blanks inside one word. A missing closing quote ends the word at the line
        // break, which is left for the next call.
        if (*p == '"') {
            const char* start = ++p;
            while (*p && *p != '"' && *p != '\n') ++p;
            std::string word(start, std::size_t(p - start));
            if (*p == '"') ++p;
            return word;
        }
        // Only blanks and line breaks end a plain word, so braces must stand apart: "{rgb" is one
        // word and no block start.
        const char* start = p;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') ++p;
        return std::string(start, std::size_t(p - start));
    }
    // The rest of the line up to a block's brace, words joined with blanks.
    std::string line() {
        std::string out;
        for (;;) {
            // A brace is handed back by rewinding, so the block loop that called line() sees it.
            // In "Scale 2 }" the value is "2" and the "}" still closes the combiner.
            const char* before = p;
            const std::string w = next();
            if (w.empty() || w == "\n") break;
            if (w == "{" || w == "}") {
                p = before;
                break;
            }
            if (!out.empty()) out += ' ';
            out += w;
        }
        return out;
    }
    // The first reason is kept, since later ones are often consequences of it. Returning false
    // lets callers fail and return in one statement.
    bool fail(const std::string& why) {
        if (error.empty()) error = why;
        return false;
    }
};

// Starts after the "rgb" or "alpha" word and skips the opening brace itself. The result text is
// only stored here; texEnvParseProgram compiles it once the whole file has been read.
bool readCombiner(Reader& r, TexEnvCombiner* c) {
    for (std::string w = r.next();; w = r.next()) {
        if (w.empty()) return r.fail("Unexpected end of file in a combiner block");
        if (w == "\n" || w == "{") continue;
        if (w == "}") return true;
        if (named(w, {"result"})) {
            c->expression = r.line();
            c->hasResult = true;
        } else if (named(w, {"Scale"})) {
            const std::string v = r.line();
            char* end = nullptr;
            const float f = std::strtof(v.c_str(), &end);
            // Text left after the number is an error: "2x" stops strtof at the "x" and is refused.
            if (v.empty() || (end && *end)) return r.fail("Bad Scale: " + v);
            c->scale = f;
        } else {
            return r.fail("Unrecognized keyword: " + w);
        }
    }
}

// The caller has already taken the unit's "{", so another one here is an unrecognized keyword. The
// braces of the inner blocks are consumed by readCombiner.
bool readUnit(Reader& r, TexEnvUnit* u) {
    for (std::string w = r.next();; w = r.next()) {
        if (w.empty()) return r.fail("Unexpected end of file in a unit block");
        if (w == "\n") continue;
        if (w == "}") return true;
        if (named(w, {"rgb"})) {
            if (!readCombiner(r, &u->rgb)) return false;
        } else if (named(w, {"alpha"})) {
            if (!readCombiner(r, &u->alpha)) return false;
        } else if (named(w, {"Mode"})) {
            const std::string v = r.line();
            if (named(v, {"Combine"})) u->mode = GL_COMBINE;
            else if (named(v, {"Decal"})) u->mode = GL_DECAL;
            else if (named(v, {"Modulate"})) u->mode = GL_MODULATE;
            else return r.fail("Unrecognized Mode: " + v);
        } else if (named(w, {"Texture"})) {
            const std::string v = r.line();
            char* end = nullptr;
            const long slot = std::strtol(v.c_str(), &end, 10);
            // The slot later indexes the draw state's texture and coordinate tables, so it is held
            // to 0..15 while reading.
            if (v.empty() || (end && *end) || slot < 0 || slot >= 16) return r.fail("Bad Texture: " + v);
            u->texture = int(slot);
        } else {
            return r.fail("Unrecognized keyword: " + w);
        }
    }
}

}  // namespace

// Tokens are taken in order without precedence or nesting: an operator sets the function and the
// expected operand count wherever it stands, and sources fill the operands from left to right.
// "lerp(texture, previous, primary.a)" gives GL_INTERPOLATE with three sources, the last read
// through GL_SRC_ALPHA. Without an operator the function stays GL_REPLACE with one operand.
bool texEnvCompileExpression(const char* text, bool alpha, TexEnvCombiner* out, std::string* error) {
    const GLenum defaultOperand = alpha ? GL_SRC_ALPHA : GL_SRC_COLOR;
    // Everything counted or chosen below is reset first, so a combiner can be compiled again. The
    // expression and scale are left alone.
    out->function = GL_REPLACE;
    out->operands = 0;
    int expected = 1;
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const char* p = text ? text : "";
    while (*p) {
        while (*p && isSeparator(*p)) ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && !isSeparator(*p)) ++p;
        const std::string token(start, std::size_t(p - start));
        auto function = [&](GLenum f, int operands) {
            out->function = f;
            expected = operands;
        };
        GLenum source = 0;
        if (named(token, {"lerp"})) function(GL_INTERPOLATE, 3);
        else if (named(token, {"*", "MUL"})) function(GL_MODULATE, 2);
        else if (named(token, {"+", "ADD"})) function(GL_ADD, 2);
        else if (named(token, {"+-", "ADDS"})) function(GL_ADD_SIGNED, 2);
        else if (named(token, {"-", "SUB"})) function(GL_SUBTRACT, 2);
        else if (named(token, {"previous"})) source = GL_PREVIOUS;
        else if (named(token, {"texture"})) source = GL_TEXTURE;
        else if (named(token, {"primary"})) source = GL_PRIMARY_COLOR;
        else if (named(token, {"constant"})) source = GL_CONSTANT;
        else if (named(token, {"rgb", "xyz", "alpha", "a", "w"})) {
            // A suffix changes the operand just added, so one must exist.
            if (out->operands == 0) return fail("Got .rgb or .alpha before an operand!");
            out->operand[out->operands - 1] = named(token, {"rgb", "xyz"}) ? GL_SRC_COLOR : GL_SRC_ALPHA;
        } else {
            return fail("Unrecognized token: " + token);
        }
        if (source) {
            // source and operand hold three entries, the most a combiner takes; the check comes
            // before the write.
            if (out->operands == 3) return fail("Too many operands");
            out->source[out->operands] = source;
            out->operand[out->operands] = defaultOperand;
            ++out->operands;
        }
    }
    // Also catches chained operators. In "texture * primary + constant" the "+" replaces the "*"
    // and expects two operands, but three were collected, so it fails.
    if (out->operands != expected)
        return fail("Incorrect number of operands : " + std::to_string(out->operands) + ", expected " +
                    std::to_string(expected));
    return true;
}

// Works in two passes: the blocks are read first, then slots are defaulted and expressions
// compiled. On failure out may be partly filled and must not be used; loadProgram deletes it.
bool texEnvParseProgram(const char* text, TexEnvProgram* out, std::string* error) {
    *out = TexEnvProgram{};
    Reader r{text ? text : "", {}};
    bool ok = true;
    for (std::string w = r.next(); ok && !w.empty(); w = r.next()) {
        if (w == "\n") continue;
        if (w == "{") {
            if (out->units.size() >= std::size_t(kTexEnvMaxUnits)) {
                ok = r.fail("Too many units");
                break;
            }
            out->units.emplace_back();
            ok = readUnit(r, &out->units.back());
        } else if (named(w, {"Flags"})) {
            std::string names = r.line();
            // The second reader walks over names, which therefore has to stay alive and unchanged
            // during the loop.
            Reader flags{names.c_str(), {}};
            for (std::string f = flags.next(); !f.empty(); f = flags.next()) {
                if (named(f, {"NoLighting"})) out->flags |= kTexEnvNoLighting;
                else if (named(f, {"NoBlend"})) out->flags |= kTexEnvNoBlend;
                else if (named(f, {"ConstantAsColor"})) out->flags |= kTexEnvConstantAsColor;
                else ok = r.fail("Unrecognized flag: " + f);
            }
        } else {
            ok = r.fail("Unrecognized keyword: " + w);
        }
    }
    if (ok && out->units.empty()) ok = r.fail("A program without units");
    for (std::size_t i = 0; ok && i < out->units.size(); ++i) {
        TexEnvUnit& u = out->units[i];
        // Without a Texture line, unit i samples slot i, for example the second block slot 1.
        if (u.texture < 0) u.texture = int(i);
        // Decal and Modulate units ignore the combiners, so a missing result is no error for them.
        if (u.mode != GL_COMBINE) continue;
        for (auto [combiner, alpha] : {std::pair{&u.rgb, false}, std::pair{&u.alpha, true}}) {
            if (!combiner->hasResult) {
                ok = r.fail("Missing required parameter: result");
                break;
            }
            std::string why;
            // The text passed in belongs to the combiner being written. This works because the
            // compiler never changes the expression string.
            if (!texEnvCompileExpression(combiner->expression.c_str(), alpha, combiner, &why)) {
                ok = r.fail(why);
                break;
            }
        }
    }
    if (!ok && error) *error = r.error;
    return ok;
}

// Null stands for an out-of-range mode as well as for one without a program; callers treat both as
// the two-unit modulate setup.
const TexEnvProgram* rtTexEnvProgram(int mode) {
    return mode >= 0 && mode < kBlendModeCount ? g_programs[mode] : nullptr;
}

void rtTexEnvProgramsFree() {
    for (TexEnvProgram*& p : g_programs) {
        delete p;
        p = nullptr;
    }
    g_lightingRemembered = g_colourFromConstant = false;
}

namespace {

// The mode's old program is dropped first, so a failure leaves null there. The table takes
// ownership only after a successful parse and never holds a half-read program.
bool loadProgram(const char* path, int mode) {
    delete g_programs[mode];
    g_programs[mode] = nullptr;
    std::string text, error;
    if (!shaderReadFile(path, &text)) {
        ErrorFilenamef(path, "Missing texture environment program");
        return false;
    }
    auto* program = new TexEnvProgram;
    if (!texEnvParseProgram(text.c_str(), program, &error)) {
        ErrorFilenamef(path, "%s", error.c_str());
        delete program;
        return false;
    }
    g_programs[mode] = program;
    return true;
}

}  // namespace

void rtLoadTexEnvPrograms() {
    rtTexEnvProgramsFree();
    for (int mode = 0; mode < kBlendModeCount; ++mode) {
        for (const ProgramFile& row : kProgramFiles) {
            if (row.mode != mode && row.nv1xMode != mode) continue;
            // Leaves the row loop once either file has loaded. If both fail, the mode keeps its
            // null entry.
            if (loadProgram(row.file, mode) || loadProgram(kErrorProgram, mode)) break;
        }
    }
}

void texEnvEmitProgram(int mode) {
    const TexEnvProgram* p = rtTexEnvProgram(mode);
    if (!p) {
        // No program: modulate on units 1 and 0.
        for (int unit : {1, 0}) {
            WCW_ActiveTexture(unit);
            gl().TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLfloat(GL_MODULATE));
        }
        WCW_ActiveTexture(0);
        return;
    }
    const int count = int(p->units.size());
    for (int i = 0; i < count; ++i) {
        const TexEnvUnit& u = p->units[std::size_t(i)];
        // TexEnvf acts on the active unit, so the unit is selected before any of its settings.
        WCW_ActiveTexture(i);
        WCW_EnableTexTarget(i, GL_TEXTURE_2D);
        gl().TexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLfloat(u.mode));
        if (u.mode != GL_COMBINE) continue;
        gl().TexEnvf(GL_TEXTURE_ENV, GL_COMBINE_RGB, GLfloat(u.rgb.function));
        for (int k = 0; k < u.rgb.operands; ++k) {
            // The GL numbers the three source names consecutively, and the operand names too, so
            // adding k selects the k-th argument.
            gl().TexEnvf(GL_TEXTURE_ENV, GLenum(GL_SOURCE0_RGB + k), GLfloat(u.rgb.source[k]));
            gl().TexEnvf(GL_TEXTURE_ENV, GLenum(GL_OPERAND0_RGB + k), GLfloat(u.rgb.operand[k]));
        }
        gl().TexEnvf(GL_TEXTURE_ENV, GL_RGB_SCALE, u.rgb.scale);
        gl().TexEnvf(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GLfloat(u.alpha.function));
        for (int k = 0; k < u.alpha.operands; ++k) {
            gl().TexEnvf(GL_TEXTURE_ENV, GLenum(GL_SOURCE0_ALPHA + k), GLfloat(u.alpha.source[k]));
            gl().TexEnvf(GL_TEXTURE_ENV, GLenum(GL_OPERAND0_ALPHA + k), GLfloat(u.alpha.operand[k]));
        }
    }
    // Units left on by a longer program would still take part in the draw. With three or more
    // units the loop has nothing to do.
    for (int i = count; i <= 2; ++i) WCW_DisableTexTarget(i);
    // Leaves unit 0 active, as the path without a program does.
    WCW_ActiveTexture(0);
}

void texEnvSelectUnits(int mode) {
    const TexEnvProgram* p = rtTexEnvProgram(mode);
    const int count = p ? int(p->units.size()) : 2;
    for (int i = 0; i <= 2; ++i) {
        if (i < count) WCW_EnableTexTarget(i, GL_TEXTURE_2D);
        else WCW_DisableTexTarget(i);
    }
}

void texEnvApplyProgram(int mode) {
    const TexEnvProgram* p = rtTexEnvProgram(mode);
    const int count = p ? int(p->units.size()) : 2;
    const uint32_t flags = p ? p->flags : 0;
    RtDrawState& d = rtDrawState();
    // A program may name more units than the card has; the excess is dropped here.
    const int usable = std::min(count, rdr_caps.numTexUnits);
    for (int u = 0; u < usable; ++u) {
        // The unit and the slot may differ: two units with "Texture 0" both take slot 0's texture
        // and coordinate array, so one texture can be used in two stages.
        const int slot = p ? p->units[std::size_t(u)].texture : u;
        WCW_EnableTexTarget(u, GL_TEXTURE_2D);
        // An empty slot leaves the unit's previous binding in place.
        if (d.unitTexture[slot]) WCW_BindTexture(u, d.unitTexture[slot], GL_TEXTURE_2D);
        if (d.texCoordArray[slot]) {
            WCW_EnableArray(kWcwArrayTexCoord0 + u);
            WCW_TexCoordPointer(d.texCoordPointer[slot], u, d.texCoordStride[slot]);
        } else {
            WCW_DisableArray(kWcwArrayTexCoord0 + u);
        }
    }
    // Starts at the first unit not set up above, so stale textures and coordinate arrays don't
    // reach the draw. The max keeps a negative unit count from becoming an index.
    for (int u = std::max(usable, 0); u <= 2; ++u) {
        WCW_DisableTexTarget(u);
        WCW_DisableArray(kWcwArrayTexCoord0 + u);
    }
    if (flags & kTexEnvNoLighting) {
        g_lightingRemembered = true;
        WCW_SetLighting(0);
    } else if (g_lightingRemembered) {
        g_lightingRemembered = false;
        WCW_SetLighting(1);
    }
    if (flags & kTexEnvNoBlend) WCW_DisableBlend();
    else WCW_EnableBlend();
    if (flags & kTexEnvConstantAsColor) {
        // The first unit's constant colour stands in for the vertex colour.
        GLfloat c[4] = {1, 1, 1, 1};
        gl().GetFloatv(GL_TEXTURE_ENV_COLOR, c);
        // The conversion cuts off the fraction: a component of 0.5 becomes 127.
        WCW_Color4ub(GLubyte(c[0] * 255), GLubyte(c[1] * 255), GLubyte(c[2] * 255), GLubyte(c[3] * 255));
        g_colourFromConstant = true;
    } else if (g_colourFromConstant) {
        g_colourFromConstant = false;
        WCW_Color4ub(255, 255, 255, 255);
    }
    // Lets rtApplyTexEnv return at once until something marks the state dirty again.
    d.texEnvDirty = false;
}

void rtApplyTexEnv() {
    RtDrawState& d = rtDrawState();
    if (!d.texEnvDirty) return;
    // A blend mode with all bits set is replaced by 0 before blendModeOf is asked, so the lookup
    // starts from mode 0.
    texEnvApplyProgram(blendModeOf(d.blendMode == 0xffffffffu ? 0 : d.blendMode));
}
