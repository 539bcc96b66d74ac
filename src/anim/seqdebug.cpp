// Sequencer debugging: the move trace, the state dump and the bone counters.
#include "anim/seqdebug.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "anim/enttype.h"
#include "anim/gfxtree.h"
#include "anim/seqdef.h"
#include "anim/seqinst.h"
#include "anim/seqstate.h"
#include "core/nocase.h"
#include "system/osutil.h"

namespace {

char g_name[kSeqDebugNameSize] = "";
bool g_on = false;
SeqInst* (*g_selected)() = nullptr;
void (*g_print)(int, const char*) = nullptr;
void (*g_text)(int, int, const char*) = nullptr;
// Frame entries traced since the last move change; seqDebugPrintMove uses it to cut long moves
// short.
int g_lines = 0;
// The validity flag tells "nothing dumped yet" from "the last dump was empty", so a first empty
// state is still printed.
std::vector<int> g_lastStates;
bool g_lastStatesValid = false;
// Only compared with other pointers, never followed, so it may outlive its instance.
const SeqInst* g_boneInst = nullptr;
int g_bonesAnimated = 0, g_nodesProcessed = 0, g_bonesRejected = 0, g_nodesRejected = 0;

// The hook replaces the console entirely. Text goes through "%s" so that a percent sign in a name
// is not taken for a format, and the colour is reset for whatever prints next.
void out(int color, const char* text) {
    if (g_print) {
        g_print(color, text);
        return;
    }
    printfColor(color, "%s", text);
    consoleResetColor();
}

// Type names are kept in upper case and typed in any: the fragment is matched without case.
bool containsNoCase(const char* text, const char* part) {
    const size_t n = std::strlen(part);
    for (const char* p = text; *p; ++p) {
        if (nocase::compareN(p, part, n) == 0) return true;
    }
    return n == 0;
}

// Counts the node, its later siblings and everything below them, so a caller passes the first
// child to measure a subtree.
int countTree(const GfxNode* n) {
    int c = 0;
    for (; n; n = n->next) c += 1 + countTree(n->child);
    return c;
}

}  // namespace

void seqDebugSetSelection(const char* name, bool on) {
    std::snprintf(g_name, sizeof g_name, "%s", name ? name : "");
    g_on = on;
}
bool seqDebugOn() { return g_on; }
void seqDebugSetSelectedHook(SeqInst* (*selected)()) { g_selected = selected; }
void seqDebugSetPrintHook(void (*print)(int, const char*)) { g_print = print; }
void seqDebugSetTextHook(void (*text)(int, int, const char*)) { g_text = text; }

// Any selection text containing "selected", in lower case, asks the hook for one exact instance.
// Other text is a fragment of the type name, and an empty one matches every named type.
bool seqIsDebugSelected(const SeqInst* inst) {
    if (!inst) return false;
    if (!std::strstr(g_name, "selected"))
        return inst->type && inst->type->name && containsNoCase(inst->type->name, g_name);
    return g_selected && g_selected() == inst;
}

// Without a hook nothing is formatted. Longer text is cut to 511 characters.
void seqDebugText(int column, int row, const char* format, ...) {
    if (!g_text) return;
    char buf[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    g_text(column, row, buf);
}

// Called with a new move it prints a heading and the reasons; with none it only adds a frame
// number to the running line. The reasons name inst->anim.prevMove, so that must already be the
// move being left.
void seqDebugPrintMove(SeqInst* inst, const SeqMove* newMove, int flags, bool mainPath) {
    if (!g_on || !seqIsDebugSelected(inst)) return;
    char buf[512];
    if (newMove) {
        g_lines = 0;
        const SeqMove* prev = inst->anim.prevMove;
        const char* prevName = prev && prev->name ? prev->name : "";
        out(kConsoleGrey, "\n");
        std::snprintf(buf, sizeof buf, "*%s* ", newMove->name ? newMove->name : "");
        out(kConsoleBrightWhite, buf);
        if (!mainPath) out(kConsoleGrey, "(light)");
        static constexpr struct {
            int flag;
            const char* text;
        } kParts[] = {
            {kSeqDbgInterrupted, "\t interrupted %s"},
            {kSeqDbgEnded, "\t %s ended, went to nextmove"},
            {kSeqDbgReqsGone, "\t reqs not met for %s, went to nextmove"},
            {kSeqDbgReqsAfterCycle, "\t reqs not met for %s, went to nextmove after finishing cycle"},
            {kSeqDbgCycleMove, "\t %s ended, went to cyclemove"},
            {kSeqDbgCommanded, "\t move commanded from on high"},
        };
        // The reasons are bits, so one change can print several. The last text has no place for a
        // name and ignores the argument.
        for (const auto& p : kParts) {
            if (!(flags & p.flag)) continue;
            std::snprintf(buf, sizeof buf, p.text, prevName);
            out(kConsoleGrey, buf);
        }
        out(kConsoleGrey, "\n");
    }
    // Entries 0 to 59 print their frame, entry 60 prints the closing words, and later ones stay
    // silent until a new move resets the count.
    if (g_lines < kSeqDebugFrameLines) {
        std::snprintf(buf, sizeof buf, "%0.0f ", double(inst->anim.frame));
        out(mainPath ? kConsoleGrey : kConsoleDarkGreen, buf);
    } else if (g_lines == kSeqDebugFrameLines) {
        out(kConsoleGrey, "...and so on");
    }
    ++g_lines;
}

// Each name is followed by a separator, the last included: states A and B give "A, B, ".
std::string seqStateNamesText(const uint32_t* state) {
    std::string text;
    int numbers[kSeqStateBits];
    const int n = seqListStates(state, numbers, kSeqStateBits);
    for (int i = 0; i < n && i < kSeqStateBits; ++i) {
        const char* name = seqGetStateName(numbers[i]);
        text += name ? name : "";
        text += ", ";
    }
    return text;
}

void seqDebugPrintState(SeqInst* inst, const uint32_t* state) {
    if (!g_on || !seqIsDebugSelected(inst)) return;
    int numbers[kSeqStateBits];
    const int n = seqListStates(state, numbers, kSeqStateBits);
    std::vector<int> now(numbers, numbers + (n < kSeqStateBits ? n : kSeqStateBits));
    // An unchanged list prints nothing, so this can be called every frame.
    if (g_lastStatesValid && now == g_lastStates) return;
    g_lastStates = now;
    g_lastStatesValid = true;
    out(kConsoleGrey, "\n\n");
    if (now.empty()) out(kConsoleYellow, "NO BITS SET \n");
    for (int s : now) {
        char buf[160];
        const char* name = seqGetStateName(s);
        std::snprintf(buf, sizeof buf, "%s \n", name ? name : "");
        out(kConsoleYellow, buf);
    }
    out(kConsoleGrey, "");
}

void seqDebugSetBoneInst(const SeqInst* inst) { g_boneInst = inst; }

// Each bone has its own row, two below its id: bone 5 is shown on row 7.
void seqDebugAnimatedBone(const GfxNode* node, const SeqInst* inst) {
    if (!g_boneInst || inst != g_boneInst || !node) return;
    ++g_bonesAnimated;
    ++g_nodesProcessed;
    seqDebugText(2, node->boneId + 2, "Animated: %d %s", node->boneId, boneNameFromId(node->boneId));
}

// Counts one bone but all nodes skipped with it: a rejected bone with two children adds 1 and 3.
void seqDebugRejectedNodes(const GfxNode* node, const SeqInst* inst) {
    if (!g_boneInst || inst != g_boneInst || !node) return;
    ++g_bonesRejected;
    g_nodesRejected += 1 + countTree(node->child);
}

// Showing the counters also clears them, so each call covers what happened since the one before.
void seqDebugBoneCounters() {
    seqDebugText(2, 70, "BonesAnimated: %d  NodesProcessed: %d ", g_bonesAnimated, g_nodesProcessed);
    seqDebugText(2, 71, "BonesRejected: %d  NodesRejected:  %d ", g_bonesRejected, g_nodesRejected);
    g_bonesAnimated = g_nodesProcessed = g_bonesRejected = g_nodesRejected = 0;
}

// Removes the hooks too, so a test has to install its own again.
void seqDebugResetForTests() {
    g_name[0] = 0;
    g_on = false;
    g_selected = nullptr;
    g_print = nullptr;
    g_text = nullptr;
    g_lines = 0;
    g_lastStates.clear();
    g_lastStatesValid = false;
    g_boneInst = nullptr;
    g_bonesAnimated = g_nodesProcessed = g_bonesRejected = g_nodesRejected = 0;
}
