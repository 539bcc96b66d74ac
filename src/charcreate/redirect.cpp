// The redirect list lives across the creation reset: it always describes the last refusal, and
// each entry goes as soon as the player leaves both the redirect screen and the entry's step.
#include "charcreate/redirect.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/mainloop.h"
#include "charcreate/creation.h"
#include "charcreate/creatorwidgets.h"
#include "charcreate/spritehelpers.h"
#include "core/language/msgformat.h"
#include "core/nocase.h"
#include "font/smf.h"
#include "ui/screenscale.h"
#include "ui/uiart.h"
#include "ui/uimenu.h"

// Keeps the reasons why a creation step was refused and leads the player to the steps that remove
// them. A refused step adds entries through redirectAdd, redirectMenu shows them as text with a
// button for the first, and redirectKeep, run once a frame, drops those that no longer apply. It
// also advances redirectPhase, the shared clock behind redirectPulse.
float redirectPhase = 0;

namespace {

std::vector<RedirectEntry> g_list;
SMFBlock* g_text = nullptr;
SelectionEntry g_button{};

const char* buttonArt(int menu) {
    switch (menu) {
        case MENU_ORIGIN: return "icon_redirect_orgin";
        case MENU_ARCHETYPE: return "icon_redirect_archetype";
        case MENU_POWER: return "icon_redirect_power";
        default: return nullptr;
    }
}

}  // namespace

const std::vector<RedirectEntry>& redirectList() { return g_list; }

void redirectClear() { g_list.clear(); }

// The first entry of an order wins; later ones are ignored until it is gone. The message is stored
// untranslated and localized when drawn.
void redirectAdd(int order, int menu, const char* message, RedirectTest test) {
    for (const RedirectEntry& e : g_list)
        if (e.order == order) return;
    g_list.push_back(RedirectEntry{menu, message ? message : "", test, order});
}

void redirectKeep() {
    redirectPhase += 0.3f * TIMESTEP;
    const int current = menuCurrent();
    // Walks backwards so that erasing an entry doesn't move those still to be visited.
    for (size_t i = g_list.size(); i-- > 0;) {
        const RedirectEntry& e = g_list[i];
        bool keep;
        // On its own step an entry stays until its test returns nonzero, or for the whole visit
        // when it has no test. The test is not run on the redirect screen.
        if (e.menu == current) keep = !e.test || !e.test(0);
        else keep = current == MENU_REDIRECT;
        if (!keep) g_list.erase(g_list.begin() + std::ptrdiff_t(i));
    }
}

float redirectPulse(int order) {
    // Swings between 1 at phase 0 and 0 at phase pi, about 21 ticks a cycle. An order not listed
    // gives a steady 1.
    for (const RedirectEntry& e : g_list)
        if (e.order == order) return (std::cos(redirectPhase) + 1) * 0.5f;
    return 1;
}

void creatorRedirect(int order) {
    // A step entered may refuse and list its reasons anew: walk a copy.
    const std::vector<RedirectEntry> entries = g_list;
    for (const RedirectEntry& e : entries)
        if (e.order == order) creationGoToStep(e.menu);
}

int redirectLink(const char* href) {
    if (!href || strncasecmp(href, "cmd:redirect ", 13) != 0) return 0;
    char* end = nullptr;
    const long order = std::strtol(href + 13, &end, 10);
    // Rejects a link without digits or with anything after them: "cmd:redirect 3" is taken,
    // "cmd:redirect 3x" is not.
    if (end == href + 13 || *end) return 0;
    creatorRedirect(int(order));
    return 1;
}

void tailorCommand() {
    creation().bodyEditMode = true;
    start_menu(MENU_BODY);
}

void redirectMenu() {
    drawCreationScreenBase(kNavNew);
    float px = 512, py = 768;
    scaleToScreen(&px, &py, true);
    displaySpriteAnchored(0xFFFFFF14u, uiArt("floorpattern_screenredirect"), px, py, 3, 1, 1, kAnchorCentre, kAnchorEnd);
    if (g_list.empty()) {
        start_menu(MENU_LOGIN);
        return;
    }
    std::string text;
    for (const RedirectEntry& e : g_list) {
        text += "<span align=center>";
        text += localizedPrintf(e.message.c_str());
        text += "</span>";
    }
    if (!g_text) g_text = smfblock_Create();
    // The block starts 30 units higher per reason, so two reasons start at 240.
    float tx = 512 - 450, ty = 300 - 30 * float(g_list.size());
    scaleToScreen(&tx, &ty, true);
    float sx = 1, sy = 1;
    creatorScreenScale(&sx, &sy);
    // Its links run through redirectLink alone: the block itself never runs commands.
    smf_ParseAndFormat(text.c_str(), g_text, tx, ty, 5, 900 * sx, 300 * sy, true, false, false, &smfDefaultAttribs,
                       &redirectLink);
    for (const RedirectEntry& e : g_list)
        if (e.menu >= 0 && e.menu < 32) creationTabFlash |= 1u << e.menu;
    const int first = g_list.front().menu;
    if (const char* art = buttonArt(first)) {
        g_button.pictures[0] = art;
        float bx = 512, by = 450;
        scaleToScreen(&bx, &by, true);
        if (drawCircularButton(&g_button, bx, by, 5, 1, 0xFFFFFFFFu, 0, nullptr) == kCreatorClicked)
            creationGoToStep(first);
    }
}

void redirectResetForTests() {
    g_list.clear();
    redirectPhase = 0;
    if (g_text) smfblock_Destroy(g_text);
    g_text = nullptr;
    g_button = SelectionEntry{};
}
