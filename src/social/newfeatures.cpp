// The new features fetch, its timeout and the window that shows the answer.
#include "social/newfeatures.h"
#include "core/standin.h"

#include "core/language/msgformat.h"
#include "core/stringutil.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/entservices.h"
#include "protocol/clientcmds.h"
#include "social/socialplace.h"
#include "system/timing.h"
#include "ui/uifont.h"
#include "ui/uiframe.h"
#include "ui/uiwindows.h"
#include "widgets/uibox.h"
#include "widgets/uimouse.h"
#include "widgets/uidialog.h"

namespace {

// Keeps one fetched answer, a version and a text, in the shared g and moves it through the states
// idle, waiting and received. newFeaturesRequest starts the fetch and passes newFeaturesReceived
// as its callback; newFeaturesTick, meant to be called repeatedly, then opens the window for a
// newer version or gives up the wait. newFeaturesWindow draws whatever text g holds and sends a
// click to newFeaturesClick. The fetch hook has to be set before a request, which does nothing
// without it.
struct NewFeatures {
    int state = kNewFeaturesIdle;
    int64_t requestTime = 0;
    int version = 0;
    std::string text;
    NewFeaturesHooks hooks;
};
NewFeatures g;

int64_t now() { return int64_t(timerSecondsSince2000()) + timerServerOffset(); }

}  // namespace

void newFeaturesSetHooks(const NewFeaturesHooks& hooks) { g.hooks = hooks; }
const NewFeaturesHooks& newFeaturesHooks() { return g.hooks; }

void newFeaturesRequest() {
    // A missing or refusing fetch leaves state, version and text as they were.
    if (!VTR_HOOK_INSTALLED(g.hooks, fetch) || !g.hooks.fetch(&newFeaturesReceived)) return;
    g.state = kNewFeaturesWaiting;
    g.requestTime = now();
}

void newFeaturesReceived(int version, const char* text) {
    g.version = version;
    g.text = text ? text : "";
    // g.text[end] is the first byte to be dropped. If a three-byte UTF-8 character starts at
    // 65535, bytes 65536 and 65537 are continuation bytes, so end steps back to 65535 and the
    // whole character goes.
    if (g.text.size() > kNewFeaturesTextMax) {
        // Cut on a character boundary.
        size_t end = kNewFeaturesTextMax;
        while (end > 0 && (static_cast<unsigned char>(g.text[end]) & 0xC0) == 0x80) --end;
        g.text.resize(end);
    }
    // Set whatever the state was, so an answer that arrives after the timeout still counts.
    g.state = kNewFeaturesReceived;
}

void newFeaturesTick() {
    if (g.state == kNewFeaturesReceived) {
        const EntMovementServices& movement = entSvcMovement();
        Entity* player = VTR_CALL_HOOK(movement, playerPtr);
        if (!player || !player->pl) return;  // stays pending until a player exists
        g.state = kNewFeaturesIdle;
        // With 4 stored on the character, an answer of 5 opens the window once; a second 5 is
        // dropped quietly because 5 is already stored.
        if (player->pl->newFeatureVersion < g.version) {
            player->pl->newFeatureVersion = g.version;
            uiNet_sendUpdateNewFeatureVersion();
            windowSetMode(kNewFeaturesWindow, kWdwGrowing);
        }
    } else if (g.state == kNewFeaturesWaiting && now() - g.requestTime > int64_t(kNewFeaturesTimeoutSeconds)) {
        g.state = kNewFeaturesIdle;
        g.requestTime = 0;
    }
}

void newFeaturesClick() {
    if (VTR_HOOK_INSTALLED(g.hooks, openPage) && g.hooks.openPage()) return;
    dialogStd(DIALOG_OK, 0, 0, "NewFeaturesNotAvailable", nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, 0,
              0, nullptr);
}

int newFeaturesWindow() {
    SocialPlacement p;
    if (!socialWindowPlaced(kNewFeaturesWindow, &p)) return 0;
    const float x = p.x, y = p.y, z = p.z, width = p.width, height = p.height, scale = p.scale;
    drawFramePlain(p.back, p.colour, 1, 10, x, y, z, width, height, scale);
    CBox box;
    BuildCBox(&box, x, y, width, height);
    const bool over = mouseCollision(&box);
    const uint32_t text = over ? 0xffffffffu : 0xff0000ffu;
    fontSet(&defaultFont);
    fontColor(text, text);
    // The fetched text is shown as plain text: nothing in it is markup or a link.
    printTextRaw(x + width / 2, y + height * 0.8f, z + 1, scale, scale, kPrintCenterX,
                 g.text.empty() ? localizedPrintf("NewFeaturesDefaultString") : g.text.c_str());
    if (over && mouseClickHit(&box, kMouseButtonLeft)) newFeaturesClick();
    return 0;
}

int newFeaturesState() { return g.state; }
const std::string& newFeaturesText() { return g.text; }
// The hooks are dropped too, so a test has to set them again.
void newFeaturesResetForTests() { g = NewFeatures{}; }
