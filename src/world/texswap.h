// Def texture swaps and texture words: the swap records a def keeps for everything below it
// (checked so that a cube map never stands in for a flat texture), and the binding of a def's
// replacement and text-on-texture textures.
#pragma once

#include <cstdint>

struct GroupDef;

inline constexpr int kTexWordParamsMax = 10;  // "TexWordParam1" .. "TexWordParam10"
// Use flags of the textures a def requests.
inline constexpr int kTexWordUseFlags = 4 | 8;

struct TexSwap {
    char* source;  // own copies
    char* dest;
    int32_t composite;  // 1: both are composite bindings, 0: plain textures
    void* sourceTex;    // the TexBind (composite) or BasicTexture found at creation, or none
    void* destTex;
};

// A text-on-texture parameter set as the renderer is handed it.
struct DefTexWordParams {
    const char* layoutName;  // interned
    char** parameters;       // EArray of EStrings; empty ones stand for missing parameters
};

// None when either name is missing. A swap whose two textures are found and disagree in kind
// (cube map against flat, or flat textures of different bind targets) is refused with an error.
TexSwap* createTexSwap(const char* source, const char* dest, int composite);
void destroyTexSwap(TexSwap* swap);
// New name copies, the same found textures.
TexSwap* copyTexSwap(const TexSwap* swap);
void groupDefFreeTexSwaps(GroupDef* def);
void groupDefCopyTexSwaps(GroupDef* dst, const GroupDef* src);

// The parameters of a def's "TexWordParam1" .. "TexWordParam10" properties: as many as the
// highest one present, missing ones empty. The caller frees them with texWordParamsClear.
void groupDefTexWordParams(const GroupDef* def, DefTexWordParams* params);
void texWordParamsClear(DefTexWordParams* params);
// Binds the def's replacement and text-on-texture textures; after every def received or loaded.
void groupDefSetTexWords(GroupDef* def);
// groupDefSetTexWords for every def in use.
void groupReapplyTexWords();
// Frees the def's composite when it was made for a text-on-texture layout; the pointer is
// cleared either way.
void groupDefReleaseComposite(GroupDef* def);
