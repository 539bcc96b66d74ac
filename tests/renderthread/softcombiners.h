// A register-combiner card in software, behind the recording GL table: the combiner calls (also
// those compiled into display lists and replayed by glCallList) set its state, and shade()
// computes one fragment by the combiners' arithmetic, so a test can check the colour a program
// gives on a card the test machine's driver does not emulate.
#pragma once

#include "platform/media/glapi.h"
#include "r200reference.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace rttest {

// One fragment's registers: texture units 0..3, primary and secondary colour, the fog colour
// with the fog factor as its alpha (1: no fog).
struct CombinerFragment {
    Rgba tex[4]{};
    Rgba col0{}, col1{};
    Rgba fog{0, 0, 0, 1};
};

// One shared object holds the combiner state: the GL entries write it and shade() only reads it.
// install() first replaces the whole object with a fresh one, so state and lists left by an
// earlier test are gone.
class SoftCombiners {
public:
    struct Input {
        GLenum reg = GL_ZERO, mapping = GL_UNSIGNED_IDENTITY_NV, usage = GL_RGB;
    };
    struct Output {
        GLenum ab = GL_DISCARD_NV, cd = GL_DISCARD_NV, sum = GL_DISCARD_NV, scale = GL_NONE, bias = GL_NONE;
        bool abDot = false, cdDot = false, mux = false;
    };

    // The lambdas put into the GL table capture nothing, so they reach the state through this
    // single instance.
    static SoftCombiners& get() {
        static SoftCombiners s;
        return s;
    }

    // Takes the combiner and display-list entries of the backing table.
    void install(PlatGlApi* api) {
        *this = SoftCombiners{};
        api->GenLists = [](GLsizei n) {
            // Names are handed out in blocks and never reused: GenLists(3) on a fresh object
            // returns 100, and the next call returns 103.
            const GLuint first = get().nextList_;
            get().nextList_ += GLuint(n);
            return first;
        };
        // The mode is ignored: until EndList, calls that go through run() are stored without
        // taking effect.
        api->NewList = [](GLuint list, GLenum) {
            get().compiling_ = list;
            get().lists_[list].clear();
        };
        api->EndList = [] { get().compiling_ = 0; };
        api->CallList = [](GLuint list) {
            const auto it = get().lists_.find(list);
            // Calling an unknown or deleted list does nothing, as in GL.
            if (it == get().lists_.end()) return;
            for (const auto& call : std::vector<std::function<void()>>(it->second)) call();
        };
        api->DeleteLists = [](GLuint list, GLsizei n) {
            for (GLsizei i = 0; i < n; ++i) get().lists_.erase(list + GLuint(i));
        };
        api->Enable = [](GLenum cap) { get().run([cap] { get().capability(cap, true); }); };
        api->Disable = [](GLenum cap) { get().run([cap] { get().capability(cap, false); }); };
        api->CombinerParameterfvNV = [](GLenum what, const GLfloat* v) {
            // The floats are copied now because the call may run much later from a list, when the
            // caller's array may no longer exist.
            const Rgba c{v[0], v[1], v[2], v[3]};
            get().run([what, c] {
                if (what == GL_CONSTANT_COLOR0_NV || what == GL_CONSTANT_COLOR1_NV)
                    get().constant[what - GL_CONSTANT_COLOR0_NV] = clamp01(c);
            });
        };
        api->CombinerParameteriNV = [](GLenum what, GLint v) {
            get().run([what, v] {
                // The count is stored as given. shade() indexes arrays of eight stages with it, so
                // it must not exceed 8.
                if (what == GL_NUM_GENERAL_COMBINERS_NV) get().stages = v;
                if (what == GL_COLOR_SUM_CLAMP_NV) get().clampSum = v != 0;
            });
        };
        api->CombinerStageParameterfvNV = [](GLenum stage, GLenum what, const GLfloat* v) {
            const Rgba c{v[0], v[1], v[2], v[3]};
            get().run([stage, what, c] { get().stageConstant[stage - GL_COMBINER0_NV][what - GL_CONSTANT_COLOR0_NV] = clamp01(c); });
        };
        api->CombinerInputNV = [](GLenum stage, GLenum portion, GLenum variable, GLenum input, GLenum mapping,
                                  GLenum usage) {
            get().run([=] {
                get().in[stage - GL_COMBINER0_NV][portion == GL_ALPHA][variable - GL_VARIABLE_A_NV] = {input, mapping, usage};
            });
        };
        api->CombinerOutputNV = [](GLenum stage, GLenum portion, GLenum ab, GLenum cd, GLenum sum, GLenum scale,
                                   GLenum bias, GLboolean abDot, GLboolean cdDot, GLboolean mux) {
            get().run([=] {
                get().out[stage - GL_COMBINER0_NV][portion == GL_ALPHA] = {ab, cd, sum, scale, bias, abDot != 0, cdDot != 0,
                                                                           mux != 0};
            });
        };
        // Variables A to G become indices 0 to 6: A to D are blended, E and F are multiplied
        // together, and G gives the alpha.
        api->FinalCombinerInputNV = [](GLenum variable, GLenum input, GLenum mapping, GLenum usage) {
            get().run([=] { get().fin[variable - GL_VARIABLE_A_NV] = {input, mapping, usage}; });
        };
    }

    // The colour the card writes for one fragment (before blending).
    Rgba shade(const CombinerFragment& f) const {
        std::map<GLenum, Rgba> r;
        r[GL_ZERO] = {};
        r[GL_FOG] = f.fog;
        r[GL_PRIMARY_COLOR_NV] = f.col0;
        r[GL_SECONDARY_COLOR_NV] = f.col1;
        for (int u = 0; u < 4; ++u) r[GLenum(GL_TEXTURE0_ARB + u)] = f.tex[u];
        // Spare 0 starts with texture 0's alpha, so a mux in the first stage selects by that
        // alpha.
        r[GL_SPARE0_NV] = {0, 0, 0, f.tex[0][3]};
        r[GL_SPARE1_NV] = {};
        for (int s = 0; s < stages; ++s) {
            // The constants are reloaded for every stage, since with per-stage constants the same
            // register name means a different colour in each.
            for (int k = 0; k < 2; ++k)
                r[GLenum(GL_CONSTANT_COLOR0_NV + k)] = perStage ? stageConstant[s][k] : constant[k];
            // Both portions read r and write next, so the alpha portion never sees what the rgb
            // portion of the same stage wrote. Components that are not written carry over from the
            // stage before.
            std::map<GLenum, Rgba> next = r;
            for (int portion = 0; portion < 2; ++portion) {
                const Output& o = out[s][portion];
                const int first = portion ? 3 : 0, count = portion ? 1 : 3;
                Rgba v[4];
                for (int i = 0; i < 4; ++i) v[i] = general(r, in[s][portion][i], portion != 0);
                Rgba ab{}, cd{}, sum{};
                for (int c = first; c < first + count; ++c) {
                    ab[c] = v[0][c] * v[1][c];
                    cd[c] = v[2][c] * v[3][c];
                }
                if (o.abDot) ab = dot(v[0], v[1]);
                if (o.cdDot) cd = dot(v[2], v[3]);
                // The mux looks at spare 0's alpha as it was before this stage: 0.5 selects AB,
                // 0.49 selects CD.
                for (int c = first; c < first + count; ++c)
                    sum[c] = o.mux ? (r[GL_SPARE0_NV][3] >= 0.5f ? ab[c] : cd[c]) : ab[c] + cd[c];
                // Scale, bias and clamp apply only on writing, so the sum is built from the raw
                // products: 0.75 + 0.75 at scale one half gives 0.75, where clamping the sum first
                // would give 0.5.
                auto write = [&](GLenum reg, const Rgba& value) {
                    if (reg == GL_DISCARD_NV) return;
                    for (int c = first; c < first + count; ++c) next[reg][c] = finish(value[c], o);
                };
                write(o.ab, ab);
                write(o.cd, cd);
                write(o.sum, sum);
            }
            r = next;
        }
        // The final combiner uses the global constants even when the stages had their own, so the
        // last stage's values are replaced here.
        for (int k = 0; k < 2; ++k) r[GLenum(GL_CONSTANT_COLOR0_NV + k)] = constant[k];
        // General registers can hold -1 to 1, but the final combiner reads 0 to 1: -0.25 counts as
        // 0.
        for (auto& [reg, value] : r) value = clamp01(value);
        // E times F and the colour sum below must be ready before A to D are read, because those
        // may name either one as their register.
        const Rgba e = finalInput(r, fin[4]), fv = finalInput(r, fin[5]);
        for (int c = 0; c < 3; ++c) r[GL_E_TIMES_F_NV][c] = e[c] * fv[c];
        Rgba sum{};
        for (int c = 0; c < 3; ++c) sum[c] = r[GL_SPARE0_NV][c] + r[GL_SECONDARY_COLOR_NV][c];
        // Without the clamp the sum can exceed 1: 0.8 + 0.6 enters the blend as 1.4.
        r[GL_SPARE0_PLUS_SECONDARY_COLOR_NV] = clampSum ? clamp01(sum) : sum;
        const Rgba a = finalInput(r, fin[0]), b = finalInput(r, fin[1]), c = finalInput(r, fin[2]), d = finalInput(r, fin[3]);
        Rgba o{};
        // A blends between C and B, then D is added: A 0.25, B 0.8, C 0.4, D 0.1 gives 0.2 + 0.3 +
        // 0.1 = 0.6.
        for (int l = 0; l < 3; ++l) o[l] = std::clamp(a[l] * b[l] + (1 - a[l]) * c[l] + d[l], 0.0f, 1.0f);
        o[3] = finalInput(r, fin[6])[3];
        return o;
    }

    // shade() does not look at enabled; a test that cares whether the combiners are on checks it
    // separately.
    bool enabled = false, perStage = false, clampSum = false;
    int stages = 1;
    Rgba constant[2]{};
    Rgba stageConstant[8][2]{};
    // Indexed by stage, then portion (0 rgb, 1 alpha), then variable A to D.
    Input in[8][2][4];
    Output out[8][2];
    Input fin[7];

private:
    static Rgba clamp01(Rgba c) {
        for (float& x : c) x = std::clamp(x, 0.0f, 1.0f);
        return c;
    }
    static Rgba dot(const Rgba& a, const Rgba& b) {
        const float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        return {d, d, d, d};
    }
    static float mapped(float x, GLenum m) {
        // All but the two signed mappings drop negative values first: -0.5 expands to -1, just as
        // 0 does, while the signed identity keeps -0.5.
        const float p = std::max(0.0f, x);
        switch (m) {
        case GL_UNSIGNED_IDENTITY_NV: return p;
        case GL_UNSIGNED_INVERT_NV: return 1 - std::min(1.0f, p);
        case GL_EXPAND_NORMAL_NV: return 2 * p - 1;
        case GL_EXPAND_NEGATE_NV: return -2 * p + 1;
        case GL_HALF_BIAS_NORMAL_NV: return p - 0.5f;
        case GL_HALF_BIAS_NEGATE_NV: return -p + 0.5f;
        case GL_SIGNED_IDENTITY_NV: return x;
        case GL_SIGNED_NEGATE_NV: return -x;
        }
        return 0;
    }
    // A general combiner variable: the register's rgb, or one component replicated.
    static Rgba general(std::map<GLenum, Rgba>& r, const Input& in, bool alphaPortion) {
        // The map is not const because looking up a register nobody has set inserts it as zero.
        const Rgba& v = r[in.reg];
        Rgba out{};
        for (int c = 0; c < 4; ++c) {
            // An explicit alpha or blue usage is replicated to all components. Otherwise the alpha
            // portion reads alpha and the rgb portion reads each component as it is.
            const float x = in.usage == GL_ALPHA ? v[3] : in.usage == GL_BLUE ? v[2] : alphaPortion ? v[3] : v[c];
            out[c] = mapped(x, in.mapping);
        }
        return out;
    }
    static Rgba finalInput(std::map<GLenum, Rgba>& r, const Input& in) {
        const Rgba& v = r[in.reg];
        Rgba out{};
        for (int c = 0; c < 4; ++c) {
            const float x = in.usage == GL_ALPHA ? v[3] : v[c];
            // Only the inversion needs handling; any other mapping passes the value through.
            out[c] = in.mapping == GL_UNSIGNED_INVERT_NV ? 1 - x : x;
        }
        return out;
    }
    static float finish(float x, const Output& o) {
        const float bias = o.bias == GL_BIAS_BY_NEGATIVE_ONE_HALF_NV ? -0.5f : 0.0f;
        const float scale = o.scale == GL_SCALE_BY_TWO_NV         ? 2.0f
                            : o.scale == GL_SCALE_BY_FOUR_NV      ? 4.0f
                            : o.scale == GL_SCALE_BY_ONE_HALF_NV ? 0.5f
                                                                 : 1.0f;
        // The bias comes before the scale: 0.75 with bias -0.5 and scale 2 gives 0.5, while
        // scaling first would give 1.
        return std::clamp((x + bias) * scale, -1.0f, 1.0f);
    }
    void capability(GLenum cap, bool on) {
        if (cap == GL_REGISTER_COMBINERS_NV) enabled = on;
        if (cap == GL_PER_STAGE_CONSTANTS_NV) perStage = on;
    }
    // Every state-setting entry goes through here, so a call recorded in a list changes the state
    // only when glCallList replays it.
    void run(std::function<void()> call) {
        if (compiling_) lists_[compiling_].push_back(std::move(call));
        else call();
    }

    std::map<GLuint, std::vector<std::function<void()>>> lists_;
    // Zero means no list is open, which works because list names start at 100.
    GLuint compiling_ = 0, nextList_ = 100;
};

}  // namespace rttest
