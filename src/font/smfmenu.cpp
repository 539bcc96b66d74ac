// The text context menu of formatted-text blocks: cut, copy, paste, formatting tags and name
// placeholders for the block that was right-clicked (the menu's data).
#include "font/smfedit.h"
#include "font/smfselect.h"
#include "widgets/uicontextmenu.h"

#include <cstdio>
#include <utility>

namespace {

// The one menu shared by all blocks, built on first use and then kept. It stores nothing about a
// particular block: smf_OpenTextContextMenu passes the clicked block as the menu's data, and the
// state and action callbacks turn that pointer back into a block with blockOf.
ContextMenu* g_menu = nullptr;

SMFBlock* blockOf(void* data) { return static_cast<SMFBlock*>(data); }

// A bare caret has both ends in the same block at the same index and counts as no selection.
// Otherwise one end lying in b is enough.
bool holdsSelection(const SMFBlock* b) {
    const SmfSelection* s = smfSelection();
    const bool notEmpty = s->startBlock && s->endBlock && (s->startBlock != s->endBlock || s->startIndex != s->endIndex);
    return notEmpty && (s->startBlock == b || s->endBlock == b);
}

// A bit missing from menuItems hides the row, whatever its availability. With menuItems 6, only
// Copy (2) and Paste (4) can show, and each is greyed out while available is false.
int state(const SMFBlock* b, int bit, bool available) {
    if (!b || !(b->menuItems & bit)) return CM_HIDDEN;
    return available ? CM_AVAILABLE : CM_UNAVAILABLE;
}
bool editable(const SMFBlock* b) { return b && b->interactMode == 3; }

int cutState(void* d) { return state(blockOf(d), 1, editable(blockOf(d)) && holdsSelection(blockOf(d))); }
// Copying leaves the text unchanged, so unlike cutting it does not ask for an editable block.
int copyState(void* d) { return state(blockOf(d), 2, holdsSelection(blockOf(d))); }
int pasteState(void* d) { return state(blockOf(d), 4, editable(blockOf(d))); }
int formatState(void* d) { return state(blockOf(d), 8, editable(blockOf(d)) && holdsSelection(blockOf(d))); }
int colorState(void* d) { return state(blockOf(d), 0x10, editable(blockOf(d)) && holdsSelection(blockOf(d))); }
// Needs no selection, because placeholderRow types new text instead of wrapping existing text.
int textSubState(void* d) { return state(blockOf(d), 0x20, editable(blockOf(d))); }

// The callers spell their tags with lt and gt entities. smf_ParseText shows those as literal
// brackets, so the tokenizer does not take them for tags.
void wrap(void* d, const char* open, const char* close) { smf_EditWrapSelection(blockOf(d), open, close); }

struct Named {
    const char* key;
    const char* value;
};
// These values are complete opening tags, while kColors holds bare names that colorRow must first
// look up.
constexpr Named kScales[] = {{"SMFCMScaleSmall", "&lt;scale 0.8&gt;"}, {"SMFCMScaleMedium", "&lt;scale 1.0&gt;"},
                             {"SMFCMScaleLarge", "&lt;scale 1.2&gt;"}};
constexpr Named kColors[] = {{"SMFCMColorRed", "red"}, {"SMFCMColorOrange", "orange"},
                             {"SMFCMColorYellow", "yellow"}, {"SMFCMColorPaleGreen", "palegreen"},
                             {"SMFCMColorGreen", "green"}, {"SMFCMColorSkyBlue", "skyblue"},
                             {"SMFCMColorRoyalBlue", "royalblue"}, {"SMFCMColorIndigo", "indigo"},
                             {"SMFCMColorViolet", "violet"}};
constexpr Named kPlaceholders[] = {{"SMFCMTextSubName", "$name"}, {"SMFCMTextSubClass", "$class"},
                                   {"SMFCMTextSubOrigin", "$origin"}, {"SMFCMTextSubLevel", "$level"},
                                   {"SMFCMTextSubSuperGroup", "$supergroup"}};

// Row actions get the menu's data (the block); the row's own entry comes through a table index.
template <int I>
void scaleRow(void* d) { wrap(d, kScales[I].value, "&lt;/scale&gt;"); }
template <int I>
void colorRow(void* d) {
    char open[48];
    const uint32_t known = smf_ColorByName(kColors[I].value);
    // Table colours are RGBA, so the shift drops the alpha byte: red is 0xFF0000FF and is written
    // as #ff0000. Six digits make smf_ParseColor read it as RGB and put full alpha back.
    std::snprintf(open, sizeof open, "&lt;color #%06x&gt;", unsigned(known >> 8));
    wrap(d, open, "&lt;/color&gt;");
}
template <int I>
void placeholderRow(void* d) {
    SMFBlock* b = blockOf(d);
    // Removing the selection first makes the placeholder replace it.
    smf_EditDeleteSelection(b);
    for (const char* p = kPlaceholders[I].value; *p; ++p) smf_EditTypeByte(b, static_cast<unsigned char>(*p));
}

// The action is a plain function pointer with no room for a row number, so each index gets its own
// instantiation. The fold adds the rows in table order.
template <int... I>
void addScales(ContextMenu* m, std::integer_sequence<int, I...>) {
    (contextMenu_addCode(m, nullptr, nullptr, &scaleRow<I>, nullptr, kScales[I].key, nullptr), ...);
}
template <int... I>
void addColors(ContextMenu* m, std::integer_sequence<int, I...>) {
    (contextMenu_addCode(m, nullptr, nullptr, &colorRow<I>, nullptr, kColors[I].key, nullptr), ...);
}
template <int... I>
void addPlaceholders(ContextMenu* m, std::integer_sequence<int, I...>) {
    (contextMenu_addCode(m, nullptr, nullptr, &placeholderRow<I>, nullptr, kPlaceholders[I].key, nullptr), ...);
}

}  // namespace

ContextMenu* smf_InitContextMenuColors() {
    if (g_menu) return g_menu;
    ContextMenu* scale = contextMenu_Create(nullptr);
    // The count must equal the number of entries in kScales; a new entry gets no row until it is
    // raised. The same holds for the two calls below.
    addScales(scale, std::make_integer_sequence<int, 3>());
    ContextMenu* color = contextMenu_Create(nullptr);
    addColors(color, std::make_integer_sequence<int, 9>());
    ContextMenu* textSub = contextMenu_Create(nullptr);
    addPlaceholders(textSub, std::make_integer_sequence<int, 5>());
    ContextMenu* m = contextMenu_Create(nullptr);
    contextMenu_addCode(m, &cutState, nullptr, [](void* d) {
        // Deletes only after the copy reports success, so a failed copy does not lose the text.
        if (smf_CopyStringToClipboard()) smf_EditDeleteSelection(blockOf(d));
    }, nullptr, "SMFCMCut", nullptr);
    contextMenu_addCode(m, &copyState, nullptr, [](void*) { smf_CopyStringToClipboard(); }, nullptr, "SMFCMCopy", nullptr);
    contextMenu_addCode(m, &pasteState, nullptr, [](void* d) {
        smf_EditDeleteSelection(blockOf(d));
        smf_PasteFromClipboard(blockOf(d));
    }, nullptr, "SMFCMPaste", nullptr);
    contextMenu_addCode(m, &formatState, nullptr, [](void* d) { wrap(d, "&lt;b&gt;", "&lt;/b&gt;"); }, nullptr,
                        "SMFCMBold", nullptr);
    contextMenu_addCode(m, &formatState, nullptr, [](void* d) { wrap(d, "&lt;i&gt;", "&lt;/i&gt;"); }, nullptr,
                        "SMFCMItalic", nullptr);
    // A row with a submenu has no action of its own; the rows of the submenu do the work.
    contextMenu_addCode(m, &formatState, nullptr, nullptr, nullptr, "SMFCMScale", scale);
    contextMenu_addCode(m, &colorState, nullptr, nullptr, nullptr, "SMFCMColor", color);
    contextMenu_addCode(m, &textSubState, nullptr, nullptr, nullptr, "SMFCMTextSub", textSub);
    g_menu = m;
    return m;
}

void smf_OpenTextContextMenu(SMFBlock* block) {
    // Every top-level row depends on a menuItems bit, so with none set the menu would have nothing
    // to show.
    if (!block || !block->menuItems) return;
    contextMenu_displayAtMouseEx(smf_InitContextMenuColors(), block);
}
