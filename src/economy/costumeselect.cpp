/*
 * Keeps the emote list of the costume window and turns a click on a slot into a command line. The
 * window function requests a new list once per opening, costumeSelectReceiveNames fills it from
 * the reply, and costumeSelectClick builds the command from the selected entry. All of them share
 * g_state, where the selection is an index into the emotes.
 */
#include "economy/costumeselect.h"

#include <cstdio>
#include <cstring>

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "net/packet.h"
#include "protocol/economycmds.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "protocol/clientcmds.h"
#include "protocol/gamecmdutil.h"

namespace {

constexpr int kContactDialogWindow = 11;

CostumeSelectState g_state;

void resetValidation() {
    for (int& v : g_state.validated) v = -1;
}

bool readFailed(const Packet* packet) { return packet->stream.errorFlags != 0; }

}  // namespace

CostumeSelectState* costumeSelectState() { return &g_state; }

void costumeSelectResetForTests() {
    g_state = CostumeSelectState{};
    resetValidation();
}

void costumeSelectReceiveNames(Packet* packet, int) {
    while (!pktEnd(packet)) {
        std::string emote = gcmdGetString(packet);
        std::string extra = gcmdGetString(packet);
        if (readFailed(packet) || emote == "@") break;
        // Entry 0 stands for no emote and is added only ahead of a first received one, so an empty
        // reply leaves the list empty.
        if (g_state.emotes.empty()) g_state.emotes.push_back({gcmdTranslateKey("NoneString"), "x", ""});
        // Braced initialisers run left to right, so the code is translated before it is moved
        // from.
        g_state.emotes.push_back({gcmdTranslateKey(emote.c_str()), std::move(emote), std::move(extra)});
    }
    if (g_state.emotes.empty()) return;
    const int n = int(g_state.emotes.size());
    // The selection survives a refresh that brings the same number of entries.
    if (n != g_state.knownCount) {
        g_state.knownCount = n;
        g_state.selected = 0;
    }
    g_state.ready = true;
}

void costumeSelectRefresh() {
    g_state.needsRefresh = false;
    g_state.emotes.clear();
    uiNet_sendCostumechangeemotelistRequest();
    resetValidation();
}

// Slot 2 gives cc 2 with no emote selected or an index outside the list, otherwise cce 2 and the
// quoted code.
std::string costumeSelectLine(int slot) {
    char head[32];
    const int sel = g_state.selected;
    if (sel <= 0 || sel >= int(g_state.emotes.size())) {
        std::snprintf(head, sizeof head, "cc %d", slot);
        return head;
    }
    std::snprintf(head, sizeof head, "cce %d \"", slot);
    return head + gcmdQuotedArg(g_state.emotes[size_t(sel)].code.c_str()) + "\"";
}

int costumeSelectWindow() {
    const int mode = windowGetMode(kCostumeSelectWindow);
    if (mode != kWdwOpen && mode != kWdwGrowing) {
        g_state.needsRefresh = true;
        // Only a full close restores the default mode.
        if (mode == kWdwClosed) g_state.mode = kCostumeSelectChange;
        return 0;
    }
    if (gcmdWindowShown(kContactDialogWindow)) gcmdWindowClose(kContactDialogWindow);
    if (g_state.needsRefresh) costumeSelectRefresh();
    // Opened by the tailor: the slot (or gender) choice before tailoring.
    if (const TailorState* t = tailorState(); t && t->selectPending) {
        g_state.mode = t->selectionMode;
        tailorClearSelectPending();
    }
    costumeSelectDraw();
    // Readiness lasts for one draw after a reply.
    g_state.ready = false;
    return 0;
}

bool costumeSelectClick(int slot, bool shapeshifted) {
    if (shapeshifted) {
        dialogStd(DIALOG_OK, kDialogDefaultWidth, 0, localizedPrintf("CantChangeShapshifted"), nullptr, nullptr, nullptr,
                  nullptr, 0, nullptr, nullptr, 0, 0, 0, nullptr);
        return false;
    }
    if (g_state.mode != kCostumeSelectChange) return false;
    cmdParseDefault(costumeSelectLine(slot).c_str());
    return true;
}
