// The SMF language: tag, alignment and colour tables, the tokenizer, the text handler that
// splits plain text into words and blanks, the tag handlers and the attribute stacks.
#include "font/smf.h"

#include "font/ttglyph.h"
#include "ui/uifont.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// Tag handlers share one contract. Each gets the container being filled, the tag's table row and
// its attributes with defaults filled in, may add nodes, and returns the container where parsing
// goes on: the same one for simple tags, the new node for table, tr, td and span, the parent for
// their closing tags. Null makes sm_Parse continue at the root. The nodes are later replayed by
// smf_ApplyAttribNode, which turns attribute tags into pushes and pops on the stacks. They are
// declared here so that the tag table can point to them.
SMBlock* tagFlag(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagColor(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagScale(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagInt(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagFace(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagFont(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagA(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagAEnd(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagPlain(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagNolink(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagNolinkEnd(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagBsp(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagDrop(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagImg(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagTable(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagTr(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagTd(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagSpan(SMBlock* c, int row, SmfAttribList a);
SMBlock* tagClose(SMBlock* c, int row, SmfAttribList a);

}  // namespace

#define NONE {}
// A closing tag that only leaves a marker node; the matching pop happens later in
// smf_ApplyAttribNode.
#define CLOSE(n) {n, kSmfAttribEnd, &tagPlain, {}, 0, true}
// Row order is part of the logic. Rows 0 to 18 are also the attribute stack numbers, and rows 19
// to 37 close them in the same order, so a closing row minus 19 is its stack: /color is row 21 and
// closes stack 2. Inserting or moving a row there breaks smf_ApplyAttribNode. The row with the
// null name ends the search in smf_FindTag.
const SMFTagDef smfTagTable[kSmfTagCount + 1] = {
    {"b", kSmfBold, &tagFlag, {}, 0, true},
    {"i", kSmfItalic, &tagFlag, {}, 0, true},
    {"color", kSmfColor, &tagColor, {{"color", "white"}, {"color2", nullptr}}, 0, true},
    {"color2", kSmfColor2, &tagColor, {{"color2", "white"}}, 0, true},
    {"colorhover", kSmfColorHover, &tagColor, {{"colorhover", "white"}}, 0, true},
    {"colorselect", kSmfColorSelect, &tagColor, {{"colorselect", "white"}}, 0, true},
    {"colorselectbg", kSmfColorSelectBg, &tagColor, {{"colorselectbg", "black"}}, 0, true},
    {"scale", kSmfScale, &tagScale, {{"scale", "1.0"}}, 0, true},
    {"face", kSmfFace, &tagFace, {{"face", "arial"}}, 0, true},
    {"font", kSmfFont, &tagFont,
     {{"face", ""}, {"scale", ""}, {"color", ""}, {"color2", ""}, {"outline", ""}, {"shadow", ""}, {"i", ""}}, 0,
     true},
    {"a", kSmfA, &tagA, {{"href", ""}}, 0, false},
    {"link", kSmfColor, &tagColor, {{"color", "green"}}, 0, true},
    {"linkbg", kSmfColor, &tagColor, {{"color", "0"}}, 0, true},
    {"linkhover", kSmfColor, &tagColor, {{"color", "lawngreen"}}, 0, true},
    {"linkhoverbg", kSmfColor, &tagColor, {{"color", "0"}}, 0, true},
    {"linkselect", kSmfColor, &tagColor, {{"color", "red"}}, 0, true},
    {"linkselectbg", kSmfColor, &tagColor, {{"color", "0"}}, 0, true},
    {"outline", kSmfOutline, &tagInt, {{"outline", "0"}}, 0, true},
    {"shadow", kSmfShadow, &tagInt, {{"shadow", "0"}}, 0, true},
    CLOSE("/b"), CLOSE("/i"), CLOSE("/color"), CLOSE("/color2"), CLOSE("/colorhover"), CLOSE("/colorselect"),
    CLOSE("/colorselectbg"), CLOSE("/scale"), CLOSE("/face"), CLOSE("/font"),
    {"/a", kSmfAEnd, &tagAEnd, {}, 0, false},
    CLOSE("/link"), CLOSE("/linkbg"), CLOSE("/linkhover"), CLOSE("/linkhoverbg"), CLOSE("/linkselect"),
    CLOSE("/linkselectbg"), CLOSE("/outline"), CLOSE("/shadow"),
    {"text", kSmfWord, &tagDrop, {}, -1, true},
    {"ws", kSmfBlank, &tagDrop, {}, -1, true},
    {"bsp", kSmfBsp, &tagBsp, {}, 0, true},
    {"br", kSmfBr, &tagPlain, {}, 1, true},
    {"table", kSmfTable, &tagTable, {{"border", "0"}}, 0, true},
    {"/table", kSmfTableEnd, &tagClose, {}, 0, true},
    {"tr", kSmfTr, &tagTr, {{"highlight", "1"}, {"border", "2"}, {"selected", "0"}, {"style", "rounded"}}, 0, true},
    {"/tr", kSmfTrEnd, &tagClose, {}, 0, true},
    {"td", kSmfTd, &tagTd,
     {{"width", "0"}, {"align", "none"}, {"valign", "none"}, {"highlight", "0"}, {"border", "2"}, {"selected", "0"},
      {"cellbg", "0"}},
     0, true},
    {"/td", kSmfTdEnd, &tagClose, {}, 0, true},
    {"span", kSmfSpan, &tagSpan, {{"width", "0"}, {"align", "none"}, {"valign", "none"}, {"highlight", "0"}}, 1, true},
    {"/span", kSmfSpanEnd, &tagClose, {}, 1, true},
    {"p", kSmfP, &tagPlain, {}, 0, true},
    {"/p", kSmfPEnd, &tagPlain, {}, 0, true},
    {"img", kSmfImg, &tagImg,
     {{"src", "white.tga"}, {"srchover", ""}, {"align", "none"}, {"width", "-1"}, {"height", "-1"}, {"border", "4"},
      {"highlight", "0"}, {"color", "white"}},
     0, false},
    {"nolink", kSmfNolink, &tagNolink, {}, 0, true},
    {"/nolink", kSmfNolinkEnd, &tagNolinkEnd, {}, 0, true},
    {"bgcolor", kSmfIgnored, &tagDrop, {}, 0, true},
    {"bordercolor", kSmfIgnored, &tagDrop, {}, 0, true},
    {"duration", kSmfIgnored, &tagDrop, {}, 0, true},
    {nullptr, 0, nullptr, {}, 0, false},
};
#undef CLOSE
#undef NONE

// One set of numbers serves both align and valign, which is why center and middle share the value
// 3.
const SmfNamedValue smfAlignTable[8] = {{"none", 0},   {"left", 1},  {"right", 2},  {"center", 3},
                                        {"middle", 3}, {"top", 4},   {"bottom", 5}, {"both", 6}};

// Stores colours as RGBA with full alpha: Gold, 0xFFD700, becomes 0xFFD700FF.
#define C(name, rgb) {name, (uint32_t(rgb) << 8) | 0xFFu}
const SmfNamedValue smfColorTable[kSmfColorCount] = {
    C("AliceBlue", 0xF0F8FF), C("AntiqueWhite", 0xFAEBD7), C("Aqua", 0x00FFFF), C("Aquamarine", 0x7FFFD4),
    C("Azure", 0xF0FFFF), C("Beige", 0xF5F5DC), C("Bisque", 0xFFE4C4), C("Black", 0x000000),
    C("BlanchedAlmond", 0xFFEBCD), C("Blue", 0x0000FF), C("BlueViolet", 0x8A2BE2), C("Brown", 0xA52A2A),
    C("BurlyWood", 0xDEB887), C("CadetBlue", 0x5F9EA0), C("Chartreuse", 0x7FFF00), C("Chocolate", 0xD2691E),
    C("Coral", 0xFF7F50), C("CornflowerBlue", 0x6495ED), C("Cornsilk", 0xFFF8DC), C("Crimson", 0xDC143C),
    C("Cyan", 0x00FFFF), C("DarkBlue", 0x00008B), C("DarkCyan", 0x008B8B), C("DarkGoldenRod", 0xB8860B),
    C("DarkGray", 0xA9A9A9), C("DarkGreen", 0x006400), C("DarkKhaki", 0xBDB76B), C("DarkMagenta", 0x8B008B),
    C("DarkOliveGreen", 0x556B2F), C("Darkorange", 0xFF8C00), C("DarkOrchid", 0x9932CC), C("DarkRed", 0x8B0000),
    C("DarkSalmon", 0xE9967A), C("DarkSeaGreen", 0x8FBC8F), C("DarkSlateBlue", 0x483D8B),
    C("DarkSlateGray", 0x2F4F4F), C("DarkTurquoise", 0x00CED1), C("DarkViolet", 0x9400D3), C("DeepPink", 0xFF1493),
    C("DeepSkyBlue", 0x00BFFF), C("DimGray", 0x696969), C("DodgerBlue", 0x1E90FF), C("Feldspar", 0xD19275),
    C("FireBrick", 0xB22222), C("FloralWhite", 0xFFFAF0), C("ForestGreen", 0x228B22), C("Fuchsia", 0xFF00FF),
    C("Gainsboro", 0xDCDCDC), C("GhostWhite", 0xF8F8FF), C("Gold", 0xFFD700), C("GoldenRod", 0xDAA520),
    C("Gray", 0x808080), C("Green", 0x008000), C("GreenYellow", 0xADFF2F), C("HoneyDew", 0xF0FFF0),
    C("HotPink", 0xFF69B4), C("IndianRed", 0xCD5C5C), C("Indigo", 0x4B0082), C("Ivory", 0xFFFFF0),
    C("Khaki", 0xF0E68C), C("Lavender", 0xE6E6FA), C("LavenderBlush", 0xFFF0F5), C("LawnGreen", 0x7CFC00),
    C("LemonChiffon", 0xFFFACD), C("LightBlue", 0xADD8E6), C("LightCoral", 0xF08080), C("LightCyan", 0xE0FFFF),
    C("LightGoldenRodYellow", 0xFAFAD2), C("LightGrey", 0xD3D3D3), C("LightGreen", 0x90EE90),
    C("LightPink", 0xFFB6C1), C("LightSalmon", 0xFFA07A), C("LightSeaGreen", 0x20B2AA), C("LightSkyBlue", 0x87CEFA),
    C("LightSlateBlue", 0x8470FF), C("LightSlateGray", 0x778899), C("LightSteelBlue", 0xB0C4DE),
    C("LightYellow", 0xFFFFE0), C("Lime", 0x00FF00), C("LimeGreen", 0x32CD32), C("Linen", 0xFAF0E6),
    C("Magenta", 0xFF00FF), C("Maroon", 0x800000), C("MediumAquaMarine", 0x66CDAA), C("MediumBlue", 0x0000CD),
    C("MediumOrchid", 0xBA55D3), C("MediumPurple", 0x9370D8), C("MediumSeaGreen", 0x3CB371),
    C("MediumSlateBlue", 0x7B68EE), C("MediumSpringGreen", 0x00FA9A), C("MediumTurquoise", 0x48D1CC),
    C("MediumVioletRed", 0xC71585), C("MidnightBlue", 0x191970), C("MintCream", 0xF5FFFA), C("MistyRose", 0xFFE4E1),
    C("Moccasin", 0xFFE4B5), C("NavajoWhite", 0xFFDEAD), C("Navy", 0x000080), C("OldLace", 0xFDF5E6),
    C("Olive", 0x808000), C("OliveDrab", 0x6B8E23), C("Orange", 0xFFA500), C("OrangeRed", 0xFF4500),
    C("Orchid", 0xDA70D6), C("PaleGoldenRod", 0xEEE8AA), C("PaleGreen", 0x98FB98), C("PaleTurquoise", 0xAFEEEE),
    C("PaleVioletRed", 0xD87093), C("PapayaWhip", 0xFFEFD5), C("Vestral", 0x00DEFF), C("PeachPuff", 0xFFDAB9),
    C("Peru", 0xCD853F), C("Pink", 0xFFC0CB), C("Plum", 0xDDA0DD), C("PowderBlue", 0xB0E0E6), C("Purple", 0x800080),
    C("Red", 0xFF0000), C("RosyBrown", 0xBC8F8F), C("RoyalBlue", 0x4169E1), C("SaddleBrown", 0x8B4513),
    C("Salmon", 0xFA8072), C("SandyBrown", 0xF4A460), C("SeaGreen", 0x2E8B57), C("SeaShell", 0xFFF5EE),
    C("Sienna", 0xA0522D), C("Silver", 0xC0C0C0), C("SkyBlue", 0x87CEEB), C("SlateBlue", 0x6A5ACD),
    C("SlateGray", 0x708090), C("Snow", 0xFFFAFA), C("SpringGreen", 0x00FF7F), C("SteelBlue", 0x4682B4),
    C("Tan", 0xD2B48C), C("Teal", 0x008080), C("Thistle", 0xD8BFD8), C("Tomato", 0xFF6347),
    C("Turquoise", 0x40E0D0), C("Violet", 0xEE82EE), C("Villoran", 0xFCA91A), C("VioletRed", 0xD02090),
    C("Wheat", 0xF5DEB3), C("White", 0xFFFFFF), C("WhiteSmoke", 0xF5F5F5), C("Yellow", 0xFFFF00),
    C("YellowGreen", 0x9ACD32), C("InfoBlue", 0xAADEFF), C("ArchitectTitle", 0xBFF897), C("Vurevadov", 0xA2E7EE),
    C("ArchitectDark", 0x5DB6B4), C("ArchitectError", 0xFF9501), C("ArchitectErrorLit", 0xFFFF88),
};
#undef C

// One value per attribute stack, in stack order. Colours are RGBA, the scale is in hundredths (100
// is normal size), and the face is a font pointer stored as an integer.
const SmfTextDefaults smfDefaultAttribs = {{0, 0, intptr_t(0xFFFFFFFFu), 0, intptr_t(0xFFFFFFFFu), 0,
                                            intptr_t(0x333333FFu), 100, intptr_t(&bodyFont), 0, 0,
                                            intptr_t(0x80E080FFu), 0, intptr_t(0x66FF66FFu), 0, 0,
                                            intptr_t(0x666666FFu), 1, 0}};

// Preset 0 is the plain default and presets 1 to 13 come from the rows below, shifted by one:
// preset 6 is rows[5], yellow text at scale 110 without an outline. The table is filled on the
// first call, and the returned pointer stays valid for the rest of the program.
const SmfTextDefaults* smfPresetAttribs(int preset) {
    struct Row {
        uint32_t color;
        int scale;
        bool italic, defaultLinks;
        int outline;
        TTDrawContext* font;
    };
    // Six roles of the UI font set stand for the presets' fonts.
    static const Row rows[13] = {
        {0x666666FF, 100, false, true, 1, &fontDemi10},   {0xFFFFFFFF, 100, false, true, 1, &titleFont},
        {0xFFFFFFFF, 100, false, true, 1, &fontDemi10},   {0xFFFFFFFF, 100, false, true, 0, &fontDemi10},
        {0xFFFFFFFF, 100, false, true, 1, &headingFont},  {0xFFFF00FF, 110, false, false, 0, &fontDemi10},
        {0x48FF48FF, 110, false, false, 0, &fontDemi10},  {0x046ECAFF, 100, false, false, 0, &fontGothic12},
        {0x073D6CFF, 100, false, false, 0, &fontGothic12}, {0xFFFFFFFF, 100, false, false, 0, &fontGothic12},
        {0xFFFFFFFF, 100, false, false, 0, &smallFont},   {0xFFFFFFFF, 100, true, false, 0, &monoFont},
        {0xFFFFFFFF, 100, true, false, 0, &computerFont},
    };
    static SmfTextDefaults presets[14];
    static bool made = false;
    if (!made) {
        made = true;
        presets[0] = smfDefaultAttribs;
        for (int i = 0; i < 13; ++i) {
            SmfTextDefaults& p = presets[i + 1];
            // Starts from the defaults, so whatever a row does not mention, such as the selection
            // background, stays the same in every preset.
            p = smfDefaultAttribs;
            // Hover gets the same colour as the text, so a preset does not keep the default white
            // for hover.
            p.value[kSmfStackColor] = p.value[kSmfStackColorHover] = intptr_t(rows[i].color);
            p.value[kSmfStackScale] = rows[i].scale;
            p.value[kSmfStackI] = rows[i].italic ? 1 : 0;
            // Presets without default links hold 0 here in place of the two greens of
            // smfDefaultAttribs.
            if (!rows[i].defaultLinks) p.value[kSmfStackLink] = p.value[kSmfStackLinkHover] = 0;
            p.value[kSmfStackOutline] = rows[i].outline;
            p.value[kSmfStackFace] = intptr_t(rows[i].font);
        }
    }
    // An unknown preset number falls back to the defaults, so the result is never null.
    return preset >= 0 && preset <= 13 ? &presets[preset] : &presets[0];
}

// ---- Lookups

int smf_FindTag(const SMFTagDef* table, const char* name, int length) {
    // The name points into the source text and is not terminated, hence the explicit length.
    // Comparing lengths first keeps b from matching br or bsp. An empty name, as when a blank
    // follows the opening bracket, gives -1.
    if (!table || !name || length <= 0) return -1;
    for (int i = 0; table[i].name; ++i)
        if (int(std::strlen(table[i].name)) == length && strncasecmp(table[i].name, name, size_t(length)) == 0)
            return i;
    return -1;
}

// Ignores case. A null or unknown name gives opaque black, which is also what the "0" colour
// defaults in the tag table come to.
uint32_t smf_ColorByName(const char* name) {
    if (name)
        for (const SmfNamedValue& c : smfColorTable)
            if (strcasecmp(c.name, name) == 0) return c.value;
    return 0x000000FFu;
}

// Null or unknown names give 0, the same as "none".
int smf_AlignByName(const char* name) {
    if (name)
        for (const SmfNamedValue& a : smfAlignTable)
            if (strcasecmp(a.name, name) == 0) return int(a.value);
    return 0;
}

// Looks up the named attribute and reads it as a hex number after '#', or else as a colour name.
// An attribute that is absent or has no value gives opaque black.
uint32_t smf_ParseColor(const SmfAttrib* attribs, const char* name) {
    const SmfAttrib* found = nullptr;
    for (int i = 0; i < kSmfAttribCount && attribs[i].name; ++i)
        if (strcasecmp(attribs[i].name, name) == 0) {
            found = &attribs[i];
            break;
        }
    if (!found || !found->hasValue) return 0x000000FFu;
    const char* v = found->value;
    if (v[0] == '#') {
        // Reads up to the first character that is not a hex digit. "#ff0000" gives 0xFF0000FF,
        // "#ff000080" gives 0xFF000080, and "#f00" gives 0x000F00FF because it is not widened.
        // With more than eight digits, the cast keeps the last eight.
        uint64_t number = 0;
        int digits = 0;
        for (const char* p = v + 1; std::isxdigit(static_cast<unsigned char>(*p)); ++p, ++digits)
            number = number << 4 | uint64_t(std::isdigit(static_cast<unsigned char>(*p)) ? *p - '0'
                                                                                          : (*p | 0x20) - 'a' + 10);
        // Up to six digits are RGB (a short form is not widened); more are RGBA as written.
        return digits > 6 ? uint32_t(number) : uint32_t(number << 8) | 0xFFu;
    }
    return smf_ColorByName(v);
}

// The root has tagIndex -1 and so gives -1 here, as null does. Node rows are looked up in
// smfTagTable, so a tree parsed with another table would need the same row order.
int smf_Kind(const SMBlock* node) {
    if (!node || node->tagIndex < 0 || node->tagIndex >= kSmfTagCount) return -1;
    return smfTagTable[node->tagIndex].tagKind;
}

// ---- Parse state

namespace {

struct ParseState {
    SMFBlock* block = nullptr;
    SMBlock* root = nullptr;
    // Number of nolink tags still open; above zero, tagA and tagAEnd create nothing.
    int nolinkDepth = 0;
};
ParseState g_parse;

// Line ends count as blanks too, so a line break inside a run of spaces merges into the same
// single blank node.
bool isBlank(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }

const SmfAttrib* findAttrib(const SmfAttrib* list, const char* name) {
    for (int i = 0; i < kSmfAttribCount && list[i].name; ++i)
        if (strcasecmp(list[i].name, name) == 0) return &list[i];
    return nullptr;
}
// Gives an empty string, never null, for an absent or valueless attribute, so callers can hand the
// result straight to strtol or strcasecmp.
const char* attribValue(const SmfAttrib* list, const char* name) {
    const SmfAttrib* a = findAttrib(list, name);
    return a && a->hasValue ? a->value : "";
}
// A decimal integer, saturated to the int range.
int attribInt(const SmfAttrib* list, const char* name) {
    // Text without a leading number gives 0, and trailing text is ignored: "12px" is 12. Where
    // long is wider than int, the next line does the saturating.
    const long v = std::strtol(attribValue(list, name), nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int(v);
}
int clampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Counts the steps up to the root, which itself has depth 0.
int depthOf(const SMBlock* node) {
    int depth = 0;
    for (; node && node->parent; node = node->parent) ++depth;
    return depth;
}

// Creates a node and records its table row, by which smf_Kind and smf_ApplyAttribNode recognise it
// later. Only containers are held to the depth limit, since only they deepen the tree. The result
// can be null, so callers check it before they fill the node.
SMBlock* child(SMBlock* container, int row, bool isContainer = false) {
    if (isContainer && depthOf(container) >= kSmfMaxDepth) return nullptr;
    SMBlock* n = smblock_CreateChild(container, isContainer);
    if (n) n->tagIndex = row;
    return n;
}

char* copyText(const char* text, int length) {
    char* out = static_cast<char*>(std::malloc(size_t(length) + 1));
    std::memcpy(out, text, size_t(length));
    out[length] = 0;
    return out;
}

// The word is copied because the source is not terminated at its end; the node owns the copy.
// srcOffset counts bytes in the source, while charIndex counts characters as shown, so the two
// drift apart after tags, entities and multi-byte characters.
SMBlock* wordNode(SMBlock* container, const char* text, int length, int offset, int index) {
    SMBlock* n = child(container, kSmfRowText);
    if (!n) return nullptr;
    n->data = copyText(text, length);
    n->ownsData = true;
    n->srcOffset = offset;
    n->charIndex = index;
    return n;
}

// In masked text a blank becomes a star like any other character, so word boundaries do not show.
SMBlock* blankNode(SMBlock* container, int offset, int index, bool masked) {
    if (masked) return wordNode(container, "*", 1, offset, index);
    SMBlock* n = child(container, kSmfRowWs);
    if (n) {
        n->srcOffset = offset;
        n->charIndex = index;
    }
    return n;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx). An e with acute accent, bytes
// C3 A9, counts as one.
int utf8Count(const char* s, int length) {
    int count = 0;
    for (int i = 0; i < length; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++count;
    return count;
}

// A tree may be parsed without a block. The helpers below then report mode 0 and plainAppend does
// nothing.
SMFBlock* blockOf(const SMBlock* container) { return container ? container->block : nullptr; }
int maskMode(const SMBlock* c) { return blockOf(c) ? blockOf(c)->maskMode : 0; }
int plainMode(const SMBlock* c) { return blockOf(c) ? blockOf(c)->plainCopyMode : 0; }
void plainAppend(const SMBlock* c, const char* text, size_t length) {
    if (SMFBlock* b = blockOf(c)) b->plainText.append(text, length);
}

// ---- Tag handlers

SMBlock* tagFlag(SMBlock* c, int row, SmfAttribList) {
    if (SMBlock* n = child(c, row)) n->value = 1;
    return c;
}
SMBlock* tagColor(SMBlock* c, int row, SmfAttribList a) {
    // Reads the first attribute under whatever name the row gives it, so one handler serves color,
    // color2, colorhover and the link colours.
    if (SMBlock* n = child(c, row)) n->value = intptr_t(smf_ParseColor(a, a[0].name));
    return c;
}
// Turns "1.25" into 125. Text that is not a number reads as 0 and ends up at the minimum scale,
// not at 100.
int scaleHundredths(const char* text) {
    const double v = std::strtod(text, nullptr);
    // Scale drives glyph sizes: a server's value is kept to a sane range.
    if (!std::isfinite(v)) return 100;
    const double h = std::trunc(v * 100.0);
    return h < kSmfMinScale ? kSmfMinScale : h > kSmfMaxScale ? kSmfMaxScale : int(h);
}
SMBlock* tagScale(SMBlock* c, int row, SmfAttribList a) {
    if (SMBlock* n = child(c, row)) n->value = scaleHundredths(a[0].hasValue ? a[0].value : "");
    return c;
}
SMBlock* tagInt(SMBlock* c, int row, SmfAttribList a) {
    // Outline and shadow each cost a pass per pixel when glyphs are made.
    if (SMBlock* n = child(c, row)) n->value = clampInt(attribInt(a, a[0].name), 0, kSmfMaxOutline);
    return c;
}
// Several names lead to the same font. Anything unlisted, including the face tag's default
// "arial", gets the body font.
TTDrawContext* faceByName(const char* name) {
    struct Face {
        const char* name;
        TTDrawContext* font;
    };
    static const Face faces[] = {{"redcircle", &titleFont}, {"title", &titleFont},     {"verdana-bold", &headingFont},
                                 {"heading", &headingFont}, {"verdana", &bodyFont},    {"body", &bodyFont},
                                 {"courier", &monoFont},    {"monospace", &monoFont},  {"mono", &monoFont},
                                 {"small", &smallFont},     {"computer", &computerFont}};
    for (const Face& f : faces)
        if (strcasecmp(f.name, name) == 0) return f.font;
    return &bodyFont;
}
SMBlock* tagFace(SMBlock* c, int row, SmfAttribList a) {
    if (SMBlock* n = child(c, row)) n->value = intptr_t(faceByName(a[0].hasValue ? a[0].value : ""));
    return c;
}
// Adds a font node followed by one ordinary attribute node for each property given, all in the
// same container. The font node's bits record which followed, so the closing tag knows what to
// pop: face and scale give 4 + 8 = 12, and the closing font tag then pops those two stacks.
SMBlock* tagFont(SMBlock* c, int row, SmfAttribList a) {
    SMBlock* font = child(c, row);
    if (!font) return c;
    int bits = 0;
    // The font row's defaults are empty strings, so an empty value means the property was not
    // given and its stack is left alone.
    auto given = [&](const char* name) { return attribValue(a, name)[0] != 0; };
    auto single = [&](int singleRow, intptr_t value, int bit) {
        // The bit is set only once the node exists; otherwise the closing tag would pop a value
        // that was never pushed.
        if (SMBlock* n = child(c, singleRow)) {
            n->value = value;
            bits |= bit;
        }
    };
    if (given("face")) single(kSmfStackFace, intptr_t(faceByName(attribValue(a, "face"))), 4);
    if (given("scale")) single(kSmfStackScale, scaleHundredths(attribValue(a, "scale")), 8);
    if (given("color")) single(kSmfStackColor, intptr_t(smf_ParseColor(a, "color")), 1);
    if (given("color2")) single(kSmfStackColor2, intptr_t(smf_ParseColor(a, "color2")), 2);
    if (given("outline"))
        single(kSmfStackOutline, clampInt(attribInt(a, "outline"), 0, kSmfMaxOutline), 0x10);
    if (given("shadow")) single(kSmfStackShadow, clampInt(attribInt(a, "shadow"), 0, kSmfMaxOutline), 0x20);
    if (given("i")) single(kSmfStackOutline, 1, 0x40);
    // The bits are complete only now, after the nodes have been added. That is early enough, since
    // stacks are replayed from the finished tree.
    font->value = bits;
    return c;
}
SMBlock* tagA(SMBlock* c, int row, SmfAttribList a) {
    // Inside nolink both the opening and the closing link tag are dropped. Dropping just one would
    // leave the colour swap in smf_ApplyAttribNode without its counterpart.
    if (g_parse.nolinkDepth > 0) return nullptr;
    if (SMBlock* n = child(c, row)) {
        // Allocated with new, unlike the word, image and cell data, which come from malloc or
        // calloc. Code that releases node data must tell them apart.
        n->data = new LinkData{0, 0, attribValue(a, "href")};
        n->ownsData = true;
    }
    return c;
}
SMBlock* tagAEnd(SMBlock* c, int row, SmfAttribList) {
    if (g_parse.nolinkDepth > 0) return nullptr;
    child(c, row);
    return c;
}
SMBlock* tagPlain(SMBlock* c, int row, SmfAttribList) {
    child(c, row);
    return c;
}
SMBlock* tagNolink(SMBlock* c, int row, SmfAttribList) {
    child(c, row);
    ++g_parse.nolinkDepth;
    return c;
}
SMBlock* tagNolinkEnd(SMBlock* c, int row, SmfAttribList) {
    child(c, row);
    // An extra closing tag must not take the depth below zero, or the next nolink would have no
    // effect.
    if (g_parse.nolinkDepth > 0) --g_parse.nolinkDepth;
    return c;
}
SMBlock* tagBsp(SMBlock* c, int, SmfAttribList) {
    // Makes a word node holding a space, not a blank node, so it is not merged with neighbouring
    // blanks.
    wordNode(c, " ", 1, 0, 0);
    return c;
}
// Swallows the tag: no node is made, and the tag does not appear as text either, as an unknown tag
// would.
SMBlock* tagDrop(SMBlock* c, int, SmfAttribList) { return c; }
SMBlock* tagImg(SMBlock* c, int row, SmfAttribList a) {
    SMBlock* n = child(c, row);
    if (!n) return c;
    // Zeroed, so fields not set below start at 0. snprintf cuts overlong paths to the buffer and
    // still terminates them.
    auto* image = static_cast<SmfImageData*>(std::calloc(1, sizeof(SmfImageData)));
    std::snprintf(image->src, sizeof image->src, "%s", attribValue(a, "src"));
    std::snprintf(image->srchover, sizeof image->srchover, "%s", attribValue(a, "srchover"));
    // Sizes size per-row layout work: kept to the image limit (0 or less: the source's own).
    image->width = clampInt(attribInt(a, "width"), -1, kSmfMaxImageSize);
    image->height = clampInt(attribInt(a, "height"), -1, kSmfMaxImageSize);
    image->highlight = clampInt(attribInt(a, "highlight"), 0, kSmfMaxImageSize);
    image->color = smf_ParseColor(a, "color");
    n->data = image;
    n->ownsData = true;
    n->border = clampInt(attribInt(a, "border"), 0, kSmfMaxImageSize);
    n->align = smf_AlignByName(attribValue(a, "align"));
    return c;
}
SmfCellData* cellData(SMBlock* n) {
    auto* cell = static_cast<SmfCellData*>(std::calloc(1, sizeof(SmfCellData)));
    n->data = cell;
    n->ownsData = true;
    return cell;
}
SMBlock* tagTable(SMBlock* c, int row, SmfAttribList a) {
    // Later nodes go into the table because it is returned as the new container. At the depth
    // limit no node is made and the contents land in the enclosing container instead.
    SMBlock* n = child(c, row, true);
    if (!n) return c;
    n->border = clampInt(attribInt(a, "border"), 0, kSmfMaxImageSize);
    return n;
}
SMBlock* tagTr(SMBlock* c, int row, SmfAttribList a) {
    SMBlock* n = child(c, row, true);
    if (!n) return c;
    SmfCellData* cell = cellData(n);
    cell->highlight = attribInt(a, "highlight");
    cell->selected = attribInt(a, "selected");
    // For a row, width is not a size but the style flag: 1 for "gradient", 0 for any other style.
    cell->width = strcasecmp(attribValue(a, "style"), "gradient") == 0 ? 1 : 0;
    n->border = clampInt(attribInt(a, "border"), 0, kSmfMaxImageSize);
    return n;
}
// Cells and spans: a requested width (percent of the space) and both alignments.
SMBlock* cellContainer(SMBlock* c, int row, SmfAttribList a, SmfCellData** cell) {
    SMBlock* n = child(c, row, true);
    // The out parameter is written only when a node was made, so callers must test the result
    // before touching the cell.
    if (!n) return nullptr;
    *cell = cellData(n);
    (*cell)->width = clampInt(attribInt(a, "width"), 0, 100);
    (*cell)->highlight = attribInt(a, "highlight");
    n->align = smf_AlignByName(attribValue(a, "align"));
    n->valign = smf_AlignByName(attribValue(a, "valign"));
    return n;
}
SMBlock* tagTd(SMBlock* c, int row, SmfAttribList a) {
    SmfCellData* cell = nullptr;
    SMBlock* n = cellContainer(c, row, a, &cell);
    if (!n) return c;
    cell->selected = attribInt(a, "selected");
    n->border = clampInt(attribInt(a, "border"), 0, kSmfMaxImageSize);
    // Only td has a background colour; tagSpan stops at what cellContainer sets.
    n->cellBackground = smf_ParseColor(a, "cellbg");
    return n;
}
SMBlock* tagSpan(SMBlock* c, int row, SmfAttribList a) {
    SmfCellData* cell = nullptr;
    SMBlock* n = cellContainer(c, row, a, &cell);
    return n ? n : c;
}
// The closing node goes into the container it closes, and parsing continues in the parent. At the
// root the parent is null, which sm_Parse treats as staying at the root.
SMBlock* tagClose(SMBlock* c, int row, SmfAttribList) {
    child(c, row);
    return c->parent;
}

void setValue(SmfAttrib* attrib, const char* text, size_t length) {
    // Longer values are cut to kSmfValueMax bytes, which leaves room for the terminator written
    // below.
    if (length > size_t(kSmfValueMax)) length = kSmfValueMax;
    std::memcpy(attrib->value, text, length);
    attrib->value[length] = 0;
    attrib->hasValue = true;
}

// The first attribute whose name begins with the typed one (any case).
SmfAttrib* attribByPrefix(SmfAttrib* list, const char* name, size_t length) {
    // The first match wins, so table order matters: a typed color reaches color and not color2 in
    // the font row, and src reaches src and not srchover, because the shorter name is listed
    // first.
    for (int i = 0; i < kSmfAttribCount && list[i].name; ++i)
        if (std::strlen(list[i].name) >= length && strncasecmp(list[i].name, name, length) == 0) return &list[i];
    return nullptr;
}

}  // namespace

// ---- Text handler

SMBlock* smf_ParseText(SMBlock* container, const char* s, int length, int offset, int* index, bool end) {
    // Returns the last node made, or null if there was none. index is the running character count
    // shared across calls, and offset is where s begins in the whole source, so nodes get
    // positions relative to the full text.
    SMBlock* last = nullptr;
    const bool masked = maskMode(container) == 2;
    const int plain = plainMode(container);
    // sm_Parse also calls this for the empty stretch between two adjacent tags. Only an editable
    // block (mode 3), or the end of the text, gets an empty word there; index does not move.
    if (length <= 0) {
        const SMFBlock* b = blockOf(container);
        if (end || (b && b->interactMode == 3)) last = wordNode(container, "", 0, offset, *index);
        return last;
    }
    struct Entity {
        const char* text;
        const char* shown;  // null: a blank
        int plainModes;     // bit n: plain-copy mode n copies the character, not the entity
    };
    // 0xA covers plain-copy modes 1 and 3, and 0x2 only mode 1. In mode 3 a percent entity is
    // therefore copied as written, while the others come out as characters.
    static const Entity entities[] = {{"&nbsp;", nullptr, 0xA}, {"&lt;", "<", 0xA}, {"&gt;", ">", 0xA},
                                      {"&amp;", "&", 0xA},      {"&#37;", "%", 0x2}};
    int i = 0;
    while (i < length) {
        int j = i;
        if (isBlank(s[i])) {
            while (j < length && isBlank(s[j])) ++j;
            // A whole run of blanks becomes one node, one step of index and one space in the plain
            // text. Its offset is that of the first blank.
            if (SMBlock* n = blankNode(container, offset + i, *index, masked)) last = n;
            ++*index;
            plainAppend(container, " ", 1);
            i = j;
            continue;
        }
        while (j < length && !isBlank(s[j])) ++j;
        int piece = i;
        // Emits the stretch between two entities as one word. A masked word gets one star per byte
        // and index moves by as many; unmasked, index moves by UTF-8 characters. Either way it
        // follows what is shown.
        auto emitPiece = [&](int from, int to) {
            const int n = to - from;
            SMBlock* w = masked ? wordNode(container, std::string(size_t(n), '*').c_str(), n, offset + from, *index)
                                : wordNode(container, s + from, n, offset + from, *index);
            if (w) last = w;
            plainAppend(container, s + from, size_t(n));
            *index += masked ? n : utf8Count(s + from, n);
        };
        // Splits the word around its entities. A letter a, the lt entity and a letter b give three
        // words at source offsets 0, 1 and 5, with character indexes 0, 1 and 2.
        for (int k = i; k < j;) {
            const Entity* hit = nullptr;
            if (s[k] == '&')
                for (const Entity& e : entities) {
                    const int n = int(std::strlen(e.text));
                    // The bound keeps the comparison inside the word; the text is not terminated
                    // at its end.
                    if (k + n <= j && strncasecmp(s + k, e.text, size_t(n)) == 0) {
                        hit = &e;
                        break;
                    }
                }
            if (!hit) {
                ++k;
                continue;
            }
            emitPiece(piece, k);
            // A character entity becomes one visible character, or a star when masked; nbsp goes
            // through blankNode, which does its own masking.
            SMBlock* n = hit->shown && !masked ? wordNode(container, hit->shown, 1, offset + k, *index)
                         : hit->shown          ? wordNode(container, "*", 1, offset + k, *index)
                                               : blankNode(container, offset + k, *index, masked);
            if (n) last = n;
            ++*index;
            const int len = int(std::strlen(hit->text));
            // The range check keeps the shift defined for an int. Mode 0 fails it, so the entity
            // is copied as written.
            if (plain > 0 && plain < 31 && (hit->plainModes >> plain & 1))
                plainAppend(container, hit->shown ? hit->shown : " ", 1);
            else
                plainAppend(container, s + k, size_t(len));
            // Moves past the entity as written, not by the one character shown, so later source
            // offsets stay right.
            k += len;
            piece = k;
        }
        if (piece < j) emitPiece(piece, j);
        i = j;
    }
    return last;
}

// ---- Tokenizer

SMBlock* sm_Parse(SmfTextHandler handler, SMBlock* root, const char* text, const SMFTagDef* table) {
    // Alternates between a stretch of plain text, passed to the text handler, and a tag, passed to
    // its row's handler. cur is the container that receives new nodes, pos the byte position in
    // the source, and index the running character count.
    if (!root) return nullptr;
    if (!handler) handler = &smf_ParseText;
    if (!text) text = "";
    // Saved and put back at the end, so a parse started while another is running keeps its own
    // nolink depth.
    const ParseState saved = g_parse;
    g_parse = ParseState{root->block, root, 0};
    // The handlers only append, so the plain copy must be emptied before each parse.
    if (root->block) root->block->plainText.clear();
    const int len = int(std::strlen(text));
    int pos = 0;
    int index = 0;
    SMBlock* cur = root;
    while (pos < len) {
        // Of several opening brackets in a row, all but the last belong to the text. In a<<b> the
        // text is "a<" and the tag is b.
        const int start = pos;
        while (pos < len && text[pos] != '<') ++pos;
        while (pos + 1 < len && text[pos] == '<' && text[pos + 1] == '<') ++pos;
        handler(cur, text + start, pos - start, start, &index, false);
        if (pos >= len) break;
        const int nameStart = pos + 1;
        int p = nameStart;
        while (p < len && !isBlank(text[p]) && text[p] != '>') ++p;
        // A name that runs to the end of the text without a blank or closing bracket is not looked
        // up, so an unfinished tag at the end stays visible as text.
        const int row = p < len ? smf_FindTag(table, text + nameStart, p - nameStart) : -1;
        // For an unknown tag, only the bracket is emitted here. Scanning resumes right behind it,
        // so the rest is read as ordinary text and may itself contain tags.
        if (row < 0) {
            handler(cur, text + pos, 1, pos, &index, false);
            ++pos;
            continue;
        }
        const SMFTagDef& def = table[row];
        SmfAttribList attribs;
        // Fills in the row's defaults first, so that attributes left out of the tag still have
        // their value when the handler runs.
        for (int i = 0; i < kSmfAttribCount; ++i) {
            attribs[i].name = def.attribs[i].name;
            attribs[i].hasValue = def.attribs[i].value != nullptr;
            setValue(&attribs[i], def.attribs[i].value ? def.attribs[i].value : "", def.attribs[i].value ? std::strlen(def.attribs[i].value) : 0);
            // setValue has just marked the attribute as given. This takes that back where the
            // table has a null default, as for color2 in the color row.
            attribs[i].hasValue = def.attribs[i].value != nullptr;
        }
        int q = p;           // where the current attribute starts (a blank or the ">")
        int srcOffset = p;   // where the last value began
        int resume = len;    // where scanning resumes after the tag
        while (true) {
            // Text that ends inside a tag still runs the handler, with the values read so far.
            if (q >= len) {
                resume = len;
                break;
            }
            if (text[q] == '>') {
                resume = q + 1;
                break;
            }
            // q stands on the blank before the attribute, so the name starts one byte further on.
            int e = q + 1;
            while (e < len && text[e] != '=' && text[e] != '>') ++e;
            // No equals sign before the closing bracket. A scale tag followed by 1.2 lands here,
            // and "1.2" becomes its first attribute.
            if (e >= len || text[e] == '>') {
                // The short form: the whole rest is the first attribute's value.
                if (attribs[0].name) setValue(&attribs[0], text + q + 1, size_t(e - q - 1));
                srcOffset = q + 1;
                resume = e < len ? e + 1 : len;
                break;
            }
            SmfAttrib* target = attribByPrefix(attribs, text + q + 1, size_t(e - q - 1));
            // An unknown attribute name ends attribute reading: the rest of the tag is skipped,
            // but values already set are kept.
            if (!target) {
                int g = e;
                while (g < len && text[g] != '>') ++g;
                resume = g < len ? g + 1 : len;
                break;
            }
            int v = e + 1;
            srcOffset = v;
            if (v < len && text[v] == '"') {
                // A double-quoted value may contain a closing bracket, since only the next double
                // quote ends it. Without one, the default stays and the rest of the text is taken
                // as part of the tag.
                int close = v + 1;
                while (close < len && text[close] != '"') ++close;
                if (close >= len) {
                    resume = len;
                    break;
                }
                setValue(target, text + v + 1, size_t(close - v - 1));
                v = close;
            } else if (v < len && text[v] == '\'') {
                // Here the closing bracket is found first, and then the last single quote before
                // it. The value may thus contain apostrophes, as in 'it's', but no closing
                // bracket.
                int gt = v + 1;
                while (gt < len && text[gt] != '>') ++gt;
                int close = gt - 1;
                while (close > v && text[close] != '\'') --close;
                if (close <= v) {  // no closing quote: the default stays
                    resume = gt < len ? gt + 1 : len;
                    break;
                }
                setValue(target, text + v + 1, size_t(close - v - 1));
                v = close;
            } else {
                int endv = v;
                while (endv < len && !isBlank(text[endv]) && text[endv] != '>') ++endv;
                setValue(target, text + v, size_t(endv - v));
                // q now stands on a blank or the closing bracket, just what the top of the loop
                // expects.
                q = endv;
                continue;
            }
            // After a closing quote.
            const int after = v + 1;
            if (after < len && isBlank(text[after])) {
                q = after;
                continue;
            }
            if (after >= len || text[after] == '>') {
                resume = after < len ? after + 1 : len;
                break;
            }
            int g = after;
            while (g < len && !isBlank(text[g]) && text[g] != '>') ++g;
            resume = g < len ? g + 1 : len;
            break;
        }
        SMBlock* next = def.handler ? def.handler(cur, row, attribs) : cur;
        // The index step counts what the tag itself occupies in the text: br adds 1, a bold tag 0.
        if (next) {
            cur = next;
            index += def.indexStep;
            cur->srcOffset = srcOffset;
            cur->charIndex = index;
            // Mode 5 copies every handled tag as written. Modes 3 and 4 copy only those marked in
            // the table, which leaves out links and images.
            const int mode = plainMode(root);
            if (mode == 5 || ((mode == 3 || mode == 4) && def.plainCopy))
                plainAppend(root, text + pos, size_t(std::min(resume, len) - pos));
        } else {
            // Reached when a link tag is dropped inside nolink, or when a container is closed at
            // the root. The index step is skipped as well.
            cur = root;
        }
        pos = resume;
    }
    // Makes sure the text ends in a word node, so even an empty text yields one. The end flag
    // forces the empty word in blocks that are not editable. It goes into cur, which may be a
    // container still open.
    if (root->children.empty() || smf_Kind(root->children.back()) != kSmfWord) handler(cur, "", 0, len, &index, true);
    if (root->block) root->block->charCount = index;
    g_parse = saved;
    return root;
}

SMBlock* smf_CreateAndParse(SMFBlock* block, const char* text) {
    SMBlock* root = smblock_Create();
    root->isContainer = true;
    root->tagIndex = -1;
    root->block = block;
    root->align = block ? block->align : 0;
    // The block is linked before parsing, because the handlers read its modes and add to its plain
    // text through root->block. The root counts as the first node.
    if (block) {
        block->root = root;
        block->nodeCount = 1;
    }
    return sm_Parse(&smf_ParseText, root, text, smfTagTable);
}

// ---- Attribute stacks

void smf_InitTextAttribs(TextAttribs* attribs, const SmfTextDefaults* defaults) {
    // Each stack gets its default as the bottom entry. pop never removes that entry, so reading
    // the top always finds a value.
    if (!defaults) defaults = &smfDefaultAttribs;
    for (int i = 0; i < kSmfStackCount; ++i) {
        attribs->stack[i].clear();
        attribs->stack[i].push_back(defaults->value[i]);
    }
}

namespace {
void pop(TextAttribs* a, int stack) {
    // A closing tag without an opening one finds only the default and changes nothing.
    if (a->stack[stack].size() > 1) a->stack[stack].pop_back();
}
// Within a link, the text colour and the link colour trade places, and the second swap at the
// closing tag undoes this. With the defaults, white text turns to 0x80E080FF and back.
void swapColorAndLink(TextAttribs* a) {
    std::swap(a->stack[kSmfStackColor].back(), a->stack[kSmfStackLink].back());
}
}  // namespace

// Returns true if the node was an attribute tag and has been dealt with, false for words, blanks,
// layout tags and the root. Nodes must be fed in document order, since every closing tag undoes
// the latest push.
bool smf_ApplyAttribNode(TextAttribs* a, const SMBlock* node) {
    const int row = node ? node->tagIndex : -1;
    if (row < 0 || row > 37) return false;
    // Tested before the general push below, because this row also lies within 0 to 18 but pushes
    // its link data rather than value.
    if (row == kSmfRowA) {
        swapColorAndLink(a);
        a->stack[kSmfStackA].push_back(intptr_t(node->data));
    } else if (row <= 18) {
        a->stack[row].push_back(node->value);
    } else if (row == kSmfRowAEnd) {
        swapColorAndLink(a);
        pop(a, kSmfStackA);
    } else if (row == kSmfRowFontEnd) {
        if (a->stack[kSmfStackFont].size() > 1) {
            // Reads the bits before the entry is popped. They name the stacks that the font tag's
            // companion nodes pushed.
            const intptr_t bits = a->stack[kSmfStackFont].back();
            a->stack[kSmfStackFont].pop_back();
            if (bits & 1) pop(a, kSmfStackColor);
            if (bits & 2) pop(a, kSmfStackColor2);
            if (bits & 4) pop(a, kSmfStackFace);
            if (bits & 8) pop(a, kSmfStackScale);
            if (bits & 0x10) pop(a, kSmfStackOutline);
            if (bits & 0x20) pop(a, kSmfStackShadow);
        }
    } else {
        // For example, /scale is row 26 and pops stack 7.
        pop(a, row - 19);
    }
    return true;
}

// Writes the current style into the font context itself, which other text shares. Every call
// therefore needs a matching smf_RestoreDrawFont with the same save once drawing is done; nested
// calls on the same font must be undone in reverse order.
TTDrawContext* smf_SetupDrawFont(TextAttribs* a, SmfFontSave* save) {
    auto* font = reinterpret_cast<TTDrawContext*>(smf_Top(a, kSmfStackFace));
    if (!font) font = &bodyFont;
    save->font = font;
    save->flags = font->flags;
    save->outlineWidth = font->outlineWidth;
    save->shadowX = font->shadowX;
    save->shadowY = font->shadowY;
    // Clears the four style bits first, so a style left on in the font does not leak into this
    // text. Other flags are kept.
    uint32_t flags = font->flags & ~(kTTBold | kTTItalic | kTTOutline | kTTDropShadow);
    if (smf_Top(a, kSmfStackB)) flags |= kTTBold;
    if (smf_Top(a, kSmfStackI)) flags |= kTTItalic;
    // The mask keeps the low byte, so the value cannot be negative, and the clamp then holds it to
    // the outline limit.
    const int outline = clampInt(int(smf_Top(a, kSmfStackOutline) & 0xFF), 0, kSmfMaxOutline);
    const int shadow = clampInt(int(smf_Top(a, kSmfStackShadow) & 0xFF), 0, kSmfMaxOutline);
    font->outlineWidth = uint8_t(outline);
    if (outline) flags |= kTTOutline;
    font->shadowX = font->shadowY = uint8_t(shadow);
    if (shadow) flags |= kTTDropShadow;
    font->flags = flags;
    return font;
}

void smf_RestoreDrawFont(const SmfFontSave* save) {
    // A save with a null font has nothing to restore.
    if (!save->font) return;
    save->font->flags = save->flags;
    save->font->outlineWidth = save->outlineWidth;
    save->font->shadowX = save->shadowX;
    save->font->shadowY = save->shadowY;
}
