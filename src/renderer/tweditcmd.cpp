// The editor's command table and handler, its key profile, and the commands' file work.
#include "renderer/twedit.h"
#include "core/standin.h"

#include "app/cmdparse.h"
#include "app/keybind.h"
#include "core/earray.h"
#include "core/language/msgstore.h"
#include "file/conprint.h"
#include "file/fileops.h"
#include "renderer/texbind.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderer/texword.h"
#include "renderer/texwords.h"
#include "system/errordialog.h"
#include "textparser/cmdoldparse.h"
#include "textparser/structops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <strings.h>

namespace {

// Ids are the 1-based row numbers of the table below, so colorpick in the second row is 2 and
// usegl in the last is 61. The gaps at 1, 42, 55 and 56 are rows given id 0, which twEditCommand
// never passes to run(). Dispatch goes by id alone, so a new command needs both a row and a case
// in run().
enum TwCmd : int {
    kStretch = 0,  // rows that only set a variable
    kColorPick = 2, kOrig, kQuit, kMenu, kCreate, kLayerInsert, kLayerClone, kLayerCopyAll, kLayerPasteAll,
    kLayerSwap, kLayerDelete, kLayerType, kLayerName, kLayerHide, kLayerUnhideAll, kLayerSolo, kLayerStretch,
    kLayerImage, kLayerTextChange, kLayerAsk, kLayerCopySize, kLayerCopyPos, kLayerCopyRot, kLayerExtents,
    kLayerColorMode, kLayerColorChange, kLayerAlphaChange, kLayerFont, kLayerFontStyle, kLayerSubInsert,
    kLayerSubBlend, kLayerSubBlendWeight, kLayerFilterInsert, kLayerFilterDelete, kLayerFilterType,
    kLayerFilterBlend, kLayerFilterStyle, kLayerFilterColor, kLayerFilterAlpha, kSize, kFileSave = 43,
    kFileSaveDynamic, kFileLoad, kFileLoadName, kFileLoadNext, kFileSaveList, kFilePrune, kFileNew, kFileCheckout,
    kFileCheckin, kRefresh, kLButton, kApply = 57, kUndo, kRedo, kColor, kUseGl,
};

// The capacity the parser is told for each text argument. run() also sizes its prompt buffers from
// it, adding enough for the fixed words around the longest possible field name.
constexpr int kTextSize = 1024;
// Arguments of the command being run: the rows point the parser at these slots and run() reads
// them back. All commands share them, so a slot the current row does not list still holds what an
// earlier command left there, and a case may read only the slots its own row names.
int g_int[4];
float g_float[4];
char g_text[4][kTextSize];

// These helpers build one parameter each. The first four aim at a shared slot, while pV aims at a
// variable of the caller, so a command such as "stretch" has its value stored by the parser and
// needs no case in run().
CmdParam pI(int k) { return {CMDTYPE_INT, &g_int[k], 0}; }
CmdParam pF(int k) { return {CMDTYPE_FLOAT, &g_float[k], 0}; }
CmdParam pS(int k) { return {CMDTYPE_STRING, g_text[k], kTextSize}; }
CmdParam pT(int k) { return {CMDTYPE_SENTENCE, g_text[k], kTextSize}; }
CmdParam pV(int* v) { return {CMDTYPE_INT, v, 0}; }

// Every row at developer level: the commands write files the user names.
Cmd row(const char* name, int id, std::initializer_list<CmdParam> params) {
    // Starting from a zeroed row leaves the parameter slots that are not filled empty.
    Cmd c{};
    c.accessLevel = kAccessLevelDeveloper;
    c.name = name;
    c.id = id;
    int i = 0;
    // Nothing here checks the count, so a row may list no more parameters than Cmd::params holds.
    // The longest rows of this table pass four.
    for (const CmdParam& p : params) c.params[i++] = p;
    c.flags = CMDF_QUIET_USAGE;
    return c;
}

Cmd* table() {
    // Built once on first use and kept for the life of the program. The rows hold addresses of
    // fields inside twEditState(), so that object has to stay in place; resetting the editor may
    // empty it but not move it.
    static Cmd* rows = [] {
        TwEditState& s = twEditState();
        // One element more than the command count, for the empty row that ends the table. A new
        // row needs kTwEditCommandCount raised with it, or the initialiser has too many entries
        // and does not compile.
        static Cmd t[kTwEditCommandCount + 1] = {
            row("stretch", 0, {pV(&s.stretch)}),
            row("colorpick", kColorPick, {pV(&s.colorpick)}),
            row("orig", kOrig, {pV(&s.orig)}),
            row("quit", kQuit, {pI(0)}),
            row("menu", kMenu, {}),
            row("create", kCreate, {pT(0)}),
            row("layerinsert", kLayerInsert, {pI(0)}),
            row("layerclone", kLayerClone, {pI(0)}),
            row("layercopyall", kLayerCopyAll, {}),
            row("layerpasteall", kLayerPasteAll, {}),
            row("layerswap", kLayerSwap, {pI(0), pI(1)}),
            row("layerdelete", kLayerDelete, {pI(0)}),
            row("layertype", kLayerType, {pI(0), pI(1)}),
            row("layername", kLayerName, {pI(0)}),
            row("layerhide", kLayerHide, {pI(0), pI(1)}),
            row("layerunhideall", kLayerUnhideAll, {}),
            row("layersolo", kLayerSolo, {pI(0)}),
            row("layerstretch", kLayerStretch, {pI(0), pI(1)}),
            row("layerimage", kLayerImage, {pI(0), pT(0)}),
            row("layertextchange", kLayerTextChange, {pI(0)}),
            row("layerask", kLayerAsk, {pI(0), pS(0)}),
            row("layercopysize", kLayerCopySize, {pI(0), pI(1)}),
            row("layercopypos", kLayerCopyPos, {pI(0), pI(1)}),
            row("layercopyrot", kLayerCopyRot, {pI(0), pI(1)}),
            row("layerextents", kLayerExtents, {pI(0)}),
            row("layercolormode", kLayerColorMode, {pI(0), pI(1)}),
            row("layercolorchange", kLayerColorChange, {pI(0), pI(1)}),
            row("layeralphachange", kLayerAlphaChange, {pI(0), pI(1), pS(0)}),
            row("layerfont", kLayerFont, {pI(0), pT(0)}),
            row("layerfontstyle", kLayerFontStyle, {pI(0), pS(0), pS(1)}),
            row("layersubinsert", kLayerSubInsert, {pI(0)}),
            row("layersubblend", kLayerSubBlend, {pI(0), pI(1)}),
            row("layersubblendweight", kLayerSubBlendWeight, {pI(0), pS(0)}),
            row("layerfilterinsert", kLayerFilterInsert, {pI(0), pI(1)}),
            row("layerfilterdelete", kLayerFilterDelete, {pI(0), pI(1)}),
            row("layerfiltertype", kLayerFilterType, {pI(0), pI(1), pI(2)}),
            row("layerfilterblend", kLayerFilterBlend, {pI(0), pI(1), pI(2)}),
            row("layerfilterstyle", kLayerFilterStyle, {pI(0), pI(1), pS(0), pS(1)}),
            row("layerfiltercolor", kLayerFilterColor, {pI(0), pI(1)}),
            row("layerfilteralpha", kLayerFilterAlpha, {pI(0), pI(1), pS(0)}),
            row("size", kSize, {pI(0), pI(1)}),
            row("bgcolor", 0, {pF(0), pF(1), pF(2), pF(3)}),
            row("filesave", kFileSave, {}),
            row("filesavedynamic", kFileSaveDynamic, {}),
            row("fileload", kFileLoad, {}),
            row("fileloadname", kFileLoadName, {pT(0)}),
            row("fileloadnext", kFileLoadNext, {pI(0), pI(1)}),
            row("filesavelist", kFileSaveList, {}),
            row("fileprune", kFilePrune, {}),
            row("filenew", kFileNew, {}),
            row("filecheckout", kFileCheckout, {pT(0)}),
            row("filecheckin", kFileCheckin, {pT(0)}),
            row("refresh", kRefresh, {}),
            row("lbutton", kLButton, {pV(&s.lbutton)}),
            row("shift", 0, {pV(&s.shift)}),
            row("hideText", 0, {pV(&s.hideText)}),
            row("apply", kApply, {}),
            row("undo", kUndo, {}),
            row("redo", kRedo, {}),
            row("color", kColor, {pI(0), pI(1), pI(2), pI(3)}),
            row("usegl", kUseGl, {pV(&s.usegl)}),
            {},
        };
        cmdOldInitTable(t);
        return t;
    }();
    return rows;
}

// The command list the parser searches: a single group holding this table, with the other entries
// left zeroed. It is built once, and building it also builds the table.
CmdList& list() {
    static CmdList l = [] {
        CmdList c{};
        c.entries[0].table = table();
        return c;
    }();
    return l;
}

const TwEditDialogs& dialogs() {
    return twEditDialogs();
}

// With no dialog installed this answers false, just as when the user cancels, so callers handle
// both in one branch. They pass a buffer that already holds an empty string.
bool ask(const char* prompt, const char* initial, char* out, int size) {
    return VTR_CALL_HOOK(dialogs(), ask, prompt, initial, out, size);
}

}  // namespace

bool twEditConfirm(const char* question) {
    if (dialogs().confirm) return dialogs().confirm(question);
    static constexpr DialogButton kYesNo[] = {{kDialogIdOk, "Yes", true, false}, {kDialogIdCancel, "No", false, true}};
    DialogBoxRequest request{};
    request.caption = "TexWords Editor";
    request.text = question;
    request.icon = DialogIcon::Question;
    request.buttons = kYesNo;
    request.buttonCount = 2;
    // Starting at -1 means that only a box which was shown and closed with the Yes button counts
    // as agreement. If the box cannot be shown the answer is no, so nothing is discarded without
    // consent.
    int pressed = -1;
    return dialogShowBox(&request, &pressed) && pressed == kDialogIdOk;
}

namespace {

bool confirm(const char* question) {
    return twEditConfirm(question);
}

// Replaces an owned C string with a copy of the text, or clears it when the text is null. The old
// string is freed before the new one is read, so the text must not point into the field being set;
// callers holding such a pointer copy it into a std::string first.
void setText(char** field, const char* text) {
    std::free(*field);
    *field = text ? strdup(text) : nullptr;
}

// Allocates a zeroed layer, lets the parse table fill in its defaults and only then sets name and
// type, which the defaults would otherwise overwrite. The caller owns the layer until it is put
// into a layout's array.
TexWordLayer* newLayer(const char* name, int type) {
    auto* l = static_cast<TexWordLayer*>(std::calloc(1, sizeof(TexWordLayer)));
    StructInitFields(0, l, ParseTexWordLayer);
    setText(&l->name, name);
    l->type = type;
    return l;
}

// The layer must already be out of the array that held it, because this does not touch the parent.
// Null is accepted.
void freeLayer(TexWordLayer* l) {
    if (l) StructDestroy(ParseTexWordLayer, l);
}

// Goes through the parse table instead of copying bytes, because the clone command frees and
// replaces the copy's text and name straight away and so needs strings that are not shared with
// the source layer.
TexWordLayer* copyLayer(const TexWordLayer* l) {
    auto* c = static_cast<TexWordLayer*>(std::calloc(1, sizeof(TexWordLayer)));
    StructCopy(c, ParseTexWordLayer, l, sizeof(TexWordLayer));
    return c;
}

// Looks at the top-level layers only and ignores case, so "Logo" and "logo" clash. Layers without
// a name never match.
bool layerNameUsed(const TexWord* w, const std::string& name) {
    for (int i = 0; i < eaSize(&w->layers); ++i)
        if (w->layers[i]->name && !strcasecmp(w->layers[i]->name, name.c_str())) return true;
    return false;
}

// Returns the wanted name if it is free, else the first free numbered one, counting from 2. With
// layers "#1" and "#3" an insert wants "#3", finds it used and gets "#2". With copySuffix the
// number follows the name, so a second clone of "Logo" becomes "Logo copy 2".
std::string uniqueLayerName(const TexWord* w, const std::string& wanted, bool copySuffix) {
    if (!layerNameUsed(w, wanted)) return wanted;
    for (int n = 2;; ++n) {
        const std::string candidate = copySuffix ? wanted + " " + std::to_string(n) : "#" + std::to_string(n);
        if (!layerNameUsed(w, candidate)) return candidate;
    }
}

// Leaves exactly four components in the array whatever it held before. The old array has to be
// destroyed first, since the pushes append.
void setColour(int** colour, const uint8_t rgba[4]) {
    eaiDestroy(colour);
    for (int i = 0; i < 4; ++i) eaiPush(colour, rgba[i]);
}

// Maps the colour number of the commands to a field: 0 is the layer's single colour and 1 to 4 are
// color0 to color3. Any other number falls through to color3, so callers check the range 0 to 4
// before they use a number that was typed.
int** colourField(TexWordLayer* l, int which) {
    switch (which) {
        case 0: return &l->color;
        case 1: return &l->color0;
        case 2: return &l->color1;
        case 3: return &l->color2;
        default: return &l->color3;
    }
}

// "ASK" (any case) asks with the prompt; answers false when cancelled.
bool valueOrAsk(const char* value, const char* prompt, const char* initial, double* out) {
    if (!strcasecmp(value, "ask")) {
        // Both the typed value and the answer go through atof, so text that does not start with a
        // number counts as 0 and is not reported. Only a cancelled dialog makes the function fail.
        char answer[64] = "";
        if (!ask(prompt, initial, answer, sizeof answer)) return false;
        *out = std::atof(answer);
        return true;
    }
    *out = std::atof(value);
    return true;
}

// The test twEditMakeKey uses to avoid keys already in the message store. Without a store no key
// counts as taken.
bool keyTaken(const char* key, void*) {
    MessageStore* store = texWordsMessageStore();
    return store && msHasMessage(store, key);
}

void nowText(char* out, std::size_t size) {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    std::strftime(out, size, "%Y-%m-%d %H:%M:%S", &local);
}

// Records a text under its key, with a comment naming the time and the layout it was added for.
// Without a message store nothing is recorded, although the callers still put the key into the
// layer.
void storeText(const std::string& key, const char* text) {
    MessageStore* store = texWordsMessageStore();
    if (!store) return;
    char when[64], comment[1200];
    nowText(when, sizeof when);
    std::snprintf(comment, sizeof comment, "# %s Added for %s", when, twEditLayoutPath(twEditState().file.c_str()).c_str());
    // When the first call does not accept the message, the text goes in through the second one,
    // without the comment. Changing the text of a layer that already has a key also arrives here,
    // with that same key.
    if (!msAddNewMessage(store, key.c_str(), text, comment)) msAddMessage(store, key.c_str(), text, nullptr);
}

// Gives the message stored under the key, or the key itself when there is none, and never null.
// The result can therefore be the caller's own pointer, and it must be copied before the string it
// came from is freed.
const char* translate(const char* key) {
    MessageStore* store = texWordsMessageStore();
    const char* found = store && key ? msFindMessage(store, key) : nullptr;
    return found ? found : (key ? key : "");
}

// Every text of the layout's layers and sub-layers becomes a key of its translation.
void textsToKeys(TexWordLayer** layers) {
    for (int i = 0; i < eaSize(&layers); ++i) {
        TexWordLayer* l = layers[i];
        if (l->text && *l->text) {
            // Held as a std::string because translate() may return l->text itself, which setText
            // frees below.
            const std::string translated = translate(l->text);
            // The text "Placeholder" stands for no text yet, so the layer is left empty and no
            // message is created for it.
            if (translated == "Placeholder") {
                setText(&l->text, nullptr);
            } else {
                // The key is made from the translated text, so "Log in" gives "TexWord_LogIn". If
                // that key is already in the store a numbered one is made instead, and the layer
                // gets a message of its own that can be edited without changing the layer it was
                // copied from.
                const std::string key = twEditMakeKey(translated.c_str(), &keyTaken, nullptr);
                storeText(key, translated.c_str());
                setText(&l->text, key.c_str());
            }
        }
        // Sub-layers have the same structure, so the same pass runs on them. It ends at layers
        // whose sub-layer array is empty.
        textsToKeys(l->sublayers);
    }
}

// Like newLayer: zeroed memory, then the parse table's defaults, then the name. The layout belongs
// to the caller until it is registered.
TexWord* newLayout(const char* name) {
    auto* w = static_cast<TexWord*>(std::calloc(1, sizeof(TexWord)));
    StructInitFields(0, w, ParseTexWord);
    setText(&w->name, name);
    return w;
}

// Call this after the layout's content has changed. The cases of run() do not call it themselves:
// the comparison at the end of run() does, so a command that leaves the layout equal does not mark
// it as unsaved.
void changed() {
    TwEditState& s = twEditState();
    s.unsaved = true;
    s.regenerate = true;
    s.menuRebuild = true;
}

// Drops the composed texture and asks for a new one. The white texture is shared by the whole
// renderer and must never be freed from here.
void freePreview() {
    TwEditState& s = twEditState();
    if (s.texture && s.texture != texWhite()) texFree(s.texture, 0);
    s.regenerate = true;
}

// Creates and registers a starting layout. It overwrites s.layout without freeing it, so callers
// make sure that no layout is open. An empty or null name means the layout path of the file being
// edited.
void createLayout(const char* name) {
    TwEditState& s = twEditState();
    const std::string layoutFile = twEditLayoutPath(name && *name ? name : s.file.c_str());
    TexWord* w = newLayout(layoutFile.c_str());
    TexWordLayer* text = newLayer("#2", kTwLayerText);
    text->pos[0] = text->pos[1] = 5;
    text->size[0] = 100;
    text->size[1] = 40;
    // In a running game the lower layer is an ordinary image layer showing "grey", while the
    // standalone editor uses the texture's own base image.
    TexWordLayer* base = s.inGame ? newLayer("#1", kTwLayerImage) : newLayer("#1", kTwLayerBaseImage);
    if (s.inGame) setText(&base->image, "grey");
    base->stretch = kTwStretchFull;
    // The text goes in first, so it is at position 1 and the base at position 2, although their
    // names are "#2" and "#1". Commands address layers by position and not by these names.
    eaPush(&w->layers, text);
    eaPush(&w->layers, base);
    texWordVerify(w);
    texWordAddLayout(w);
    s.layout = w;
    // The texture needs the link to its layout, but the shared white texture must not get one,
    // since it would then carry this layout wherever it is used.
    if (s.texture && s.texture != texWhite()) s.texture->texWord = w;
    // Earlier snapshots belong to whatever was open before and must not be restored into this new
    // layout.
    twEditClearUndo();
    // Needed here because run() skips its comparison when there was no layout at the start of the
    // command.
    changed();
}

void colourCommand(int r, int g, int b, int a) {
    TwEditState& s = twEditState();
    // A red value of -1 asks for the colour instead of setting it. In the other components -1 is
    // just a low number and is clamped to 0.
    if (r == -1) {
        char initial[64], answer[128] = "";
        std::snprintf(initial, sizeof initial, "%d,%d,%d,%d", s.colour[0], s.colour[1], s.colour[2], s.colour[3]);
        if (!ask("Enter RGB or RGBA values separated by spaces or commas", initial, answer, sizeof answer)) return;
        int v[4] = {0, 0, 0, 255};
        int n = 0;
        // Picks up to four numbers out of the answer and skips whatever stands between them, so
        // "10, 20 30" gives 10, 20 and 30. Numbers after the fourth are ignored.
        for (char* p = answer; *p && n < 4;) {
            if ((*p >= '0' && *p <= '9') || *p == '-') {
                v[n++] = int(std::strtol(p, &p, 10));
            } else {
                ++p;
            }
        }
        // Red, green and blue are required. With fewer numbers the current colour and the recent
        // list stay as they were. A missing alpha means 255.
        if (n < 3) {
            twEditStatus("Invalid format");
            return;
        }
        r = v[0];
        g = v[1];
        b = v[2];
        a = n == 4 ? v[3] : 255;
        char mru[64];
        std::snprintf(mru, sizeof mru, "%d,%d,%d,%d", r, g, b, a);
        auto& items = s.colourRecent.items;
        // Removing an equal entry before inserting moves a colour used again to the front instead
        // of listing it twice. The list is then cut to 16 entries.
        items.erase(std::remove(items.begin(), items.end(), mru), items.end());
        items.insert(items.begin(), mru);
        if (items.size() > std::size_t(kTwEditRecentMax)) items.resize(kTwEditRecentMax);
    }
    const int v[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i) s.colour[i] = uint8_t(std::clamp(v[i], 0, 255));
}

// Filter indexes count from 0, unlike layer ids, whose digits count from 1. The output is set only
// when the answer is true. A null layer is accepted, so the filter commands can pass on a failed
// layer lookup without checking it.
bool filterAt(TexWordLayer* l, int index, TexWordFilter** out) {
    if (!l || index < 0 || index >= eaSize(&l->filters)) return false;
    *out = l->filters[index];
    return true;
}

// Merges the four corner colours into the single one and removes them. A missing component counts
// as 255, so four empty corners give opaque white. The division drops the remainder: corners of
// 255, 255, 0 and 0 make 510 / 4 = 127.
void averageColour(TexWordLayer* l) {
    int sum[4] = {0, 0, 0, 0};
    for (int c = 1; c <= 4; ++c) {
        int** field = colourField(l, c);
        for (int k = 0; k < 4; ++k) sum[k] += k < eaSize(field) ? (*field)[k] : 255;
        eaiDestroy(field);
    }
    const uint8_t rgba[4] = {uint8_t(sum[0] / 4), uint8_t(sum[1] / 4), uint8_t(sum[2] / 4), uint8_t(sum[3] / 4)};
    setColour(&l->color, rgba);
}

// The reverse of averageColour: each corner gets the single colour, which is then removed.
// Averaging right afterwards brings the same colour back, since four equal values divide evenly.
void spreadColour(TexWordLayer* l) {
    uint8_t rgba[4] = {255, 255, 255, 255};
    for (int k = 0; k < 4 && k < eaSize(&l->color); ++k) rgba[k] = uint8_t(l->color[k]);
    for (int c = 1; c <= 4; ++c) setColour(colourField(l, c), rgba);
    eaiDestroy(&l->color);
}

// The array may be empty or short, so it is first filled with 255 up to three components and then
// given the alpha as its fourth. An empty colour set to 128 becomes 255, 255, 255, 128, and a
// colour that already has four keeps its first three.
void setAlpha(int** colour, int alpha) {
    while (eaSize(colour) < 3) eaiPush(colour, 255);
    if (eaSize(colour) < 4) eaiPush(colour, alpha);
    (*colour)[3] = std::clamp(alpha, 0, 255);
}

// The two ways in use different scales. An answer to the dialog is a percentage, so 20 becomes 51
// and 100 becomes 255, while a number in the command is the alpha itself. Neither is limited here;
// setAlpha clamps the result to 0 to 255.
bool alphaFromValue(const char* value, int* alpha) {
    double percent = 0;
    if (!strcasecmp(value, "ask")) {
        if (!valueOrAsk(value, "Enter an opacity (0 - 100)", "100", &percent)) return false;
        *alpha = int(std::lround(percent * 2.55));
        return true;
    }
    *alpha = std::atoi(value);
    return true;
}

// Writes under a fixed name in the per-user folder, not in the data folder. When that folder is
// not available nothing is written.
void writeFixedOutput(const char* name, const std::string& text) {
    std::string folder;
    if (!twEditOutputFolder(&folder)) return;
    fileWriteReplacing((folder + "/" + name).c_str(), text.data(), text.size());
}

// Gives the text layers of every loaded layout fresh keys made from their translated texts, saves
// the layouts whose keys changed, and writes all the texts into one message file.
void pruneLayouts() {
    std::map<std::string, std::pair<std::string, std::string>> texts;  // key: text, used in
    for (int i = 0; i < texWordCount(); ++i) {
        TexWord* w = texWordAt(i);
        bool layoutChanged = false;
        for (int j = 0; j < eaSize(&w->layers); ++j) {
            TexWordLayer* l = w->layers[j];
            if (l->type != kTwLayerText || !l->text || !*l->text) continue;
            const std::string translated = translate(l->text);
            // translate() returns the key when it finds no message, so a result that still begins
            // with the key prefix of 8 characters means that the text has no translation.
            if (!strncmp(translated.c_str(), "TexWord_", 8)) conPrintf("Untranslated string: %s\n", translated.c_str());
            // A key counts as taken only if this pass has already given it out; the message store
            // is not asked. Numbers left over from earlier edits therefore disappear, and a key is
            // numbered only when another text of this pass claimed it first.
            const std::string key = twEditMakeKey(
                translated.c_str(), [](const char* k, void* c) { return static_cast<decltype(texts)*>(c)->count(k) > 0; },
                &texts);
            std::string used = w->name ? w->name : "";
            // The prefix is 27 characters long, and the comment in the output names the layout by
            // the rest of its path.
            if (!strncasecmp(used.c_str(), "texts/base/texture_library/", 27)) used = used.substr(27);
            texts[key] = {translated, used};
            if (key != l->text) {
                setText(&l->text, key.c_str());
                layoutChanged = true;
            }
        }
        // Layouts whose keys all stayed the same are not rewritten, and a path outside the data
        // folder is left alone.
        if (layoutChanged && w->name && twEditPathAllowed(w->name)) {
            TexWordList one{};
            eaPush(&one.texWords, w);
            char located[kFileDiskPathSize];
            const bool saved = fileLocateWrite(w->name, located, sizeof located) && texWordsWriteFile(located, &one);
            // Only the temporary array is released. The layout in it still belongs to the loaded
            // set.
            eaDestroy(&one.texWords);
            conPrintf("File %s saved %s\n", w->name, saved ? "successfully" : "FAILED");
        }
    }
    std::string out;
    for (const auto& [key, entry] : texts) {
        out += "# Used in " + entry.second + "\n";
        // A text that contains a double quote would end a quoted string early, so it is written
        // between << and >> instead.
        if (entry.first.find('"') != std::string::npos) {
            out += "\"" + key + "\", <<" + entry.first + ">>\r\n";
        } else {
            out += "\"" + key + "\", \"" + entry.first + "\"\r\n";
        }
    }
    writeFixedOutput("textureWords2.ms", out);
}

// Lists the textures that can be localised, which are those with a layout and those with "#Base"
// in their name. An X marks the ones that have a layout.
void saveList() {
    std::string out;
    char line[1200];
    std::snprintf(line, sizeof line, "P %-11s Filename\n", "Last Author");
    out += line;
    for (int i = 0; i < texCount(); ++i) {
        const BasicTexture* t = texAt(i);
        if (!t || !t->name) continue;
        const bool hasLayout = t->texWord != nullptr;
        if (!strstr(t->name, "#Base") && !hasLayout) continue;
        // No revision-control client reports a status here.
        std::snprintf(line, sizeof line, "%c %-11s %s\n", hasLayout ? 'X' : ' ', hasLayout ? "NewFile" : "", t->name);
        out += line;
    }
    writeFixedOutput("texture_localization.txt", out);
}

void saveDynamic() {
    TwEditState& s = twEditState();
    char chosen[1024] = "";
    if (!s.layout || !VTR_HOOK_INSTALLED(dialogs(), saveFile) ||
        !dialogs().saveFile("*.texword", "texts/Base/texture_library/Dynamic/NewDynamic.texword", chosen, sizeof chosen))
        return;
    // The path comes from a dialog, so it is checked before anything is created. A refusal leaves
    // the open layout and its undo history as they were.
    if (!twEditPathAllowed(chosen)) {
        twEditStatus("Only files inside the data folder can be written: %s", chosen);
        return;
    }
    const std::string texturePath = twEditTexturePath(chosen);
    // Takes the bare name out of the path; the 9 stands for the slash and the eight characters of
    // ".texture". For "a/Foo.texture" that is 13 - 1 - 9 = 3 characters, "Foo". Without a slash
    // the unsigned arithmetic wraps round to the same result.
    const std::string stem = texturePath.substr(texturePath.rfind('/') + 1, texturePath.size() - texturePath.rfind('/') - 9);
    // Layouts are looked up by this name when the texture is made below, so a second one with the
    // same name would be ambiguous.
    if (texWordFind(stem.c_str(), false)) {
        twEditStatus("There is already a layout named \"%s\", please save under a different name.", stem.c_str());
        return;
    }
    // Works on a copy, so the layout that was open keeps its layers and texts.
    TexWord* copy = twEditCopyLayout(s.layout);
    setText(&copy->name, twEditLayoutPath(texturePath.c_str()).c_str());
    // A base image layer shows the texture being edited. The new layout belongs to a different
    // texture, so the layer is turned into an image layer that names the old one, or "white" when
    // there is none.
    for (int i = 0; i < eaSize(&copy->layers); ++i)
        if (copy->layers[i]->type == kTwLayerBaseImage) {
            copy->layers[i]->type = kTwLayerImage;
            setText(&copy->layers[i]->image, s.texture && s.texture->name ? s.texture->name : "white");
        }
    // Fixes the size to that of the texture the layout was made on.
    if (s.texture) {
        copy->size[0] = s.texture->width;
        copy->size[1] = s.texture->height;
    }
    textsToKeys(copy->layers);
    // The layout has to be registered before the texture is requested, because the request below
    // carries only its name.
    texWordAddLayout(copy);
    s.file = texturePath;
    s.layout = copy;
    TexWordParams* params = texWordParamsAlloc();
    params->layoutName = strdup(stem.c_str());
    if (TexBind* bind = texWordsGetTexture(params, kTexLoadNowFromMain, kTexUseEditor)) s.texture = bind->layers[0];
    twEditClearUndo();
    // Saving comes last because it works on the current file and layout, which were switched to
    // the copy above.
    twEditSave();
}

void removeLayout() {
    TwEditState& s = twEditState();
    if (!s.layout) return;
    if (!confirm("Are you sure you want to remove the layout information associated with this file (this action cannot be undone)?"))
        return;
    const std::string layoutFile = twEditLayoutPath(s.file.c_str());
    char located[kFileDiskPathSize];
    // The file is kept under a backup name and not deleted. This is skipped when the path is not
    // one the editor may write.
    if (twEditPathAllowed(layoutFile.c_str()) && fileLocateWrite(layoutFile.c_str(), located, sizeof located))
        fileRenameToBak(located);
    // The layout is taken out of the loaded set and off the texture before it is freed, so neither
    // keeps a pointer to released memory.
    texWordRemoveLayout(s.layout);
    if (s.texture && s.texture->texWord == s.layout) s.texture->texWord = nullptr;
    twEditFreeLayout(s.layout);
    const std::string stem = s.texture && s.texture->name ? s.texture->name : "";
    // Another layout may still apply to this texture name, so it is looked up again. Otherwise
    // s.layout becomes null, and "create" is available again.
    s.layout = texWordFind(stem.c_str(), true);
    if (s.texture) s.texture->texWord = s.layout;
    // The snapshots describe the removed layout. Clearing them is also what makes the warning in
    // the question true.
    twEditClearUndo();
    s.regenerate = true;
    s.menuRebuild = true;
}

// Opens the neighbour of the current file among the textures that have a layout or "#Base" in
// their name, in alphabetical order without regard to case. Direction 0 goes back and any other
// value goes forward.
void loadNext(int direction) {
    TwEditState& s = twEditState();
    std::vector<std::string> files;
    for (int i = 0; i < texCount(); ++i) {
        const BasicTexture* t = texAt(i);
        if (t && t->name && (t->texWord || strstr(t->name, "#Base"))) files.push_back(t->name);
    }
    if (files.empty()) return;
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    // Reduces the current path to the bare name the texture list uses, by cutting the folder and
    // then the eight characters of ".texture".
    std::string stem = s.file.substr(s.file.rfind('/') == std::string::npos ? 0 : s.file.rfind('/') + 1);
    if (stem.size() > 8 && !strcasecmp(stem.c_str() + stem.size() - 8, ".texture")) stem.resize(stem.size() - 8);
    auto at = std::find_if(files.begin(), files.end(), [&](const std::string& f) { return !strcasecmp(f.c_str(), stem.c_str()); });
    std::size_t index = at == files.end() ? 0 : std::size_t(at - files.begin());
    // Both directions wrap round. Going back adds size - 1 rather than subtracting 1, which would
    // underflow the unsigned index: with five files, index 0 gives (0 + 4) % 5 = 4. A current file
    // that is not in the list counts as index 0.
    index = direction ? (index + 1) % files.size() : (index + files.size() - 1) % files.size();
    twEditOpen(files[index].c_str());
}

// Commands that change the layout close an open extents edit and keep an undo snapshot first.
bool beginChange() {
    // Call this last, after the layer lookup, the range checks and any dialog, so that a refused
    // or cancelled command leaves no undo step. The caller found its layer before this call and
    // uses it afterwards, so nothing done here may replace the layout's layers.
    TwEditState& s = twEditState();
    if (!s.layout) return false;
    if (s.extents.on) {
        // The dragged rectangle is written back before the snapshot is taken, so undoing the next
        // command does not lose the drag.
        twEditExtentsApply();
        s.extents = TwEditExtents{};
    }
    twEditPushUndo();
    return true;
}

void run(int id) {
    TwEditState& s = twEditState();
    TexWord* w = s.layout;
    // Looked up for every command, including those without a layer argument, where the slot holds
    // an older value and the result is not used. Cases that use the layer check it for null, since
    // an id can name nothing.
    TexWordLayer* l = twEditLayerById(w, g_int[0]);
    // A copy of the layout before the command, compared at the end to find out whether anything
    // changed. It is separate from the undo snapshot, which beginChange takes only when a change
    // is about to be made.
    const TexWord* before = w ? twEditCopyLayout(w) : nullptr;
    switch (id) {
        case kColorPick: {
            // The picker starts from the current colour.
            uint8_t rgba[4] = {s.colour[0], s.colour[1], s.colour[2], s.colour[3]};
            if (VTR_CALL_HOOK(dialogs(), pickColour, rgba)) {
                // The picker's components lie between 0 and 255, so this never meets the -1 that
                // would open the text prompt.
                colourCommand(rgba[0], rgba[1], rgba[2], rgba[3]);
                char mru[64];
                std::snprintf(mru, sizeof mru, "%d,%d,%d,%d", rgba[0], rgba[1], rgba[2], rgba[3]);
                s.colourRecent.items.insert(s.colourRecent.items.begin(), mru);
                if (s.colourRecent.items.size() > std::size_t(kTwEditRecentMax)) s.colourRecent.items.resize(kTwEditRecentMax);
            }
            break;
        }
        case kOrig:
        case kRefresh:
            // An open rectangle is written back and stays open. Without one the composed preview
            // is thrown away, so the next frame has to build it again.
            if (s.extents.on) {
                twEditExtentsApply();
            } else {
                freePreview();
            }
            break;
        case kQuit:
            // While a rectangle is being edited, quit only applies and closes it. It takes a
            // second quit to get the question about leaving the editor.
            if (s.extents.on) {
                twEditExtentsApply();
                s.extents = TwEditExtents{};
                break;
            }
            if (confirm(s.unsaved ? "You have unsaved changse, are you sure you want to exit?" : "Are you sure you want to exit?"))
                s.quit = true;
            break;
        case kMenu:
            if (s.extents.on) twEditExtentsApply();
            s.menuOpen = true;
            s.menuRebuild = true;
            break;
        case kCreate:
            // Only without a layout, because createLayout would replace the open one.
            if (!w) createLayout(g_text[0]);
            break;
        case kLayerInsert:
            if (beginChange()) {
                TexWordLayer* n = newLayer(uniqueLayerName(w, "#" + std::to_string(eaSize(&w->layers) + 1), false).c_str(),
                                           kTwLayerText);
                n->pos[0] = n->pos[1] = 5;
                n->size[0] = 100;
                n->size[1] = 40;
                // The argument is a 0-based insertion index, not a layer id. Clamping makes a
                // negative value insert at the front and one that is too large append at the end.
                eaInsert(&w->layers, n, std::clamp(g_int[0], 0, eaSize(&w->layers)));
            }
            break;
        case kLayerClone:
            if (l && beginChange()) {
                TexWordLayer* c = copyLayer(l);
                // The clone starts without a text. Editing a layer that already has a key rewrites
                // the message under that key, so a shared key would make an edit of one layer
                // change the other as well.
                setText(&c->text, nullptr);
                setText(&c->name, uniqueLayerName(w, std::string(l->name ? l->name : "") + " copy", true).c_str());
                // The clone takes the index of the original and so ends up just before it. A
                // sub-layer is not found among the top-level layers, and its clone then goes to
                // the front of them.
                const int at = std::max(0, eaFind(&w->layers, l));
                eaInsert(&w->layers, c, at);
            }
            break;
        case kLayerCopyAll:
            if (w) {
                twEditFreeLayout(s.clipboard);
                s.clipboard = twEditCopyLayout(w);
            }
            break;
        case kLayerPasteAll:
            if (s.clipboard) {
                // Pasting also works without a layout: an ordinary one is created first, and its
                // layers are then replaced by the clipboard's.
                if (!w) createLayout(nullptr);
                w = s.layout;
                beginChange();
                // The copy overwrites every field, including the name that ties the layout to its
                // file. The name is therefore duplicated before, and the one from the clipboard is
                // freed and replaced after.
                char* name = w->name ? strdup(w->name) : nullptr;
                StructCopy(w, ParseTexWord, s.clipboard, sizeof(TexWord));
                std::free(w->name);
                w->name = name;
                // Gives the pasted texts messages of their own, so that editing them does not
                // alter those of the source layout.
                textsToKeys(w->layers);
            }
            break;
        case kLayerSwap:
            // Both arguments are 0-based indexes into the top-level layers, not layer ids, and
            // both must be in range before an undo step is taken.
            if (w && g_int[0] >= 0 && g_int[1] >= 0 && g_int[0] < eaSize(&w->layers) && g_int[1] < eaSize(&w->layers) &&
                beginChange())
                eaSwap(&w->layers, g_int[0], g_int[1]);
            break;
        case kLayerDelete:
            if (l && beginChange()) {
                // A negative index means that the layer is not at the top level, so the sub-layer
                // arrays of the top-level layers are searched instead. An array that becomes empty
                // is destroyed along with it.
                const int top = eaFind(&w->layers, l);
                if (top >= 0) {
                    eaRemove(&w->layers, top);
                } else {
                    for (int i = 0; i < eaSize(&w->layers); ++i)
                        if (eaFindAndRemove(&w->layers[i]->sublayers, l) >= 0 && eaSize(&w->layers[i]->sublayers) == 0)
                            eaDestroy(&w->layers[i]->sublayers);
                }
                freeLayer(l);
            }
            break;
        case kLayerType:
            // Out-of-range numbers are pulled to the nearest valid type and not refused. The
            // stretch and blend commands below do the same.
            if (l && beginChange()) l->type = std::clamp(g_int[1], int(kTwLayerBaseImage), int(kTwLayerImage));
            break;
        case kLayerStretch:
            if (l && beginChange()) l->stretch = std::clamp(g_int[1], 0, 2);
            break;
        case kLayerHide:
            if (l && beginChange()) l->hidden = g_int[1] ? 1 : 0;
            break;
        case kLayerSubBlend:
            if (l && beginChange()) l->subBlend = std::clamp(g_int[1], 0, int(kTwBlendReplace));
            break;
        case kLayerName: {
            char answer[kTexWordNameMax + 1] = "";
            // The name is asked for before beginChange, so cancelling leaves neither a change nor
            // an undo step.
            if (l && ask("Enter a layer name", l->name ? l->name : "", answer, sizeof answer) && beginChange())
                setText(&l->name, answer);
            break;
        }
        case kLayerUnhideAll:
            if (beginChange())
                for (int i = 0; i < eaSize(&w->layers); ++i) w->layers[i]->hidden = 0;
            break;
        case kLayerSolo:
            if (l && beginChange())
                for (int i = 0; i < eaSize(&w->layers); ++i) w->layers[i]->hidden = w->layers[i] == l ? 0 : 1;
            break;
        case kLayerImage: {
            if (!l) break;
            std::string image = g_text[0];
            // "browse" opens the file dialog in the folder of the current file and reduces the
            // chosen path to a bare texture name, so "texture_library/GUI/Foo.texture" becomes
            // "Foo". Any other argument is taken as the name itself.
            if (!strcasecmp(image.c_str(), "browse")) {
                char chosen[1024] = "";
                const std::string folder = s.file.substr(0, s.file.rfind('/') == std::string::npos ? 0 : s.file.rfind('/'));
                if (!VTR_HOOK_INSTALLED(dialogs(), openFile) || !dialogs().openFile("*.texture", folder.c_str(), chosen, sizeof chosen)) break;
                image = chosen;
                const std::size_t slash = image.find_last_of("/\\");
                if (slash != std::string::npos) image = image.substr(slash + 1);
                const std::size_t dot = image.rfind('.');
                if (dot != std::string::npos) image.resize(dot);
            }
            // The edited texture cannot draw itself.
            if (s.texture && s.texture->name && !strcasecmp(image.c_str(), s.texture->name)) break;
            if (!beginChange()) break;
            setText(&l->image, image.c_str());
            auto& items = s.textureRecent.items;
            // An earlier entry with this name is removed so that the image moves to the front of
            // the recent list and does not appear twice.
            items.erase(std::remove(items.begin(), items.end(), image), items.end());
            items.insert(items.begin(), image.substr(0, kTwEditRecentTextMax));
            if (items.size() > std::size_t(kTwEditRecentMax)) items.resize(kTwEditRecentMax);
            // The image is loaded at once for use by the editor. A name that matches no texture
            // still stays in the layer, but nothing is loaded for it.
            if (BasicTexture* t = texFind(image.c_str())) {
                texLoad(t, kTexLoadNowFromMain, kTexUseEditor, 0);
            }
            break;
        }
        case kLayerTextChange: {
            if (!l) break;
            char answer[kTextSize] = "";
            if (!ask("Insert Text", translate(l->text), answer, sizeof answer) || !beginChange()) break;
            // A text that is already a key keeps it, and only the message stored under it is
            // rewritten. A literal text or an empty one gets a new key made from the answer.
            std::string key = l->text && *l->text && strcmp(l->text, "Placeholder") && !strncmp(l->text, "TexWord_", 8)
                                  ? l->text
                                  : twEditMakeKey(answer, &keyTaken, nullptr);
            storeText(key, answer);
            setText(&l->text, key.c_str());
            break;
        }
        case kLayerAsk: {
            if (!l) break;
            // Points at the member that the argument names, so a single prompt and a single
            // assignment serve all five fields. Null afterwards means that the name is unknown.
            float* field = nullptr;
            if (!strcasecmp(g_text[0], "X")) field = &l->pos[0];
            else if (!strcasecmp(g_text[0], "Y")) field = &l->pos[1];
            else if (!strcasecmp(g_text[0], "ROT")) field = &l->rot;
            else if (!strcasecmp(g_text[0], "WIDTH")) field = &l->size[0];
            else if (!strcasecmp(g_text[0], "HEIGHT")) field = &l->size[1];
            if (!field) {
                twEditStatus("Invalid field name: %s", g_text[0]);
                break;
            }
            char prompt[kTextSize + 32], initial[64], answer[64] = "";
            std::snprintf(prompt, sizeof prompt, "Enter a value for %s:", g_text[0]);
            std::snprintf(initial, sizeof initial, "%1.f", double(*field));
            // The answer is read as a whole number, so "12.7" is stored as 12. The prompt also
            // shows the present value without decimals.
            if (ask(prompt, initial, answer, sizeof answer) && beginChange()) *field = float(std::atoi(answer));
            break;
        }
        case kLayerCopySize:
        case kLayerCopyPos:
        case kLayerCopyRot: {
            // The first argument is the layer that receives the value and the second the one it is
            // taken from. Both must exist before an undo step is made.
            const TexWordLayer* from = twEditLayerById(w, g_int[1]);
            if (!l || !from || !beginChange()) break;
            if (id == kLayerCopySize) std::memcpy(l->size, from->size, sizeof l->size);
            if (id == kLayerCopyPos) std::memcpy(l->pos, from->pos, sizeof l->pos);
            if (id == kLayerCopyRot) l->rot = from->rot;
            break;
        }
        case kLayerExtents:
            twEditExtentsToggle(g_int[0]);
            break;
        case kLayerColorMode:
            if (l && beginChange()) {
                // The argument is the number of colours wanted: 1 merges the four corners into one
                // colour, and 4 spreads the single colour over the corners.
                if (g_int[1] == 1) averageColour(l);
                if (g_int[1] == 4) spreadColour(l);
            }
            break;
        case kLayerColorChange:
            // The range is checked first because colourField treats any number it does not know as
            // the last corner.
            if (l && g_int[1] >= 0 && g_int[1] <= 4 && beginChange()) setColour(colourField(l, g_int[1]), s.colour);
            break;
        case kLayerAlphaChange: {
            int alpha = 0;
            if (l && g_int[1] >= 0 && g_int[1] <= 4 && alphaFromValue(g_text[0], &alpha) && beginChange())
                setAlpha(colourField(l, g_int[1]), alpha);
            break;
        }
        case kLayerFont:
            if (l && beginChange()) setText(&l->font.face, g_text[0]);
            break;
        case kLayerFontStyle: {
            if (!l) break;
            const char* field = g_text[0];
            const int v = std::atoi(g_text[1]);
            static constexpr const char* kFields[] = {"bold", "italic", "size", "dropxyoffs", "dropxoffs", "dropyoffs", "outline"};
            // The field name is checked before beginChange, so a misspelt one gives a message and
            // no undo step. Adding a field takes an entry in this list and an assignment below.
            if (std::none_of(std::begin(kFields), std::end(kFields), [&](const char* f) { return !strcasecmp(f, field); })) {
                twEditStatus("Invalid field name: %s", field);
                break;
            }
            if (!beginChange()) break;
            if (!strcasecmp(field, "bold")) l->font.bold = v ? 1 : 0;
            if (!strcasecmp(field, "italic")) l->font.italic = v ? 1 : 0;
            if (!strcasecmp(field, "size")) l->font.size = v;
            if (!strcasecmp(field, "dropxyoffs")) l->font.drop[0] = l->font.drop[1] = uint8_t(v);
            if (!strcasecmp(field, "dropxoffs")) l->font.drop[0] = uint8_t(v);
            if (!strcasecmp(field, "dropyoffs")) l->font.drop[1] = uint8_t(v);
            if (!strcasecmp(field, "outline")) l->font.outline = uint8_t(v);
            break;
        }
        case kLayerSubInsert:
            // Works only on a layer that has no sub-layers yet. The new one is white and
            // multiplied at full weight, and since multiplying by white is neutral it makes a
            // plain starting point.
            if (l && eaSize(&l->sublayers) == 0 && beginChange()) {
                TexWordLayer* sub = newLayer("Sub-Layer", kTwLayerImage);
                setText(&sub->image, "white");
                sub->stretch = kTwStretchFull;
                eaPush(&l->sublayers, sub);
                l->subBlend = kTwBlendMultiply;
                l->subBlendWeight = 1;
            }
            break;
        case kLayerSubBlendWeight: {
            double v = 0;
            if (!l) break;
            // The dialog asks for a percentage while the command takes the weight itself, so an
            // answer of 50 is stored as 0.5 and a typed 0.5 stays as it is.
            const bool asked = !strcasecmp(g_text[0], "ask");
            if (!valueOrAsk(g_text[0], "Enter a weight (0 - 100)", "100", &v) || !beginChange()) break;
            l->subBlendWeight = float(asked ? v * 0.01 : v);
            break;
        }
        case kLayerFilterInsert:
            if (l && beginChange()) {
                auto* f = static_cast<TexWordFilter*>(std::calloc(1, sizeof(TexWordFilter)));
                // The parse table's defaults come first, and the values below then turn the filter
                // into a black drop shadow offset by 3 in both directions.
                StructInitFields(0, f, ParseTexWordFilter);
                f->type = kTwFilterDropShadow;
                f->magnitude = 3;
                f->offset[0] = f->offset[1] = 3;
                const uint8_t black[4] = {0, 0, 0, 255};
                setColour(&f->color, black);
                f->spread = 0.5f;
                f->percent = 0;
                f->blend = kTwBlendOverlay;
                eaInsert(&l->filters, f, std::clamp(g_int[1], 0, eaSize(&l->filters)));
            }
            break;
        case kLayerFilterDelete: {
            TexWordFilter* f = nullptr;
            if (filterAt(l, g_int[1], &f) && beginChange()) {
                // Taken out of the array before it is destroyed, so the layer never holds a
                // pointer to a freed filter.
                eaRemove(&l->filters, g_int[1]);
                StructDestroy(ParseTexWordFilter, f);
            }
            break;
        }
        case kLayerFilterType: {
            TexWordFilter* f = nullptr;
            // Choosing the type the filter already has does nothing, which keeps the blend and
            // offset the user has set. A real change resets them below.
            if (filterAt(l, g_int[1], &f) && f->type != g_int[2] && beginChange()) {
                f->type = std::clamp(g_int[2], int(kTwFilterBlur), int(kTwFilterDesaturate));
                // These two types replace the layer's pixels, so their blend is set to replace and
                // the offset to zero. The other types get overlay and keep the offset they had,
                // which is zero when coming from one of these two.
                if (f->type == kTwFilterBlur || f->type == kTwFilterDesaturate) {
                    f->blend = kTwBlendReplace;
                    f->offset[0] = f->offset[1] = 0;
                } else {
                    f->blend = kTwBlendOverlay;
                }
            }
            break;
        }
        case kLayerFilterBlend: {
            TexWordFilter* f = nullptr;
            if (filterAt(l, g_int[1], &f) && beginChange()) f->blend = std::clamp(g_int[2], 0, int(kTwBlendReplace));
            break;
        }
        case kLayerFilterStyle: {
            TexWordFilter* f = nullptr;
            if (!filterAt(l, g_int[1], &f)) break;
            const char* field = g_text[0];
            char prompt[kTextSize + 48];
            std::snprintf(prompt, sizeof prompt, "Enter a value for the filter's %s:", field);
            double v = 0;
            static constexpr const char* kFields[] = {"offsetX", "offsetY", "offsetXY", "magnitude", "percent", "spread"};
            if (std::none_of(std::begin(kFields), std::end(kFields), [&](const char* n) { return !strcasecmp(n, field); })) {
                twEditStatus("Invalid field name: %s", field);
                break;
            }
            if (!valueOrAsk(g_text[1], prompt, "0", &v) || !beginChange()) break;
            // "offsetXY" matches both this line and the next, so one value sets both offsets.
            // Offsets and magnitude are cut to whole numbers, so 2.9 becomes 2, while percent and
            // spread keep their fraction.
            if (!strcasecmp(field, "offsetX") || !strcasecmp(field, "offsetXY")) f->offset[0] = int(v);
            if (!strcasecmp(field, "offsetY") || !strcasecmp(field, "offsetXY")) f->offset[1] = int(v);
            if (!strcasecmp(field, "magnitude")) f->magnitude = int(v);
            if (!strcasecmp(field, "percent")) f->percent = float(v);
            if (!strcasecmp(field, "spread")) f->spread = float(v);
            break;
        }
        case kLayerFilterColor: {
            TexWordFilter* f = nullptr;
            if (filterAt(l, g_int[1], &f) && beginChange()) setColour(&f->color, s.colour);
            break;
        }
        case kLayerFilterAlpha: {
            TexWordFilter* f = nullptr;
            int alpha = 0;
            if (filterAt(l, g_int[1], &f) && alphaFromValue(g_text[0], &alpha) && beginChange()) setAlpha(&f->color, alpha);
            break;
        }
        case kSize:
            if (beginChange()) {
                w->size[0] = twEditSizeValue(g_int[0], w->size[0]);
                w->size[1] = twEditSizeValue(g_int[1], w->size[1]);
            }
            break;
        case kFileSave:
            twEditSave();
            break;
        case kFileSaveDynamic:
            saveDynamic();
            break;
        case kFileLoad: {
            char chosen[1024] = "";
            if (VTR_CALL_HOOK(dialogs(), openFile, "*.texture", "texture_library", chosen, sizeof chosen)) twEditOpen(chosen);
            break;
        }
        case kFileLoadName:
            twEditOpen(g_text[0]);
            break;
        case kFileLoadNext:
            loadNext(g_int[0]);
            // The second argument says whether the menu stays open while stepping through the
            // files. The comma and period keys pass 0.
            if (!g_int[1]) s.menuOpen = false;
            break;
        case kFileSaveList:
            saveList();
            break;
        case kFilePrune:
            pruneLayouts();
            break;
        case kFileNew:
            removeLayout();
            break;
        case kFileCheckout:
        case kFileCheckin:
            twEditNormaliseFile(g_text[0]);
            twEditClearUndo();
            break;
        case kLButton:
            // The parser has already stored the new button state, so 0 here means that the button
            // was let go and any drag ends. A press is not handled in this case.
            if (!s.lbutton) twEditExtentsRelease();
            break;
        case kApply:
            twEditExtentsApply();
            break;
        case kUndo:
            twEditUndo();
            break;
        case kRedo:
            twEditRedo();
            break;
        case kColor:
            colourCommand(g_int[0], g_int[1], g_int[2], g_int[3]);
            break;
        case kUseGl:
            // Compositions of the preview run on this thread with GL from now on.
            texWordsSetUseGl(s.usegl != 0);
            freePreview();
            break;
        default:
            break;
    }
    // The comparison makes sense only if the layout open at the start is still the current one.
    // Commands that create, remove or switch a layout fail the pointer test and set their own
    // flags. An equal layout keeps its preview and is not marked as unsaved.
    if (s.layout && s.layout == w && before && !twEditLayoutsEqual(before, s.layout)) {
        freePreview();
        texWordVerify(s.layout);
        changed();
    }
    twEditFreeLayout(const_cast<TexWord*>(before));
}

// The digit keys pass layer ids 1 to 9, and an id below 100 names a top-level layer, so sub-layers
// have no key here. The left shift key is itself bound, and comma and period are bound with shift
// as well, so stepping through files also works while it is held.
constexpr TwEditBinding kBindings[] = {
    {"space", "++stretch"},        {"c", "++colorpick"},        {"j", "layerunhideall"},  {"tab", "++orig"},
    {"esc", "quit"},               {"m", "menu"},               {"rbutton", "menu"},      {"F5", "refresh"},
    {"F6", "++usegl"},             {"F7", "filesave"},          {"lbutton", "+lbutton"},  {"lshift", "+shift"},
    {"enter", "apply"},            {"ctrl+z", "undo"},          {"F12", "undo"},          {"ctrl+y", "redo"},
    {"comma", "fileloadnext 0 0"}, {"shift+comma", "fileloadnext 0 0"}, {"period", "fileloadnext 1 0"},
    {"shift+period", "fileloadnext 1 0"}, {"1", "layerextents 1"}, {"2", "layerextents 2"}, {"3", "layerextents 3"},
    {"4", "layerextents 4"},       {"5", "layerextents 5"},     {"6", "layerextents 6"},  {"7", "layerextents 7"},
    {"8", "layerextents 8"},       {"9", "layerextents 9"},
};

// A single static object, because pushing and popping must be given the same profile and it has to
// outlive the call that fills it.
KeyBindProfile& profile() {
    static KeyBindProfile p{};
    return p;
}

}  // namespace

Cmd* twEditCommandTable() {
    return table();
}

int twEditCommand(const char* line, int, int) {
    if (!line) return 0;
    CmdContext context{};
    // The rows require developer level, so the caller's present level is passed on for each line
    // rather than remembered from when the editor was opened.
    context.accessLevel = accessLevel();
    // Parsing also stores the arguments, either in the shared slots or directly in the editor's
    // state, so they are in place before run() is called.
    Cmd* c = cmdOldExecute(&context, &list(), line);
    if (!c) {
        // The parser's "Unknown" message is left out: other profiles may take the line.
        if (context.message[0] && context.found) twEditStatus("%s", context.message);
        return 0;
    }
    // A row with id 0 only sets a variable, which the parser has already done. It still counts as
    // a command that ran, and the result is 1.
    if (c->id) run(c->id);
    return 1;
}

void twEditPushProfile() {
    KeyBindProfile& p = profile();
    // Cleared before it is filled, so opening the editor again starts from the bindings of the
    // table and not from those of the last session. The profile is pushed only once it is
    // complete.
    keybindClearProfile(&p);
    p.name = kTwEditProfileName;
    p.handler = &twEditCommand;
    p.flags = kKeyBindTrickle;
    for (const TwEditBinding& b : kBindings) keybind_setFromString(b.command, &p, b.key, false, 0);
    keybind_pushProfile(&p);
}

void twEditPopProfile() {
    keybind_popProfile(&profile());
}
