// Effects on the render thread: the effect table by name, compiling an effect and choosing its
// technique, reloads when an effect file changes, and running passes with their render states.
#pragma once

#include <string>

struct CgEffect;
struct CgTechnique;
struct CgPass;

struct CgfxEffect {
    std::string name;
    CgEffect* effect = nullptr;        // null while not compiled
    CgTechnique* technique = nullptr;  // null while none chosen
};

// "shaders/cgfx/filter.cgfx" -> "filter"; "" for names of 256 characters or more.
std::string cgfxEffectName(const char* path);
CgfxEffect* cgfxGetEffect(const char* name);
// 0, or 5 when the effect does not compile (reported on the console).
int cgfxLoadEffect(const char* name, const char* const* options);
// 0 once compiled with a technique chosen; 5 when it does not compile, 1 without a usable technique.
int cgfxInitEffect(CgfxEffect* record);
// A changed effect file: recompiled, then the listener of its name (if any) runs.
void cgfxReloadEffect(const char* path);
// What re-initialises after the effect of that name was recompiled (filters, ambient occlusion).
void cgfxSetReloadListener(const char* name, void (*listener)());

CgTechnique* cgfxFindTechnique(CgEffect* effect, const char* name);
CgPass* cgfxFindPass(CgTechnique* technique, const char* name);
// 0, or 5 with a Cg error pending.
int cgfxBeginPass(CgPass* pass, CgTechnique* technique);
void cgfxEndPass(CgTechnique* technique, CgPass* pass);
void cgfxPushAttribs();
void cgfxPopAttribs();
int cgfxAttribDepth();
// 0 when every pass program of the technique compiled, else 4.
int cgfxCompileTechnique(CgfxEffect* record, CgTechnique* technique);

void cgfxDestroyAll();
