// Fuzzes the effect format: parsing, techniques and passes, and making every pass program (the
// program files come from the input's second part, whatever name a pass gives).
#include "fuzzutil.h"
#include "platform/media/cgeffect.h"
#include "platform/media/cglayer.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Global because the callback gets only the context and a name, with no argument to carry the
// text.
std::string g_program;

// Registers the same text under whichever name was asked for, so no program file is opened on
// disk.
void anyProgram(CgContext* context, const char* name) {
    cgSetCompilerIncludeString(context, name, g_program.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TwoParts parts = fuzz::splitAtZero(data, size);
    const std::string text = parts.first;
    // Without a zero byte in the input there is no second part, and a minimal fragment program
    // stands in for it. A zero at the very end still counts as a second part, if an empty one.
    // This must be set before a pass program is made.
    g_program = parts.hasRest ? parts.rest : std::string("!!ARBfp1.0\nEND\n");
    CgContext* context = cgCreateContext();
    cgSetCompilerIncludeCallback(context, &anyProgram);
    // The result is not tested, so the calls below must all cope with whatever a text that does
    // not parse returns.
    CgEffect* effect = cgCreateEffect(context, text.c_str(), nullptr);
    int techniques = 0;
    for (CgTechnique* t = cgGetFirstTechnique(effect); t; t = cgGetNextTechnique(t)) {
        // The bound also stops a technique list that loops back on itself.
        fuzz::check(++techniques <= kCgEffectMaxTechniques);
        fuzz::check(cgGetNamedTechnique(effect, cgGetTechniqueName(t)) != nullptr);
        for (CgPass* p = cgGetFirstPass(t); p; p = cgGetNextPass(p))
            for (int domain = 0; domain < 2; ++domain) cgGetPassProgram(p, domain);
    }
    const float values[4] = {1, 2, 3, 4};
    cgSetEffectParameter4fv(effect, "k", values);
    float rows[256 * 4] = {};
    cgSetEffectParameterRows(effect, "k", rows, 64, 3);
    cgSetEffectMatrixParameter(effect, "ModelViewProj", rows, true);
    cgSetEffectSampler(effect, "colorTex", 1, 0);
    for (const char* name : {"k", "colorTex", "ModelViewProj"})
        if (CgEffectParameter* parameter = cgGetNamedEffectParameter(effect, name)) {
            // A parameter is either a sampler or has values, never both and never neither.
            fuzz::check(cgIsEffectSampler(parameter) == (cgGetEffectParameterValues(parameter) == nullptr));
            fuzz::check(cgGetEffectParameterRows(parameter) <= kCgEffectMaxRows);
        }
    cgDestroyEffect(effect);
    cgDestroyContext(context);
    cgGetError();
    return 0;
}
