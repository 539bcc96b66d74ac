// The register-combiner program reader. The whole text is parsed and checked before the first
// GL call, so a rejected program leaves the display list empty for the caller's fallback.
#include "platform/media/nvparse.h"

#include "platform/media/glapi.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Holds the outcome of the latest nvparseCompile; nvparseParse reports through its own error
// argument instead.
std::vector<std::string> g_errors;

constexpr const char* kHeader = "!!RC1.0";

enum class Tok { End, Name, Number, Punct };

// Punctuation is one character per token, and End has empty text. The line is where the token
// starts, for error messages.
struct Token {
    Tok kind = Tok::End;
    std::string text;
    int line = 1;
};

// Walks the caller's zero-terminated text without copying it, so that text must outlive the
// parser. The whole state is a pointer and a line number, which makes copying a lexer a cheap way
// to look ahead.
struct Lexer {
    const char* p;
    int line = 1;

    // Loops because blanks and comments can follow each other in any order. A line comment stops
    // in front of its newline, so the blank branch counts that line.
    void skip() {
        for (;;) {
            // The cast matters for bytes above 127: isspace is undefined for negative values.
            while (*p && std::isspace(static_cast<unsigned char>(*p))) {
                if (*p == '\n') ++line;
                ++p;
            }
            if (p[0] == '/' && p[1] == '/') {
                while (*p && *p != '\n') ++p;
            } else if (p[0] == '/' && p[1] == '*') {
                p += 2;
                while (*p && !(p[0] == '*' && p[1] == '/')) {
                    if (*p == '\n') ++line;
                    ++p;
                }
                // An unclosed comment ends at the terminating zero and must not step beyond it.
                if (*p) p += 2;
            } else {
                return;
            }
        }
    }
    // At the end of the text it returns End without moving, so it can be called again there.
    Token next() {
        skip();
        Token t;
        t.line = line;
        if (!*p) return t;
        const unsigned char c = static_cast<unsigned char>(*p);
        const char* start = p;
        if (std::isalpha(c) || c == '_') {
            while (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_') ++p;
            t.kind = Tok::Name;
        } else if (std::isdigit(c) || (c == '.' && std::isdigit(static_cast<unsigned char>(p[1])))) {
            char* end = nullptr;
            // strtod finds where the number ends, so "1.5e2" is one token. A sign is not part of
            // it: "-" arrives as its own token and number() applies it.
            std::strtod(p, &end);
            // Steps at least one character even if strtod took nothing, so the lexer cannot stand
            // still.
            p = end > p ? end : p + 1;
            t.kind = Tok::Number;
        } else {
            // A dot followed by a letter ends up here, so "tex0.a" gives three tokens, while ".5"
            // was read as a number above.
            ++p;
            t.kind = Tok::Punct;
        }
        t.text.assign(start, std::size_t(p - start));
        return t;
    }
};

// finalOnly marks the names that operand accepts just in the final combiner's out.rgb.
struct RegName {
    const char* name;
    GLenum reg;
    bool readable, writable, finalOnly;
};
constexpr RegName kRegisters[] = {
    {"zero", GL_ZERO, true, false, false},
    {"col0", GL_PRIMARY_COLOR_NV, true, true, false},
    {"col1", GL_SECONDARY_COLOR_NV, true, true, false},
    {"tex0", GL_TEXTURE0_ARB, true, true, false},
    {"tex1", GL_TEXTURE1_ARB, true, true, false},
    {"tex2", GL_TEXTURE2_ARB, true, true, false},
    {"tex3", GL_TEXTURE3_ARB, true, true, false},
    {"const0", GL_CONSTANT_COLOR0_NV, true, false, false},
    {"const1", GL_CONSTANT_COLOR1_NV, true, false, false},
    {"fog", GL_FOG, true, false, false},
    {"spare0", GL_SPARE0_NV, true, true, false},
    {"spare1", GL_SPARE1_NV, true, true, false},
    {"discard", GL_DISCARD_NV, false, true, false},
    {"final_product", GL_E_TIMES_F_NV, true, false, true},
    {"color_sum", GL_SPARE0_PLUS_SECONDARY_COLOR_NV, true, false, true},
};

// The null result is also used as a test: operand and portion rely on it to tell a register from a
// mapping or a scale statement.
const RegName* findRegister(const std::string& name) {
    for (const RegName& r : kRegisters)
        if (name == r.name) return &r;
    return nullptr;
}

// Where an operand is read: which portion of which combiner, for the allowed mappings and parts.
enum class Place { Rgb, Alpha, FinalRgb, FinalAlpha, FinalProduct };

// Recursive descent with one current token. A parsing method starts with tok on its first token
// and, on success, leaves it on the first one after its own text. False means stop: callers pass
// it straight up, and error holds the reason.
struct Parser {
    Lexer lex;
    Token tok;
    std::string error;
    int maxStages;

    void advance() { tok = lex.next(); }
    // The token after the current one, without reading it.
    Token peek() {
        // Reading from a copy leaves the real lexer's position and line count as they were.
        Lexer copy = lex;
        return copy.next();
    }
    bool fail(const std::string& why) {
        // The first message wins, so a later failure on the way out cannot hide the cause. The
        // line is that of the current token, so checks that quote or blame a token call this
        // before advancing.
        if (error.empty()) error = "line " + std::to_string(tok.line) + ": " + why;
        return false;
    }
    bool is(const char* text) const { return tok.kind != Tok::End && tok.text == text; }
    bool expect(const char* text) {
        if (!is(text))
            return fail(std::string("expected '") + text + "', got " +
                        (tok.kind == Tok::End ? std::string("end of program") : "'" + tok.text + "'"));
        advance();
        return true;
    }
    // "name ( )" with the name already read.
    bool emptyCall() { return expect("(") && expect(")"); }

    // Accepts a single leading minus and no plus.
    bool number(float* out) {
        bool negative = false;
        if (is("-")) {
            negative = true;
            advance();
        }
        if (tok.kind != Tok::Number) return fail("expected a number, got '" + tok.text + "'");
        const float v = std::strtof(tok.text.c_str(), nullptr);
        *out = negative ? -v : v;
        advance();
        return true;
    }
    bool constant(NvRcConstant* c) {
        // Tested before advancing because the message quotes the constant's name from tok.
        // Constants of a stage and of the whole program have separate flags, so each may set
        // const0 once.
        if (c->given) return fail("constant " + tok.text + " set twice");
        advance();
        if (!expect("=") || !expect("(")) return false;
        for (int i = 0; i < 4; ++i) {
            if (i && !expect(",")) return false;
            if (!number(&c->value[i])) return false;
        }
        // Set after all four numbers are read, as in "const0 = (1, 0.5, 0, 1);", since nvparseEmit
        // sends a constant on the strength of this flag.
        c->given = true;
        return expect(")") && expect(";");
    }
    bool isConstant() const { return is("const0") || is("const1"); }

    // [-] [mapping (] register [.part] [)]
    bool operand(Place place, NvRcInput* in) {
        // The general combiners allow negation and more mappings than the final one; the checks
        // below branch on this.
        const bool general = place == Place::Rgb || place == Place::Alpha;
        bool negate = false;
        if (is("-")) {
            if (!general) return fail("a final combiner input cannot be negated");
            negate = true;
            advance();
        }
        std::string mapName;
        // A name counts as a mapping when it is no register and a "(" follows, as in
        // "expand(tex0)". Whether the mapping exists is checked further down, so a misspelt one is
        // reported after its register has been read.
        if (tok.kind == Tok::Name && !findRegister(tok.text) && peek().text == "(") {
            mapName = tok.text;
            advance();
            if (!expect("(")) return false;
        }
        if (tok.kind != Tok::Name) return fail("expected a register, got '" + tok.text + "'");
        const RegName* r = findRegister(tok.text);
        if (!r) return fail("unknown register '" + tok.text + "'");
        if (!r->readable) return fail("register '" + tok.text + "' cannot be read");
        // This refuses final_product and color_sum in out.alpha, in the general stages and inside
        // the final_product statement itself.
        if (r->finalOnly && place != Place::FinalRgb)
            return fail("'" + tok.text + "' is only an input of the final combiner's output");
        in->reg = r->reg;
        advance();
        const bool alphaPlace = place == Place::Alpha || place == Place::FinalAlpha;
        in->usage = alphaPlace ? GL_ALPHA : GL_RGB;
        // Kept in a named variable because after is a view into its text.
        const Token next = peek();
        const std::string_view after = next.text;
        const bool part = after == "rgb" || after == "a" || after == "alpha" || after == "b" || after == "blue";
        // A dot is both the part separator and the dot-product sign, and the word behind it
        // decides. In "tex0.rgb . tex1" the first dot selects a part; the second precedes a
        // register and is left for portion. No register may therefore be named like a part.
        if (is(".") && part) {
            advance();
            if (is("rgb")) {
                if (alphaPlace) return fail("'.rgb' read in an alpha combiner");
                in->usage = GL_RGB;
            } else if (is("a") || is("alpha")) {
                in->usage = GL_ALPHA;
            } else {
                // Blue can stand in for alpha just in a general alpha combiner; elsewhere a part
                // is rgb or alpha.
                if (place != Place::Alpha) return fail("'.b' is read only in a general alpha combiner");
                in->usage = GL_BLUE;
            }
            if (r->finalOnly) {
                std::string why = "'";
                why += r->name;
                why += "' has no parts";
                return fail(why);
            }
            advance();
        }
        // In a general alpha combiner a bare fog already means its alpha, so it is refused there
        // too. The final combiner may read "fog.a".
        if (r->reg == GL_FOG && in->usage != GL_RGB && general)
            return fail("the fog factor is read only in the final combiner");
        // A negated value of 0 means that the mapping has no negated form.
        struct Mapping {
            const char* name;
            GLenum plain, negated;
            bool inFinal;
        };
        static constexpr Mapping kMappings[] = {
            {"", GL_SIGNED_IDENTITY_NV, GL_SIGNED_NEGATE_NV, true},
            {"unsigned", GL_UNSIGNED_IDENTITY_NV, 0, true},
            {"unsigned_invert", GL_UNSIGNED_INVERT_NV, 0, true},
            {"expand", GL_EXPAND_NORMAL_NV, GL_EXPAND_NEGATE_NV, false},
            {"half_bias", GL_HALF_BIAS_NORMAL_NV, GL_HALF_BIAS_NEGATE_NV, false},
        };
        // The unnamed row serves a bare register. In a general stage "tex0" becomes the signed
        // identity, "-tex0" the signed negate and "-expand(tex0)" the negated expand; a bare
        // register in the final combiner becomes the unsigned identity instead.
        const Mapping* m = nullptr;
        for (const Mapping& candidate : kMappings)
            if (mapName == candidate.name) m = &candidate;
        if (!m) return fail("unknown mapping '" + mapName + "'");
        if (!general && !m->inFinal) return fail("mapping '" + mapName + "' is not allowed in the final combiner");
        if (negate && !m->negated) return fail("mapping '" + mapName + "' cannot be negated");
        // The final combiner reads unsigned values only: a plain register is the identity.
        in->mapping = !general && mapName.empty() ? GLenum(GL_UNSIGNED_IDENTITY_NV) : negate ? m->negated : m->plain;
        if (!mapName.empty() && !expect(")")) return false;
        return true;
    }

    // A destination takes no part suffix: whether colour or alpha is written follows from the
    // block around the statement.
    bool output(GLenum* out) {
        if (tok.kind != Tok::Name) return fail("expected a register, got '" + tok.text + "'");
        const RegName* r = findRegister(tok.text);
        if (!r) return fail("unknown register '" + tok.text + "'");
        if (!r->writable) return fail("register '" + tok.text + "' cannot be written");
        *out = r->reg;
        advance();
        return true;
    }

    bool scaleCall(NvRcPortion* p) {
        struct Scale {
            const char* name;
            GLenum scale, bias;
        };
        static constexpr Scale kScales[] = {
            {"scale_by_two", GL_SCALE_BY_TWO_NV, GL_NONE},
            {"scale_by_four", GL_SCALE_BY_FOUR_NV, GL_NONE},
            {"scale_by_one_half", GL_SCALE_BY_ONE_HALF_NV, GL_NONE},
            {"bias_by_negative_one_half", GL_NONE, GL_BIAS_BY_NEGATIVE_ONE_HALF_NV},
            {"bias_by_negative_one_half_scale_by_two", GL_SCALE_BY_TWO_NV, GL_BIAS_BY_NEGATIVE_ONE_HALF_NV},
        };
        for (const Scale& s : kScales) {
            if (!is(s.name)) continue;
            // One statement sets scale and bias together, so a second one is refused even if it
            // would fill the other half. "scale_by_two(); bias_by_negative_one_half();" fails; the
            // combined name must be used.
            if (p->scale != GL_NONE || p->bias != GL_NONE) return fail("a second scale or bias in one combiner");
            advance();
            p->scale = s.scale;
            p->bias = s.bias;
            return emptyCall() && expect(";");
        }
        // portion sends each statement that does not start with a register here, so a misspelt
        // destination is reported as an unknown statement.
        return fail("unknown statement '" + tok.text + "'");
    }

    // Parses one rgb or alpha block. Each can hold up to two products, one sum or mux and one
    // scale or bias, in any order.
    bool portion(Place place, NvRcPortion* p) {
        if (p->given) return fail(std::string(place == Place::Rgb ? "rgb" : "alpha") + " given twice in one stage");
        p->given = true;
        // nvparseEmit sends all four inputs, including those no statement fills, so each needs a
        // component that fits its portion from the start.
        for (NvRcInput& in : p->in) in.usage = place == Place::Alpha ? GL_ALPHA : GL_RGB;
        advance();
        if (!expect("{")) return false;
        bool sumGiven = false;
        while (!is("}")) {
            if (tok.kind == Tok::End) return fail("unexpected end of program in a combiner");
            if (tok.kind != Tok::Name) return fail("unexpected '" + tok.text + "'");
            if (!findRegister(tok.text)) {
                if (!scaleCall(p)) return false;
                continue;
            }
            GLenum out = 0;
            if (!output(&out) || !expect("=")) return false;
            // Sum and mux share one output, so a combiner can have one or the other. Their
            // operands are implied: the two products of this block.
            if (is("sum") || is("mux")) {
                if (sumGiven) return fail("a second sum or mux in one combiner");
                sumGiven = true;
                p->muxSum = is("mux");
                advance();
                if (!emptyCall() || !expect(";")) return false;
                p->sumOutput = out;
                continue;
            }
            // Tested before pair is formed, because a third product would index past the four
            // inputs.
            if (p->products == 2) return fail("more than two products in one combiner");
            // The first product fills inputs 0 and 1 (A, B), the second 2 and 3 (C, D). For
            // "spare0 = tex0;" A is tex0 and B is zero under unsigned_invert, that is 1 - 0 = 1.
            NvRcInput* pair = &p->in[p->products * 2];
            if (!operand(place, &pair[0])) return false;
            bool dot = false;
            if (is("*") || is(".")) {
                // operand has already used up a dot that selects a part, so one found here is the
                // dot-product sign.
                dot = is(".");
                if (dot && place == Place::Alpha) return fail("a dot product in an alpha combiner");
                advance();
                if (!operand(place, &pair[1])) return false;
            } else {
                // A lone operand is multiplied by one.
                pair[1] = {GL_ZERO, GL_UNSIGNED_INVERT_NV, pair[0].usage == GL_BLUE ? GLenum(GL_ALPHA) : pair[0].usage};
            }
            if (!expect(";")) return false;
            // Products are numbered by their order in the block, which also decides which output
            // register each one gets.
            if (p->products == 0) {
                p->abOutput = out;
                p->abDot = dot;
            } else {
                p->cdOutput = out;
                p->cdDot = dot;
            }
            ++p->products;
        }
        advance();
        // Can be judged only after the closing brace, since the sum may stand before or after the
        // products. A sum written to discard counts as none and may go with a dot product.
        if (p->sumOutput != GL_DISCARD_NV && (p->abDot || p->cdDot))
            return fail("a sum or mux of a dot product");
        // discard may repeat, as it stores nothing. Otherwise "spare0 = tex0 * col0; spare0 =
        // sum();" is refused, because the outputs of one combiner are written together and not one
        // after the other.
        const GLenum outs[3] = {p->abOutput, p->cdOutput, p->sumOutput};
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                if (outs[i] != GL_DISCARD_NV && outs[i] == outs[j])
                    return fail("one register written twice in one combiner");
        return true;
    }

    bool stage(NvRcProgram* prog) {
        // Checked before the stage is added, so the list stays within what the card can run.
        if (int(prog->stages.size()) >= maxStages)
            return fail("more than " + std::to_string(maxStages) + " general combiner stages");
        prog->stages.emplace_back();
        // The reference holds because no further stage is added until this method returns.
        NvRcStage& s = prog->stages.back();
        advance();
        while (!is("}")) {
            if (tok.kind == Tok::End) return fail("unexpected end of program in a stage");
            if (isConstant()) {
                // The comparison picks index 0 or 1, and is evaluated before constant() moves on
                // from the name.
                if (!constant(&s.constant[tok.text == "const1"])) return false;
            } else if (is("rgb")) {
                if (!portion(Place::Rgb, &s.rgb)) return false;
            } else if (is("alpha")) {
                if (!portion(Place::Alpha, &s.alpha)) return false;
            } else {
                return fail("unexpected '" + tok.text + "' in a stage");
            }
        }
        advance();
        return true;
    }

    // Fills the seven final inputs: var 0 to 3 are A to D of the colour, 4 and 5 the factors of
    // final_product, 6 the alpha. The caller has made sure that the token is final_product,
    // clamp_color_sum or out.
    bool finalStatement(NvRcFinal* f) {
        NvRcInput* v = f->var;
        if (is("final_product")) {
            if (f->productGiven) return fail("final_product given twice");
            f->productGiven = true;
            advance();
            return expect("=") && operand(Place::FinalProduct, &v[4]) && expect("*") &&
                   operand(Place::FinalProduct, &v[5]) && expect(";");
        }
        if (is("clamp_color_sum")) {
            if (f->clampColorSum) return fail("clamp_color_sum given twice");
            f->clampColorSum = true;
            advance();
            return emptyCall() && expect(";");
        }
        advance();  // "out"
        if (!expect(".")) return false;
        if (is("alpha") || is("a")) {
            if (f->alphaGiven) return fail("out.alpha given twice");
            f->alphaGiven = true;
            advance();
            return expect("=") && operand(Place::FinalAlpha, &v[6]) && expect(";");
        }
        if (!is("rgb")) return fail("expected out.rgb or out.alpha");
        if (f->rgbGiven) return fail("out.rgb given twice");
        f->rgbGiven = true;
        advance();
        if (!expect("=")) return false;
        // Puts A to D back to the default input, so terms that the statement does not name add
        // nothing.
        for (int i = 0; i < 4; ++i) v[i] = NvRcInput{};
        // out = A*B + (1-A)*C + D
        if (is("lerp")) {
            // lerp(a, b, c) maps straight onto A, B and C: with a at 0.25 the result is 0.25 * b +
            // 0.75 * c. An optional "+ d" goes to D.
            advance();
            if (!expect("(") || !operand(Place::FinalRgb, &v[0]) || !expect(",") ||
                !operand(Place::FinalRgb, &v[1]) || !expect(",") || !operand(Place::FinalRgb, &v[2]) ||
                !expect(")"))
                return false;
            if (is("+")) {
                advance();
                if (!operand(Place::FinalRgb, &v[3])) return false;
            }
            return expect(";");
        }
        // Read into a local because its slot depends on the operator after it: "x * y" puts x in
        // A, "x + y" puts it in C, and x alone goes to D.
        NvRcInput first;
        if (!operand(Place::FinalRgb, &first)) return false;
        if (is("*")) {
            advance();
            v[0] = first;
            if (!operand(Place::FinalRgb, &v[1])) return false;
            // D is the one slot left after A * B, so a single added term is possible; C stays at
            // its default.
            if (is("+")) {
                advance();
                if (!operand(Place::FinalRgb, &v[3])) return false;
            }
        } else if (is("+")) {
            advance();
            v[2] = first;  // (1 - 0) * C
            if (!operand(Place::FinalRgb, &v[3])) return false;
        } else {
            v[3] = first;
        }
        return expect(";");
    }

    bool program(NvRcProgram* prog) {
        // Blanks and comments may precede the header. It is compared on the raw text because the
        // lexer would split "!!RC1.0" into several tokens; the line is set by hand since no token
        // has been read yet.
        lex.skip();
        tok.line = lex.line;
        if (std::strncmp(lex.p, kHeader, std::strlen(kHeader)) != 0) {
            if (lex.p[0] == '!' && lex.p[1] == '!') {
                // Quotes the unknown header in the message, up to 32 characters, so that running
                // text without blanks does not fill it.
                std::size_t n = 2;
                while (lex.p[n] && !std::isspace(static_cast<unsigned char>(lex.p[n])) && n < 32) ++n;
                return fail("unsupported program kind " + std::string(lex.p, n));
            }
            return fail("not a register-combiner program (expected !!RC1.0)");
        }
        lex.p += std::strlen(kHeader);
        // The header must be followed by a blank or the end, so "!!RC1.01" is not taken for
        // "!!RC1.0" with a number after it.
        if (*lex.p && !std::isspace(static_cast<unsigned char>(*lex.p)))
            return fail("not a register-combiner program (expected !!RC1.0)");
        advance();
        // Stages must come before the first statement of the final combiner. Constants of the
        // whole program may stand anywhere between them, and a header with nothing after it is
        // accepted.
        bool finalStarted = false;
        while (tok.kind != Tok::End) {
            if (isConstant()) {
                if (!constant(&prog->constant[tok.text == "const1"])) return false;
            } else if (is("{")) {
                if (finalStarted) return fail("a general combiner stage after the final combiner");
                if (!stage(prog)) return false;
            } else if (is("final_product") || is("clamp_color_sum") || is("out")) {
                finalStarted = true;
                if (!finalStatement(&prog->final)) return false;
            } else {
                return fail("unexpected '" + tok.text + "'");
            }
        }
        return true;
    }
};

// Works from the given flags, so it has to run after the whole program has been parsed.
void finalDefaults(NvRcFinal* f) {
    // What the card shows without a final combiner: spare0 as it is.
    if (!f->rgbGiven) {
        for (int i = 0; i < 3; ++i) f->var[i] = NvRcInput{};
        // With A, B and C at their default, A*B + (1-A)*C + D comes down to D, which is the colour
        // of spare0.
        f->var[3] = {GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_RGB};
    }
    if (!f->alphaGiven) f->var[6] = {GL_SPARE0_NV, GL_UNSIGNED_IDENTITY_NV, GL_ALPHA};
    else if (f->var[6].usage != GL_ALPHA) f->var[6].usage = GL_ALPHA;
    if (!f->productGiven) f->var[4] = f->var[5] = NvRcInput{};
}

}  // namespace

// On failure *out may hold the part read so far, so the result decides whether it can be used.
// error may be null, and a null text is treated as empty, which fails at the header.
bool nvparseParse(const char* text, NvRcProgram* out, std::string* error, int maxStages) {
    *out = NvRcProgram{};
    // The limit is brought into 1 to kNvRcMaxStages: 0 becomes 1, and a larger limit from the card
    // is cut down.
    Parser p{Lexer{text ? text : ""}, {}, {}, maxStages < 1 ? 1 : std::min(maxStages, kNvRcMaxStages)};
    // Skip a leading byte-order mark some editors write.
    if (std::strncmp(p.lex.p, "\xEF\xBB\xBF", 3) == 0) p.lex.p += 3;
    if (!p.program(out)) {
        if (error) *error = p.error;
        return false;
    }
    finalDefaults(&out->final);
    return true;
}

// Expects a program that nvparseParse accepted; nothing is checked again here.
void nvparseEmit(const NvRcProgram& prog) {
    const PlatGlApi& gl = platGl();
    // Only constants the program set are sent; the others keep the value the GL already has. The
    // index is added to the GL name because the two constants have consecutive values.
    for (int i = 0; i < 2; ++i)
        if (prog.constant[i].given) gl.CombinerParameterfvNV(GLenum(GL_CONSTANT_COLOR0_NV + i), prog.constant[i].value);
    // At least one general stage always runs; an empty one writes nothing.
    static const NvRcStage kEmptyStage{};
    const int count = prog.stages.empty() ? 1 : int(prog.stages.size());
    gl.CombinerParameteriNV(GL_NUM_GENERAL_COMBINERS_NV, count);
    for (int s = 0; s < count; ++s) {
        const NvRcStage& st = prog.stages.empty() ? kEmptyStage : prog.stages[std::size_t(s)];
        const GLenum stage = GLenum(GL_COMBINER0_NV + s);
        // Constants of a stage go to that stage alone, unlike those of the whole program sent
        // above.
        for (int i = 0; i < 2; ++i)
            if (st.constant[i].given)
                gl.CombinerStageParameterfvNV(stage, GLenum(GL_CONSTANT_COLOR0_NV + i), st.constant[i].value);
        for (GLenum portion : {GLenum(GL_RGB), GLenum(GL_ALPHA)}) {
            const NvRcPortion& p = portion == GL_RGB ? st.rgb : st.alpha;
            // All four inputs are sent even when unused, so nothing from an earlier program stays
            // behind. A portion the program left out did not have its usages prepared, so the
            // portion's own component is sent instead.
            for (int v = 0; v < 4; ++v) {
                const NvRcInput& in = p.in[v];
                gl.CombinerInputNV(stage, portion, GLenum(GL_VARIABLE_A_NV + v), in.reg, in.mapping,
                                   p.given ? in.usage : portion);
            }
            // Sent for both portions of every running stage; a portion left out goes with its
            // default outputs.
            gl.CombinerOutputNV(stage, portion, p.abOutput, p.cdOutput, p.sumOutput, p.scale, p.bias,
                                p.abDot ? GL_TRUE : GL_FALSE, p.cdDot ? GL_TRUE : GL_FALSE,
                                p.muxSum ? GL_TRUE : GL_FALSE);
        }
    }
    // The seven variables A to G have consecutive GL values, in the same order as var.
    for (int v = 0; v < 7; ++v) {
        const NvRcInput& in = prog.final.var[v];
        gl.FinalCombinerInputNV(GLenum(GL_VARIABLE_A_NV + v), in.reg, in.mapping, in.usage);
    }
    gl.CombinerParameteriNV(GL_COLOR_SUM_CLAMP_NV, prog.final.clampColorSum ? GL_TRUE : GL_FALSE);
}

// Needs a current GL context. All parsing is done before nvparseEmit makes its first call, so a
// failure changes no combiner state.
bool nvparseCompile(const char* text) {
    g_errors.clear();
    GLint maxStages = 0;
    const PlatGlApi& gl = platGl();
    // maxStages stays 0 when the function is missing or the GL does not answer, and kNvRcMaxStages
    // is then used below.
    if (gl.GetIntegerv) gl.GetIntegerv(GL_MAX_GENERAL_COMBINERS_NV, &maxStages);
    NvRcProgram prog;
    std::string error;
    if (!nvparseParse(text, &prog, &error, maxStages > 0 ? maxStages : kNvRcMaxStages)) {
        g_errors.push_back(error);
        for (const std::string& e : g_errors) std::printf("Nvparse err: %s\n", e.c_str());
        // Flushed at once so that the message is not held back in the buffer.
        std::fflush(stdout);
        return false;
    }
    nvparseEmit(prog);
    return true;
}

// Empty after a successful compile. The next nvparseCompile clears the list, so copy what has to
// be kept.
const std::vector<std::string>& nvparseErrors() {
    return g_errors;
}
