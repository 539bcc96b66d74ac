/*
 * Loads the interface's fonts, keeps the current font and colours, and formats, draws and measures
 * text with them. fontsLoad fills a table of faces, joins them into fallback chains and points
 * each global draw record at one chain with its size and style. The print functions funnel into
 * fontPrintCore, which formats the message, shrinks it if asked and draws it with the current
 * record and colours. The measuring functions take their font as an argument instead of using the
 * current one, and several convert drawing pixels back to interface units. Current font, colours,
 * records and print buffers are shared static state, so a change made by one caller stays for the
 * next.
 */
#include "ui/uifont.h"
#include "core/standin.h"

#include "core/language/msgformat.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "font/ttsize.h"
#include "font/ttutf.h"
#include "entity/entservices.h"
#include "platform/sysfont.h"
#include "system/strprintf.h"
#include "ui/screenscale.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The values are row numbers in kUiFontFiles and kUiFontStandIns, so all three must keep the same
// order. For example kGothicJp is 11, the row of "msgothic.ttc" in the first table and of
// "vtr_cjkjp.ttc" in the second.
enum FontFile {
    kHvBold, kRedCircle, kDemiBold, kNarrow, kNarrowBold, kSans, kSansBold, kHangul, kHangulAlt, kAsia, kYgo,
    kGothicJp, kMono, kDigital, kPixel, kGothic, kGothicBold
};

}  // namespace

// The file names are the game data's; each face is looked up in "fonts/".
const UiFontFileDef kUiFontFiles[kUiFontFileCount] = {
    {"mont_hvbold.ttf", nullptr, 3, nullptr, nullptr},
    {"redcircl.ttf", nullptr, 0, "_()@|'\\", nullptr},
    {"mont_demibold.ttf", nullptr, 0, nullptr, nullptr},
    {"tahoma.ttf", nullptr, 0, nullptr, nullptr},
    {"tahomabd.ttf", nullptr, 0, nullptr, nullptr},
    {"verdana.ttf", nullptr, 0, nullptr, nullptr},
    {"verdanab.ttf", nullptr, 0, nullptr, nullptr},
    {"gulim.ttc", "Gulim", 1, "\r\t", "Unable to load Gulim font.\n"},
    {"gulim.ttc", "Dotum", 1, nullptr, nullptr},
    {"AsiaPFB.ttf", nullptr, 1, nullptr, "Unable to load AsiaPFB font.\n"},
    {"YGO230.ttf", nullptr, 1, nullptr, "Unable to load YGO230 font.\n"},
    {"msgothic.ttc", nullptr, 1, nullptr, nullptr},
    {"cour.ttf", nullptr, 0, nullptr, nullptr},
    {"digitalb.ttf", nullptr, 0, nullptr, nullptr},
    {"slkscr.ttf", nullptr, 0, nullptr, nullptr},
    {"GOTHIC.TTF", nullptr, 0, nullptr, nullptr},
    {"GOTHICB.TTF", nullptr, 0, nullptr, nullptr},
};

// By row of kUiFontFiles. A bold role is its regular role's name plus "bd", so the variant
// lookup finds it.
const UiFontStandIn kUiFontStandIns[kUiFontFileCount] = {
    {"vtr_heavy.ttf", nullptr},
    {"vtr_title.ttf", nullptr},
    {"vtr_demi.ttf", nullptr},
    {"vtr_narrow.ttf", nullptr},
    {"vtr_narrowbd.ttf", nullptr},
    {"vtr_sans.ttf", nullptr},
    {"vtr_sansbd.ttf", nullptr},
    {"vtr_cjkkr.ttc", "Noto Sans CJK KR"},
    {"vtr_cjkkralt.ttc", "Noto Sans CJK KR"},
    {"vtr_cjktc.ttc", "Noto Sans CJK TC"},
    {"vtr_cjksc.ttc", "Noto Sans CJK SC"},
    {"vtr_cjkjp.ttc", "Noto Sans CJK JP"},
    {"vtr_mono.ttf", nullptr},
    {"vtr_digital.ttf", nullptr},
    {"vtr_pixel.ttf", nullptr},
    {"vtr_gothic.ttf", nullptr},
    {"vtr_gothicbd.ttf", nullptr},
};

namespace {

// Zero cannot end a list, because it is kHvBold's row.
constexpr int kEnd = -1;
constexpr uint32_t kStandInHinting = 1;  // the font's own hinting

// A failed load keeps an empty cache entry: that is no font.
TTFont* loadFace(const char* file, const char* face) {
    TTFont* font = ttFontLoadCached(file, 1, face);
    return font && font->face ? font : nullptr;
}

// A list shorter than six must end in kEnd: the slots left over are zero, which would be read as
// kHvBold. {kNarrow, kEnd} leaves four such slots. The longest lists hold five fonts and kEnd, so
// a sixth font needs a larger array.
struct ChainDef {
    const char* name;
    int fonts[6];
};

// The rows follow the Chain enum, and fontsLoad appends each row's fonts in the order written
// here.
const ChainDef kChains[kUiFontChainCount] = {
    {"chainTitle", {kRedCircle, kHvBold, kGothicJp, kAsia, kHangul, kEnd}},
    {"chainHeavy", {kHvBold, kGothicJp, kAsia, kHangul, kEnd}},
    {"chainDemi", {kDemiBold, kSansBold, kGothicJp, kAsia, kHangul, kEnd}},
    {"chainDemiAlt", {kDemiBold, kSansBold, kGothicJp, kAsia, kEnd}},
    {"chainDemiYgo", {kDemiBold, kSansBold, kGothicJp, kYgo, kEnd}},
    {"chainDemiLight", {kDemiBold, kSans, kGothicJp, kHangul, kEnd}},
    {"chainDemiLightAsia", {kDemiBold, kSans, kGothicJp, kAsia, kHangul, kEnd}},
    {"chainSans", {kSans, kGothicJp, kYgo, kEnd}},
    {"chainSansBold", {kSansBold, kSans, kGothicJp, kHangul, kEnd}},
    {"chainNarrowBold", {kNarrowBold, kGothicJp, kHangul, kEnd}},
    {"chainNarrow", {kNarrow, kEnd}},
    {"chainMono", {kMono, kGothicJp, kHangul, kEnd}},
    {"chainDigital", {kDigital, kGothicJp, kYgo, kEnd}},
    {"chainPixel", {kPixel, kGothicJp, kHangul, kEnd}},
    {"chainGothic", {kGothic, kSans, kEnd}},
    {"chainGothicBold", {kGothicBold, kSansBold, kEnd}},
};

// Row numbers of kChains. A name added in the middle of one list and not of the other shifts the
// chain of every record after it.
enum Chain {
    cTitle, cHeavy, cDemi, cDemiAlt, cDemiYgo, cDemiLight, cDemiLightAsia, cSans, cSansBold, cNarrowBold,
    cNarrow, cMono, cDigital, cPixel, cGothic, cGothicBold
};

constexpr uint32_t kPlain = 0;
constexpr uint32_t kOut = kTTOutline;
constexpr uint32_t kItOut = kTTItalic | kTTOutline;
constexpr uint32_t kIt = kTTItalic;

// One record's settings before its chain exists: chain is a Chain value that fontsLoad turns into
// a pointer. The scaled flag is separate from the sizes: some scaled records render at 64 for a
// point size of 12 to 24, others use the same small number for both.
struct RecordDef {
    int chain;
    uint16_t renderSize, pointSize;
    uint32_t style;
    uint8_t outlineWidth;
    bool scaled;
};

// In the order of kUiFontRecords.
const RecordDef kRecordDefs[kUiFontRecordCount] = {
    {cDemi, 12, 12, kOut, 1, false},         {cDemi, 14, 14, kOut, 1, false},
    {cTitle, 12, 12, kItOut, 1, false},      {cDemiYgo, 15, 15, kOut, 1, false},
    {cMono, 11, 11, kOut, 1, false},      {cDemiLightAsia, 12, 12, kOut, 1, false},
    {cDigital, 11, 11, kOut, 1, false},      {cTitle, 9, 9, kItOut, 1, false},
    {cTitle, 12, 12, kIt, 1, false},         {cTitle, 14, 14, kItOut, 1, false},
    {cTitle, 64, 18, kItOut, 1, true},       {cTitle, 64, 18, kItOut, 2, true},
    {cTitle, 64, 24, kItOut, 1, true},       {cHeavy, 9, 9, kItOut, 1, false},
    {cHeavy, 12, 12, kItOut, 1, false},      {cHeavy, 14, 14, kItOut, 1, false},
    {cHeavy, 64, 12, kOut, 1, true},         {cHeavy, 64, 18, kItOut, 1, true},
    {cDemi, 9, 9, kOut, 1, false},           {cDemi, 9, 9, kOut, 1, false},
    {cDemi, 9, 9, kOut, 1, true},            {cDemi, 10, 10, kOut, 1, false},
    {cDemi, 10, 10, kOut, 1, true},          {cDemi, 12, 12, kOut, 1, true},
    {cDemi, 14, 14, kOut, 1, false},         {cDemi, 15, 15, kPlain, 0, false},
    {cDemi, 64, 18, kOut, 1, true},          {cDemiAlt, 15, 15, kPlain, 0, false},
    {cDemiLight, 12, 12, kOut, 1, false},    {cSansBold, 12, 12, kOut, 1, false},
    {cSans, 64, 12, kPlain, 0, true},     {cNarrowBold, 64, 12, kPlain, 0, true},
    {cNarrow, 10, 10, kPlain, 0, false},     {cPixel, 8, 8, kOut, 1, false},
    {cGothic, 9, 9, kPlain, 1, false},       {cGothic, 9, 9, kPlain, 1, true},
    {cGothic, 12, 12, kPlain, 1, false},     {cGothic, 14, 14, kPlain, 1, false},
    {cGothic, 18, 18, kPlain, 1, false},     {cGothicBold, 12, 12, kPlain, 1, false},
    {cGothicBold, 14, 14, kPlain, 1, false}, {cGothicBold, 18, 18, kPlain, 1, false},
};

struct FontSet {
    bool built = false;
    TTFontManager* manager = nullptr;
    TTFont* files[kUiFontFileCount] = {};
    TTFontChain* chains[kUiFontChainCount] = {};
    TTFont* systemFace = nullptr;  // owned: outside the font cache, which reads only "fonts/"
};
FontSet& fontSetState() {
    static FontSet s;
    return s;
}

// A chain left with no font draws no text at all (a damaged or missing "fonts/" leaves the login
// screen blank): such chains get a plain face of the system's, said once on the console.
void addSystemFace(FontSet* s) {
    // The system is searched only if at least one chain is empty, so a complete font set costs no
    // disk lookup here.
    bool empty = false;
    for (TTFontChain* chain : s->chains) empty = empty || chain->fonts.empty();
    if (!empty) return;
    char path[1024];
    if (sysFontFindSans(path, sizeof path)) s->systemFace = ttFontLoadDiskFile(path);
    // Either the search or the load may have failed. A font object that loaded without a usable
    // face stays in systemFace, so that fontsUnloadForTests still frees it.
    if (!s->systemFace || !s->systemFace->face) {
        consolePrintf("Fonts: the game's fonts/ lacks faces the interface needs and the system has no usable sans "
                      "face (Debian package fonts-dejavu-core): some text is not drawn\n");
        return;
    }
    TTFont* face = s->systemFace;
    face->hinting = kStandInHinting;
    // Its style variants are drawn from it: the cache would look for them in "fonts/".
    face->boldState = face->italicState = face->boldItalicState = kTTVariantMissing;
    int filled = 0;
    // Chains that have a font of their own are left alone. The filled ones share this single face,
    // which is why the set holds it rather than any chain.
    for (TTFontChain* chain : s->chains)
        if (chain->fonts.empty()) {
            ttFontChainAppend(chain, face);
            ++filled;
        }
    consolePrintf("Fonts: the game's fonts/ lacks faces the interface needs; %d of %d font chains draw with the "
                  "system's face %s\n",
                  filled, kUiFontChainCount, path);
}

// A null font means that none was chosen yet, and fontGet then answers defaultFont. The colours
// are two for the top followed by two for the bottom, opaque white at the start.
struct Current {
    TTDrawContext* font = nullptr;
    uint32_t rgba[4] = {0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu};
};
Current& current() {
    static Current c;
    return c;
}

}  // namespace

// fontsLoad assigns these in place, so an address taken before loading stays right afterwards.
TTDrawContext defaultFont, bodyFont, titleFont, headingFont, monoFont, smallFont, computerFont;
TTDrawContext fontTitle9, fontTitle12Flat, fontTitle14, fontTitle18Scaled, fontTitle18Thick, fontTitle24Scaled;
TTDrawContext fontHeavy9, fontHeavy12, fontHeavy14, fontHeavy12Scaled, fontHeavy18Scaled;
TTDrawContext fontDemi9, fontDemi9Alt, fontDemi9Scaled, fontDemi10, fontDemi10Scaled, fontDemi12Scaled, fontDemi14,
    fontDemi15Plain, fontDemi18Scaled, fontDemiAlt15, fontDemiLight12;
TTDrawContext fontSansBold12, fontSans12Scaled, fontNarrowBold12Scaled, fontNarrow10, fontPixel8;
TTDrawContext fontGothic9, fontGothic9Scaled, fontGothic12, fontGothic14, fontGothic18, fontGothicBold12,
    fontGothicBold14, fontGothicBold18;

// Row r here takes its settings from row r of kRecordDefs, so the two tables must grow together.
// Row 10, for example, pairs fontTitle18Scaled with the title chain, render size 64, point size 18
// and a scaled advance.
const UiFontRecordDef kUiFontRecords[kUiFontRecordCount] = {
    {"defaultFont", &defaultFont},
    {"bodyFont", &bodyFont},
    {"titleFont", &titleFont},
    {"headingFont", &headingFont},
    {"monoFont", &monoFont},
    {"smallFont", &smallFont},
    {"computerFont", &computerFont},
    {"fontTitle9", &fontTitle9},
    {"fontTitle12Flat", &fontTitle12Flat},
    {"fontTitle14", &fontTitle14},
    {"fontTitle18Scaled", &fontTitle18Scaled},
    {"fontTitle18Thick", &fontTitle18Thick},
    {"fontTitle24Scaled", &fontTitle24Scaled},
    {"fontHeavy9", &fontHeavy9},
    {"fontHeavy12", &fontHeavy12},
    {"fontHeavy14", &fontHeavy14},
    {"fontHeavy12Scaled", &fontHeavy12Scaled},
    {"fontHeavy18Scaled", &fontHeavy18Scaled},
    {"fontDemi9", &fontDemi9},
    {"fontDemi9Alt", &fontDemi9Alt},
    {"fontDemi9Scaled", &fontDemi9Scaled},
    {"fontDemi10", &fontDemi10},
    {"fontDemi10Scaled", &fontDemi10Scaled},
    {"fontDemi12Scaled", &fontDemi12Scaled},
    {"fontDemi14", &fontDemi14},
    {"fontDemi15Plain", &fontDemi15Plain},
    {"fontDemi18Scaled", &fontDemi18Scaled},
    {"fontDemiAlt15", &fontDemiAlt15},
    {"fontDemiLight12", &fontDemiLight12},
    {"fontSansBold12", &fontSansBold12},
    {"fontSans12Scaled", &fontSans12Scaled},
    {"fontNarrowBold12Scaled", &fontNarrowBold12Scaled},
    {"fontNarrow10", &fontNarrow10},
    {"fontPixel8", &fontPixel8},
    {"fontGothic9", &fontGothic9},
    {"fontGothic9Scaled", &fontGothic9Scaled},
    {"fontGothic12", &fontGothic12},
    {"fontGothic14", &fontGothic14},
    {"fontGothic18", &fontGothic18},
    {"fontGothicBold12", &fontGothicBold12},
    {"fontGothicBold14", &fontGothicBold14},
    {"fontGothicBold18", &fontGothicBold18},
};

void fontsLoad() {
    FontSet& s = fontSetState();
    if (s.built) return;
    // Set before any work, so a load with missing faces is not tried again. A later call also
    // returns before the records are rewritten, which keeps style changes made to them since.
    s.built = true;
    s.manager = ttCacheCreate();
    for (int i = 0; i < kUiFontFileCount; ++i) {
        const UiFontFileDef& def = kUiFontFiles[i];
        TTFont* font = loadFace(def.file, def.face);
        bool standIn = false;
        if (!font) {
            font = loadFace(kUiFontStandIns[i].file, kUiFontStandIns[i].face);
            standIn = font != nullptr;
        }
        if (!font) {
            if (def.missing) consolePrintf("%s", def.missing);
            continue;
        }
        // The rows' hinting suits the game's own faces. The free stand-ins carry good hinting of
        // their own: forced auto-hinting widens their advances while it narrows the glyphs (small
        // labels look letter-spaced), and no hinting truncates the advances (letters crowd).
        font->hinting = standIn ? kStandInHinting : def.hinting;
        if (def.excluded)
            for (const char* c = def.excluded; *c; ++c) font->excluded.push_back(uint8_t(*c));
        s.files[i] = font;
    }
    for (int c = 0; c < kUiFontChainCount; ++c) {
        TTFontChain* chain = ttFontChainCreate();
        for (int f : kChains[c].fonts) {
            if (f == kEnd) break;
            ttFontChainAppend(chain, s.files[f]);
        }
        ttCacheRegisterChain(s.manager, chain);
        s.chains[c] = chain;
    }
    // This must follow the loop above: it looks for chains that are still empty once every listed
    // face has been offered to them.
    addSystemFace(&s);
    // The big fallback faces: FreeType reads them through its stream, the whole-file buffer can go.
    for (int f : {kGothicJp, kHangul, kHangulAlt, kAsia, kYgo}) ttFontReleaseFileBuffer(s.files[f]);
    for (int r = 0; r < kUiFontRecordCount; ++r) {
        const RecordDef& d = kRecordDefs[r];
        TTDrawContext& ctx = *kUiFontRecords[r].record;
        // Resetting the whole record first gives the fields not set below their defaults.
        ctx = TTDrawContext{};
        ctx.chain = s.chains[d.chain];
        ctx.renderSize = d.renderSize;
        ctx.pointSize = d.pointSize;
        ctx.flags = d.style;
        ctx.outlineWidth = d.outlineWidth;
        ctx.scaledAdvance = d.scaled ? 1 : 0;
    }
}

TTFontManager* uiFontManager() { return fontSetState().manager; }

// The name must match exactly, including case. Null means an unknown or null name, but also any
// name asked for before fontsLoad has run.
TTFontChain* uiFontChain(const char* name) {
    for (int c = 0; c < kUiFontChainCount; ++c)
        if (name && std::strcmp(kChains[c].name, name) == 0) return fontSetState().chains[c];
    return nullptr;
}

// The index is a row of kUiFontFiles. An index out of range and a face that did not load both
// answer null.
TTFont* uiFontFile(int index) {
    return index >= 0 && index < kUiFontFileCount ? fontSetState().files[index] : nullptr;
}

// Takes the set down and puts everything back to its first state, with built false so that
// fontsLoad works again. The records are cleared too because they point at chains destroyed here,
// and the current font and colours return to their defaults.
void fontsUnloadForTests() {
    FontSet& s = fontSetState();
    if (s.manager) ttCacheDestroy(s.manager);
    for (TTFontChain*& c : s.chains) {
        ttFontChainDestroy(c);
        c = nullptr;
    }
    ttFontFree(s.systemFace);
    s = FontSet{};
    for (const UiFontRecordDef& r : kUiFontRecords) *r.record = TTDrawContext{};
    current() = Current{};
}

// ---- Current font

void fontSet(TTDrawContext* record) { current().font = record; }

// Printing before the interface chose a font falls back to its everyday text.
TTDrawContext* fontGet() { return current().font ? current().font : &defaultFont; }

// The first two entries are the top colour and the last two the bottom, so equal arguments give a
// flat colour and different ones a vertical gradient.
void fontColor(uint32_t top, uint32_t bottom) {
    uint32_t* c = current().rgba;
    c[0] = c[1] = top;
    c[2] = c[3] = bottom;
}
uint32_t fontColorTop() { return current().rgba[0]; }
uint32_t fontColorBottom() { return current().rgba[3]; }
void fontGetColors(uint32_t out[4]) { std::memcpy(out, current().rgba, sizeof current().rgba); }

namespace {
// Only the lowest bit of the argument counts: 1 sets the style, 2 clears it. The change is made in
// the record itself, so it holds for everyone who uses that record until it is changed back.
void setStyleBit(uint32_t bit, int on) {
    TTDrawContext* f = fontGet();
    if (on & 1)
        f->flags |= bit;
    else
        f->flags &= ~bit;
}
}  // namespace

void fontItalic(int on) { setStyleBit(kTTItalic, on); }
void fontBold(int on) { setStyleBit(kTTBold, on); }
void fontOutline(int on) { setStyleBit(kTTOutline, on); }
void fontDropShadow(int on) { setStyleBit(kTTDropShadow, on); }

// Selects defaultFont as well as colouring it. The bold, italic, outline and shadow bits are
// forced in the shared record, whatever earlier fontBold or fontItalic calls left there; its other
// flags stay.
void fontSetDefaultColors(uint32_t top, uint32_t bottom) {
    fontSet(&defaultFont);
    defaultFont.flags &= ~(kTTBold | kTTItalic);
    defaultFont.flags |= kTTOutline | kTTDropShadow;
    fontColor(top, bottom);
}

// ---- Printing

namespace {

// kPrintNoVariant overrides the two variant flags. Those can be combined, and with none of the
// three the result is 0.
int messageFlags(int flags) {
    if (flags & kPrintNoVariant) return MSPRINTF_NO_PREFIX;
    int m = 0;
    if (flags & kPrintAltVariant) m |= MSPRINTF_P_PREFIX;
    if (flags & kPrintAltVariant2) m |= MSPRINTF_L_PREFIX;
    return m;
}

// The finished text: printf for raw formats, else the message store's translation.
void formatText(std::string* out, const char* format, int flags, va_list args) {
    if (flags & kPrintRaw) {
        // Once into the buffer as it stands; a text that does not fit is formatted again.
        va_list first;
        // Each formatting pass uses up its va_list, so the trial and sizing passes work on copies
        // and args is kept for the last one.
        va_copy(first, args);
        // Growing to the capacity allocates nothing and offers all the room the string already
        // has. The extra byte in the call is the string's own terminator: with a capacity of 15, a
        // text of 15 characters fits, while one of 16 is formatted again below.
        out->resize(out->capacity());
        const int made = std::vsnprintf(out->data(), out->size() + 1, format, first);
        va_end(first);
        if (made >= 0 && size_t(made) <= out->size()) {
            out->resize(std::strlen(out->c_str()));
            return;
        }
    }
    va_list sizing;
    va_copy(sizing, args);
    int needed = (flags & kPrintRaw)
                     ? std::vsnprintf(nullptr, 0, format, sizing)
                     : msVPrintfEx(localizedGetMainStore(), nullptr, 0, format, messageFlags(flags), sizing);
    va_end(sizing);
    // The format's own length is the least size used, which also covers a negative result from
    // sizing. With -1 and the format "Hello" the buffer gets 6 bytes, one of them for the
    // terminator.
    needed = std::max(needed, int(std::strlen(format))) + 1;
    out->assign(size_t(needed), '\0');
    if (flags & kPrintRaw)
        std::vsnprintf(out->data(), size_t(needed), format, args);
    else
        msVPrintfEx(localizedGetMainStore(), out->data(), needed, format, messageFlags(flags), args);
    // Cuts the string at its first zero byte, since the buffer may be larger than the text.
    out->resize(std::strlen(out->c_str()));
}

// A null format gives an empty string. The measuring functions call this with flags 0, so they
// measure the message without a variant prefix.
std::string formatArgs(const char* format, int flags, va_list args) {
    std::string s;
    if (format) formatText(&s, format, flags, args);
    return s;
}

// The screen x scale while the interface is screen-scaled (1 otherwise, or when it is 0).
float scaledScreenX() {
    float sx = 1, sy = 1;
    if (isScreenScaled()) calcScreenScale(&sx, &sy);
    return sx != 0.0f ? sx : 1.0f;
}

int widthPixels(TTDrawContext* font, float xScale, float yScale, const char* text) {
    int w = 0;
    ttFontGetUTF8StringDimensions(font, xScale, yScale, text, &w, nullptr);
    return w;
}

}  // namespace

// Adds the message variant that fits the player. Without a player, or with a progress other than 1
// or 2, the flags come back unchanged; otherwise player type 1 gets kPrintAltVariant2 and the
// other types kPrintAltVariant. A caller's kPrintNoVariant is respected.
int fontPlayerVariantFlags(int flags) {
    if (flags & kPrintNoVariant) return flags;
    const EntMovementServices& movement = entSvcMovement();
    Entity* e = VTR_CALL_HOOK(movement, playerPtr);
    if (!e || !e->pl) return flags;
    const int progress = e->pl->roreduzaroProgress;
    if (progress == 1 || progress == 2) flags |= e->pl->playerType == 1 ? kPrintAltVariant2 : kPrintAltVariant;
    return flags;
}

void fontPrintCore(const char* format, float x, float y, float z, float xScale, float yScale, float maxWidth,
                   int flags, va_list args) {
    if (!format || !*format) return;
    // The shared print buffers (main thread only): they grow and never shrink, so a frame's
    // printing allocates nothing once they are large enough.
    static std::string buffer;
    static std::u16string wide;
    formatText(&buffer, format, flags, args);
    uint32_t colours[4];
    fontGetColors(colours);
    TTDrawContext* font = fontGet();
    if (flags & kPrintFit) {
        // Both sides in drawing pixels.
        const float w = float(widthPixels(font, xScale, yScale, buffer.c_str()));
        // maxWidth is in interface units, so it is brought to pixels before comparing. With
        // maxWidth 100 and a screen scale of 1.5 the limit is 150, and a text 300 wide gets both
        // scales halved, which keeps its proportions. A text that already fits is not enlarged.
        const float limit = maxWidth * scaledScreenX();
        if (w > 0.0f && limit < w) {
            xScale *= limit / w;
            yScale *= limit / w;
        }
    }
    ttUtf8ToUtf16(buffer.c_str(), -1, &wide);
    ttFontDrawStringScaled(font, x, y, z, xScale, yScale, flags, wide.c_str(), int(wide.size()), colours);
}

namespace {
void printV(float x, float y, float z, float xScale, float yScale, float maxWidth, int flags, const char* format,
            va_list args) {
    fontPrintCore(format, x, y, z, xScale, yScale, maxWidth, flags, args);
}
}  // namespace

// Prints with no flags, so the text is not centred and the player's message variant is not
// applied.
void printText(float x, float y, float z, float xScale, float yScale, const char* format, ...) {
    va_list args;
    va_start(args, format);
    printV(x, y, z, xScale, yScale, 0, 0, format, args);
    va_end(args);
}

// The flags go through as given: unlike printTextEx, this adds no variant for the player.
void printTextWithFlags(int flags, float x, float y, float z, float xScale, float yScale, const char* format, ...) {
    va_list args;
    va_start(args, format);
    printV(x, y, z, xScale, yScale, 0, flags, format, args);
    va_end(args);
}

// Takes no flags despite its name: it centres the text in x and adds the player's variant.
void printTextFlags(float x, float y, float z, float xScale, float yScale, const char* format, ...) {
    va_list args;
    va_start(args, format);
    printV(x, y, z, xScale, yScale, 0, fontPlayerVariantFlags(kPrintCenterX), format, args);
    va_end(args);
}

void printTextEx(float x, float y, float z, float xScale, float yScale, int flags, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The fit flag is removed because no width is passed here: a limit of 0 would scale the text
    // down to nothing.
    printV(x, y, z, xScale, yScale, 0, fontPlayerVariantFlags(flags & ~kPrintFit), format, args);
    va_end(args);
}

void printTextFit(float x, float y, float z, float xScale, float yScale, float maxWidth, int flags,
                  const char* format, ...) {
    // Written as a negation so that NaN is turned away along with zero and negative widths.
    if (!(maxWidth > 0.0f)) return;
    va_list args;
    va_start(args, format);
    printV(x, y, z, xScale, yScale, maxWidth, fontPlayerVariantFlags(flags | kPrintFit), format, args);
    va_end(args);
}

namespace {
void printRawV(float x, float y, float z, float xScale, float yScale, int flags, const char* format, ...) {
    va_list args;
    va_start(args, format);
    printV(x, y, z, xScale, yScale, 0, flags | kPrintRaw, format, args);
    va_end(args);
}
}  // namespace

void printTextRaw(float x, float y, float z, float xScale, float yScale, int flags, const char* text) {
    if (!text || !*text) return;
    // The text is passed as an argument to "%s", so a percent sign in it is printed and not read
    // as a format. The raw flag added by printRawV keeps it from being looked up as a message key.
    printRawV(x, y, z, xScale, yScale, flags & ~kPrintFit, "%s", text);
}

// ---- Text sizes

int textWidth(TTDrawContext* font, float xScale, float yScale, const char* format, ...) {
    if (!format) return 0;
    va_list args;
    va_start(args, format);
    const std::string text = formatArgs(format, 0, args);
    va_end(args);
    // The measured pixels are divided by the screen's x scale and cut to a whole number, so 301
    // pixels at scale 2 answer 150.
    float sx = 1;
    screenScaleOrOne(&sx, nullptr);
    return int(float(widthPixels(font, xScale, yScale, text.c_str())) / sx);
}

int textWidthNoTranslate(const char* text, TTDrawContext* font, float xScale, float yScale) {
    if (!text) return 0;
    float w = float(widthPixels(font, xScale, yScale, text));
    // In sprite scale mode 1 the width stays in drawing pixels; in the other modes it is converted
    // to interface units.
    if (getSpriteScaleMode() != 1) w /= scaledScreenX();
    return int(w);
}

int textAdvanceWidth(TTDrawContext* font, float xScale, float yScale, const char* format, ...) {
    if (!format) return 0;
    va_list args;
    va_start(args, format);
    const std::string text = formatArgs(format, 0, args);
    va_end(args);
    // Asks for the text's advance instead of its drawn width, and answers it without dividing by
    // the screen scale.
    int advance = 0;
    ttFontGetUTF8StringDimensions(font, xScale, yScale, text.c_str(), nullptr, &advance);
    return advance;
}

// Finds one scale for both axes at which the text is no wider than the width. It can exceed 1: a
// width of 300 and a text of 100 start at 3. A width below 1 or a null format answers 0.
float textScaleToFit(TTDrawContext* font, float width, const char* format, ...) {
    if (width < 1.0f || !format) return 0.0f;
    if (getSpriteScaleMode() != 1) width *= scaledScreenX();
    va_list args;
    va_start(args, format);
    const std::string text = formatArgs(format, 0, args);
    va_end(args);
    const float w0 = float(widthPixels(font, 1, 1, text.c_str()));
    // A text that draws nothing has no scale that fits it.
    if (!(w0 > 0.0f)) return 0.0f;
    float s = width / w0;
    // The measured width is in whole pixels and need not follow the scale exactly, so the first
    // estimate can come out too wide. For a width of 100 and a text of 200 it is 0.5; if that
    // measures 104, the next try is 0.5 * 100 / 104, about 0.48. The count ends the search even if
    // the text is still too wide.
    for (int i = 0; i < 20; ++i) {
        const float w = float(widthPixels(font, s, s, text.c_str()));
        if (!(w > width) || !(w > 0.0f)) break;
        s *= width / w;
    }
    return s;
}

namespace {
// The box is both input and output: its lx and ly give the drawing position, and the text is taken
// to rise from there. With position 10, 100 and a text of 40 by 12, the box becomes x 10..50 and y
// 88..100. At a screen scale of 1, centring in x moves it to -10..30, and centring in y moves it
// to 94..106.
void boundsOf(int flags, TTDrawContext* font, CBox* box, float xScale, float yScale, const char* text) {
    if (!box) return;
    std::u16string wide;
    ttUtf8ToUtf16(text, -1, &wide);
    if (wide.size() > 512) wide.resize(512);
    int w = 0, h = 0;
    ttFontGetStringDimensions(font, xScale, yScale, wide.c_str(), int(wide.size()), &w, &h, nullptr, 1);
    const float x = box->lx, y = box->ly;
    box->lx = x;
    box->ly = y - float(h);
    box->hx = x + float(w);
    box->hy = y;
    float sx = 1, sy = 1;
    scaleToScreen(&sx, &sy, false);
    if (flags & kPrintCenterX) {
        // The shift is divided by the screen scale, and a scale of 0 is taken as 1 to avoid
        // dividing by zero.
        const float shift = (float(w) / 2) / (sx != 0.0f ? sx : 1.0f);
        box->lx -= shift;
        box->hx -= shift;
    }
    // The aligned drawing puts y at the text's vertical middle.
    if (flags & kPrintCenterY) {
        const float shift = (float(h) / 2) / (sy != 0.0f ? sy : 1.0f);
        box->ly += shift;
        box->hy += shift;
    }
}
}  // namespace

void textBounds(int flags, TTDrawContext* font, CBox* box, float xScale, float yScale, const char* format, ...) {
    // The caller must set the box's lx and ly to the text's position beforehand; hx and hy are
    // only written.
    if (!format || !box) return;
    char buffer[512];
    va_list args;
    va_start(args, format);
    msVPrintfEx(localizedGetMainStore(), buffer, int(sizeof buffer), format, 0, args);
    va_end(args);
    boundsOf(flags, font, box, xScale, yScale, buffer);
}

void textBoundsRaw(int flags, TTDrawContext* font, CBox* box, float xScale, float yScale, const char* text) {
    if (!text || !box) return;
    // At most 500 bytes are kept, so a longer text gets the bounds of its beginning.
    char buffer[501];
    std::snprintf(buffer, sizeof buffer, "%s", text);
    boundsOf(flags, font, box, xScale, yScale, buffer);
}

float textHeight(TTDrawContext* font, float xScale, float yScale, const char* format, ...) {
    if (!font || !format) return 0.0f;
    char buffer[512];
    va_list args;
    va_start(args, format);
    msVPrintfEx(localizedGetMainStore(), buffer, int(sizeof buffer), format, 0, args);
    va_end(args);
    // Measured from the origin, the box runs from minus the height up to 0, so the difference
    // below is the height itself, with no screen scale taken out.
    CBox box{0, 0, 0, 0};
    boundsOf(0, font, &box, xScale, yScale, buffer);
    return box.hy - box.ly;
}

namespace {
constexpr char kCommandParameter[] = "CommandParameter";

// The part of the key before the marker: "FooCommandParameter" gives "Foo", and whatever follows
// the marker is dropped. A key without the marker, or one that begins with it, gives an empty
// string.
std::string keyStem(const char* key) {
    const char* at = std::strstr(key, kCommandParameter);
    return at ? std::string(key, size_t(at - key)) : std::string();
}

// The message's text as stored (its parameters are not filled); a missing key is itself.
const char* translation(const char* key) {
    const char* text = localizedFindMessage(key);
    return text ? text : key;
}
}  // namespace

// Compares the whole text, ignoring case, with the key's translation and then with its stem. The
// empty-stem test matters: without it, an empty text would match every key that lacks the marker.
int msgKeyMatches(const char* key, const char* text) {
    if (!key || !text) return 0;
    if (strcasecmp(translation(key), text) == 0) return 1;
    const std::string stem = keyStem(key);
    return !stem.empty() && strcasecmp(stem.c_str(), text) == 0 ? 1 : 0;
}

// Looks for the text inside the translation or the stem, ignoring case. An empty text is found in
// any translation and so answers 1; a null argument answers 0.
int msgKeyContains(const char* key, const char* text) {
    if (!key || !text) return 0;
    if (strcasestr(translation(key), text)) return 1;
    const std::string stem = keyStem(key);
    return !stem.empty() && strcasestr(stem.c_str(), text) ? 1 : 0;
}
