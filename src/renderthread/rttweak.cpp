// The render thread's tweak menu.
#include "renderthread/rttweak.h"

#include "core/standin.h"
#include "renderthread/rthooks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct State {
    std::vector<std::unique_ptr<TweakMenu>> menus;  // owns every menu; the first is the root
    std::vector<TweakMenu*> stack;                  // the registration stack
    std::vector<TweakMenu*> open;                   // the open menus, the root at level 0
    bool visible = false;
    int rows = 0;
};

State& st() {
    static State s;
    return s;
}

TweakMenu* root() {
    State& s = st();
    if (s.menus.empty()) {
        s.menus.push_back(std::make_unique<TweakMenu>(TweakMenu{"Tweak", 0, 0, {}}));
        s.stack.push_back(s.menus[0].get());
        s.open.push_back(s.menus[0].get());
    }
    return s.menus[0].get();
}

TweakMenu* top() {
    root();
    return st().stack.back();
}

// The item of that name in the menu on top of the registration stack, appended when new.
TweakItem& item(const char* name) {
    TweakMenu* menu = top();
    for (TweakItem& i : menu->items)
        if (std::strcmp(i.name, name) == 0) return i;
    menu->items.push_back(TweakItem{});
    menu->items.back().name = name;
    return menu->items.back();
}

int visibleRows() {
    return st().rows > 0 ? st().rows : kTweakDefaultRows;
}

void change(TweakItem& i, int d) {
    switch (i.type) {
        case kTweakSubmenu: st().open.push_back(static_cast<TweakMenu*>(i.value)); break;
        case kTweakToggle: *static_cast<int*>(i.value) ^= i.mask; break;
        case kTweakChoice: {
            if (i.count <= 0) break;
            int* value = static_cast<int*>(i.value);
            int index = 0;
            for (int k = 0; k < i.count; ++k)
                if (i.values[k] == *value) index = k;
            // An absent value counts as index 0; the result is never negative.
            int next = int((int64_t(index) + d) % i.count);
            if (next < 0) next += i.count;
            *value = i.values[next];
            break;
        }
        case kTweakInt: {
            int* value = static_cast<int*>(i.value);
            int64_t v = int64_t(*value) + int64_t(d) * i.istep;
            *value = int(std::clamp<int64_t>(v, i.imin, i.imax));
            break;
        }
        case kTweakFloat: {
            float* value = static_cast<float*>(i.value);
            *value = std::clamp(*value + float(d) * i.fstep, i.fmin, i.fmax);
            break;
        }
        default: break;
    }
    if (i.callback) i.callback();
}

}  // namespace

void tweakBeginSubmenu(const char* name) {
    TweakItem& i = item(name);
    if (i.type != kTweakSubmenu || !i.value) {
        st().menus.push_back(std::make_unique<TweakMenu>(TweakMenu{name, 0, 0, {}}));
        i.type = kTweakSubmenu;
        i.value = st().menus.back().get();
    }
    st().stack.push_back(static_cast<TweakMenu*>(i.value));
}

void tweakEndSubmenu() {
    if (st().stack.size() > 1) st().stack.pop_back();
}

void tweakAddAction(const char* name, TweakCallback callback) {
    TweakItem& i = item(name);
    i.type = kTweakAction;
    i.callback = callback;
}

void tweakAddToggle(const char* name, int* value, int mask) {
    TweakItem& i = item(name);
    i.type = kTweakToggle;
    i.value = value;
    i.mask = mask;
}

void tweakAddBool(const char* name, int* value) {
    tweakAddToggle(name, value, 1);
}

void tweakAddChoice(const char* name, const char* const* names, int* value, const int* values, TweakCallback callback) {
    TweakItem& i = item(name);
    i.type = kTweakChoice;
    i.value = value;
    i.names = names;
    i.values = values;
    i.callback = callback;
    i.count = 0;
    while (names && names[i.count]) ++i.count;
}

void tweakAddInt(const char* name, int* value, int step, int minimum, int maximum, TweakCallback callback) {
    TweakItem& i = item(name);
    i.type = kTweakInt;
    i.value = value;
    i.istep = step;
    i.imin = minimum;
    i.imax = maximum;
    i.callback = callback;
}

void tweakAddFloat(const char* name, float* value, float step, float minimum, float maximum, TweakCallback callback) {
    TweakItem& i = item(name);
    i.type = kTweakFloat;
    i.value = value;
    i.fstep = step;
    i.fmin = minimum;
    i.fmax = maximum;
    i.callback = callback;
}

void rtTweakInputCmd(void* payload) {
    State& s = st();
    root();
    const auto* bytes = static_cast<const uint8_t*>(payload);
    // The list ends at key 0; a payload is never read past a bounded number of events.
    for (int n = 0; bytes && n < 4096; ++n) {
        TweakKeyEvent e;
        std::memcpy(&e, bytes + std::size_t(n) * sizeof e, sizeof e);
        if (e.key == 0) break;
        if (e.key == kTweakKeyShow) {
            s.visible = !s.visible;
            continue;
        }
        if (!s.visible) continue;
        TweakMenu* menu = s.open.back();
        int factor = 1;
        if (e.modifiers & 0x1) factor *= 10;
        if (e.modifiers & 0x2) factor *= 100;
        if (e.modifiers & 0x4) factor *= 1000;
        switch (e.key) {
            case kTweakKeyBack:
                if (s.open.size() > 1) s.open.pop_back();
                break;
            case kTweakKeyUp: --menu->selected; break;
            case kTweakKeyDown: ++menu->selected; break;
            case kTweakKeyLess:
            case kTweakKeyMore:
                if (menu->selected >= 0 && menu->selected < int(menu->items.size()))
                    change(menu->items[std::size_t(menu->selected)], e.key == kTweakKeyLess ? -factor : factor);
                break;
            default: break;
        }
    }
    TweakMenu* menu = s.open.back();
    int count = int(menu->items.size());
    if (menu->selected < 0) menu->selected = count > 0 ? count - 1 : 0;
    if (menu->selected >= count) menu->selected = 0;
    int rows = visibleRows();
    if (menu->selected < menu->firstVisible) menu->firstVisible = menu->selected;
    if (menu->selected >= menu->firstVisible + rows) menu->firstVisible = menu->selected - rows + 1;
}

void tweakDraw() {
    State& s = st();
    auto sink = VTR_HOOK_MEMBER(rtHooks(), tweakText);
    if (!s.visible || !sink) return;
    TweakMenu* menu = s.open.back();
    constexpr float kX = 10, kValueX = 200, kRow = 8;
    float y = 20;
    sink(kX, y, 0, 255, 0, menu->name);
    y += kRow;
    if (menu->firstVisible > 0) {
        sink(kX, y, 255, 0, 0, "...");
        y += kRow;
    }
    int count = int(menu->items.size());
    int last = std::min(count, menu->firstVisible + visibleRows());
    for (int k = menu->firstVisible; k < last; ++k) {
        const TweakItem& i = menu->items[std::size_t(k)];
        bool selected = k == menu->selected;
        sink(kX, y, 255, selected ? 127 : 0, 0, i.name);
        char value[64] = "";
        switch (i.type) {
            case kTweakSubmenu: std::snprintf(value, sizeof value, "..."); break;
            case kTweakAction: std::snprintf(value, sizeof value, "<->"); break;
            case kTweakToggle:
                std::snprintf(value, sizeof value, "%s", (*static_cast<int*>(i.value) & i.mask) ? "On" : "Off");
                break;
            case kTweakChoice: {
                int index = 0;
                for (int c = 0; c < i.count; ++c)
                    if (i.values[c] == *static_cast<int*>(i.value)) index = c;
                std::snprintf(value, sizeof value, "%s", i.count > 0 ? i.names[index] : "");
                break;
            }
            case kTweakInt: std::snprintf(value, sizeof value, "%d", *static_cast<int*>(i.value)); break;
            case kTweakFloat: std::snprintf(value, sizeof value, "%f", double(*static_cast<float*>(i.value))); break;
            default: break;
        }
        sink(kValueX, y, 255, selected ? 127 : 0, 0, value);
        y += kRow;
    }
    if (last < count) sink(kX, y, 255, 0, 0, "...");
}

bool tweakVisible() {
    return st().visible;
}

void tweakSetVisibleRows(int rows) {
    st().rows = rows;
}

TweakMenu* tweakRoot() {
    return root();
}

TweakMenu* tweakCurrent() {
    root();
    return st().open.back();
}

void tweakReset() {
    st() = State{};
}
