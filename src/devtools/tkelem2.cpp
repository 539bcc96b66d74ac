// The panel toolkit's remaining kinds: buttons, icon buttons, the model-name button, progress bar,
// text log, column list, the lazily loaded tree view, meter and the colour picker's controls.
#include "devtools/tkelem.h"
#include "core/standin.h"

#include "app/mainloop.h"
#include "system/color.h"
#include "ui/sprite.h"
#include "ui/uiart.h"
#include "ui/uiframe.h"
#include "ui/uifont.h"
#include "ui/uitoolkit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Draws the panel kinds and runs their input. The add functions fill in an element, with its
// height counted in rows of 20 units, and pass it to tkAdd, which either owns it from then on or
// has already freed it. A draw works at scale s, draws nothing unless the element fits the clip
// range, and answers 1 when the user changed its value; buttons and icons call their own handlers
// and answer 0. Values such as a hue or a list index stay in the caller's memory, so those
// pointers must outlive the element. Functions taking an element id go through kindOf and do
// nothing on a mismatch.
EditorUIStringFn g_modelBrowser = nullptr;
// Copied into a hue bar or saturation square when it is added, so it has to be set before the
// picker is built; a later change does not reach elements that already exist.
EditorUIChangeFn g_pickerUpdate = nullptr;

constexpr uint32_t kButtonColour = 0xE8E4DBFFu;
constexpr uint32_t kFrameGrey = 0x808080FFu;
constexpr uint32_t kBoxFill = 0xDFDFDFFFu;
constexpr uint32_t kBoxFillDisabled = 0xCCC8C0FFu;
// Children a node may hold: a callback's answer beyond it is held there.
constexpr int kTreeChildMax = 65536;

// Null for an unknown id or the wrong kind. The kind number alone does not settle the class, since
// Buttons and IconButtons both carry kUiButtons; the dynamic_cast keeps one from being used as the
// other.
template <class T>
T* kindOf(int id, int kind) {
    EditorUIElement* e = editorUIElementFromId(id);
    return e && e->kind == kind ? dynamic_cast<T*>(e) : nullptr;
}

// Corner colours run clockwise from the upper left. The sprite call takes scales, not sizes, so
// the wanted size is divided by the texture's own: 40 wide on an 8-pixel texture gives scale 5.
// The lower bound of 1 keeps a zero-sized texture from dividing by zero.
void gradientQuad(float x, float y, float z, float w, float h, uint32_t ul, uint32_t ur, uint32_t lr, uint32_t ll) {
    AtlasTex* white = uiArtWhite();
    if (!white) return;
    displaySpriteGradientClipped(white, x, y, z, w / std::max(1.0f, artWidth(white)),
                                 h / std::max(1.0f, artHeight(white)), ul, ur, lr, ll);
}

// Packed with red in the top byte and alpha in the lowest, which is always full.
uint32_t packRgb(const float rgb[3]) {
    return uint32_t(floatToByte(rgb[0])) << 24 | uint32_t(floatToByte(rgb[1])) << 16 |
           uint32_t(floatToByte(rgb[2])) << 8 | 0xFFu;
}

// Hue in degrees, saturation and value from 0 to 1, unlike the 0 to 100 that SatVal keeps. The
// fmod turns 360 into 0, so the end of the hue bar gets the same red as its start.
uint32_t hsvColour(float hue, float sat, float val) {
    const float hsv[3] = {std::fmod(hue, 360.0f), sat, val};
    float rgb[3] = {val, val, val};
    // At zero saturation the hue has no effect, so the grey already in rgb stands.
    if (sat > 0) hsvToRgb(hsv, rgb);
    return packRgb(rgb);
}

// ---- Buttons

struct Buttons : EditorUIElement {
    std::vector<EditorUIButtonDef> buttons;
    // Shares the row equally. With s = 1, contentWidth 310 and two buttons, each is 145 wide; the
    // centres fall at 82.5 and 237.5 from d.x, so the buttons span 10 to 155 and 165 to 310.
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        if (tkClipped(d, 20 * s) || buttons.empty()) return 0;
        const float w = editorUIButtonWidth(tkSlot(this).contentWidth, int(buttons.size()));
        for (size_t i = 0; i < buttons.size(); ++i) {
            const float cx = d.x + (w * 0.5f + 10) * s + float(i) * (w + 10) * s;
            // The hook both draws the button and reports the click, so without it there is
            // neither. cx is the button's centre, not its left edge.
            const bool hit = VTR_HOOK_INSTALLED(tk(), button) && tk().button(cx, d.y + 17.5f * s, d.z, w * s, 15 * s, kButtonColour,
                                                        buttons[i].label.c_str(), s, d.disabled);
            if (hit && buttons[i].handler) buttons[i].handler(buttons[i].label.c_str());
        }
        return 0;
    }
};

struct ModelName : EditorUIElement {
    std::string label = "Model Name";
    std::string model;
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        if (tkClipped(d, 20 * s)) return 0;
        tkLabel(d, label.c_str(), kEditorUIText);
        const EditorUIWindowSlot& w = tkSlot(this);
        // The button fills what the label column leaves. With s = 1, contentWidth 300 and a label
        // column of 100, T is 190 and the centre lies at 107 + 95 = 202, so it spans 107 to 297.
        const float T = float(w.contentWidth - w.labelColumn[0] - 10) * s;
        const bool hit = VTR_HOOK_INSTALLED(tk(), button) && tk().button(d.x + float(w.labelColumn[0] + 7) * s + T * 0.5f,
                                                    d.y + 17.5f * s, d.z, T, 15 * s, kButtonColour, model.c_str(), s,
                                                    d.disabled);
        if (hit && g_modelBrowser) g_modelBrowser(label.empty() ? model.c_str() : label.c_str());
        return 0;
    }
};

struct IconButtons : EditorUIElement {
    int iconWidth = 0, iconHeight = 0;
    std::vector<EditorUIIconDef> icons;
    // Starts null and is filled in by the scroll bar hook through its address once the icons
    // overflow. The element owns it and gives it back in the destructor.
    ScrollBar* bar = nullptr;
    ~IconButtons() override {
        if (bar && VTR_HOOK_INSTALLED(tk(), scrollBarFree)) tk().scrollBarFree(bar);
    }
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        const int cw = tkSlot(this).contentWidth;
        const float stripH = float(iconHeight + 10) * s;
        // The extra 20 s below the strip is room for the scroll bar, so the element is left out
        // unless strip and bar both fit.
        if (d.y < d.clipTop || d.y + stripH + 20 * s > d.clipBottom) return 0;
        drawFrame(4, 2, d.x + 10 * s, d.y + 10 * s, d.z, float(cw - 10) * s, stripH, s, kFrameGrey, 0x000000FFu,
                  kFrameModeNormal);
        // Stays 0 while the icons fit; otherwise it is the bar's position, subtracted from each
        // icon's x to slide the strip left.
        float shift = 0;
        const int needed = (iconWidth + 10) * int(icons.size()) - 20;
        if (needed > cw - 30 && VTR_HOOK_INSTALLED(tk(), scrollBar))
            shift = float(tk().scrollBar(&bar, cw - 30, needed, d.x + 20 * s, d.y + 10 * s + stripH + 5 * s, d.z + 2,
                                         s, true, 0, nullptr));
        // Cuts off icons that are scrolled partly out of the frame. The matching clipPop follows
        // the loop, so an early return added between the two would leave the clip pushed.
        VTR_CALL_HOOK(tk(), clipPush, d.x + 10 * s, d.y + 10 * s, float(cw - 10) * s, stripH);
        for (size_t i = 0; i < icons.size(); ++i) {
            const float ix = d.x + 10 * s + 4 + float(i) * float(iconWidth + 10) * s - shift, iy = d.y + 10 * s + 5;
            AtlasTex* pic = uiArt(icons[i].picture.c_str());
            const bool over = tkHover(ix, iy, float(iconWidth), float(iconHeight));
            if (pic) {
                // A hovered icon grows by a tenth about its centre: half of the extra width and
                // height is taken off its position. The hit box keeps the plain size, so growing
                // does not change what counts as hovered.
                const float k = over ? 1.1f : 1.0f;
                const float w = float(iconWidth) * k, h = float(iconHeight) * k;
                displaySpriteUnscaledClipped(pic, ix - (w - float(iconWidth)) / 2, iy - (h - float(iconHeight)) / 2,
                                             d.z + 1, w / std::max(1.0f, artWidth(pic)),
                                             h / std::max(1.0f, artHeight(pic)), over ? 0xFFFFFFFFu : 0xCFCFCFFFu);
            }
            // The press is consumed, so elements drawn later do not react to it as well.
            if (over && tkPressed(ix, iy, float(iconWidth), float(iconHeight), true) && icons[i].handler)
                icons[i].handler(icons[i].arg);
        }
        VTR_CALL_HOOK(tk(), clipPop);
        return 0;
    }
};

struct Progress : EditorUIElement {
    EditorUIFractionFn fn = nullptr;
    float last = 0;
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        // Asked before the clip test, so the callback runs and last stays current even while the
        // bar is scrolled out of view. No callback counts as 0.
        last = fn ? std::clamp(fn(this), 0.0f, 1.0f) : 0.0f;
        if (tkClipped(d, 20 * s)) return 0;
        if (VTR_HOOK_INSTALLED(tk(), statusBar))
            tk().statusBar(9, d.x + 10 * s, d.y + 10 * s, d.z, float(tkSlot(this).contentWidth - 10) * s, last, 1, 1,
                           uint32_t(-1), 0x0005FFFFu);
        return 0;
    }
};

struct TextLog : EditorUIElement {
    int visible = 1;
    uint32_t background = 0xFFFFFFFFu;
    // Runs parallel to colours: line i is drawn in colours[i], so the two must grow and shrink
    // together.
    std::vector<std::string> lines;
    std::vector<uint32_t> colours;
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        const float h = float(height * 20 + 2) * s;
        if (d.y < d.clipTop || d.y + h > d.clipBottom) return 0;
        drawFrame(4, 2, d.x + 8 * s, d.y + 8 * s, d.z, float(tkSlot(this).contentWidth - 6) * s, h, s, kFrameGrey,
                  background, kFrameModeNormal);
        // Shows the newest lines only: with 12 lines and 5 visible, drawing starts at index 7. The
        // size comparison comes first because the unsigned subtraction would wrap when there are
        // fewer lines than places.
        const size_t first = lines.size() > size_t(visible) ? lines.size() - size_t(visible) : 0;
        for (size_t i = first; i < lines.size(); ++i)
            tkPrint(editorUIFont(), d.x + 15 * s, d.y + 21 * s + float(i - first) * 15 * s, d.z + 1, s, s, colours[i],
                    lines[i].c_str());
        return 0;
    }
};

// Lays its items out column by column. A listHeight of 100 gives R = 5 rows, so 12 items need (12
// + 4) / 5 = 3 columns, and item 7 sits in column 1, row 2. Scrolling moves by whole columns.
struct ColumnList : EditorUIElement {
    // The caller's variable, read and written without a null check; it must be valid for as long
    // as the list exists.
    int* selected = nullptr;
    std::vector<std::string> items;
    int listHeight = 0, listWidth = 0, columnWidth = 0;
    bool measured = false;
    ScrollBar* bar = nullptr;
    ~ColumnList() override {
        if (bar && VTR_HOOK_INSTALLED(tk(), scrollBarFree)) tk().scrollBarFree(bar);
    }
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        // Widths are measured once, on the first draw, not when the list is added. Code that
        // changes items afterwards has to clear measured, or the old column width stays in use.
        if (!measured) {
            measured = true;
            int widest = 0;
            for (const std::string& it : items) widest = std::max(widest, tkTextWidth(it.c_str(), 1));
            columnWidth = widest + 20;
        }
        const int R = std::max(1, listHeight / 20);
        if (d.y < d.clipTop || d.y + float(listHeight + 30) * s > d.clipBottom) return 0;
        drawFrame(4, 2, d.x + 5 * s, d.y + 10 * s, d.z, float(listWidth) * s, float(listHeight + 20) * s, s,
                  kFrameGrey, d.disabled ? kBoxFillDisabled : kBoxFill, kFrameModeNormal);
        const int columns = (int(items.size()) + R - 1) / R;
        // Whole columns that fit across the box, at least one, so a single column wider than the
        // box still shows.
        const int fit = std::max(1, listWidth / std::max(1, columnWidth));
        int firstColumn = 0;
        // The bar works in unscaled pixels; dividing its position by the column width gives the
        // first column to show. At width 100, position 250 gives column 2.
        if (columns > fit && VTR_HOOK_INSTALLED(tk(), scrollBar))
            firstColumn = tk().scrollBar(&bar, fit * columnWidth, columns * columnWidth, d.x + 5 * s,
                                         d.y + float(listHeight + 25) * s, d.z + 2, s, true, 0, nullptr) /
                          std::max(1, columnWidth);
        int changed = 0;
        for (int c = firstColumn; c < columns && c - firstColumn < fit; ++c)
            for (int r = 0; r < R; ++r) {
                const int i = c * R + r;
                // Only the last column can run short, so leaving the row loop here loses no items.
                if (i >= int(items.size())) break;
                const float ix = d.x + 10 * s + float((c - firstColumn) * columnWidth) * s;
                const float iy = d.y + 12 * s + float(r * 20) * s;
                tkPrint(editorUIFont(), ix, iy + 15 * s, d.z + 1, s, s,
                        i == *selected ? 0xFFFFFFFFu : kEditorUIText, items[size_t(i)].c_str());
                // Clicking the item that is already selected also counts as a change.
                if (tkClicked(ix, iy, float(columnWidth) * s, 20 * s)) {
                    *selected = i;
                    changed = 1;
                }
            }
        return changed;
    }
    bool branchValue(int* v) const override {
        *v = *selected;
        return true;
    }
};

// ---- Tree view

struct TreeElement {
    int childCount = 0;
    std::string name;
    bool hasName = false;
    std::vector<TreeElement*> children;
    bool expanded = false;
    ~TreeElement() { freeChildren(); }
    // Deletes the whole subtree, since each child's destructor does the same for its own children.
    // childCount is kept, so the node still shows as a branch and can be loaded again.
    void freeChildren() {
        for (TreeElement* c : children) delete c;
        children.clear();
        expanded = false;
    }
};

using Path = std::vector<int>;

// True only for paths strictly below the prefix: {2, 1} starts with {2}, but {2} does not.
bool startsWith(const Path& p, const Path& prefix) {
    return p.size() > prefix.size() && std::equal(prefix.begin(), prefix.end(), p.begin());
}

// Nodes are fetched from the callback when their parent opens, and freed again when it closes.
// Selection is held as paths rather than node pointers, so it survives closing and reopening a
// branch. What appears on screen is the flat list in rows, which has to be rebuilt after nodes are
// loaded or freed.
struct Tree : EditorUIElement {
    EditorUITreeChildFn childFn = nullptr;
    bool multi = false;
    TreeElement root;
    std::vector<Path> selection;
    ScrollBar* vbar = nullptr;
    ScrollBar* hbar = nullptr;
    int vscroll = 0, hscroll = 0;
    ~Tree() override {
        if (VTR_HOOK_INSTALLED(tk(), scrollBarFree)) {
            if (vbar) tk().scrollBarFree(vbar);
            if (hbar) tk().scrollBarFree(hbar);
        }
    }
    struct Row {
        // Borrowed from the tree; it dangles once an ancestor is closed or reloaded, until
        // buildRows runs again.
        TreeElement* node;
        Path path;
        int depth;
    };
    std::vector<Row> rows;

    // One callback call yields both the node's name and its child count. The last byte is set to
    // zero afterwards, so a name that fills the buffer still ends; a negative count becomes 0.
    int ask(const Path& path, std::string* name, bool* hasName) {
        char buffer[kEditorUITreeNameSize] = {};
        const int n = childFn ? childFn(buffer, path) : 0;
        buffer[sizeof buffer - 1] = 0;
        if (name) *name = buffer;
        if (hasName) *hasName = buffer[0] != 0;
        return std::clamp(n, 0, kTreeChildMax);
    }
    // Opens a node by creating its direct children only. Each child is asked for its own count
    // here, so it can be drawn as branch or leaf before it is ever opened. path must name the
    // node, and is handed back unchanged.
    void load(TreeElement* node, Path& path) {
        node->freeChildren();
        for (int i = 0; i < node->childCount; ++i) {
            path.push_back(i);
            auto* c = new TreeElement;
            c->childCount = ask(path, &c->name, &c->hasName);
            node->children.push_back(c);
            path.pop_back();
        }
        node->expanded = true;
    }
    // Opens each node above the target, but not the target itself. A bad index answers null,
    // though the nodes opened on the way there stay open.
    TreeElement* expandTo(const Path& path) {
        TreeElement* node = &root;
        Path walk;
        for (int index : path) {
            if (!node->expanded) load(node, walk);
            if (index < 0 || index >= int(node->children.size())) return nullptr;
            node = node->children[size_t(index)];
            walk.push_back(index);
        }
        return node;
    }
    void buildRows() {
        rows.clear();
        Path p;
        // Starting at depth -1 keeps the root out of the list and puts its children at depth 0.
        walkRows(&root, p, -1);
    }
    // Depth first, so a node's open children follow directly below it, as they appear on screen.
    void walkRows(TreeElement* node, Path& path, int depth) {
        if (depth >= 0) rows.push_back(Row{node, path, depth});
        if (!node->expanded) return;
        for (size_t i = 0; i < node->children.size(); ++i) {
            path.push_back(int(i));
            walkRows(node->children[i], path, depth + 1);
            path.pop_back();
        }
    }
    bool isSelected(const Path& p) const { return std::find(selection.begin(), selection.end(), p) != selection.end(); }
    // A branch toggles open or closed and leaves the selection alone; a leaf toggles its
    // selection.
    void click(size_t r) {
        if (r >= rows.size()) return;
        // A copy, because buildRows at the end empties the list this row comes from.
        Row row = rows[r];
        if (row.node->childCount > 0) {
            if (row.node->expanded) row.node->freeChildren();
            else load(row.node, row.path);
        } else {
            const bool had = isSelected(row.path);
            // In single mode the old choice goes first. A leaf that was already selected is then
            // not added back, so a second click on it leaves nothing selected.
            if (!multi) selection.clear();
            if (had) selection.erase(std::remove(selection.begin(), selection.end(), row.path), selection.end());
            else selection.push_back(row.path);
        }
        buildRows();
    }
    // Asks the callback again and reloads only where a count differs. Below an unchanged count it
    // goes on into the loaded children; names are not updated there, as the call passes no place
    // for them.
    void refresh(TreeElement* node, Path& path) {
        const int now = ask(path, nullptr, nullptr);
        if (now != node->childCount) {
            // The root has no row to click open, so it is reloaded whatever its state, for example
            // when its count goes from 0 to 3.
            const bool wasOpen = node->expanded || node == &root;
            node->freeChildren();
            // Indexes below a node whose count changed may now mean other items, so selections
            // there are dropped. The node's own path stays selected.
            selection.erase(std::remove_if(selection.begin(), selection.end(),
                                           [&](const Path& p) { return startsWith(p, path); }),
                            selection.end());
            // Must be set before load, which creates as many children as childCount says.
            node->childCount = now;
            if (wasOpen) load(node, path);
            return;
        }
        for (size_t i = 0; i < node->children.size(); ++i) {
            path.push_back(int(i));
            refresh(node->children[i], path);
            path.pop_back();
        }
    }
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        // Done each frame, since the tree functions outside draw can load or free nodes and leave
        // old rows holding dead pointers.
        buildRows();
        const int cw = tkSlot(this).contentWidth;
        const float bx = d.x + 10 * s, by = d.y + 10 * s, bw = float(cw - 10) * s, bh = float(height * 20 - 10) * s;
        if (d.y < d.clipTop || d.y + float(height * 20) * s > d.clipBottom) return 0;
        drawFrame(4, 2, bx, by, d.z, bw, bh, s, kFrameGrey, d.disabled ? kBoxFillDisabled : kBoxFill,
                  kFrameModeNormal);
        int widest = 0;
        for (const Row& r : rows)
            widest = std::max(widest, r.depth * 15 + (r.node->hasName ? tkTextWidth(r.node->name.c_str(), 1) : 100));
        if (VTR_HOOK_INSTALLED(tk(), scrollBar)) {
            vscroll = tk().scrollBar(&vbar, int(bh), int(rows.size()) * 13 + 13, bx + bw, by, d.z + 2, s, false,
                                     editorUIWindowId(window), nullptr);
            if (widest > int(bw))
                hscroll = tk().scrollBar(&hbar, int(bw), widest + 20, bx, by + bh, d.z + 2, s, true, 0, nullptr);
        }
        const int first = vscroll / 13;
        VTR_CALL_HOOK(tk(), clipPush, bx, by, bw, bh);
        int changed = 0;
        for (size_t r = size_t(std::max(0, first)); r < rows.size(); ++r) {
            const float ry = d.y + 23 * s + float(int(r) - first) * 15 * s;
            // Rows run downwards, so the first one past the bottom edge ends the loop.
            if (ry > by + bh + 15 * s) break;
            const Row& row = rows[r];
            const float rx = bx + float(row.depth) * 15 * s - float(hscroll);
            const uint32_t ink = d.disabled ? kEditorUIDisabledText : kEditorUIText;
            // The sign in the indent, the name 8 s right of it; the selection bar lies under the name.
            if (row.node->childCount > 0)
                tkPrint(editorUIFont(), rx, ry + 4 * s, d.z + 2, s, s, ink, row.node->expanded ? "-" : "+");
            // Only named leaves get the bar; a selected path whose node has children shows none.
            if (row.node->childCount == 0 && row.node->hasName && isSelected(row.path)) {
                const float nw = float(tkTextWidth(row.node->name.c_str(), s)) + 6 * s;
                drawWhiteRect(rx + 8 * s - 3 * s, ry - 7.5f * s, d.z + 1, nw, 15 * s, 0x80B0FFFFu, false);
            }
            tkPrint(editorUIFont(), rx + 8 * s, ry + 4 * s, d.z + 2, s, s, ink, row.node->name.c_str());
            const float w = 8 * s + (row.node->hasName ? float(tkTextWidth(row.node->name.c_str(), s)) : 100 * s);
            if (!d.disabled && tkClicked(rx, ry - 11 * s, w, 15 * s)) {
                click(r);
                changed = 1;
                // click has rebuilt rows, so the row reference is no longer valid and the loop has
                // to stop here.
                break;
            }
        }
        VTR_CALL_HOOK(tk(), clipPop);
        return changed;
    }
};

// ---- Meter and colours

struct Meter : EditorUIElement {
    int count = 0;
    EditorUIMeterFn fn = nullptr;
    float phase = 0;
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        // Advanced before the clip test, so the pulse keeps its rhythm while the meter is out of
        // view. The fmod keeps the angle within one turn.
        phase = std::fmod(phase + TIMESTEP * 0.25f, 6.2831853f);
        if (tkClipped(d, 20 * s)) return 0;
        const float W = float(tkSlot(this).contentWidth - 10) * s;
        drawFrame(4, 2, d.x + 10 * s, d.y + 13.5f * s, d.z, W, 8 * s, s, kFrameGrey, 0x000000FFu, kFrameModeNormal);
        static const uint32_t kColours[4] = {0x90E2FCFFu, 0xFF88AAFFu, 0x00D919FFu, 0xFCE290FFu};
        float x = d.x + 10 * s + 1;
        for (int i = 0; i < count; ++i) {
            bool pulse = false;
            // Each share is limited to 0 to 1 by itself, not the sum. Segments are laid end to
            // end, so the callback's shares must add up to at most 1 to stay inside the frame.
            const float v = fn ? std::clamp(fn(i, &pulse), 0.0f, 1.0f) : 0.0f;
            const float len = v * (W - 2);
            uint32_t c = kColours[i % 4];
            if (pulse) {
                // Between -25 and 25, added to red, green and blue alike with alpha kept. At the
                // peak, 0x90E2FCFF becomes 0xA9FBFFFF: 144 + 25 = 169, 226 + 25 = 251, and 252 +
                // 25 is held at 255.
                const int add = int(std::sin(phase) * 25);
                uint32_t out = c & 0xFFu;
                for (int shift = 24; shift >= 8; shift -= 8)
                    out |= uint32_t(std::clamp(int(c >> shift & 0xFF) + add, 0, 255)) << shift;
                c = out;
            }
            if (len > 0) drawWhiteRect(x, d.y + 14.5f * s, d.z + 1, len, 6 * s, c, false);
            x += len;
        }
        return 0;
    }
};

struct Swatches : EditorUIElement {
    // Three bytes each for a and b, red, green, blue, owned by the caller and read on each draw,
    // so edits show up at once.
    uint8_t* a = nullptr;
    uint8_t* b = nullptr;
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        if (d.y < d.clipTop || d.y + 70 * s > d.clipBottom) return 0;
        // Whole pixels, so the two squares meet exactly at cx. The black rectangle is one pixel
        // larger on each side: at s = 1, 126 by 64 around two squares of 62.
        const int o = int(62 * s);
        const float cx = d.x + float(tkSlot(this).contentWidth + 10) / 2, top = d.y + 10 * s;
        drawWhiteRect(cx - float(o + 1), top, d.z, float(2 * (o + 1)), float(o + 2), 0x000000FFu, false);
        auto rgb = [](const uint8_t* c) { return uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | 0xFF; };
        drawWhiteRect(cx - float(o), top + 1, d.z + 1, float(o), float(o), rgb(a), false);
        drawWhiteRect(cx, top + 1, d.z + 1, float(o), float(o), rgb(b), false);
        return 0;
    }
};

struct HueBar : EditorUIElement {
    float* hue = nullptr;
    bool dragging = false;
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        *hue = std::clamp(*hue, 0.0f, 360.0f);
        const float W = float(tkSlot(this).contentWidth - 10), bx = d.x + 10 * s, by = d.y + 10 * s;
        if (d.y < d.clipTop || d.y + 30 * s > d.clipBottom) return 0;
        drawWhiteRect(bx, by, d.z, W, 27 * s, 0x000000FFu, false);
        // Six pieces of 60 degrees are enough: at full saturation and value, red, green and blue
        // change linearly between those hues, just as the gradient blends them.
        const float seg = (W - 2) / 6;
        for (int i = 0; i < 6; ++i) {
            const uint32_t c0 = hsvColour(float(i) * 60, 1, 1), c1 = hsvColour(float(i + 1) * 60, 1, 1);
            gradientQuad(bx + 1 + float(i) * seg, by + 1, d.z + 1, seg, 25 * s, c0, c1, c1, c0);
        }
        // A drag has to begin inside the bar but may leave it while the button is held. The press
        // is not consumed.
        if (!d.disabled && tkPressed(bx, by, W, 27 * s, false)) dragging = true;
        // Tested after the press, so a drag also ends, or never starts, while g_canLook is set.
        if (!(VTR_CALL_HOOK(tk(), held, 0)) || g_canLook) dragging = false;
        int changed = 0;
        if (dragging) {
            int mx = 0, my = 0;
            VTR_CALL_HOOK(tk(), mousePos, &mx, &my);
            // The inner width, without the one-pixel border, spans 360 degrees. With bx = 10 and W
            // = 202, a mouse x of 111 gives 100 * 360 / 200 = 180; positions beyond the ends are
            // held at 0 and 360.
            const float h = std::clamp((float(mx) - bx - 1) * 360 / (W - 2), 0.0f, 360.0f);
            // A held but still mouse reports no change.
            if (std::fabs(h - *hue) > 0.00001f) {
                *hue = h;
                changed = 1;
            }
        }
        if (AtlasTex* arrow = uiArt("map_zoom_uparrow.tga"))
            displaySpriteUnscaledClipped(arrow, bx + 1 + *hue / 360 * (W - 2) - artWidth(arrow) / 2, by + 27 * s,
                                         d.z + 2, 1, 1, 0xFFFFFFFFu);
        return changed;
    }
};

struct SatVal : EditorUIElement {
    // Three floats owned by the caller: hue in degrees, then saturation and value from 0 to 100.
    // The hue is only read here, so when a hue bar points at the same array the square recolours
    // as that bar moves.
    float* hsv = nullptr;
    bool dragging = false;
    int draw(const EditorUIDraw& d) override {
        const float s = tkS(d);
        hsv[1] = std::clamp(hsv[1], 0.0f, 100.0f);
        hsv[2] = std::clamp(hsv[2], 0.0f, 100.0f);
        const float W = float(tkSlot(this).contentWidth - 10), bx = d.x + 10 * s, by = d.y + 10 * s;
        if (d.y < d.clipTop || d.y + 260 * s > d.clipBottom) return 0;
        drawWhiteRect(bx, by, d.z, W, 256 * s, 0x000000FFu, false);
        // Saturation and value multiply in the final colour, which one four-corner gradient cannot
        // follow; 64 small patches, each with exact corner colours, stay close to it.
        const float cw = (W - 2) / 8, ch = 254.0f / 8;
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 8; ++j) {
                const float s0 = float(i) / 8, s1 = float(i + 1) / 8, v0 = 1 - float(j) / 8, v1 = 1 - float(j + 1) / 8;
                gradientQuad(bx + 1 + float(i) * cw, by + 1 + float(j) * ch * s, d.z + 1, cw, ch * s,
                             hsvColour(hsv[0], s0, v0), hsvColour(hsv[0], s1, v0), hsvColour(hsv[0], s1, v1),
                             hsvColour(hsv[0], s0, v1));
            }
        if (!d.disabled && tkPressed(bx, by, W, 256 * s, false)) dragging = true;
        if (!(VTR_CALL_HOOK(tk(), held, 0)) || g_canLook) dragging = false;
        int changed = 0;
        if (dragging) {
            int mx = 0, my = 0;
            VTR_CALL_HOOK(tk(), mousePos, &mx, &my);
            // Saturation grows to the right, value upwards. With W = 202, 50 pixels into the
            // inside gives 50 * 100 / 200 = 25; 127 pixels down gives (1 - 127 / 254) * 100 = 50.
            const float sat = std::clamp((float(mx) - bx - 1) * 100 / (W - 2), 0.0f, 100.0f);
            const float val = std::clamp((1 - (float(my) - by - 1) / 254) * 100, 0.0f, 100.0f);
            if (std::fabs(sat - hsv[1]) > 0.00001f || std::fabs(val - hsv[2]) > 0.00001f) {
                hsv[1] = sat;
                hsv[2] = val;
                changed = 1;
            }
        }
        if (AtlasTex* icon = uiArt("ColorPicker_Icon.tga"))
            displaySpriteUnscaledClipped(icon, bx + 1 + hsv[1] / 100 * (W - 2) - artWidth(icon) / 2,
                                         by + 1 + (1 - hsv[2] / 100) * 254 - artHeight(icon) / 2, d.z + 2, 1, 1,
                                         0xFFFFFFFFu);
        return changed;
    }
};

}  // namespace

// The width left per button after a gap of 10 for each; a count of zero answers 0 instead of
// dividing by it.
float editorUIButtonWidth(int contentWidth, int count) {
    return count > 0 ? float(contentWidth - 10 * count) / float(count) : 0;
}

// Read at the moment of the click, so unlike the picker's callback a change here also reaches
// buttons already added.
void editorUISetModelBrowser(EditorUIStringFn open) { g_modelBrowser = open; }
void editorUISetColourPickerUpdate(EditorUIChangeFn update) { g_pickerUpdate = update; }

int editorUIAddModelNameButton(int handle, const char* modelName) {
    auto* e = new ModelName;
    e->kind = kUiModelName;
    e->height = 1;
    e->model = modelName ? modelName : "";
    e->labelWidth = tkTextWidth(e->label.c_str(), 1) + 20;
    return tkAdd(handle, e, 0);
}

void editorUISetModelName(int id, const char* modelName) {
    if (ModelName* m = kindOf<ModelName>(id, kUiModelName)) m->model = modelName ? modelName : "";
}

int editorUIAddButtons(int handle, EditorUIChangeFn changeCb, const std::vector<EditorUIButtonDef>& buttons) {
    auto* e = new Buttons;
    e->kind = kUiButtons;
    e->height = 1;
    e->changeCb = changeCb;
    e->buttons = buttons;
    int minW = 0;
    // Room for the labels plus 10 each. The row is still split evenly, so a long label can get
    // less than its own width.
    for (const EditorUIButtonDef& b : buttons) minW += tkTextWidth(b.label.c_str(), 1) + 10;
    return tkAdd(handle, e, minW);
}

int editorUIAddIconButtons(int handle, int iconWidth, int iconHeight, const std::vector<EditorUIIconDef>& icons) {
    auto* e = new IconButtons;
    e->kind = kUiButtons;
    e->iconWidth = iconWidth;
    e->iconHeight = iconHeight;
    e->icons = icons;
    // A twentieth of the icon height, plus one row for frame and bar: 40 pixels give 3 rows.
    e->height = double(iconHeight) * 0.05 + 1;
    // Asks for at most 150, as a longer strip scrolls: five icons of 32 would need 210 and ask for
    // 150, two ask for 84.
    return tkAdd(handle, e, std::min(150, (iconWidth + 10) * int(icons.size())));
}

int editorUIAddProgressBar(int handle, EditorUIFractionFn fractionFn) {
    auto* e = new Progress;
    e->kind = kUiProgress;
    e->height = 1;
    e->fn = fractionFn;
    return tkAdd(handle, e, 100);
}

int editorUIAddTextLog(int handle, int visibleLines, uint32_t background, int minimumWidth) {
    auto* e = new TextLog;
    e->kind = kUiTextLog;
    e->visible = std::max(1, visibleLines);
    e->background = background;
    // Whole-number division before the conversion: 5 lines give 90 / 20 = 4 rows, not 4.5.
    e->height = double((e->visible + 1) * 15 / 20);
    return tkAdd(handle, e, minimumWidth);
}

void editorUITextLogAdd(int id, const char* text, uint32_t colour) {
    TextLog* t = kindOf<TextLog>(id, kUiTextLog);
    if (!t) return;
    t->lines.emplace_back(text ? text : "");
    t->colours.push_back(colour);
}

int editorUIAddColumnList(int handle, int* selected, const std::vector<std::string>& items, int listHeight,
                          int listWidth, EditorUIChangeFn changeCb) {
    auto* e = new ColumnList;
    e->kind = kUiColumnList;
    e->focusable = true;
    e->selected = selected;
    e->items = items;
    e->listHeight = std::max(20, listHeight);
    e->listWidth = listWidth;
    e->changeCb = changeCb;
    // The same listHeight + 30 that draw tests against the clip range; 100 gives 6.5 rows.
    e->height = double(e->listHeight + 30) / 20;
    return tkAdd(handle, e, listWidth);
}

int editorUIAddTree(int handle, EditorUITreeChildFn childFn, const std::vector<int>* initialPath) {
    // Checked before anything is built, so the callback is not asked on behalf of a window that is
    // not in use.
    if (handle < 1 || handle > kEditorUIWindowCount || !editorUISlot(handle - 1)->inUse) return -1;
    auto* e = new Tree;
    e->kind = kUiTree;
    e->focusable = true;
    e->height = 10;
    e->childFn = childFn;
    Path empty;
    // The root's count has to be known before load can create the top level.
    e->root.childCount = e->ask(empty, nullptr, nullptr);
    e->load(&e->root, empty);
    // An initial path that does not exist is ignored, and the tree is added without a selection.
    if (initialPath && !initialPath->empty() && e->expandTo(*initialPath)) {
        for (size_t i = 0; i + 1 < initialPath->size(); ++i) {
            Path prefix(initialPath->begin(), initialPath->begin() + long(i) + 1);
            e->expandTo(prefix);
        }
        e->selection.push_back(*initialPath);
        e->buildRows();
        // Leaves one row above the chosen one: row 5 gives 5 * 13 - 13 = 52, and draw's 52 / 13
        // starts at row 4.
        for (size_t r = 0; r < e->rows.size(); ++r)
            if (e->rows[r].path == *initialPath) e->vscroll = std::max(0, int(r) * 13 - 13);
        VTR_CALL_HOOK(tk(), scrollBarSet, &e->vbar, e->vscroll);
    }
    return tkAdd(handle, e, 250);
}

void editorUITreeSelect(int id, const std::vector<int>& path) {
    Tree* t = kindOf<Tree>(id, kUiTree);
    // expandTo has checked each index and opened the ancestors, which is why the walk below can
    // index children unchecked.
    if (!t || !t->expandTo(path)) return;
    Path walk;
    TreeElement* node = &t->root;
    for (int i : path) {
        if (!node->expanded) t->load(node, walk);
        node = node->children[size_t(i)];
        walk.push_back(i);
    }
    if (!t->isSelected(path)) t->selection.push_back(path);
}

void editorUITreeDeselect(int id, const std::vector<int>& path) {
    Tree* t = kindOf<Tree>(id, kUiTree);
    if (t) t->selection.erase(std::remove(t->selection.begin(), t->selection.end(), path), t->selection.end());
}

void editorUITreeRefresh(int id) {
    Tree* t = kindOf<Tree>(id, kUiTree);
    if (!t) return;
    Path p;
    t->refresh(&t->root, p);
}

// paths must have room for max entries, or be null to ask for the count alone. The answer is the
// full number selected, which can be larger than max.
int editorUITreeGetSelection(int id, std::vector<int>* paths, int max) {
    Tree* t = kindOf<Tree>(id, kUiTree);
    if (!t) return 0;
    for (int i = 0; i < max && i < int(t->selection.size()) && paths; ++i) paths[i] = t->selection[size_t(i)];
    return int(t->selection.size());
}

// Lists the rows as a draw would show them, with "- " or "+ " before a branch's name. Rebuilding
// first is needed because nodes may have been freed since the last draw.
int editorUITreeRows(int id, std::vector<std::pair<int, std::string>>* rows) {
    Tree* t = kindOf<Tree>(id, kUiTree);
    if (!t) return 0;
    t->buildRows();
    if (rows) {
        rows->clear();
        for (const Tree::Row& r : t->rows) {
            std::string text;
            if (r.node->childCount > 0) text = r.node->expanded ? "- " : "+ ";
            rows->emplace_back(r.depth, text + r.node->name);
        }
    }
    return int(t->rows.size());
}

void editorUITreeClickRow(int id, int row) {
    Tree* t = kindOf<Tree>(id, kUiTree);
    if (!t) return;
    t->buildRows();
    // A negative row is taken as row 0, while one past the end is ignored by click.
    t->click(size_t(std::max(0, row)));
}

int editorUIAddMeter(int handle, int count, EditorUIMeterFn valueFn) {
    auto* e = new Meter;
    e->kind = kUiMeter;
    e->height = 1;
    e->count = std::max(0, count);
    e->fn = valueFn;
    return tkAdd(handle, e, 100);
}

int editorUIAddColorSwatches(int handle, uint8_t* colourA, uint8_t* colourB) {
    auto* e = new Swatches;
    e->kind = kUiSwatches;
    e->height = 3.5;
    e->a = colourA;
    e->b = colourB;
    e->labelWidth = 10;
    return tkAdd(handle, e, 146);
}

int editorUIAddHueBar(int handle, float* hue) {
    auto* e = new HueBar;
    e->kind = kUiHueBar;
    e->height = 1.5;
    e->hue = hue;
    *hue = std::clamp(*hue, 0.0f, 360.0f);
    e->labelWidth = 10;
    e->changeCb = g_pickerUpdate;
    return tkAdd(handle, e, 276);
}

int editorUIAddSatValSquare(int handle, float* hsv) {
    auto* e = new SatVal;
    e->kind = kUiSatVal;
    e->height = 13;
    e->hsv = hsv;
    hsv[1] = std::clamp(hsv[1], 0.0f, 100.0f);
    hsv[2] = std::clamp(hsv[2], 0.0f, 100.0f);
    e->labelWidth = 10;
    e->changeCb = g_pickerUpdate;
    return tkAdd(handle, e, 276);
}
