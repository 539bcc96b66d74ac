/*
 * Keeps and draws short-lived screen effects: electric flashes, fading texts, attention texts,
 * priority alerts and icons moving between two points. Each kind has its own FxList of pooled
 * objects; adding does nothing without a player entity, and uiFx_UpdateAll draws, ages and removes
 * them by TIMESTEP. An attention text is not drawn itself but starts flashes and a fading text
 * when its turn comes, so it is updated before both. Flashes and fading texts can end by flying to
 * a window through uiFxTargetFlight. The random numbers come from one shared seed.
 */
#include "widgets/uifx.h"

#include "app/mainloop.h"
#include "app/window.h"
#include "core/language/msgstore.h"
#include "core/mempool.h"
#include "entity/entclient.h"
#include "graphics/atlas.h"
#include "system/rand.h"
#include "system/timing.h"
#include "ui/sprite.h"
#include "ui/uifont.h"
#include "ui/uihooks.h"
#include "ui/uimenu.h"
#include "ui/uiwindows.h"
#include "widgets/uiclipper.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <numbers>
#include <vector>

// Set to 1 when electricFlash_AddMany starts a group, then replaced by the number of live flashes
// at each uiFx_UpdateAll.
int32_t electricFlashActivity = 0;

namespace {

constexpr float kFxPi = std::numbers::pi_v<float>;
constexpr int kStatusWindow = 1;
constexpr int kTrayWindow = 3;
constexpr float kFlightStart = 0.65f;
constexpr float kFlightRate = 6.6666667f;
constexpr uint32_t kUiSoundOwner = 100001;

// A list of pooled objects in the order they were added. The pool is created by the first add and
// kept after clear. Memory goes back to the pool without a destructor call, so T must not own
// anything. Pointers from add and get are good until that item is removed.
template <class T>
struct FxList {
    explicit FxList(const char* n) : name(n) {}
    const char* name;
    MemoryPool* pool = nullptr;
    std::vector<T*> items;

    T* add() {
        if (!pool) {
            pool = createMemoryPool(name, __FILE__, __LINE__);
            initMemoryPool(pool, sizeof(T), kFxPoolChunk);
        }
        void* memory = mpAlloc(pool);
        if (!memory) return nullptr;
        // The braces value-initialise the object, so fields that an add function leaves out, such
        // as age and the timers, start from their defaults and not from old pool contents.
        T* t = new (memory) T{};
        items.push_back(t);
        return t;
    }
    void removeAt(size_t i) {
        mpFree(pool, items[i]);
        // Erasing keeps the order of the rest, which the attention queue and the stacking of
        // alerts depend on.
        items.erase(items.begin() + std::ptrdiff_t(i));
    }
    void clear() {
        for (T* t : items) mpFree(pool, t);
        items.clear();
    }
    T* get(int i) { return i >= 0 && size_t(i) < items.size() ? items[size_t(i)] : nullptr; }
};

FxList<ElectricFlash> s_flashes("ElectricFlash");
FxList<FadingText> s_fading("FadingText");
FxList<AttentionText> s_attention("AttentionText");
FxList<PriorityAlertText> s_alerts("PriorityAlertText");
FxList<MovingIcon> s_icons("MovingIcon");
std::vector<bool> s_alertShown;
int32_t s_lastGroup = 0;

uint32_t s_seed = 1;
bool s_seedPinned = false;

// A pinned seed is left alone, so the random sequence can be repeated.
void reseed() {
    if (!s_seedPinned) s_seed = uint32_t(timerCpuTicks64());
}
int rnd() { return qrandState15(&s_seed); }
// Picks a whole number of degrees and returns radians.
float randomAngle() { return float(rnd() % 360) * kFxPi / 180.0f; }

bool havePlayer() { return entPlayerPtr() != nullptr; }

void copyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

// The screen the effects scale to: an off-screen target's when one is current.
void screenSize(int* w, int* h) {
    if (!uiHookCall<&UiLowerState::renderTargetSize>(uiLowerState(), w, h)) windowGetSize(w, h);
    // drawFlash divides by factors made from this size, so it must not be zero.
    if (*w <= 0) *w = 1;
    if (*h <= 0) *h = 1;
}

// Falls back to the key itself when there is no message for it, so plain text passes through
// unchanged.
const char* translated(const char* key) {
    const char* text = key && *key ? localizedFindMessage(key) : nullptr;
    return text ? text : key;
}

AtlasTex* art(const char* name) { return atlasLoadTexture(name); }

// Optional replacements for printing and measuring; a null member falls back to the font
// functions.
UiFxText s_text;

// Server text is printed as it is: it never becomes a format.
void printFx(TTDrawContext* font, float x, float y, float z, float scale, int flags, uint32_t top, uint32_t bottom,
             const char* text) {
    if (s_text.print) return s_text.print(font, x, y, z, scale, flags, top, bottom, text);
    fontSet(font);
    fontColor(top, bottom);
    printTextRaw(x, y, z, scale, scale, flags, text);
}

int widthFx(TTDrawContext* font, const char* text) {
    return s_text.width ? s_text.width(font, text) : textWidthNoTranslate(text, font, 1, 1);
}

}  // namespace

void uiFxSeed(uint32_t seed) { s_seed = seed; }
void uiFxSetText(const UiFxText& text) { s_text = text; }
void uiFxPinSeed(bool pinned) { s_seedPinned = pinned; }

// Pulls the point *x, *y towards a window and returns the weight used, 0 to 1. The pull starts
// after progress 0.65 and is complete at 0.8: at 0.725 the weight is 0.5, so x = 100 with a goal
// of 500 becomes 300. With no target or a missing window it returns 0 and leaves the point alone.
float uiFxTargetFlight(float target, float p, float* x, float* y) {
    if (target == 0 || !(p > kFlightStart)) return 0;
    const float w = std::min(1.0f, (p - kFlightStart) * kFlightRate);
    const int id = int(target);
    float tx = 0, ty = 0;
    if (id == kTrayWindow) {
        const WindowState* tray = windowState(kTrayWindow);
        if (!tray) return 0;
        windowChildAttachPoint(tray, 2, &tx, &ty);
    } else {
        float wx = 0, wy = 0, width = 0;
        if (!windowState(id)) return 0;
        windowGetDims(id, &wx, &wy, nullptr, &width, nullptr, nullptr, nullptr, nullptr);
        tx = wx;
        ty = wy;
        // For this window the goal is 32 in from the right edge and 32 down; other windows use
        // their origin, apart from the tray's attach point.
        if (id == kStatusWindow) {
            tx = wx + width - 32;
            ty = wy + 32;
        }
    }
    *x = (1 - w) * *x + w * tx;
    *y = (1 - w) * *y + w * ty;
    return w;
}

// ---- Electric flashes

void electricFlash_Add(float x, float y, float z, float scale, int32_t rayMode, int32_t lifetime, int32_t target,
                       int32_t group, int32_t* scrollOffset) {
    if (!havePlayer()) return;
    ElectricFlash* f = s_flashes.add();
    if (!f) return;
    f->x = int32_t(x);
    f->y = int32_t(y);
    f->z = int32_t(z);
    f->group = group;
    // The pointer is kept and read at each draw so that the flash follows scrolling. The integer
    // must outlive the flash; electricFlash_RemoveGroup can end a group earlier.
    f->scrollOffset = scrollOffset;
    f->target = float(target);
    // A negative lifetime selects the default. Zero means no expiry, since electricFlash_Update
    // tests for a lifetime above 0.
    f->lifetime = lifetime < 0 ? kFxFlashDefaultLifetime : float(lifetime);
    reseed();
    // The flash is drawn later, from the update, when this clip is no longer current, so the
    // rectangle is copied now.
    if (const ClipEntry* clip = clipperGetCurrent()) {
        f->clipped = 1;
        f->clipBox[0] = clip->box.x;
        f->clipBox[1] = clip->box.y;
        f->clipBox[2] = clip->box.width;
        f->clipBox[3] = clip->box.height;
    }
    for (int i = 0; i < 3; ++i) {
        // Each flash has three layers with their own timing, so they do not pulse together. A
        // phase length of 0 or less makes drawFlash start the layer in a pause.
        if (rayMode) {
            f->phaseLength[i] = float(rnd() % 15);
            f->spin[i] = float((rnd() % 10) - 5) * 0.01f;
            f->angle[i] = randomAngle();
            f->scale[i] = scale * float(rnd() % 10) * 0.01f;
            f->growth[i] = scale * float(rnd() % 100) * 0.001f;
        } else {
            f->phaseLength[i] = float((rnd() % 10) - 5);
            f->spin[i] = float(rnd() % 10) * 0.002f;
            f->angle[i] = randomAngle();
            f->scale[i] = scale;
        }
    }
    if (rayMode) {
        f->rayMode = 1;
        f->baseScale = scale;
    } else {
        // The burst of extra sparks lasts for the first five draws.
        f->burstCount = 5;
    }
}

int32_t electricFlash_AddMany(int32_t count, int32_t* scrollOffset, float x, float y, float z, float scale,
                              int32_t rayMode, int32_t lifetime) {
    if (!havePlayer()) return 0;
    // Groups are numbered from 1. A single flash may pass 0 for no group, and 0 is also the result
    // when there is no player.
    const int32_t group = ++s_lastGroup;
    electricFlashActivity = 1;
    for (int32_t i = 0; i < count; ++i) electricFlash_Add(x, y, z, scale, rayMode, lifetime, 0, group, scrollOffset);
    return group;
}

void electricFlash_RemoveGroup(int32_t group) {
    // Goes backwards because removeAt moves the later items down.
    for (size_t i = s_flashes.items.size(); i-- > 0;)
        if (s_flashes.items[i]->group == group) s_flashes.removeAt(i);
}

namespace {

// Draws one flash and advances it. Each layer alternates between a lit phase, with a positive
// phaseLength and the timer counting up, and a pause, with a negative phaseLength and the timer
// counting down to it.
void drawFlash(ElectricFlash* f) {
    static const char* const kSparks[3] = {"Enhnc_Spark01.tga", "Enhnc_Spark02.tga", "Enhnc_Spark03.tga"};
    AtlasTex* glowLeft = art("next_glowkit_L.tga");
    AtlasTex* glowRight = art("next_glowkit_R.tga");
    art("next_glowkit_MID.tga");
    if (f->clipped) {
        UIBox box{f->clipBox[0], f->clipBox[1], f->clipBox[2], f->clipBox[3]};
        clipperPush(&box);
    }
    const float dt = TIMESTEP;
    int w = 0, h = 0;
    screenSize(&w, &h);
    // Positions are in a 1024 by 768 space. k is the mean of the two screen factors, and dividing
    // it by fx or fy keeps sprites in proportion: at 2048 by 768 the factors are 2 and 1 and k is
    // 1.5, so a sprite is scaled 0.75 by 1.5 and both come to 1.5 on screen.
    const float fx = float(w) / 1024.0f, fy = float(h) / 768.0f, k = (fx + fy) / 2;
    const float baseY = float(f->y) - (f->scrollOffset ? float(*f->scrollOffset) : 0.0f);
    for (int i = 0; i < 3; ++i) {
        const bool paused = f->phaseLength[i] <= 0 || f->timer[i] >= f->phaseLength[i];
        if (paused) {
            f->timer[i] -= dt;
            // With a phaseLength of -5 the timer runs from 0 down past -5; then the layer lights
            // up again with a new angle, length and spin.
            if (f->timer[i] < f->phaseLength[i]) {
                f->timer[i] = 0;
                f->angle[i] = randomAngle();
                if (f->rayMode) {
                    f->phaseLength[i] = float(30 + rnd() % 30);
                    f->spin[i] = float((rnd() % 10) - 5) * 0.01f;
                } else {
                    f->phaseLength[i] = float(5 + rnd() % 5);
                    f->spin[i] = float(rnd() % 10) * 0.001f;
                }
            }
        } else {
            // Brightness follows half a sine wave, 0 at both ends of the phase and 1 in the
            // middle: length 8 and timer 4 give sin(pi / 2).
            const float s = std::sin(kFxPi * (f->phaseLength[i] - f->timer[i]) / f->phaseLength[i]);
            uint32_t colour;
            if (f->rayMode) {
                float a = 120;
                // Over the last 60 units of life the rays fade out. With 60 left the value is 120,
                // the same as before, so there is no jump; with 30 left it is 60.
                if (f->lifetime > 60 && f->age > f->lifetime - 60) a = 2 * (f->lifetime - f->age);
                // The low byte is the alpha. Green runs from 153 to 243 and blue from 54 to 194 as
                // s rises, so neither spills into the next byte.
                colour = 0xff000000u | uint32_t(153 + int(90 * s)) << 16 | uint32_t(54 + int(140 * s)) << 8 |
                         (uint32_t(int(s * a)) & 0xff);
            } else {
                colour = 0xffffff00u | (uint32_t(int(255 * s)) & 0xff);
            }
            float px = float(f->x), py = baseY;
            // A flash without a lifetime has no progress to measure, so it is given 0 and stays in
            // place.
            uiFxTargetFlight(f->target, f->lifetime > 0 ? f->age / f->lifetime : 0, &px, &py);
            const float g = f->scale[i] * k * 1.2f;
            // The glow is two halves that meet at px: this one ends there and the right one begins
            // there.
            if (glowLeft)
                displaySpriteClipped(glowLeft, px - float(glowLeft->width) * g / fx,
                                     py - float(glowLeft->height) * g / fy / 2, float(f->z), g / fx, g / fy, colour);
            if (glowRight)
                displaySpriteClipped(glowRight, px, py - float(glowRight->height) * g / fy / 2, float(f->z), g / fx,
                                     g / fy, colour);
            AtlasTex* image = art(f->rayMode ? "Enhnc_LightRay.tga" : kSparks[i]);
            if (image) {
                const float sx = f->scale[i] * k / fx, sy = f->scale[i] * k / fy;
                displaySpriteRotatedAdditive(image, px - float(image->width) * sx / 2,
                                             py - float(image->height) * sy / 2, float(f->z), sx, sy, f->angle[i],
                                             colour);
            }
            f->timer[i] += dt;
            // Rays grow while lit and return to baseScale when the phase ends.
            if (f->rayMode) f->scale[i] += f->growth[i] * dt;
            if (f->timer[i] > f->phaseLength[i]) {
                f->timer[i] = 0;
                // A negative length starts the pause, 5 to 9 units long.
                f->phaseLength[i] = float(-5 - rnd() % 5);
                if (f->rayMode) f->scale[i] = f->baseScale;
            }
        }
        f->angle[i] += f->spin[i] * dt;
    }
    // The opening burst draws ten sparks of random size and angle at the flash's own position, ten
    // units higher in z than the layers.
    if (f->burstCount > 0) {
        AtlasTex* spark = art(kSparks[0]);
        for (int n = 0; n < 10; ++n) {
            const float s = float(rnd() % 10) * 0.1f;
            const float angle = randomAngle();
            if (spark)
                displaySpriteRotatedAdditive(spark, float(f->x) - float(spark->width) * s / 2,
                                             baseY - float(spark->height) * s / 2, float(f->z + 10), s, s, angle,
                                             0xffffffffu);
        }
        f->burstCount -= 1;
    }
    // Has to match the push above, or the clip would stay on for whatever is drawn next.
    if (f->clipped) clipperPop();
    f->age += dt;
}

}  // namespace

int32_t electricFlash_Update() {
    reseed();
    for (size_t i = 0; i < s_flashes.items.size();) {
        ElectricFlash* f = s_flashes.items[i];
        drawFlash(f);
        // After a removal the next flash has moved into slot i, so the index advances only when
        // nothing was removed.
        if (f->lifetime > 0 && f->lifetime < f->age) s_flashes.removeAt(i);
        else ++i;
    }
    return int32_t(s_flashes.items.size());
}

void electricFlash_ClearAll() { s_flashes.clear(); }
int electricFlashCount() { return int(s_flashes.items.size()); }
ElectricFlash* electricFlashGet(int index) { return s_flashes.get(index); }

// ---- Fading texts

uint32_t fadingTextAlpha(float age, int32_t lifetime) {
    if (lifetime <= 0) return 0;
    const float p = age / float(lifetime);
    // Half a sine wave over the lifetime: at 25 of 150 the alpha is 127, and at 75 it is 255.
    const float a = 255 * std::sin(kFxPi * p);
    // Past the lifetime the sine turns negative, and converting a negative float to an unsigned
    // integer is undefined.
    return a > 0 ? uint32_t(a) & 0xff : 0;
}

void fadingText_Add(float x, float y, float z, float scale, uint32_t colourTop, uint32_t colourBottom,
                    int32_t printFlags, TTDrawContext* font, int32_t lifetime, int32_t target, const char* text,
                    float growth) {
    if (!havePlayer()) return;
    FadingText* t = s_fading.add();
    if (!t) return;
    t->x = x;
    t->y = y;
    t->z = z;
    t->scale = scale;
    t->growth = growth;
    t->lifetime = lifetime;
    // The low byte is cleared so that the update can OR in the alpha of the moment.
    t->colourTop = colourTop & 0xffffff00u;
    t->colourBottom = colourBottom & 0xffffff00u;
    t->printFlags = printFlags;
    // The pointer is kept, so the font must outlive the text. Null selects fontDemi18Scaled when
    // it is drawn.
    t->font = font;
    t->target = float(target);
    copyText(t->text, sizeof t->text, text);
}

void fadingText_AddSimple(const char* text, int32_t lifetime, float x, float y, float z, float scale,
                          uint32_t colourTop, uint32_t colourBottom) {
    fadingText_Add(x, y, z, scale, colourTop, colourBottom, kPrintCenterX, &fontDemi18Scaled, lifetime, 0, text, 0.01f);
}

int32_t fadingText_Update() {
    const float dt = TIMESTEP;
    for (size_t i = 0; i < s_fading.items.size();) {
        FadingText* t = s_fading.items[i];
        // A text without a life is gone at once: its progress would have no value.
        if (t->lifetime > 0) {
            const uint32_t alpha = fadingTextAlpha(t->age, t->lifetime);
            float x = t->x, y = t->y, s = t->scale;
            const float w = uiFxTargetFlight(t->target, t->age / float(t->lifetime), &x, &y);
            // The text shrinks as it flies and has no size left on arrival, at progress 0.8.
            s *= 1 - w;
            printFx(t->font ? t->font : &fontDemi18Scaled, x, y, t->z, s, t->printFlags, t->colourTop | alpha,
                    t->colourBottom | alpha, translated(t->text));
            t->age += dt;
            t->scale += t->growth * dt;
        }
        if (float(t->lifetime) < t->age || t->lifetime <= 0) s_fading.removeAt(i);
        else ++i;
    }
    return int32_t(s_fading.items.size());
}

void fadingText_ClearAll() { s_fading.clear(); }
int fadingTextCount() { return int(s_fading.items.size()); }
FadingText* fadingTextGet(int index) { return s_fading.get(index); }

// ---- Attention texts

void attentionText_Add(const char* text, uint32_t colour, int32_t target, const char* sound) {
    if (!havePlayer()) return;
    // The text is cut to the stored size before the comparison; otherwise a long text would not
    // match its own shortened copy in the queue.
    char cut[kFxTextMax];
    copyText(cut, sizeof cut, text);
    auto& q = s_attention.items;
    if (q.size() >= 2) {
        int matches = 0;
        // Counts the equal texts at the end of the queue, leaving out item 0, which is the one
        // playing. With two already waiting a third is dropped: A, A, A refuses another A, while
        // A, A accepts it. The sound is not compared.
        for (size_t i = q.size(); i-- > 1;) {
            const AttentionText* a = q[i];
            if (a->target != target || a->colour != colour || strcasecmp(a->text, cut) != 0) break;
            ++matches;
        }
        if (matches >= 2) return;
    }
    AttentionText* a = s_attention.add();
    if (!a) return;
    std::memcpy(a->text, cut, sizeof cut);
    copyText(a->sound, sizeof a->sound, sound);
    a->colour = colour;
    a->target = target;
}

// Only the first text in the queue is active; the others wait until it is removed.
void attentionText_Update() {
    if (s_attention.items.empty()) return;
    AttentionText* a = s_attention.items[0];
    // An age of 0 marks the first update of this text, so the flashes, the fading text and the
    // sound are started once.
    if (a->age == 0) {
        const int width = widthFx(&fontTitle18Scaled, a->text);
        int w = 1024, h = 768;
        if (!shellMenuActive()) screenSize(&w, &h);
        // One flash per 15 units of text width, starting at the left edge of the centred text: a
        // width of 150 gives ten. They share the fading text's lifetime of 150 and lie one step
        // below it in z.
        const int n = width / 15;
        for (int j = 0; j < n; ++j)
            electricFlash_Add(float(w / 2 - width / 2 + 15 * j), float(h / 4), 5000, 0.4f, 1, 150, a->target, 0,
                              nullptr);
        fadingText_Add(float(w / 2), float(h / 4), 5001, 1, a->colour, a->colour, kPrintCenterX | kPrintCenterY,
                       &fontTitle18Scaled, 150, a->target, a->text, 0.01f);
        if (a->sound[0]) uiHookCall<&UiSoundHooks::playSpatial>(uiSoundHooks(), static_cast<const char*>(a->sound), int(kUiSoundOwner));
    }
    a->age += TIMESTEP;
    if (a->age > kAttentionTextAge) s_attention.removeAt(0);
}

void attentionText_ClearAll() { s_attention.clear(); }
int attentionTextCount() { return int(s_attention.items.size()); }
AttentionText* attentionTextGet(int index) { return s_attention.get(index); }

// ---- Priority alerts

void priorityAlertText_Add(const char* text, uint32_t colour) {
    if (!havePlayer()) return;
    PriorityAlertText* a = s_alerts.add();
    if (!a) return;
    copyText(a->text, sizeof a->text, text);
    a->colour = colour & 0xffffff00u;
    a->lifetime = kPriorityAlertLifetime;
}

// Draws the oldest alerts, up to kPriorityAlertsShown, stacked upwards from 0.4 of the screen
// height. Alerts that find no place are not drawn but still age.
void priorityAlertText_Update() {
    auto& list = s_alerts.items;
    // Comes before the return for an empty list, so that no marks are left from the previous
    // update.
    s_alertShown.assign(list.size(), false);
    if (list.empty()) return;
    int w = 0, h = 0;
    screenSize(&w, &h);
    const int count = int(list.size());
    int shown = 0;
    float acc = 0;
    for (int i = 0; i < count; ++i) {
        PriorityAlertText* a = list[size_t(i)];
        a->age += TIMESTEP;
        if (!(a->age < a->lifetime) || shown >= kPriorityAlertsShown) continue;
        // When more alerts exist than fit, the oldest one shown is hurried along. With one too
        // many it loses half of its remaining time, with three too many three quarters, in each
        // update.
        if (shown == 0 && count > kPriorityAlertsShown) {
            const float c = float(count - kPriorityAlertsShown);
            a->age += c / (c + 1) * (a->lifetime - a->age);
        }
        // The first alert is drawn at 2.5 and the next at about 2.08. Each takes 18 times its
        // scale in height, so the second stands 45 above the first and the third 82.
        a->scale = float(6 - shown) * 0.41666666f;
        a->x = float(w / 2);
        a->y = 0.4f * float(h) - acc;
        acc = std::trunc(acc + a->scale * 18);
        s_alertShown[size_t(i)] = true;
        ++shown;
        // The cosine starts a little before its peak: alpha is about 217 at first, 255 after a
        // quarter of the lifetime and about 37 at the end.
        const float fade = std::min(1.0f, a->age / a->lifetime - 0.25f);
        const uint32_t alpha = uint32_t(int(0.5f * (std::cos(kFxPi * fade) + 1) * 255)) & 0xff;
        printFx(&fontDemi18Scaled, a->x, a->y, 5001, a->scale, kPrintCenterX | kPrintCenterY, a->colour | alpha,
                a->colour | alpha, a->text);
    }
    // Expired alerts are removed after the drawing loop, so the indexes it used for s_alertShown
    // stay right while it runs.
    for (size_t i = list.size(); i-- > 0;)
        if (list[i]->age >= list[i]->lifetime) s_alerts.removeAt(i);
}

void priorityAlertText_ClearAll() { s_alerts.clear(); }
int priorityAlertCount() { return int(s_alerts.items.size()); }
PriorityAlertText* priorityAlertGet(int index) { return s_alerts.get(index); }
bool priorityAlertShown(int index) { return index >= 0 && size_t(index) < s_alertShown.size() && s_alertShown[size_t(index)]; }

// ---- Moving icons

void movingIcon_Add(AtlasTex* image, float fromX, float fromY, float startScale, float toX, float toY,
                    float endScale, float z) {
    if (!havePlayer()) return;
    // An image that is already moving is not added twice. It gets the new goal and end scale but
    // keeps its start point and progress, so its position can jump.
    for (MovingIcon* m : s_icons.items) {
        if (m->image == image) {
            m->toX = toX;
            m->toY = toY;
            m->endScale = endScale;
            return;
        }
    }
    MovingIcon* m = s_icons.add();
    if (!m) return;
    *m = MovingIcon{image, startScale, endScale, fromX, fromY, toX, toY, z, 0};
}

void movingIcon_Update() {
    for (size_t i = 0; i < s_icons.items.size();) {
        MovingIcon* m = s_icons.items[i];
        m->t += TIMESTEP * 0.1f;
        // The test for a missing image has to come before its width and height are read below.
        if (m->t > 1 || !m->image) {
            s_icons.removeAt(i);
            continue;
        }
        // u falls from 1 to 0, so the icon goes from its start to its goal at an even rate. At t =
        // 0.25, moving from 0 to 100, it is at 100 - 0.75 * 100 = 25. Half the scaled size is then
        // taken off, so the points given are the icon's centre.
        const float u = 1 - m->t;
        const float s = u * (m->startScale - m->endScale) + m->endScale;
        const float x = m->toX - u * (m->toX - m->fromX) - 0.5f * s * float(m->image->width);
        const float y = m->toY - u * (m->toY - m->fromY) - 0.5f * s * float(m->image->height);
        displaySpriteClipped(m->image, x, y, m->z, s, s, 0xffffffffu);
        ++i;
    }
}

void movingIcon_ClearAll() { s_icons.clear(); }
int movingIconCount() { return int(s_icons.items.size()); }
MovingIcon* movingIconGet(int index) { return s_icons.get(index); }

// The attention text goes first, so the flashes and the fading text it starts are drawn in the
// same update.
void uiFx_UpdateAll() {
    if (!havePlayer()) return;
    attentionText_Update();
    priorityAlertText_Update();
    movingIcon_Update();
    fadingText_Update();
    electricFlashActivity = electricFlash_Update();
}

// Needs no player, unlike the update, so effects can also be cleared after the player entity is
// gone.
void uiFx_ClearAll() {
    attentionText_ClearAll();
    priorityAlertText_ClearAll();
    movingIcon_ClearAll();
    fadingText_ClearAll();
    electricFlash_ClearAll();
}
