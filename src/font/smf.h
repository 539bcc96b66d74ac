// SMF, the interface's formatted-text language: the tag table, the tokenizer that builds a tree
// of SMBlock nodes, the text-attribute stacks, the SMFBlock that owns a text with its tree and
// layout, the layout and the drawing passes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SMFBlock;
struct SMBlock;
struct TTDrawContext;
struct AtlasTex;

inline constexpr int kSmfStackCount = 19;
inline constexpr int kSmfTagCount = 58;
inline constexpr int kSmfAttribCount = 10;
inline constexpr int kSmfValueMax = 127;  // characters kept of an attribute value
inline constexpr int kSmfColorCount = 151;

// Limits on text from servers and players: each drives allocations or loops.
inline constexpr int kSmfMaxImageSize = 2048;  // image, "empty:" and border sizes
inline constexpr int kSmfMinScale = 10;        // hundredths
inline constexpr int kSmfMaxScale = 400;
inline constexpr int kSmfMaxOutline = 8;       // outline and shadow pixels
inline constexpr int kSmfMaxDepth = 32;        // containers inside containers
inline constexpr int kSmfMaxNodes = 20000;     // nodes of one tree
inline constexpr int kSmfMaxColumns = 10;

// Tag kinds.
enum SmfKind {
    kSmfIgnored = 0, kSmfBlank = 1, kSmfBsp = 2, kSmfBr = 3, kSmfImg = 4, kSmfTable = 5, kSmfTableEnd = 6,
    kSmfTr = 7, kSmfTrEnd = 8, kSmfTd = 9, kSmfTdEnd = 10, kSmfSpan = 11, kSmfSpanEnd = 12, kSmfP = 13,
    kSmfPEnd = 14, kSmfNolink = 15, kSmfNolinkEnd = 16, kSmfWord = 17, kSmfA = 18, kSmfBold = 19,
    kSmfItalic = 20, kSmfColor = 21, kSmfColor2 = 22, kSmfColorHover = 23, kSmfColorSelect = 24,
    kSmfColorSelectBg = 25, kSmfScale = 26, kSmfFace = 27, kSmfFont = 28, kSmfOutline = 29, kSmfShadow = 30,
    kSmfAttribEnd = 31, kSmfAEnd = 32,
};

// Stack numbers (also the rows of the opening attribute tags).
enum SmfStack {
    kSmfStackB = 0, kSmfStackI, kSmfStackColor, kSmfStackColor2, kSmfStackColorHover, kSmfStackColorSelect,
    kSmfStackColorSelectBg, kSmfStackScale, kSmfStackFace, kSmfStackFont, kSmfStackA, kSmfStackLink,
    kSmfStackLinkBg, kSmfStackLinkHover, kSmfStackLinkHoverBg, kSmfStackLinkSelect, kSmfStackLinkSelectBg,
    kSmfStackOutline, kSmfStackShadow,
};

// Rows of the tag table that the code names.
inline constexpr int kSmfRowA = 10;
inline constexpr int kSmfRowFontEnd = 28;
inline constexpr int kSmfRowAEnd = 29;
inline constexpr int kSmfRowText = 38;
inline constexpr int kSmfRowWs = 39;
inline constexpr int kSmfRowBr = 41;
inline constexpr int kSmfRowTable = 42;
inline constexpr int kSmfRowTr = 44;
inline constexpr int kSmfRowTd = 46;
inline constexpr int kSmfRowSpan = 48;
inline constexpr int kSmfRowImg = 52;
inline constexpr int kSmfRowNolink = 53;
inline constexpr int kSmfRowNolinkEnd = 54;

struct SmfAttrib {
    const char* name;
    char value[kSmfValueMax + 1];
    bool hasValue;  // false: the pair has no default and was not given
};
using SmfAttribList = SmfAttrib[kSmfAttribCount];

using SmfTagHandler = SMBlock* (*)(SMBlock* container, int row, SmfAttribList attribs);

struct SMFTagDef {
    const char* name;
    int tagKind;
    SmfTagHandler handler;
    struct {
        const char* name;
        const char* value;  // null: no default
    } attribs[kSmfAttribCount];
    int indexStep;
    bool plainCopy;
};
extern const SMFTagDef smfTagTable[kSmfTagCount + 1];  // ends with a row whose name is null

struct SmfNamedValue {
    const char* name;
    uint32_t value;
};
extern const SmfNamedValue smfAlignTable[8];
extern const SmfNamedValue smfColorTable[kSmfColorCount];

// The data of an `a` node.
struct LinkData {
    uint8_t hovered;
    uint8_t selected;
    std::string href;
};
struct SmfImageData {
    char src[256];
    char srchover[256];
    int width, height, highlight;
    uint32_t color;
};
struct SmfCellData {
    int width;  // td, span: the requested width (percent); tr: the gradient flag
    int highlight;
    int selected;
};

// One node of a tree.
struct SMBlock {
    float x, y, width, height;
    int align, valign;
    float minWidth, minHeight;
    int border;
    int tagIndex;  // -1 for a root
    bool ownsData;
    void* data;      // word text (char*), LinkData*, SmfImageData* or SmfCellData*, when owned
    intptr_t value;  // an attribute node's value (flag, colour, hundredths, font record, bit set)
    bool isContainer;
    std::vector<SMBlock*> children;
    SMBlock* parent;
    SMFBlock* block;
    uint32_t cellBackground;
    uint8_t hovered, selected;
    int srcOffset;
    int charIndex;
    int requested;  // layout: a cell's requested width
};

// The 19 attribute stacks; the bottom element of each is the default in force.
struct TextAttribs {
    std::vector<intptr_t> stack[kSmfStackCount];
};
// Defaults of a whole block: one value per stack.
struct SmfTextDefaults {
    intptr_t value[kSmfStackCount];
};
extern const SmfTextDefaults smfDefaultAttribs;  // its face is the body font
// The presets 1 to 13 other windows pass (index 0 is the default).
const SmfTextDefaults* smfPresetAttribs(int preset);

struct SmfClipRect {
    float left, top, right, bottom;
};

struct SMFBlock {
    int layoutY, layoutWidth, layoutHeight;
    int align;
    uint32_t textChecksum;
    SMBlock* root;
    std::string text;
    std::string plainText;
    int charCount;
    bool noReparse;
    int lastScale;
    float scale;  // 0 means 1
    int interactMode, formatMode, inputMode, scrollMode, plainCopyMode, maskMode;
    int menuItems, maxLength;
    std::string groupName, tabGroup;
    int tabOrder;
    int scrollX, scrollY;
    bool interacted;
    SmfClipRect* clipRect;
    int scrollRequest;
    bool textChanged;
    std::string keySound, refuseSound;
    bool displayed;
    bool trustedCommands;  // "cmd:" links run: only the client's own text from data
    bool laidOut;
    int nodeCount;               // of the current tree
    int parseScreenW, parseScreenH;  // the screen size the tree was measured for
};

// What drawing reads of the selection and the caret (kept by the interaction pass).
struct SmfSelection {
    SMFBlock* startBlock;
    int startIndex;
    SMFBlock* endBlock;
    int endIndex;
    SMFBlock* focusBlock;  // the block holding the caret
    int caretIndex;
    bool caretOn;  // the blink phase
};
SmfSelection* smfSelection();

// Game objects an image names, reached through the subsystems that draw them; unset members
// draw nothing (and give the default sizes).
struct SmfImageHooks {
    // "pow:" sources. The kind of power by full name: -1 unknown, 1 an enhancement, 0 another.
    int (*powerKind)(const char* fullName) = nullptr;
    // By dotted text (a level may follow): false for an unknown power; else its icon, or the
    // enhancement flag for an enhancement, which is drawn as an enhancement icon.
    bool (*powerIcon)(const char* text, AtlasTex** icon, bool* enhancement) = nullptr;
    // An enhancement icon centred at (x, y), at the level the text gives.
    void (*drawEnhancement)(const char* powerText, float x, float y, float z, float scale, uint32_t color) = nullptr;
    bool (*recipeExists)(const char* name) = nullptr;
    void (*drawRecipe)(const char* name, float x, float y, float z, float scale, uint32_t color) = nullptr;
    // The portrait of "npc:", "svr:", "costume:" (and the plain one of "mmframe:") sources: the
    // whole source text is passed; null for none.
    AtlasTex* (*portrait)(const char* source) = nullptr;
    // Picture browser by index: its size at a text scale, and its drawing.
    bool (*pictureBrowserSize)(int index, float textScale, int* width, int* height) = nullptr;
    void (*pictureBrowserDraw)(int index, float x, float y, float z) = nullptr;
};
void smfSetImageHooks(const SmfImageHooks& hooks);
const SmfImageHooks& smfImageHooks();

// ---- Language (smfparse.cpp)
int smf_FindTag(const SMFTagDef* table, const char* name, int length);  // -1 when unknown
using SmfTextHandler = SMBlock* (*)(SMBlock* container, const char* text, int length, int offset, int* index,
                                    bool end);
SMBlock* smf_ParseText(SMBlock* container, const char* text, int length, int offset, int* index, bool end);
SMBlock* sm_Parse(SmfTextHandler handler, SMBlock* root, const char* text, const SMFTagDef* table);
SMBlock* smf_CreateAndParse(SMFBlock* block, const char* text);
uint32_t smf_ParseColor(const SmfAttrib* attribs, const char* name);
uint32_t smf_ColorByName(const char* name);  // 0x000000FF when unknown
int smf_AlignByName(const char* name);       // 0 when unknown
void smf_InitTextAttribs(TextAttribs* attribs, const SmfTextDefaults* defaults);
bool smf_ApplyAttribNode(TextAttribs* attribs, const SMBlock* node);
inline intptr_t smf_Top(const TextAttribs* a, int stack) { return a->stack[stack].back(); }
struct SmfFontSave {
    TTDrawContext* font;
    uint32_t flags;
    uint8_t outlineWidth, shadowX, shadowY;
};
TTDrawContext* smf_SetupDrawFont(TextAttribs* attribs, SmfFontSave* save);
void smf_RestoreDrawFont(const SmfFontSave* save);
int smf_Kind(const SMBlock* node);  // -1 for a root

// ---- Nodes and blocks (smfblock.cpp)
SMBlock* smblock_Create();
SMBlock* smblock_CreateChild(SMBlock* parent, bool container);  // null past the node limit
void sm_DestroyBlock(SMBlock* node);
SMFBlock* smfblock_Create();
SMFBlock* smfblock_Copy(const SMFBlock* block);
void smfblock_FreeContents(SMFBlock* block);
void smfblock_Destroy(SMFBlock* block);
void smf_DumpBlocks(const SMBlock* node, int depth, std::string* out);
using SmfLinkHandler = int (*)(const char* href);
int smf_SetText(SMFBlock* block, const char* text, float x, float y, float z, float width, float height,
                bool forceReparse, bool forceReformat, const SmfTextDefaults* defaults, SmfLinkHandler link,
                const char* groupName, bool selectable);
void smf_SetEditSounds(SMFBlock* block);
void smf_SetClipRect(SMFBlock* block, float x, float y, float width, float height);
int smf_ParseAndFormat(const char* text, SMFBlock* block, float x, float y, float z, float width, float height,
                       bool interact, bool forceReparse, bool forceReformat, const SmfTextDefaults* defaults,
                       SmfLinkHandler link);
int smf_Display(SMFBlock* block, float x, float y, float z, float width, float height, bool forceReparse,
                bool forceReformat, const SmfTextDefaults* defaults, SmfLinkHandler link);
int smf_RenderBlockWithCallback(SMFBlock* block, float x, float y, float z, float width, float height,
                                bool forceReparse, bool forceReformat, const SmfTextDefaults* defaults,
                                SmfLinkHandler link);
void smf_SetDebugBoxes(int level);
int smf_DebugBoxes();
// Counters of the two expensive steps (tests and benchmarks).
int smf_ParseCount();
int smf_FormatCount();

// ---- Layout (smfformat.cpp)
void smf_Format(SMBlock* root, int width, int formatMode, TextAttribs* attribs);

// ---- Drawing (smfrender.cpp)
uint32_t smf_Soften(uint32_t rgba);
void smf_Render(SMBlock* node, TextAttribs* attribs, float x, float y, float z);
void smf_DrawImage(SMBlock* node, TextAttribs* attribs, float x, float y, float z);
// The advance of each character of a word node at its font and scale (reference units).
void smf_CharAdvances(const SMBlock* node, TextAttribs* attribs, std::vector<float>* out);
// Starts a frame's drawing pass: links enabled, no highlight drawn yet.
void smf_RenderBegin();
