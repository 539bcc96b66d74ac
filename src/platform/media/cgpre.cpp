// The Cg layer's preprocessor: conditional blocks, object-like macros and includes over
// program assembly.
#include "platform/media/cgpre.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// Turns program text into its expanded form line by line: comments are removed first, then a line
// is either a directive or text whose macros are replaced before it joins the output. An include
// runs the same line loop one level deeper on the same macro table and output, so definitions made
// inside it stay in force afterwards. Conditions are parsed and computed in a single pass that
// looks names up in that same table. An error at any depth is thrown as a Failure and becomes the
// error string at the top, leaving the caller's output untouched.
constexpr int kMaxExpandDepth = 32;

bool identStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool identChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

struct Failure {
    std::string message;
};

class Preprocessor {
public:
    explicit Preprocessor(const CgPreprocessInput& in) : in_(in) {
        // A define without a value becomes "1" here, while a "#define X" line stores an empty
        // value; "#if X" is thus 1 for the first and 0 for the second.
        for (const auto& d : in.defines) macros_[d.first] = d.second.empty() ? "1" : d.second;
    }

    bool run(std::string* out, std::string* error) {
        try {
            file(in_.text, in_.name, 0);
            *out = std::move(out_);
            return true;
        } catch (const Failure& f) {
            *error = f.message;
            return false;
        }
    }

private:
    struct Block {
        // Whether the text around the block is kept; without it an #else inside a dropped block
        // could switch lines back on.
        bool parentActive;
        bool taken;   // a branch of this block was kept
        bool active;  // lines of the current branch are kept
        bool sawElse;
    };

    const CgPreprocessInput& in_;
    std::map<std::string, std::string> macros_;
    std::string out_;
    std::string name_;
    int line_ = 0;

    [[noreturn]] void fail(const std::string& message) {
        throw Failure{name_ + "(" + std::to_string(line_) + ") : error: " + message};
    }

    void file(const std::string& text, const std::string& name, int depth) {
        std::string savedName = name_;
        int savedLine = line_;
        name_ = name;
        line_ = 0;
        // The block stack and the comment flag belong to this one file: an included file can
        // neither close its includer's #if nor leave a comment open in it.
        std::vector<Block> blocks;
        bool inComment = false;
        std::size_t pos = 0;
        while (pos < text.size()) {
            std::size_t end = text.find_first_of("\r\n", pos);
            if (end == std::string::npos) end = text.size();
            std::string raw = text.substr(pos, end - pos);
            pos = end;
            if (pos < text.size() && text[pos] == '\r') ++pos;
            if (pos < text.size() && text[pos] == '\n') ++pos;
            ++line_;
            // Runs on dropped lines too, because a comment may open or close there and hide or
            // reveal an #endif.
            std::string lineText = stripComments(raw, &inComment);
            bool active = blocks.empty() || blocks.back().active;
            std::size_t first = lineText.find_first_not_of(" \t");
            if (first != std::string::npos && lineText[first] == '#') {
                directive(lineText.substr(first + 1), &blocks, active, depth);
                continue;
            }
            if (!active) continue;
            out_ += expand(lineText, 0, {});
            out_ += '\n';
        }
        if (!blocks.empty()) fail("#if without #endif");
        name_ = savedName;
        line_ = savedLine;
    }

    static std::string stripComments(const std::string& line, bool* inComment) {
        std::string out;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (*inComment) {
                if (line[i] == '*' && i + 1 < line.size() && line[i + 1] == '/') {
                    *inComment = false;
                    ++i;
                    out += ' ';
                }
                continue;
            }
            if (line[i] == '/' && i + 1 < line.size() && line[i + 1] == '/') break;
            if (line[i] == '/' && i + 1 < line.size() && line[i + 1] == '*') {
                *inComment = true;
                ++i;
                continue;
            }
            out += line[i];
        }
        return out;
    }

    void directive(const std::string& rest, std::vector<Block>* blocks, bool active, int depth) {
        std::size_t i = rest.find_first_not_of(" \t");
        if (i == std::string::npos) return;  // a lone "#": a comment
        std::size_t j = i;
        while (j < rest.size() && identChar(rest[j])) ++j;
        std::string word = rest.substr(i, j - i);
        std::string args = rest.substr(j);
        std::size_t a = args.find_first_not_of(" \t");
        args = a == std::string::npos ? std::string() : args.substr(a);
        while (!args.empty() && (args.back() == ' ' || args.back() == '\t')) args.pop_back();

        if (word == "if" || word == "ifdef" || word == "ifndef") {
            bool value = false;
            // A condition in dropped text is not evaluated, so an error in it does not stop the
            // run.
            if (active) {
                if (word == "if") value = evaluate(args) != 0;
                else value = (macros_.count(firstIdent(args)) != 0) == (word == "ifdef");
            }
            blocks->push_back({active, value, value, false});
            return;
        }
        if (word == "elif" || word == "else") {
            if (blocks->empty()) fail("#" + word + " without #if");
            Block& b = blocks->back();
            if (b.sawElse) fail("#" + word + " after #else");
            if (word == "else") b.sawElse = true;
            // For "#if 0", "#elif 1", "#else": the #elif finds taken false, evaluates 1 and is
            // kept; the #else then finds taken true and is dropped. The order of the tests
            // matters: evaluate is not reached under a dropped parent or after a kept branch, so a
            // bad expression there is no error.
            bool value = b.parentActive && !b.taken && (word == "else" || evaluate(args) != 0);
            b.active = value;
            b.taken = b.taken || value;
            return;
        }
        if (word == "endif") {
            if (blocks->empty()) fail("#endif without #if");
            blocks->pop_back();
            return;
        }
        // The conditionals come before this test because they must be tracked in dropped text as
        // well; what follows acts on kept lines alone.
        if (!active) return;
        if (word == "define") {
            std::string name = firstIdent(args);
            if (name.empty()) fail("#define without a name");
            std::string value = args.substr(name.size());
            // Only a '(' touching the name means parameters: "#define A(x)" fails, "#define A (1)"
            // stores "(1)".
            if (!value.empty() && value[0] == '(') fail("macros with parameters are not supported");
            std::size_t v = value.find_first_not_of(" \t");
            macros_[name] = v == std::string::npos ? std::string() : value.substr(v);
        } else if (word == "undef") {
            macros_.erase(firstIdent(args));
        } else if (word == "include") {
            include(args, depth);
        } else if (word == "sampler") {
            // A sampler declaration stays as an assembly comment for the layer to read.
            out_ += "#sampler " + args + "\n";
        } else if (word == "error") {
            fail("#error " + args);
        }
        // Anything else ("pragma", or an assembly comment such as "# blend") is dropped.
    }

    static std::string firstIdent(const std::string& text) {
        std::size_t i = 0;
        if (i >= text.size() || !identStart(text[i])) return {};
        while (i < text.size() && identChar(text[i])) ++i;
        return text.substr(0, i);
    }

    void include(const std::string& args, int depth) {
        if (args.size() < 2 || !((args[0] == '"' && args.back() == '"') || (args[0] == '<' && args.back() == '>')))
            fail("#include expects \"file\" or <file>");
        std::string name = args.substr(1, args.size() - 2);
        if (name.empty()) fail("#include expects \"file\" or <file>");
        // The main text is depth 0, so depths 1 to 15 are allowed and the sixteenth nested include
        // fails.
        if (depth + 1 >= kCgMaxIncludeDepth) fail("#include nested too deeply");
        std::string text;
        // The callback has the first say; the folders are tried in order only when it is absent or
        // answers false.
        bool found = in_.include && in_.include(in_.user, name.c_str(), &text);
        for (std::size_t k = 0; !found && k < in_.includeDirs.size(); ++k) {
            std::string path = in_.includeDirs[k];
            if (!path.empty() && path.back() != '/') path += '/';
            std::ifstream f(path + name, std::ios::binary);
            if (!f) continue;
            std::ostringstream ss;
            ss << f.rdbuf();
            text = ss.str();
            found = true;
        }
        if (!found) fail("could not open include file \"" + name + "\"");
        file(text, name, depth + 1);
    }

    // Object-like macros, whole-word; a macro is not expanded inside its own expansion.
    std::string expand(const std::string& text, int depth, const std::set<std::string>& busy) {
        // Each level needs a macro that is not yet busy, so cycles end without this test; it
        // bounds a chain of distinct macros, of which 32 pass and the 33rd fails.
        if (depth > kMaxExpandDepth) fail("macro expansion nested too deeply");
        std::string out;
        std::size_t i = 0;
        while (i < text.size()) {
            if (identStart(text[i]) && (i == 0 || !identChar(text[i - 1]))) {
                std::size_t j = i;
                while (j < text.size() && identChar(text[j])) ++j;
                std::string word = text.substr(i, j - i);
                auto it = macros_.find(word);
                if (it != macros_.end() && !busy.count(word)) {
                    // A copy, so the name is barred only inside this expansion and a second use on
                    // the same line expands again. With A as "B+1" and B as "A*2", "A" gives
                    // "A*2+1": the inner A is busy and stays.
                    std::set<std::string> inner = busy;
                    inner.insert(word);
                    out += expand(it->second, depth + 1, inner);
                } else {
                    out += word;
                }
                i = j;
            } else if (std::isdigit(static_cast<unsigned char>(text[i]))) {
                // Numbers such as "1e5" or "0x1f" keep their letters.
                while (i < text.size() && (identChar(text[i]) || text[i] == '.')) out += text[i++];
            } else {
                out += text[i++];
            }
        }
        return out;
    }

    // ---- #if expressions: numbers, names (their value, 0 when undefined), defined(),
    // ! ~ - +, * / %, + -, comparisons, == !=, &&, ||, parentheses.
    struct Expr {
        std::string s;
        std::size_t p = 0;
    };

    // Each function below handles one precedence level and calls the next tighter one for its
    // operands, with e.p as the shared position. In "1 + 2 * 3 == 7", mulExpr yields 6, addExpr 7
    // and eqExpr 1.
    int64_t evaluate(const std::string& args) {
        if (args.empty()) fail("#if without an expression");
        Expr e{args, 0};
        int64_t v = orExpr(e, 0);
        skip(e);
        // A parse stops at the first thing it cannot use, as in "1 2", so leftover text must be
        // checked for here.
        if (e.p != e.s.size()) fail("unexpected text in #if expression: \"" + e.s.substr(e.p) + "\"");
        return v;
    }

    static void skip(Expr& e) {
        while (e.p < e.s.size() && (e.s[e.p] == ' ' || e.s[e.p] == '\t')) ++e.p;
    }
    static bool take(Expr& e, const char* op) {
        skip(e);
        std::size_t n = std::char_traits<char>::length(op);
        if (e.s.compare(e.p, n, op) != 0) return false;
        // With the character after op known, "1<<2" matches neither "<=" nor "<", and evaluate
        // then reports "<<2".
        char next = e.p + n < e.s.size() ? e.s[e.p + n] : '\0';
        // "<" must not take the start of "<=" or "<<", "!" not that of "!=".
        if (n == 1 && (op[0] == '<' || op[0] == '>') && (next == '=' || next == op[0])) return false;
        if (n == 1 && op[0] == '!' && next == '=') return false;
        e.p += n;
        return true;
    }

    int64_t orExpr(Expr& e, int depth) {
        int64_t v = andExpr(e, depth);
        while (take(e, "||")) {
            // The right side is parsed whatever v is, since that is what moves e.p past it.
            int64_t r = andExpr(e, depth);
            v = (v || r) ? 1 : 0;
        }
        return v;
    }
    int64_t andExpr(Expr& e, int depth) {
        int64_t v = eqExpr(e, depth);
        while (take(e, "&&")) {
            int64_t r = eqExpr(e, depth);
            v = (v && r) ? 1 : 0;
        }
        return v;
    }
    int64_t eqExpr(Expr& e, int depth) {
        int64_t v = relExpr(e, depth);
        for (;;) {
            if (take(e, "==")) v = v == relExpr(e, depth);
            else if (take(e, "!=")) v = v != relExpr(e, depth);
            else return v;
        }
    }
    int64_t relExpr(Expr& e, int depth) {
        int64_t v = addExpr(e, depth);
        for (;;) {
            // A comparison gives 0 or 1, which becomes the left side of the next one: "3 > 2 > 1"
            // compares 1 > 1 and is 0.
            if (take(e, "<=")) v = v <= addExpr(e, depth);
            else if (take(e, ">=")) v = v >= addExpr(e, depth);
            else if (take(e, "<")) v = v < addExpr(e, depth);
            else if (take(e, ">")) v = v > addExpr(e, depth);
            else return v;
        }
    }
    int64_t addExpr(Expr& e, int depth) {
        int64_t v = mulExpr(e, depth);
        for (;;) {
            // Wrapping arithmetic: hostile numbers must not overflow a signed word.
            if (take(e, "+")) v = int64_t(uint64_t(v) + uint64_t(mulExpr(e, depth)));
            else if (take(e, "-")) v = int64_t(uint64_t(v) - uint64_t(mulExpr(e, depth)));
            else return v;
        }
    }
    int64_t mulExpr(Expr& e, int depth) {
        int64_t v = unary(e, depth);
        for (;;) {
            if (take(e, "*")) {
                v = int64_t(uint64_t(v) * uint64_t(unary(e, depth)));
            } else if (take(e, "/") || take(e, "%")) {
                bool mod = e.s[e.p - 1] == '%';
                int64_t r = unary(e, depth);
                if (r == 0) fail("division by zero in #if expression");
                // INT64_MIN / -1 is 2^63, which int64_t cannot hold, and the division could trap;
                // the quotient stays INT64_MIN, as wrapping would give, and the remainder is 0.
                if (v == INT64_MIN && r == -1) v = mod ? 0 : v;
                else v = mod ? v % r : v / r;
            } else {
                return v;
            }
        }
    }
    int64_t unary(Expr& e, int depth) {
        // Parentheses, prefix operators and macro values all come back through here one level
        // deeper, so this check bounds their recursion: 32 leading "!" pass, 33 fail.
        if (depth > kMaxExpandDepth) fail("#if expression nested too deeply");
        if (take(e, "!")) return !unary(e, depth + 1);
        if (take(e, "-")) return int64_t(0 - uint64_t(unary(e, depth + 1)));
        if (take(e, "+")) return unary(e, depth + 1);
        if (take(e, "~")) return ~unary(e, depth + 1);
        return primary(e, depth);
    }
    int64_t primary(Expr& e, int depth) {
        skip(e);
        if (take(e, "(")) {
            int64_t v = orExpr(e, depth + 1);
            if (!take(e, ")")) fail("missing ')' in #if expression");
            return v;
        }
        if (e.p < e.s.size() && std::isdigit(static_cast<unsigned char>(e.s[e.p]))) {
            const char* start = e.s.c_str() + e.p;
            char* end = nullptr;
            // Base 0 reads the prefix: "0x1F" is 31 and "010" is 8. "08" stops after the 0, and
            // the leftover 8 makes it a bad number below.
            uint64_t v = std::strtoull(start, &end, 0);
            e.p += std::size_t(end - start);
            while (e.p < e.s.size() && (e.s[e.p] == 'u' || e.s[e.p] == 'U' || e.s[e.p] == 'l' || e.s[e.p] == 'L')) ++e.p;
            if (e.p < e.s.size() && identChar(e.s[e.p])) fail("bad number in #if expression");
            return int64_t(v);
        }
        if (e.p < e.s.size() && identStart(e.s[e.p])) {
            std::string word = firstIdent(e.s.substr(e.p));
            e.p += word.size();
            // Tested before the macro lookup, so the name after it is asked about and not replaced
            // by its value.
            if (word == "defined") {
                bool paren = take(e, "(");
                skip(e);
                std::string name = firstIdent(e.s.substr(e.p));
                if (name.empty()) fail("defined without a name");
                e.p += name.size();
                if (paren && !take(e, ")")) fail("missing ')' after defined");
                return macros_.count(name) ? 1 : 0;
            }
            auto it = macros_.find(word);
            if (it == macros_.end()) return 0;
            // A macro defined as itself comes back as its own name and is looked up again through
            // inner; the growing depth ends that with an error.
            std::string value = expand(it->second, depth + 1, {word});
            if (value.find_first_not_of(" \t") == std::string::npos) return 0;
            // The value is computed as a whole, as if in parentheses: with N as "1+2", "N * 3" is
            // 9.
            Expr inner{value, 0};
            int64_t v = orExpr(inner, depth + 1);
            skip(inner);
            if (inner.p != inner.s.size()) fail("macro " + word + " is not a number in #if");
            return v;
        }
        fail("bad #if expression");
    }
};

}  // namespace

bool cgPreprocess(const CgPreprocessInput& input, std::string* out, std::string* error) {
    Preprocessor p(input);
    return p.run(out, error);
}
