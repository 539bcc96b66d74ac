// The panel windows, their element tree, layout, branches, focus and the per-frame panel draw.
#include "devtools/tkpanel.h"
#include "core/standin.h"

#include "app/input.h"
#include "devtools/tkelem.h"
#include "devtools/tklist.h"
#include "font/ttglyph.h"
#include "ui/screenscale.h"
#include "ui/uiframe.h"
#include "ui/uifont.h"
#include "ui/uiwindows.h"
#include "ui/uitoolkit.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace {

// Keeps ten panel slots, each owning a tree of elements whose branches hold further elements. The
// add calls build the tree in order: an open branch on the slot's stack receives new elements
// until editorUIEndBranch. When a panel window is drawn, editorPanelWindow finds its slot, works
// out mouse and modal state, measures the tree, draws it and then settles keyboard focus. The
// registry maps element ids to pointers, while the focus variables are shared by all the panels.
EditorUIWindowSlot g_slots[kEditorUIWindowCount];
// The map does not own the elements: editorUIAddElement enters them and editorUIElementFree takes
// them out.
std::unordered_map<int, EditorUIElement*>& registry() {
    static std::unordered_map<int, EditorUIElement*> r(16);
    return r;
}
int g_elementIds = 0;
// Window serials and branch ids come from this one counter, so branch ids stay unique across
// windows.
int g_serial = 0;
// Elements in draw order, filled during one panel's draw and emptied at its end; g_focusIndex
// points into it.
std::vector<EditorUIElement*> g_focusList;
int g_focusIndex = -1;
int g_focusWindow = -1;
bool g_defocus = false;
bool g_initialised = false;
bool g_keysOverride = false;
EditorUIKeys g_testKeys;

bool validHandle(int handle) { return handle >= 1 && handle <= kEditorUIWindowCount && g_slots[handle - 1].inUse; }

// editorUIWindowCreate adds one of these with no height, so a branch can begin before the tool has
// added anything of its own.
struct RootElement : EditorUIElement {};
struct SpacerElement : EditorUIElement {};

// Draws nothing; reports a change every frame so that its callback runs each frame.
struct FrameHookElement : EditorUIElement {
    // The result also marks the panel as changed, so the window's change callback runs on these
    // frames too.
    int draw(const EditorUIDraw&) override { return 1; }
};

// Frees the children through editorUIElementFree, which comes back here for their own branches, so
// a whole subtree goes at once.
void freeBranch(EditorUIBranch* b) {
    for (EditorUIElement* c : b->children) editorUIElementFree(c);
    delete b;
}

// The test receives the branch's own id, so one function such as editorUIBranchSelected can serve
// many branches.
bool branchVisible(const EditorUIBranch* b) { return !b->test || b->test(b->id); }

// Finds the element a new branch will belong to: the last child of the innermost open branch, or
// the last top-level element when none is open.
EditorUIElement* lastAtLevel(EditorUIWindowSlot& s) {
    if (!s.branchStack.empty()) {
        EditorUIElement* top = s.branchStack.back();
        if (top->branches.empty()) return nullptr;
        std::vector<EditorUIElement*>& kids = top->branches.back()->children;
        return kids.empty() ? nullptr : kids.back();
    }
    return s.elements.empty() ? nullptr : s.elements.back();
}

EditorUIElement* findOwnerIn(std::vector<EditorUIElement*>& list, int branchId, EditorUIBranch** out) {
    for (EditorUIElement* e : list)
        for (EditorUIBranch* b : e->branches) {
            if (b->id == branchId) {
                if (out) *out = b;
                return e;
            }
            if (EditorUIElement* deeper = findOwnerIn(b->children, branchId, out)) return deeper;
        }
    return nullptr;
}


}  // namespace

// Does not free the branches, so elements with children must go through editorUIElementFree rather
// than a plain delete.
EditorUIElement::~EditorUIElement() = default;

EditorUIWindowSlot* editorUISlot(int index) {
    return index >= 0 && index < kEditorUIWindowCount ? &g_slots[index] : nullptr;
}
int editorUIFocusWindow() { return g_focusWindow; }

int editorUIWindowId(int index) {
    if (index < 0 || index >= kEditorUIWindowCount) return 0;
    // Slots 0 to 4 give 65 to 69 and slots 5 to 9 give 73 to 77; slot 6, for example, is window
    // 74.
    return index < 5 ? 65 + index : 73 + (index - 5);
}

int editorUIWindowIndex(int windowId) {
    if (windowId >= 66 && windowId <= 69) return windowId - 65;
    if (windowId >= 73 && windowId <= 77) return windowId - 68;
    // Window 65 also arrives here, so 0 means either the first slot or an id that is no panel's.
    return 0;
}

TTDrawContext* editorUIFont() {
    fontsLoad();
    return &fontNarrow10;
}
TTDrawContext* editorUITitleFont() {
    fontsLoad();
    return &defaultFont;
}

void editorUISetKeysForTests(const EditorUIKeys* keys) {
    // The keys are copied and returned on every call until null is passed, so a simulated Tab
    // press repeats each frame.
    g_keysOverride = keys != nullptr;
    if (keys) g_testKeys = *keys;
}

EditorUIKeys editorUIFrameKeys() {
    if (g_keysOverride) return g_testKeys;
    EditorUIKeys k;
    k.tabPressed = inpEdge(INP_TAB) && inpLevel(INP_TAB);
    k.shiftHeld = inpLevel(INP_LSHIFT) || inpLevel(INP_RSHIFT);
    k.escapeHeld = inpLevel(INP_ESCAPE) != 0;
    k.enterHeld = inpLevel(INP_RETURN) != 0;
    k.backspaceHeld = inpLevel(INP_BACKSPACE) != 0;
    k.upHeld = inpLevel(INP_UP) != 0;
    k.downHeld = inpLevel(INP_DOWN) != 0;
    // Takes character codes 1 to 127 and drops the rest.
    for (const InpTextRecord* r = inpTextBuffer(); r; r = inpTextNext(r))
        if (r->type == kInpTextChar && r->code > 0 && r->code < 128) k.typed += char(r->code);
    return k;
}

int editorUIWindowCreate(const char* title) {
    int index = -1;
    for (int i = 0; i < kEditorUIWindowCount && index < 0; ++i)
        if (!g_slots[i].inUse) index = i;
    if (index < 0) return 0;
    EditorUIWindowSlot& s = g_slots[index];
    // Clears the lists, callbacks and flags left by the slot's previous window.
    s = EditorUIWindowSlot{};
    s.inUse = true;
    const int id = editorUIWindowId(index);
    // The scan in editorPanelWindow destroys a slot in use whose window is closed, so the window
    // must be open before the next panel draw.
    windowSetMode(id, kWdwOpen);
    if (WindowState* w = windowState(id)) {
        if (title && *title) {
            std::snprintf(w->title, sizeof w->title, "%.*s", kEditorUITitleMax, title);
            w->hasTitle = 1;
        } else {
            w->title[0] = 0;
            w->hasTitle = 0;
        }
    }
    s.serial = g_serial++;
    s.contentWidth = 25;
    // A title 100 wide gives a content width of 25 + 35 + 100 = 160; without a title it stays 25.
    if (title && *title)
        s.contentWidth += 35 + textWidthNoTranslate(title, editorUITitleFont(), 1.2f, 1.2f);
    auto* root = new RootElement;
    root->kind = kUiSpacer;
    root->window = index;
    editorUIAddElement(index, root);
    return index + 1;
}

// Does not take the element out of the list holding it; the caller must drop that pointer. The id
// is erased first, so later lookups answer null.
void editorUIElementFree(EditorUIElement* e) {
    if (!e) return;
    registry().erase(e->id);
    for (EditorUIBranch* b : e->branches) freeBranch(b);
    e->branches.clear();
    delete e;
}

void editorUIWindowDestroy(int handle) {
    if (!validHandle(handle)) return;
    EditorUIWindowSlot& s = g_slots[handle - 1];
    // Runs while the elements still exist, so the callback can read them.
    if (s.closeCb) s.closeCb();
    for (EditorUIElement* e : s.elements) editorUIElementFree(e);
    if (s.scrollBar && VTR_HOOK_INSTALLED(uiToolkitServices(), scrollBarFree)) uiToolkitServices().scrollBarFree(s.scrollBar);
    s = EditorUIWindowSlot{};
    if (g_focusWindow == handle - 1) g_focusWindow = -1;
    windowSetMode(editorUIWindowId(handle - 1), kWdwClosed);
}

void editorUIWindowClose(int handle) {
    // Only marks the slot. An element's callback can therefore ask for a close while the draw loop
    // is still walking the elements.
    if (validHandle(handle)) g_slots[handle - 1].closeRequested = true;
}

void editorUIWindowSetSize(int handle, float width, float height) {
    if (validHandle(handle)) windowSetDims(editorUIWindowId(handle - 1), -1, -1, width, height);
}
void editorUIWindowSetPos(int handle, float x, float y) {
    if (validHandle(handle)) windowSetDims(editorUIWindowId(handle - 1), x, y, -1, -1);
}
void editorUIWindowGetSize(int handle, float* width, float* height) {
    // The outputs are left untouched for a bad handle, so callers should set them beforehand.
    if (!validHandle(handle)) return;
    windowGetDims(editorUIWindowId(handle - 1), nullptr, nullptr, nullptr, width, height, nullptr, nullptr, nullptr);
}
void editorUIWindowGetPos(int handle, float* x, float* y) {
    if (!validHandle(handle)) return;
    windowGetDims(editorUIWindowId(handle - 1), x, y, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}
void editorUIWindowCenter(int handle) {
    if (!validHandle(handle)) return;
    int sw = 0, sh = 0;
    screenTargetSize(&sw, &sh);
    float w = 0, h = 0;
    editorUIWindowGetSize(handle, &w, &h);
    // A 300 wide window on a 1024 wide screen goes to x = 362. The size is the one held now; the
    // panel draw sets it anew each frame and does not centre again.
    editorUIWindowSetPos(handle, (float(sw) - w) * 0.5f, (float(sh) - h) * 0.5f);
}
void editorUIWindowSetModal(int handle) {
    if (validHandle(handle)) g_slots[handle - 1].modal = 1;
}
void editorUIWindowSetModalOver(int handle, int owner) {
    // Stored as a negative handle: owner 3 gives -3, which the draw matches against slot 2.
    if (validHandle(handle)) g_slots[handle - 1].modal = -owner;
}
void editorUIWindowSetModalFlag(int handle, bool value) {
    if (validHandle(handle)) g_slots[handle - 1].forcedModal = value;
}
void editorUIWindowSetHidden(int handle, bool on) {
    if (!validHandle(handle)) return;
    int& f = g_slots[handle - 1].flags;
    f = on ? (f | 1) : (f & ~1);
}
void editorUIWindowSetCloseCallback(int handle, EditorUIVoidFn fn) {
    if (validHandle(handle)) g_slots[handle - 1].closeCb = fn;
}
void editorUIWindowSetChangeCallback(int handle, EditorUIVoidFn fn) {
    if (validHandle(handle)) g_slots[handle - 1].changeCb = fn;
}

// Takes a slot index, not a handle, and does not check it. The tree owns the element from here on.
int editorUIAddElement(int slotIndex, EditorUIElement* element) {
    EditorUIWindowSlot& s = g_slots[slotIndex];
    // Counting up before use makes 1 the first id, so 0 is not handed out.
    element->id = ++g_elementIds;
    element->window = slotIndex;
    registry()[element->id] = element;
    if (!s.branchStack.empty() && !s.branchStack.back()->branches.empty())
        s.branchStack.back()->branches.back()->children.push_back(element);
    else
        s.elements.push_back(element);
    return element->id;
}

// Attaches the branch to the element added last at the current level. A call that answers -1 opens
// nothing, so it must not be paired with editorUIEndBranch, which would close an outer branch.
int editorUIBeginBranch(int handle, EditorUIBranchTest test, bool framed, const int* disableFlag) {
    if (!validHandle(handle)) return -1;
    EditorUIWindowSlot& s = g_slots[handle - 1];
    EditorUIElement* owner = lastAtLevel(s);
    if (!owner) return -1;
    s.branchStack.push_back(owner);
    auto* b = new EditorUIBranch;
    b->test = test;
    b->id = g_serial++;
    b->framed = framed;
    b->disable = disableFlag;
    owner->branches.push_back(b);
    // The new branch is already the innermost one, so this spacer becomes its first child and
    // gives a nested branch an owner.
    editorUIAddSpacer(handle, 0);
    return b->id;
}

void editorUIEndBranch(int handle) {
    if (!validHandle(handle)) return;
    EditorUIWindowSlot& s = g_slots[handle - 1];
    if (!s.branchStack.empty()) s.branchStack.pop_back();
}

// Works on the top-level list even while a branch is open, and takes the element's branches with
// it.
void editorUIRemoveLast(int handle) {
    if (!validHandle(handle)) return;
    EditorUIWindowSlot& s = g_slots[handle - 1];
    if (s.elements.empty()) return;
    EditorUIElement* last = s.elements.back();
    s.elements.pop_back();
    s.branchStack.erase(std::remove(s.branchStack.begin(), s.branchStack.end(), last), s.branchStack.end());
    editorUIElementFree(last);
}

EditorUIElement* editorUIElementFromId(int id) {
    auto it = registry().find(id);
    return it == registry().end() ? nullptr : it->second;
}

void editorUISetCallbackArg(int id, int arg) {
    if (EditorUIElement* e = editorUIElementFromId(id)) e->changeArg = arg;
}

bool editorUIElementChanged(int id) {
    EditorUIElement* e = editorUIElementFromId(id);
    return e && e->changedThisFrame;
}

// The branch output is written only when a match is found, and may be null.
EditorUIElement* editorUIFindBranchOwner(int branchId, EditorUIBranch** branch) {
    for (EditorUIWindowSlot& s : g_slots) {
        if (!s.inUse) continue;
        if (EditorUIElement* e = findOwnerIn(s.elements, branchId, branch)) return e;
    }
    return nullptr;
}

bool editorUIBranchSelected(int branchId) {
    EditorUIElement* owner = editorUIFindBranchOwner(branchId, nullptr);
    int value = 0;
    if (!owner || !owner->branchValue(&value)) return false;
    // Branches are matched by position, in the order they were begun on the owner: value 2 selects
    // the third. A value outside the list selects none.
    return value >= 0 && value < int(owner->branches.size()) && owner->branches[size_t(value)]->id == branchId;
}

int editorUIAddSpacer(int handle, double rows) {
    if (!validHandle(handle)) return -1;
    auto* e = new SpacerElement;
    e->height = rows;
    return editorUIAddElement(handle - 1, e);
}

int editorUIAddHalfSpacer(int handle) { return editorUIAddSpacer(handle, 0.5); }

int editorUIAddFrameHook(int handle, EditorUIChangeFn callback) {
    if (!validHandle(handle)) return -1;
    auto* e = new FrameHookElement;
    e->changeCb = callback;
    return editorUIAddElement(handle - 1, e);
}

int editorUIElementsHeight(const std::vector<EditorUIElement*>& list, double scale, int slotIndex) {
    double used = 0;
    EditorUIWindowSlot* s = editorUISlot(slotIndex);
    for (const EditorUIElement* e : list) {
        used += scale * e->height * kEditorUIRowPixels;
        // Measuring also widens the label column to the widest visible label, so the caller sets
        // it to 0 beforehand.
        if (s) s->labelColumn[0] = std::max(s->labelColumn[0], e->labelWidth);
        for (const EditorUIBranch* b : e->branches) {
            if (!branchVisible(b)) continue;
            // Must equal the 4 above and 15 below that editorUIDrawElements adds. At scale 1 a
            // framed branch with two one-row children takes 19 + 40 = 59.
            if (b->framed || e->kind == kUiTabs) used += 19 * scale;
            used += editorUIElementsHeight(b->children, scale, slotIndex);
        }
    }
    return int(used);
}


int editorUIDrawElements(std::vector<EditorUIElement*>& list, float x, float y, float z, float clipTop,
                         float clipBottom, double scale, bool mouseActive, bool* changed, bool disabled) {
    int used = 0;
    // Elements may be added while drawing (a callback building the window): walk by index.
    for (size_t i = 0; i < list.size(); ++i) {
        EditorUIElement* e = list[i];
        // Added before its children are drawn, so the list keeps the top-to-bottom order that Tab
        // follows.
        g_focusList.push_back(e);
        const bool wasFocused = e->focused;
        const EditorUIDraw d{x, y + float(used), z + 1, clipTop, clipBottom, scale, mouseActive, disabled};
        if (e->draw(d)) {
            if (changed) *changed = true;
            // Runs before this element's branches are tested, so a value it changes can show or
            // hide them in the same frame.
            if (e->changeCb) e->changeCb(e->changeArg);
        }
        // Must come before the branches are drawn, while the last list entry is still this
        // element. If several take focus in one frame, the last one wins.
        if (!wasFocused && e->focused) g_focusIndex = int(g_focusList.size()) - 1;
        used += int(scale * e->height * kEditorUIRowPixels);
        for (EditorUIBranch* b : e->branches) {
            if (!branchVisible(b)) continue;
            const bool outlined = b->framed || e->kind == kUiTabs;
            int h = 0;
            if (outlined) h += int(scale * 4);
            // A disabled state passes down to all nested branches; the flag is read through its
            // pointer on each draw.
            const bool off = disabled || (b->disable && *b->disable);
            h += editorUIDrawElements(b->children, x, y + float(used + h), z + 1, clipTop, clipBottom, scale,
                                      mouseActive, changed, off);
            if (outlined) {
                // One row in a framed branch at scale 1 makes the frame 4 + 20 + 15 = 39 high.
                h += int(scale * 15);
                const EditorUIWindowSlot* s = editorUISlot(e->window);
                const float w = float((s ? s->contentWidth : 0) + 2) * float(scale);
                const float top = y + float(used);
                float gap0 = 0, gap1 = 0;
                if (e->kind == kUiTabs && editorUITabsSpan(e, &gap0, &gap1))
                    drawFrameTitleGap(x + 4 * float(scale), top, z + 1, w, float(h), gap0, gap1);
                else
                    drawFrame(4, 2, x + 4 * float(scale), top, z, w, float(h), float(scale), 0x808080FFu, 0,
                              kFrameModeNormal);
            }
            used += h;
        }
    }
    return used;
}

int editorPanelWindow() {
    // One-time setup at the first panel draw. Slots already in use are left open, so windows
    // created earlier survive it.
    if (!g_initialised) {
        g_initialised = true;
        g_focusWindow = -1;
        for (int i = 0; i < kEditorUIWindowCount; ++i) {
            const int id = editorUIWindowId(i);
            if (WindowState* w = windowState(id)) w->editorWindow = 1;
            if (!g_slots[i].inUse) windowSetMode(id, kWdwClosed);
        }
    }
    const EditToolkitHooks& hooks = editToolkitHooks();
    if (VTR_HOOK_INSTALLED(hooks, editorOn) && !hooks.editorOn()) return 0;
    const int index = editorUIWindowIndex(windowCurrent());
    EditorUIWindowSlot& s = g_slots[index];
    if (!s.inUse) return 0;
    if (s.flags & 1) return 1;

    bool modalOver = false;
    int underMouse = -1, front = -1;
    float bestMouse = -1e30f, bestFront = -1e30f;
    int mx = 0, my = 0;
    VTR_CALL_HOOK(uiToolkitServices(), mousePos, &mx, &my);
    for (int i = 0; i < kEditorUIWindowCount; ++i) {
        if (!g_slots[i].inUse) continue;
        const int id = editorUIWindowId(i);
        // A panel window closed by other means has its slot released here. That can be the slot
        // being drawn, so inUse is tested again after the scan.
        if (windowGetMode(id) == kWdwClosed) {
            editorUIWindowDestroy(i + 1);
            continue;
        }
        // True when another panel is modal over everything, or over this handle in particular.
        if (g_slots[i].modal == 1 || g_slots[i].modal == -(index + 1)) modalOver = modalOver || i != index;
        float x = 0, y = 0, z = 0, w = 0, h = 0;
        windowGetDims(id, &x, &y, &z, &w, &h, nullptr, nullptr, nullptr);
        if (float(mx) >= x && float(mx) < x + w && float(my) >= y && float(my) < y + h && z > bestMouse) {
            bestMouse = z;
            underMouse = i;
        }
        if (z > bestFront) {
            bestFront = z;
            front = i;
        }
    }
    if (!s.inUse) return 0;  // destroyed by the scan
    const int id = editorUIWindowId(index);
    // Only the highest panel under the pointer takes the mouse, so overlapping panels do not both
    // react.
    const bool mouseActive = underMouse == index;
    if (mouseActive && VTR_HOOK_INSTALLED(hooks, viewMouseOff)) hooks.viewMouseOff();

    WindowState* ws = windowState(id);
    if (s.modal == 1 || s.modal < 0) windowBringToFront(id);
    // A panel that is itself modal stays enabled even when another modal panel is open.
    const bool disabled = modalOver && s.modal == 0;

    s.labelColumn[0] = 0;
    // Measured before drawing, so a branch opened by a callback during this draw changes the
    // panel's height on the next frame.
    const int height = editorUIElementsHeight(s.elements, 1, index) + 20;
    if (ws) {
        ws->base.colour = front == index ? kEditorUIFrontBorder : kEditorUIBackBorder;
        ws->base.scale = 1;
        ws->ownColour = 1;
    }
    float x = 0, y = 0, z = 0, w = 0, h = 0;
    windowGetDims(id, &x, &y, &z, &w, &h, nullptr, nullptr, nullptr);
    float shift = 0;
    s.scrolled = height > kEditorUIMaxHeight;
    if (!s.scrolled) {
        drawFrame(10, 3, x, y, z - 2, w, float(height), 1, 0xAFAFAFFFu, 0xD4D0C8FFu, kFrameModeNormal);
        windowSetDims(id, -1, -1, float(s.contentWidth + 10), float(height));
        s.lastHeight = height;
    } else {
        if (VTR_HOOK_INSTALLED(uiToolkitServices(), scrollBar))
            s.scrollOffset = uiToolkitServices().scrollBar(&s.scrollBar, 560, height, x + w - 5, y + 20, z + 2, 1,
                                                           false, id, &s.scrollDragging);
        drawFrame(10, 3, x, y, z - 2, w, float(kEditorUIMaxHeight), 1, 0xAFAFAFFFu, 0xD4D0C8FFu, kFrameModeNormal);
        windowSetDims(id, -1, -1, float(s.contentWidth + 20), float(kEditorUIMaxHeight));
        // Turns the bar position into pixels: content 800 high with offset 200 gives 200 / 800 *
        // 760 = 190, and the elements are drawn that much higher.
        shift = float(s.scrollOffset) / float(height) * float(height - 40);
        s.lastHeight = kEditorUIMaxHeight;
    }
    s.scrollContent = height;
    s.labelColumn[1] = s.labelColumn[2] = s.labelColumn[0];

    const EditorUIKeys keys = editorUIFrameKeys();
    g_defocus = keys.escapeHeld;
    // A panel that takes focus leaves its index here until its own next draw. Other panels drawn
    // in between drop their focus, then the owner clears the mark.
    if (g_focusWindow >= 0 && g_focusWindow != index) g_defocus = true;
    else if (g_focusWindow == index) g_focusWindow = -1;
    g_focusList.clear();
    g_focusIndex = -1;

    bool changed = false;
    const float clipTop = y - 5;
    editorUIDrawElements(s.elements, x, y - shift, z, clipTop, clipTop + 595, 1, mouseActive, &changed, disabled);

    if (g_defocus) {
        for (EditorUIElement* e : g_focusList) e->focused = false;
        g_focusIndex = -1;
    } else if (g_focusIndex >= 0) {
        // Clears all elements first so that one at most keeps the focus; one that is not focusable
        // leaves none focused.
        for (EditorUIElement* e : g_focusList) e->focused = false;
        EditorUIElement* took = g_focusList[size_t(g_focusIndex)];
        if (took->focusable) took->focused = true;
        g_focusWindow = index;
    }
    // Tab moves an existing focus and is ignored when an element took focus during this draw or
    // focus is being dropped.
    if (keys.tabPressed && g_focusIndex < 0 && !g_defocus) {
        const int n = int(g_focusList.size());
        int from = -1;
        for (int i = 0; i < n; ++i)
            if (g_focusList[size_t(i)]->focused) from = i;
        if (from >= 0) {
            const int step = keys.shiftHeld ? -1 : 1;
            for (int k = 1; k <= n; ++k) {
                // The added n keeps the index positive when going backwards: from 0 of 5 with
                // Shift gives 4. The last step returns to the start, so a lone focusable element
                // keeps its focus.
                const int i = ((from + step * k) % n + n) % n;
                if (g_focusList[size_t(i)]->focusable) {
                    g_focusList[size_t(from)]->focused = false;
                    g_focusList[size_t(i)]->focused = true;
                    g_focusWindow = index;
                    break;
                }
            }
        }
    }
    // Emptied before the callbacks below, which may free elements the list points to.
    g_focusList.clear();
    if (changed && s.changeCb) s.changeCb();
    // Destroyed only after drawing and the change callback, so a close requested by either takes
    // effect this frame.
    if (s.closeRequested) editorUIWindowDestroy(index + 1);
    return 0;
}

void editorUIResetForTests() {
    for (int i = 0; i < kEditorUIWindowCount; ++i) {
        if (!g_slots[i].inUse) continue;
        // Dropped so that destroying the window does not run a test's close callback.
        g_slots[i].closeCb = nullptr;
        editorUIWindowDestroy(i + 1);
    }
    registry().clear();
    g_elementIds = 0;  // ids start from 1 again, as in a fresh process
    g_focusList.clear();
    g_focusIndex = g_focusWindow = -1;
    g_initialised = false;
    g_keysOverride = false;
}
