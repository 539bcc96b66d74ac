// Effects on the render thread.
#include "renderthread/rtcgfx.h"

#include "platform/media/cgeffect.h"
#include "platform/media/cglayer.h"
#include "platform/media/glapi.h"
#include "renderthread/rtshader.h"
#include "renderthread/wcw.h"
#include "system/osutil.h"

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr GLbitfield kPassAttribs = 0x465C8;
constexpr std::size_t kMaxEffectName = 256;

struct State {
    // Held by pointer, so a record keeps its address while the table grows. Callers may hold a
    // CgfxEffect* until cgfxDestroyAll clears the table.
    std::map<std::string, std::unique_ptr<CgfxEffect>> effects;
    // Kept apart from the effects, so a listener can be set before its effect has a record, and it
    // outlives cgfxDestroyAll.
    std::map<std::string, void (*)()> listeners;
    // Attribute pushes not yet popped.
    int depth = 0;
};

// Never destroyed, like the program table: effects hold GL programs.
State& st() {
    static State& s = *new State;
    return s;
}

void debugPrint(const char*) {
    // Effect-structure problems go to the empty debug channel.
}

// Returns 0 at once when the record already holds an effect, so a recompile has to destroy the
// effect and null the pointer first, as cgfxLoadEffect and cgfxReloadEffect do.
int compileEffect(CgfxEffect* record, const char* const* options) {
    if (record->effect) return 0;
    CgContext* context = rtCgContext();
    // Emptied first, so whatever the listing holds afterwards belongs to this compile.
    cgSetLastListing(context, "");
    std::string text;
    std::string path = "shaders/cgfx/" + record->name + ".cgfx";
    if (shaderReadFile(path.c_str(), &text)) {
        record->effect = cgCreateEffect(context, text.c_str(), options);
        cgSetEffectName(record->effect, record->name.c_str());
    } else {
        // A file that can't be read is turned into a listing and a raised error, so it is reported
        // below the same way as a compile failure.
        cgSetLastListing(context, ("effect : error: cannot read " + path + "\n").c_str());
        cgRaiseError(kCgCompilerError);
    }
    // The options are a null-terminated list, and a null list gives an empty text. They are joined
    // here for the console messages alone.
    std::string optionText;
    for (int i = 0; options && options[i]; ++i) optionText += std::string(options[i]) + " ";
    const char* listing = cgGetLastListing(context);
    if (!record->effect) {
        int error = rtCgTakeError();
        consoleSetColor(kConsoleKeepColor, kConsoleBrightRed);
        std::printf("Error Compiling CgFX Shader '%s': %s\nOptions: %s\n%s", record->name.c_str(),
                    error ? cgGetErrorString(error) : "", optionText.c_str(), listing);
        consoleSetColor(kConsoleKeepColor, kConsoleGrey);
        return 5;
    }
    // With an effect in hand, any text left in the listing is a warning, and the result is still
    // 0.
    if (!listing[0]) {
        std::printf("Compiled CgFX Shader '%s'\n", record->name.c_str());
    } else {
        consoleSetColor(kConsoleKeepColor, kConsoleYellow);
        if (*rtShaderOptions().shaderInitLogging)
            std::printf("Compiled CgFX Effect '%s' with warnings:\nOptions: %s\n%s\n", record->name.c_str(),
                        optionText.c_str(), listing);
        else
            std::printf("CgFX Effect '%s' generated warnings.\n  Run with \"shader_init_logging 1\" for more info.\n",
                        record->name.c_str());
        consoleSetColor(kConsoleKeepColor, kConsoleGrey);
    }
    return 0;
}

}  // namespace

// "shaders/cgfx/filter.cgfx" loses its first 12 characters to give "/filter.cgfx", then the slash,
// then the 5-character ending, which leaves "filter". A bare "filter" passes through unchanged,
// and null gives "".
std::string cgfxEffectName(const char* path) {
    std::string name = path ? path : "";
    if (name.compare(0, 12, "shaders/cgfx") == 0) {
        name.erase(0, 12);
        if (!name.empty() && (name[0] == '/' || name[0] == '\\')) name.erase(0, 1);
    }
    if (name.size() >= 5 && name.compare(name.size() - 5, 5, ".cgfx") == 0) name.resize(name.size() - 5);
    return name.size() >= kMaxEffectName ? std::string() : name;
}

// Makes an empty, uncompiled record for a name not seen before, so the result is not null. A null
// name shares the record of "".
CgfxEffect* cgfxGetEffect(const char* name) {
    auto& slot = st().effects[name ? name : ""];
    if (!slot) {
        slot = std::make_unique<CgfxEffect>();
        slot->name = name ? name : "";
    }
    return slot.get();
}

int cgfxLoadEffect(const char* name, const char* const* options) {
    CgfxEffect* record = cgfxGetEffect(name);
    cgDestroyEffect(record->effect);
    record->effect = nullptr;
    record->technique = nullptr;
    return compileEffect(record, options);
}

// Works through the passes and both program domains, naming each program before fetching it.
// Effect "filter", technique "Blur" and pass "p0" give "filter_Blur_p0_main".
int cgfxCompileTechnique(CgfxEffect* record, CgTechnique* technique) {
    int result = 0;
    for (CgPass* pass = cgGetFirstPass(technique); pass; pass = cgGetNextPass(pass))
        for (int domain = 0; domain < 2; ++domain) {
            if (!cgPassHasProgram(pass, domain)) continue;
            std::string name = record->name + "_" + cgGetTechniqueName(technique) + "_" + cgGetPassName(pass) + "_main";
            cgSetPassProgramName(pass, domain, name.c_str());
            CgProgram* program = cgGetPassProgram(pass, domain);
            bool warned = false;
            if (cgReportResult(program, cgGetPassProgramName(pass, domain), "compiling", nullptr, &warned) || !program) {
                // A failure is remembered but the loop goes on, so one run reports the broken
                // programs of all passes.
                result = 4;
                continue;
            }
            if (*rtShaderOptions().cgSaveShaderListing) {
                std::FILE* f = std::fopen((std::string("./") + cgGetPassProgramName(pass, domain) + ".lst").c_str(), "w");
                if (f) {
                    std::fputs(cgGetProgramString(program, kCgCompiledProgram), f);
                    std::fclose(f);
                }
            }
        }
    return result;
}

int cgfxInitEffect(CgfxEffect* record) {
    if (!record) return 1;
    if (record->effect) return 0;
    if (int r = compileEffect(record, nullptr)) return r;
    for (CgTechnique* t = cgGetFirstTechnique(record->effect); t; t = cgGetNextTechnique(t)) {
        // Techniques are tried in the order the effect lists them and the first usable one wins.
        // One whose programs did not all compile can still be taken if it validates.
        if (cgfxCompileTechnique(record, t) == 0 || cgValidateTechnique(t)) {
            record->technique = t;
            return 0;
        }
    }
    debugPrint("Can't find a usable 'technique' in CgFX file.\n");
    debugPrint("Can't initialize CgFX effect.\n");
    return 1;
}

// The record itself stays in place while its effect is replaced, so pointers to the record survive
// but techniques and passes fetched earlier do not. The listener is where their holders fetch them
// again.
void cgfxReloadEffect(const char* path) {
    std::string name = cgfxEffectName(path);
    auto it = st().effects.find(name);
    if (it != st().effects.end()) {
        CgfxEffect* record = it->second.get();
        cgDestroyEffect(record->effect);
        record->effect = nullptr;
        record->technique = nullptr;
        cgfxInitEffect(record);
    }
    // Runs even when the table has no such effect or the recompile failed, so a listener has to
    // cope with a null effect.
    auto listener = st().listeners.find(name);
    if (listener != st().listeners.end() && listener->second) listener->second();
}

void cgfxSetReloadListener(const char* name, void (*listener)()) {
    st().listeners[name ? name : ""] = listener;
}

CgTechnique* cgfxFindTechnique(CgEffect* effect, const char* name) {
    CgTechnique* technique = cgGetNamedTechnique(effect, name);
    // The error is asked for first, so that happens whether or not a technique was found.
    if (rtCgTakeError() || !technique) debugPrint("Can't locate technique in CgFX effect definition.\n");
    return technique;
}

CgPass* cgfxFindPass(CgTechnique* technique, const char* name) {
    CgPass* pass = cgGetNamedPass(technique, name);
    if (!pass) debugPrint("Can't locate pass in CgFX effect definition.\n");
    return pass;
}

void cgfxPushAttribs() {
    platGl().PushAttrib(kPassAttribs);
    ++st().depth;
}

void cgfxPopAttribs() {
    // A pop without a matching push is ignored, which keeps the GL attribute stack from
    // underflowing.
    if (st().depth <= 0) return;
    platGl().PopAttrib();
    --st().depth;
}

int cgfxAttribDepth() {
    return st().depth;
}

// The attributes are pushed before anything can fail, so cgfxEndPass is due even after a result of
// 5. A null pass means the technique's first one.
int cgfxBeginPass(CgPass* pass, CgTechnique* technique) {
    cgfxPushAttribs();
    if (!pass) pass = cgGetFirstPass(technique);
    if (!pass) debugPrint("Bad render pass index: 0.\n");
    cgSetPassState(pass);
    return rtCgTakeError() ? 5 : 0;
}

// Needs the same pass and technique as cgfxBeginPass, because a null pass is looked up again here.
// The pass state is reset before the saved attributes come back.
void cgfxEndPass(CgTechnique* technique, CgPass* pass) {
    if (!pass) pass = cgGetFirstPass(technique);
    cgResetPassState(pass);
    cgfxPopAttribs();
    // The pass changed GL state behind the cache.
    WCW_ResetState();
}

// Pointers from cgfxGetEffect are invalid after this, since the records are freed along with their
// effects.
void cgfxDestroyAll() {
    for (auto& [name, record] : st().effects) cgDestroyEffect(record->effect);
    st().effects.clear();
}
