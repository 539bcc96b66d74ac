// The editor's state, layer ids, message keys, undo ring, extents and files.
#include "renderer/twedit.h"

#include "app/cmdparse.h"
#include "core/earray.h"
#include "core/language/msgstore.h"
#include "core/standin.h"
#include "file/file.h"
#include "file/fileutil.h"
#include "platform/fs.h"
#include "platform/settingsstore.h"
#include "file/fileops.h"
#include "renderer/texbind.h"
#include "renderer/texlib.h"
#include "renderer/texture.h"
#include "renderer/texword.h"
#include "renderer/texwords.h"
#include "system/osutil.h"
#include "textparser/structops.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

namespace {

// Keeps the one state of the layout editor and changes it: opening and saving files, stepping
// through undo, and moving a layer by its frame in the preview. Opening finds the texture and its
// layout, points the state at them and empties the undo list; later edits change that layout in
// place. An edit pushes a snapshot first, then marks the state unsaved and due for regeneration.
// The frame is dragged in layout units and reaches the layer only when applied. File names are
// normalised and checked before they are opened, and saving checks the path again.
TwEditDialogs g_dialogs;
TwEditHooks g_hooks;

bool startsWithNoCase(const std::string& s, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}

bool endsWithNoCase(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}

std::string slashes(const char* path) {
    std::string p = path ? path : "";
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

std::string dropLeadingSlashes(std::string p) {
    const std::size_t start = p.find_first_not_of('/');
    return start == std::string::npos ? std::string() : p.substr(start);
}

double nowSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The settings of the editor under the per-user key.
std::string settingGet(const char* name, const char* fallback) {
    SettingsKey* key = nullptr;
    std::string out = fallback ? fallback : "";
    if (settingsOpenKey(SettingsRoot::CurrentUser, kTwEditSettingsKey, false, &key) != kSettingsOk) return out;
    char data[1024];
    uint32_t type = 0, size = sizeof data - 1;
    if (settingsGetValue(key, name, &type, data, &size) == kSettingsOk && type == kSettingsString) {
        data[std::min<uint32_t>(size, sizeof data - 1)] = '\0';
        out = data;
    }
    settingsCloseKey(key);
    return out;
}

void settingSet(const char* name, const std::string& value) {
    SettingsKey* key = nullptr;
    if (settingsCreateKey(SettingsRoot::CurrentUser, kTwEditSettingsKey, &key) != kSettingsOk) return;
    settingsSetValue(key, name, kSettingsString, value.c_str(), uint32_t(value.size() + 1));
    settingsCloseKey(key);
}

void stringField(char** field, const char* text) {
    // The old string is freed before the copy is made, so text must not point into it; null text
    // leaves the field null.
    std::free(*field);
    *field = text ? strdup(text) : nullptr;
}

std::string layoutStem(const char* path) {
    std::string p = slashes(path);
    const std::size_t slash = p.rfind('/');
    if (slash != std::string::npos) p = p.substr(slash + 1);
    // Only the last dot or # is cut: signs/door.texture gives door, and door#2.texture keeps
    // door#2.
    const std::size_t dot = p.find_last_of(".#");
    if (dot != std::string::npos) p.resize(dot);
    return p;
}

}  // namespace

void twEditSetDialogs(const TwEditDialogs& dialogs) {
    g_dialogs = dialogs;
}

const TwEditDialogs& twEditDialogs() {
    return g_dialogs;
}

void twEditSetHooks(const TwEditHooks& hooks) {
    g_hooks = hooks;
}

const TwEditHooks& twEditHooks() {
    return g_hooks;
}

TwEditState& twEditState() {
    static TwEditState s;
    return s;
}

void twEditReset() {
    TwEditState& s = twEditState();
    // The undo snapshots and the clipboard belong to the editor and are freed before the
    // assignment drops their pointers. The layout and texture are only forgotten, since twEditOpen
    // finds them elsewhere and makes no copy.
    twEditClearUndo();
    twEditFreeLayout(s.clipboard);
    s = TwEditState{};
    texWordsSetEditorFileOpen(false);
    // The game's background compositions come back once the editor is gone.
    texWordsSetUseGl(false);
}

void twEditStatus(const char* format, ...) {
    TwEditState& s = twEditState();
    va_list args;
    va_start(args, format);
    std::vsnprintf(s.status, sizeof s.status, format, args);
    va_end(args);
    s.statusTime = nowSeconds();
}

void twEditBeep() {
    ++twEditState().beeps;
    if (g_dialogs.beep) {
        g_dialogs.beep(880, 200);
    } else {
        std::fputc('\a', stderr);
    }
}

// ---- Layers

TexWordLayer* twEditLayerById(TexWord* layout, int id) {
    if (!layout || id <= 0) return nullptr;
    TexWordLayer** list = layout->layers;
    TexWordLayer* layer = nullptr;
    // Each level takes two decimal digits, the top level lowest: 203 is the second sub-layer of
    // the third layer (203 % 100 = 3, then 2). An id can therefore name at most 99 positions per
    // level.
    while (id > 0) {
        const int position = id % 100;
        id /= 100;
        // Positions start at 1, so an id such as 100, whose lowest pair is 00, finds nothing, as
        // does one past the end of the list.
        if (position < 1 || position > eaSize(&list)) return nullptr;
        layer = list[position - 1];
        list = layer->sublayers;
    }
    return layer;
}

std::string twEditMakeKey(const char* text, bool (*taken)(const char* key, void* context), void* context) {
    std::string key = "TexWord_";
    bool raise = false;
    for (const char* p = text ? text : ""; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c) || c == '_') {
            key += raise ? char(std::toupper(c)) : char(c);
            raise = false;
        } else {
            // A run of other characters is dropped and the next letter raised: "door sign" becomes
            // TexWord_doorSign.
            raise = true;
        }
    }
    if (!taken) return key;
    while (taken(key.c_str(), context)) {
        std::size_t digits = key.size();
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(key[digits - 1]))) --digits;
        // Counts up until the key is free: TexWord_Door, TexWord_Door1, TexWord_Door2, and
        // TexWord_Door9 is followed by TexWord_Door10. Digits that came with the text are raised
        // too, so Exit5 goes on to Exit6.
        if (digits == key.size()) {
            key += '1';
        } else {
            const long n = std::strtol(key.c_str() + digits, nullptr, 10);
            key = key.substr(0, digits) + std::to_string(n + 1);
        }
    }
    return key;
}

int twEditSizeValue(int requested, int current) {
    // -1 keeps the current size; 0 and other negative values give 0. The rest go up to a power of
    // two: 300 gives 512, 256 stays 256.
    if (requested == -1) return current;
    if (requested <= 0) return 0;
    int size = 1;
    while (size < requested && size < (1 << 30)) size <<= 1;
    return size;
}

// ---- Undo

TexWord* twEditCopyLayout(const TexWord* layout) {
    if (!layout) return nullptr;
    auto* copy = static_cast<TexWord*>(std::calloc(1, sizeof(TexWord)));
    StructCopy(copy, ParseTexWord, layout, sizeof(TexWord));
    return copy;
}

void twEditFreeLayout(TexWord* layout) {
    if (layout) StructDestroy(ParseTexWord, layout);
}

bool twEditLayoutsEqual(const TexWord* a, const TexWord* b) {
    if (!a || !b) return a == b;
    return StructCompare(ParseTexWord, a, b) == 0;
}

// Must run before the layout is changed, as it stores the state to go back to. With A on screen it
// stores A; the edit then makes B, which the first undo stores.
void twEditPushUndo() {
    TwEditState& s = twEditState();
    if (!s.layout) return;
    // Redo past this point is gone.
    while (int(s.undo.size()) > s.undoPosition) {
        twEditFreeLayout(s.undo.back());
        s.undo.pop_back();
    }
    // An unchanged layout isn't stored twice, or an undo step would seem to do nothing. This is
    // also the usual case when an edit follows an undo: the pops above leave the restored snapshot
    // last.
    if (!s.undo.empty() && twEditLayoutsEqual(s.undo.back(), s.layout)) {
        s.redoLimit = int(s.undo.size());
        return;
    }
    if (int(s.undo.size()) == kTwEditUndoMax) {
        twEditFreeLayout(s.undo.front());
        s.undo.erase(s.undo.begin());
    }
    s.undo.push_back(twEditCopyLayout(s.layout));
    s.undoPosition = int(s.undo.size());
    s.redoLimit = s.undoPosition;
}

namespace {

// Copies into the existing layout rather than swapping the pointer, because the texture may point
// at the same object. The snapshot stays in the list for later steps.
void restoreSnapshot(int index) {
    TwEditState& s = twEditState();
    StructCopy(s.layout, ParseTexWord, s.undo[std::size_t(index)], sizeof(TexWord));
    s.unsaved = true;
    s.regenerate = true;
    s.menuRebuild = true;
}

}  // namespace

bool twEditUndo() {
    TwEditState& s = twEditState();
    if (!s.layout || s.undoPosition < 1) {
        twEditBeep();
        return false;
    }
    // The current state first, so that redo comes back to it; the layout then equals the
    // snapshot before the position.
    const int keep = s.redoLimit;
    if (s.undoPosition == int(s.undo.size())) twEditPushUndo();
    s.redoLimit = std::max(keep, s.redoLimit);
    // The state on screen is the snapshot just below the position, so the one to restore is two
    // below. With A stored and B on screen, B is pushed and the position becomes 2; target 0
    // restores A and the position becomes 1.
    const int target = s.undoPosition - 2;
    if (target < 0) {
        twEditBeep();
        return false;
    }
    restoreSnapshot(target);
    s.undoPosition = target + 1;
    return true;
}

bool twEditRedo() {
    TwEditState& s = twEditState();
    // After an undo the layout equals the snapshot just below the position, so the one at the
    // position is next: with A and B stored and position 1, B comes back and the position becomes
    // 2.
    if (!s.layout || s.undoPosition >= std::min(s.redoLimit, int(s.undo.size()))) {
        twEditBeep();
        return false;
    }
    restoreSnapshot(s.undoPosition);
    ++s.undoPosition;
    return true;
}

void twEditClearUndo() {
    TwEditState& s = twEditState();
    for (TexWord* w : s.undo) twEditFreeLayout(w);
    s.undo.clear();
    s.undoPosition = s.redoLimit = 0;
}

// ---- Extents

namespace {

// A layer that isn't an image, has no image name or names a texture that isn't found counts as 10
// x 10, so its frame can still be grabbed.
void layerImageSize(const TexWordLayer* layer, float* width, float* height) {
    *width = *height = 10;
    if (layer->type != kTwLayerImage || !layer->image) return;
    if (const BasicTexture* t = texFind(layer->image)) {
        *width = float(t->width);
        *height = float(t->height);
    }
}

// A size set in the layout wins over the texture's own; 0 means not set.
int textureWidth() {
    const TwEditState& s = twEditState();
    if (s.layout && s.layout->size[0]) return s.layout->size[0];
    return s.texture ? s.texture->width : 0;
}

int textureHeight() {
    const TwEditState& s = twEditState();
    if (s.layout && s.layout->size[1]) return s.layout->size[1];
    return s.texture ? s.texture->height : 0;
}

}  // namespace

void twEditExtentsToggle(int layerId) {
    TwEditState& s = twEditState();
    TwEditExtents& e = s.extents;
    const bool same = e.on && e.layerId == layerId;
    // A frame already on is applied before it is closed or moved to another layer, so its changes
    // aren't lost. A second call for the same layer applies and closes it.
    if (e.on) twEditExtentsApply();
    if (same) {
        e = TwEditExtents{};
        return;
    }
    TexWordLayer* layer = twEditLayerById(s.layout, layerId);
    if (!layer) {
        e = TwEditExtents{};
        return;
    }
    float w = layer->size[0], h = layer->size[1];
    // One missing side replaces both: a size of 200 x 0 on a 64 x 32 image gives a 64 x 32 frame.
    if (w == 0 || h == 0) layerImageSize(layer, &w, &h);
    e = TwEditExtents{};
    e.on = true;
    e.layerId = layerId;
    e.x0 = layer->pos[0];
    e.y0 = layer->pos[1];
    e.x1 = e.x0 + w;
    e.y1 = e.y0 + h;
}

bool twEditExtentsApply() {
    TwEditState& s = twEditState();
    const TwEditExtents& e = s.extents;
    if (!e.on) return false;
    TexWordLayer* layer = twEditLayerById(s.layout, e.layerId);
    if (!layer) return false;
    const float pos[2] = {e.x0, e.y0}, size[2] = {e.x1 - e.x0, e.y1 - e.y0};
    // A frame that matches the layer adds no undo step and leaves the unsaved mark alone. A layer
    // of size 0 doesn't match, so applying writes the frame's size into it.
    if (layer->pos[0] == pos[0] && layer->pos[1] == pos[1] && layer->size[0] == size[0] && layer->size[1] == size[1])
        return false;
    twEditPushUndo();
    layer->pos[0] = pos[0];
    layer->pos[1] = pos[1];
    layer->size[0] = size[0];
    layer->size[1] = size[1];
    s.unsaved = true;
    s.regenerate = true;
    return true;
}

void twEditPreviewTransform(int windowWidth, int windowHeight, int imageWidth, int imageHeight) {
    TwEditPreview& p = twEditState().preview;
    p.windowHeight = windowHeight;
    if (twEditState().stretch && imageWidth > 0 && imageHeight > 0) {
        p.scaleX = float(windowWidth) / float(imageWidth);
        p.scaleY = float(windowHeight) / float(imageHeight);
        p.offsetX = p.offsetY = 0;
    } else {
        p.scaleX = p.scaleY = 1;
        p.offsetX = p.offsetY = 64;
    }
    // Beside an open menu the preview fills the room the menu leaves.
    int left = 0, bottom = 0, width = 0, height = 0;
    // Without the menu, its hook or a usable free area, the values for the whole window stand. In
    // the free area an unstretched preview keeps scale 1 and only moves.
    if (!twEditState().menuShown || !VTR_HOOK_INSTALLED(g_hooks, menuFreeArea)) return;
    if (!g_hooks.menuFreeArea(&left, &bottom, &width, &height) || width <= 0 || height <= 0) return;
    p.offsetX = left;
    p.offsetY = bottom;
    if (twEditState().stretch && imageWidth > 0 && imageHeight > 0) {
        p.scaleX = float(width) / float(imageWidth);
        p.scaleY = float(height) / float(imageHeight);
    }
}

// Window y runs against layout y, hence the subtraction from the window height. At scale 1, offset
// 64 and height 768, layout (10, 20) lands at (74, 684).
void twEditToWindow(float x, float y, float* wx, float* wy) {
    const TwEditPreview& p = twEditState().preview;
    *wx = x * p.scaleX + float(p.offsetX);
    *wy = float(p.windowHeight) - (y * p.scaleY + float(p.offsetY));
}

// The inverse of twEditToWindow, rounded to whole layout units; with the same numbers (74, 684)
// gives (10, 20) again. The scales are divisors here, so they must not be 0.
void twEditToLayout(float wx, float wy, float* x, float* y) {
    const TwEditPreview& p = twEditState().preview;
    *x = std::round((wx - float(p.offsetX)) / p.scaleX);
    *y = std::round((float(p.windowHeight) - wy - float(p.offsetY)) / p.scaleY);
}

int twEditExtentsHover(float mx, float my, const char** cursor, int* hotX, int* hotY) {
    const TwEditExtents& e = twEditState().extents;
    *cursor = nullptr;
    *hotX = *hotY = 10;
    if (!e.on) return 0;
    float left, top, right, bottom;
    twEditToWindow(e.x0, e.y0, &left, &top);
    twEditToWindow(e.x1, e.y1, &right, &bottom);
    // Because y is flipped, the frame's top has the larger window y, so the range is sorted before
    // the tests.
    const float lo = std::min(top, bottom), hi = std::max(top, bottom);
    auto near2 = [](float ax, float ay, float bx, float by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); };
    static constexpr const char* kDiagForward = "cursor_win_diagresize_foreward.tga";
    static constexpr const char* kDiagBackward = "cursor_win_diagresize_backward.tga";
    struct Corner {
        float x, y;
        int grab;
        const char* cursor;
    };
    const Corner corners[4] = {{left, top, kTwGrabLeft | kTwGrabTop, kDiagForward},
                               {right, bottom, kTwGrabRight | kTwGrabBottom, kDiagForward},
                               {right, top, kTwGrabRight | kTwGrabTop, kDiagBackward},
                               {left, bottom, kTwGrabLeft | kTwGrabBottom, kDiagBackward}};
    // Corners are tested first, within 5 pixels (25 is 5 squared). They also lie on two edges,
    // which would take them if tested earlier.
    for (const Corner& c : corners)
        if (near2(mx, my, c.x, c.y) <= 25) {
            *cursor = c.cursor;
            return c.grab;
        }
    const bool inY = my >= lo && my <= hi, inX = mx >= std::min(left, right) && mx <= std::max(left, right);
    // An edge catches the pointer less than 4 pixels to either side, as 16 is 4 squared: 3 pixels
    // away hits, 4 does not.
    if (inY && (mx - left) * (mx - left) < 16) {
        *cursor = "cursor_win_horizresize.tga";
        *hotX = 15;
        return kTwGrabLeft;
    }
    if (inY && (mx - right) * (mx - right) < 16) {
        *cursor = "cursor_win_horizresize.tga";
        *hotX = 15;
        return kTwGrabRight;
    }
    if (inX && (my - top) * (my - top) < 16) {
        *cursor = "cursor_win_vertresize.tga";
        *hotY = 15;
        return kTwGrabTop;
    }
    if (inX && (my - bottom) * (my - bottom) < 16) {
        *cursor = "cursor_win_vertresize.tga";
        *hotY = 15;
        return kTwGrabBottom;
    }
    // The inside comes last, so in a very small frame the corners and edges win over moving.
    if (inX && inY) {
        *cursor = kDiagForward;  // and the backward one: both diagonals show a move
        return kTwGrabAll;
    }
    return 0;
}

void twEditExtentsCursor(float mx, float my) {
    const char* cursor = nullptr;
    int hx = 0, hy = 0;
    const int grab = twEditExtentsHover(mx, my, &cursor, &hx, &hy);
    if (!cursor || !VTR_HOOK_INSTALLED(g_hooks, cursorSet)) return;
    g_hooks.cursorSet(grab == kTwGrabAll ? "cursor_win_diagresize_backward.tga" : nullptr, cursor, hx, hy);
}

void twEditExtentsPress(float mx, float my) {
    TwEditExtents& e = twEditState().extents;
    const char* cursor = nullptr;
    int hx = 0, hy = 0;
    e.grabbed = twEditExtentsHover(mx, my, &cursor, &hx, &hy);
    e.dragging = e.grabbed != 0;
    // Kept in layout units, so a move adds layout distances however the preview is scaled.
    twEditToLayout(mx, my, &e.grabX, &e.grabY);
}

void twEditExtentsDrag(float mx, float my) {
    TwEditExtents& e = twEditState().extents;
    if (!e.on || !e.dragging) return;
    float x, y;
    twEditToLayout(mx, my, &x, &y);
    const float width = float(textureWidth()), height = float(textureHeight());
    if (e.grabbed & kTwGrabAll) {
        // Moves by the distance since the last call, then takes the pointer as the new start: from
        // 10 to 13 adds 3, then to 15 adds 2. The size stays, and the texture's bounds don't apply
        // to a move.
        const float dx = x - e.grabX, dy = y - e.grabY;
        e.x0 += dx;
        e.x1 += dx;
        e.y0 += dy;
        e.y1 += dy;
        e.grabX = x;
        e.grabY = y;
        return;
    }
    // A value out of bounds or past the opposite edge is ignored, not clamped, so the edge stays
    // where it was and can't cross the other. A corner sets two edges, each tested on its own:
    // with x at -3 and a valid y, only the y edge moves.
    if ((e.grabbed & kTwGrabLeft) && x >= 0 && x < e.x1) e.x0 = x;
    if ((e.grabbed & kTwGrabRight) && x > e.x0 && x <= width) e.x1 = x;
    if ((e.grabbed & kTwGrabTop) && y >= 0 && y < e.y1) e.y0 = y;
    if ((e.grabbed & kTwGrabBottom) && y > e.y0 && y <= height) e.y1 = y;
}

void twEditExtentsRelease() {
    TwEditExtents& e = twEditState().extents;
    if (!e.dragging) return;
    e.dragging = false;
    e.grabbed = 0;
    // The layer is written once, at the release, so a whole drag makes one undo step.
    twEditExtentsApply();
}

// ---- Files

std::string twEditLayoutPath(const char* texturePath) {
    std::string p = slashes(texturePath);
    const char* data = fileDataDir();
    if (data && *data) {
        const std::string folder = slashes(data);
        if (startsWithNoCase(p, folder.c_str())) p = p.substr(folder.size());
    }
    p = dropLeadingSlashes(p);
    // 16 is the length of texture_library/, which the next line puts back below texts/Base/:
    // texture_library/signs/door.texture ends as texts/Base/texture_library/signs/door.texword.
    if (startsWithNoCase(p, "texture_library/")) p = p.substr(16);
    p = "texts/Base/texture_library/" + p;
    const std::size_t cut = p.find_last_of(".#");
    // A dot in a folder name isn't an extension; only one after the last slash is cut.
    if (cut != std::string::npos && cut > p.rfind('/')) p.resize(cut);
    return p + ".texword";
}

std::string twEditTexturePath(const char* layoutPath) {
    std::string p = dropLeadingSlashes(slashes(layoutPath));
    // Each prefix is optional and taken off once, in this order, so
    // texts/Base/texture_library/signs/door.texword and signs/door.texword lead to the same path.
    for (const char* prefix : {"texts/", "Base/", "texture_library/"})
        if (startsWithNoCase(p, prefix)) p = p.substr(std::strlen(prefix));
    const std::size_t dot = p.rfind('.');
    if (dot != std::string::npos && dot > p.rfind('/')) p.resize(dot);
    return "texture_library/" + p + ".texture";
}

bool twEditPathAllowed(const char* path) {
    if (!path || !*path) return false;
    const std::string p = slashes(path);
    if (p[0] == '/' || fileIsAbsolutePath(p.c_str())) return false;
    return fileIsSafeGamePath(p.c_str());
}

std::string twEditNormaliseFile(const char* name) {
    std::string p = slashes(name);
    // LAST, in any letter case, stands for the path remembered by twEditOpen, or for the default
    // file if there is none.
    if (strcasecmp(p.c_str(), "LAST") == 0) p = slashes(settingGet("LastFile", kTwEditDefaultFile).c_str());
    // In the game a bare name is looked up among the layouts; if none is found, it passes on
    // unchanged.
    if (twEditState().inGame && !p.empty() && p.find('/') == std::string::npos && !endsWithNoCase(p, ".texture") &&
        !endsWithNoCase(p, ".texword")) {
        if (const TexWord* found = texWordFind(p.c_str(), true)) p = slashes(found->name);
    }
    if (startsWithNoCase(p, "c:/game/src/")) p = p.substr(12);
    p = dropLeadingSlashes(p);
    while (endsWithNoCase(p, ".texword.texword")) p.resize(p.size() - 8);
    if (endsWithNoCase(p, ".tga")) p = p.substr(0, p.size() - 4) + ".texture";
    if (endsWithNoCase(p, ".texword")) p = twEditTexturePath(p.c_str());
    return p;
}

bool twEditOutputFolder(std::string* out) {
    char base[4096];
    if (!fsDataDir(base, sizeof base)) return false;
    *out = std::string(base) + "/TexWords";
    return fsMakePrivateDirs(out->c_str());
}

namespace {

bool layoutDiskPath(const std::string& layoutPath, std::string* out) {
    char located[kFileDiskPathSize];
    if (!fileLocateWrite(layoutPath.c_str(), located, sizeof located)) return false;
    char disk[kFileDiskPathSize];
    fileDiskPath(located, disk, sizeof disk);
    *out = disk;
    return true;
}

}  // namespace

bool twEditOpen(const char* name) {
    TwEditState& s = twEditState();
    if (s.unsaved && !twEditConfirm("You have unsaved changes.  Do you want to discard all changes and continue with opening a new file?"))
        return false;
    std::string p = slashes(name);
    // Paths inside the data folder only: an absolute one is made relative when it lies in it.
    const char* data = fileDataDir();
    if (!p.empty() && p[0] == '/' && data && *data) {
        char physical[kFileDiskPathSize];
        std::string folder = fsPhysicalPath(data, true, physical, sizeof physical) ? physical : slashes(data);
        // The closing slash keeps a neighbour such as /data2/door from passing as a path inside
        // /data.
        if (!folder.empty() && folder.back() != '/') folder += '/';
        if (startsWithNoCase(p, folder.c_str())) p = p.substr(folder.size());
    }
    // A disk path outside the data folder; game paths may start with one '/'.
    const bool outside = fileIsAbsolutePath(p.c_str()) || (!p.empty() && p[0] == '/' && !startsWithNoCase(p, "/texture_library/") &&
                                                           !startsWithNoCase(p, "/texts/"));
    // outside is worked out before this step because normalising drops leading slashes:
    // /other/door would then look like the relative other/door.
    p = twEditNormaliseFile(p.c_str());
    if (outside || !twEditPathAllowed(p.c_str())) {
        twEditStatus("Only files inside %s can be opened: %s", data && *data ? data : "the data folder", name ? name : "");
        return false;
    }
    settingSet("LastFile", p);
    twEditStatus("Loaded %s", p.c_str());
    s.file = p;
    texWordsSetEditorFileOpen(true);
    const std::string stem = layoutStem(p.c_str());
    s.texture = texFind(stem.c_str());
    s.layout = s.texture ? s.texture->texWord : nullptr;
    if (!s.layout) s.layout = texWordFind(stem.c_str(), true);
    // Three cases: a known texture is loaded; a layout alone gets a texture made from its name;
    // with neither, the editor shows the white texture under a Dynamic path and has no layout.
    if (s.texture) {
        texLoad(s.texture, kTexLoadNowFromMain, kTexUseEditor, 0);
    } else if (s.layout) {
        TexWordParams* params = texWordParamsAlloc();
        params->layoutName = strdup(stem.c_str());
        if (TexBind* bind = texWordsGetTexture(params, kTexLoadNowFromMain, kTexUseEditor)) s.texture = bind->layers[0];
    } else {
        char dynamic[512];
        std::snprintf(dynamic, sizeof dynamic, "texture_library/Dynamic/%s.texture", stem.c_str());
        s.file = dynamic;
        s.texture = texWhite();
    }
    std::string disk;
    const std::string layoutFile = twEditLayoutPath(s.file.c_str());
    // Read-only means that the file exists and can't be written; a file not yet on disk doesn't
    // count as read-only.
    s.readOnly = layoutDiskPath(layoutFile, &disk) && ::access(disk.c_str(), F_OK) == 0 && ::access(disk.c_str(), W_OK) != 0;
    // The snapshots belong to the layout opened before; an undo would copy them over the new one.
    twEditClearUndo();
    s.unsaved = false;
    s.regenerate = true;
    s.menuRebuild = true;
    return true;
}

bool twEditSave() {
    TwEditState& s = twEditState();
    if (!s.layout) return false;
    const std::string layoutFile = twEditLayoutPath(s.file.c_str());
    std::string disk;
    // The order matters: && stops at the first failure, and the folders can be made only once
    // layoutDiskPath has filled disk.
    bool ok = twEditPathAllowed(layoutFile.c_str()) && layoutDiskPath(layoutFile, &disk) &&
              makeDirectoriesForFile(disk.c_str());
    if (ok) {
        stringField(&s.layout->name, layoutFile.c_str());
        // The old file stays as the backup; the new one replaces it only once written whole.
        int length = 0;
        if (void* old = fileAlloc(disk.c_str(), &length)) {
            fileWriteReplacing((disk + ".bak").c_str(), old, std::size_t(length));
            std::free(old);
        }
        TexWord* one[1] = {s.layout};
        TexWordList list{};
        list.texWords = nullptr;
        eaPush(&list.texWords, one[0]);
        ok = texWordsWriteFile(disk.c_str(), &list);
        eaDestroy(&list.texWords);
    }
    twEditStatus("File saved %s", ok ? "successfully" : "FAILED");
    if (MessageStore* store = texWordsMessageStore()) msSaveMessageStore(store);
    // A failed save keeps the changes marked: nothing on disk holds them.
    if (ok) s.unsaved = false;
    return ok;
}

bool twEditAllowed() {
    // Either is enough: a trusted caller passes at any access level, and others need at least
    // developer level.
    return cmdCallerTrusted() || accessLevel() >= kAccessLevelDeveloper;
}
