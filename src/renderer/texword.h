// Text-on-texture layouts: a texture described as a stack of layers (its base image, text in a
// TrueType face, other images) that is composited into pixels when the texture loads, so that
// the words can be translated. Layouts are ".texword" files below "texts/<locale>/", cached in
// "texWords.bin", found by texture name with locale suffixes ("sign#Base"), and their texts are
// keys of a message store of their own.
#pragma once

#include <cstdint>

#include "file/parsetable.h"

struct BasicTexture;
struct MessageStore;

enum TexWordLayerType : int { kTwLayerNone = 0, kTwLayerBaseImage = 1, kTwLayerText = 2, kTwLayerImage = 3 };
enum TexWordStretch : int { kTwStretchNone = 0, kTwStretchFull = 1, kTwStretchTile = 2 };
enum TexWordBlend : int { kTwBlendOverlay = 0, kTwBlendMultiply = 1, kTwBlendAdd = 2, kTwBlendSubtract = 3, kTwBlendReplace = 4 };
enum TexWordFilterType : int { kTwFilterNone = 0, kTwFilterBlur = 1, kTwFilterDropShadow = 2, kTwFilterDesaturate = 3 };

inline constexpr uint32_t kTexWordMagenta = 0xFFFF00FFu;  // RGBA, red in the lowest byte
inline constexpr int kTexWordParamCount = 10;
inline constexpr int kTexWordNameMax = 127;

struct TexWordFont {
    char* face;        // font file name as the font cache knows it
    int32_t size;      // render size in pixels; 0: twice the layer's pixel height
    uint8_t italic;
    uint8_t bold;
    uint8_t outline;   // outline width in layout pixels
    uint8_t drop[2];   // drop-shadow offset in layout pixels
};

struct TexWordFilter {
    int32_t type;       // TexWordFilterType
    int32_t magnitude;  // radius in layout pixels
    float percent;      // 0..1 strength of Desaturate
    int* color;         // int EArray: 3 or 4 values 0..255
    int32_t offset[2];
    float spread;       // 0..1 hardness of a drop shadow
    int32_t blend;      // TexWordBlend: the layer over the filter's result
};

// What a layer's image is while its layout composites: the texture whose raw pixels it draws.
struct TexWordLoadedImage {
    BasicTexture* texture;
};

struct TexWordLayer {
    char* name;
    int32_t type;      // TexWordLayerType
    int32_t stretch;   // TexWordStretch
    char* text;        // message key or literal; "TexWordParam1".."TexWordParam10" name a parameter
    float pos[2];      // 0 on an axis: the origin
    float size[2];     // 0: the image's size or the layout's
    float rot;         // degrees
    int* color;
    int* color0;
    int* color1;
    int* color2;
    int* color3;
    char* image;
    uint8_t hidden;
    TexWordFont font;
    TexWordFilter** filters;
    TexWordLayer** sublayers;  // at most one is kept
    int32_t subBlend;          // TexWordBlend
    float subBlendWeight;      // 0..1
    TexWordLoadedImage loaded; // run-time only
};

struct TexWord {
    char* name;        // the file the block came from
    int32_t size[2];   // width, height; 0: the texture's own
    TexWordLayer** layers;  // index 0 is the top-most
};

struct TexWordList {
    TexWord** texWords;
};

// A world object's layout with up to ten parameter strings (pool "TexWordParams").
struct TexWordParams {
    char* layoutName;
    char** parameters;  // EArray of heap strings; index 0 is "TexWordParam1"
};

extern const ParseTableRow ParseTexWordFont[];
extern const ParseTableRow ParseTexWordFilter[];
extern const ParseTableRow ParseTexWordLayer[];
extern const ParseTableRow ParseTexWord[];
extern const ParseTableRow ParseTexWordList[];

// Names of the enumerations as files write them ("Overlay", "Blur", ...); "" when out of range.
const char* texWordBlendName(int blend);

// Packs 3 or 4 integers into RGBA (red lowest, alpha 255 for three); anything else is magenta.
uint32_t texWordColorToRGBA(const int* colorArray);

TexWordParams* texWordParamsAlloc();
void texWordParamsFree(TexWordParams* params);

// Set once the texture library is ready; before it, texWordsSetLocale only remembers.
void texWordsEnableLoading();
void texWordsSetLocale(const char* locale);
// A locale remembered before loading was enabled is selected now.
void texWordsApplyPendingLocale();
// The console's "texwordsload"/"texlocale": the message store, then the locale.
void texWordsLoadLocaleCommand(const char* locale);
const char* texWordsCurrentLocale();
const char* texWordsSecondLocale();
void texWordsLoadMessageStore(const char* locale);
MessageStore* texWordsMessageStore();
void texWordsLoad();
TexWord* texWordFind(const char* textureName, bool tryBase);
BasicTexture* texWordGetBaseTexture(const TexWord* layout);
// Repairs the layout; true when nothing had to change.
bool texWordVerify(TexWord* layout);
// The loaded layouts (empty before a load).
int texWordCount();
TexWord* texWordAt(int index);
// How many texture headers the last load attached a layout to.
int texWordsTexturesAssigned();

// Puts a layout into the loaded list and the name index (under its file's name), or takes it
// out of both (the caller frees it).
void texWordAddLayout(TexWord* layout);
void texWordRemoveLayout(TexWord* layout);

// Writes the layouts that came from one file back as text, whole: a failed or interrupted
// write leaves the old file. The editor's save goes through it.
bool texWordsWriteFile(const char* path, const TexWordList* list);

// Frees every layout, the index and the store. For tests.
void texWordsResetForTests();
// The region check of the locale rule (the United Kingdom); tests set it.
void texWordsSetUkRegionForTests(int uk);  // -1: ask the locale module
// Whether the text-on-texture editor has a file open (no bin cache, English read as Base).
void texWordsSetEditorFileOpen(bool open);
bool texWordsEditorFileOpen();
