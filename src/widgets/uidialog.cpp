// The dialog queue: queueing with the duplicate rule, the front dialog, removing and clearing,
// the console answers, the shared entry block and the named dialogs.
#include "widgets/uidialog.h"
#include "core/standin.h"

#include "app/cmdparse.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "core/mempool.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "font/smf.h"
#include "font/smfselect.h"
#include "protocol/clientcmds.h"
#include "ui/uimenu.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>

#include <strings.h>

namespace {

// Keeps pending dialogs as pool records in one vector, oldest at the front, and runs their button
// callbacks when they are answered. Queueing goes through dialogQueueEx, which copies the texts
// and refuses a repeat of a queued question. Answers meet in dialogAnswer, which unlinks the
// record, runs the chosen callback and then frees it. Callbacks may change the queue, so loops
// that run them walk a snapshot and test each entry again first. The text being typed lives apart
// from the records, in one shared entry block, so it has its own set and destroy calls.
constexpr const char* kResistanceWatermark = "Resistance_Watermark_256px";
constexpr const char* kLoyalistWatermark = "Loyalist_Watermark_256px";

MemoryPool* s_pool = nullptr;
std::vector<Dialog*> s_queue;
int s_serial = 0;
SMFBlock* s_entry = nullptr;
// Outlives the entry block: dialogDestroyEntry leaves it alone, and dialogFreeInitialEntryText
// releases it.
std::string* s_initialEntry = nullptr;  // null: none
bool s_namePromptPending = false;
bool s_answeringTimeout = false;
std::string s_watermark[2];
DialogHooks s_hooks;

// The copy comes from strdup, so freeDialog releases it with std::free. Null stays null, which
// keeps an absent label distinct from an empty one.
char* copyText(const char* text) { return text ? strdup(text) : nullptr; }

// Texts compare without regard to ASCII case.
bool sameText(const char* a, const char* b) { return a && b ? strcasecmp(a, b) == 0 : a == b; }

// Falls back to the key itself when no message is found, so the result is null only for a null
// key.
const char* translate(const char* key) {
    const char* text = key ? localizedFindMessage(key) : nullptr;
    return text ? text : key;
}

// The single place where a record dies. freeData runs first, so data with an owner callback is
// released however the dialog left the queue. The caller must have unlinked the dialog already, or
// the queue would keep a dangling pointer.
void freeDialog(Dialog* d) {
    if (!d) return;
    if (d->freeData) d->freeData(d->data);
    std::free(d->text);
    std::free(d->label1);
    std::free(d->label2);
    std::free(d->label3);
    mpFree(s_pool, d);
}

// Takes the dialog out of the queue at its place; false when it is not queued.
bool unlink(Dialog* d) {
    auto it = std::find(s_queue.begin(), s_queue.end(), d);
    if (it == s_queue.end()) return false;
    s_queue.erase(it);
    return true;
}

// A dialog seen before callbacks ran: still the same dialog when its pointer and serial match
// (a freed record may come back from the pool as a new dialog).
struct Seen {
    Dialog* dialog;
    int serial;
};

bool stillQueued(const Seen& s) {
    // The pointer is looked up before the serial is read, because a record that has left the queue
    // may already be freed and must not be dereferenced.
    return std::find(s_queue.begin(), s_queue.end(), s.dialog) != s_queue.end() && s.dialog->serial == s.serial;
}

std::vector<Seen> snapshot() {
    std::vector<Seen> out;
    out.reserve(s_queue.size());
    for (Dialog* d : s_queue) out.push_back({d, d->serial});
    return out;
}

// A null argument matches anything, so a caller can search by text alone, by callback alone or by
// both. With every argument null, any dialog matches.
bool matches(const Dialog* d, const char* text, DialogCallback one, DialogCallback two) {
    return (!text || sameText(d->text, text)) && (!one || d->onButton1 == one) && (!two || d->onButton2 == two);
}

void sethelper(const char* line) { cmdParseDefault(line); }
// The status numbers do not follow the button order of dialogHelperStatus: its first button sends
// 1, its second 3 and its third 2.
void helpMe(void*) { sethelper("sethelperstatus 1"); }
void helperNone(void*) { sethelper("sethelperstatus 3"); }
void helperHelper(void*) { sethelper("sethelperstatus 2"); }

// The name prompt's answer: the entered name goes to the server, which also ends the prompt.
void sendName(void*) { uiNet_sendUpdateName(); }

// Space counts as a name character here, so dialogCleanName does not strip leading spaces as
// foreign characters. The cast to unsigned char at the call matters, since isalnum is undefined
// for negative values.
bool isNameChar(unsigned char c) { return std::isalnum(c) || std::strchr("'-.? ", c); }

}  // namespace

bool dialogQueueEx(const char* text, int type, float width, float height, const char* label1,
                   DialogCallback onButton1, const char* label2, DialogCallback onButton2, const char* label3,
                   DialogCallback onButton3, uint32_t flags, DialogCallback checkCallback, DialogCheckBox* checkBoxes,
                   int rowCount, float seconds, int maxLength, void* data, DialogCallback freeData) {
    // The same question from the same owner is asked once; another owner's dialog with the same
    // words still gets its answer.
    for (const Dialog* d : s_queue)
        if (sameText(d->text, text) && d->onButton1 == onButton1 && d->onButton2 == onButton2 &&
            d->onButton3 == onButton3 && d->data == data) {
            return false;  // the same data: the queued dialog owns it
        }
    // The pool is made on the first dialog that needs it and then kept, even across
    // dialogResetForTests.
    if (!s_pool) {
        s_pool = createMemoryPool("Dialog", __FILE__, __LINE__);
        initMemoryPool(s_pool, sizeof(Dialog), 32);
    }
    void* memory = mpAlloc(s_pool);
    if (!memory) {
        if (freeData) freeData(data);
        return false;
    }
    // Value-initialising clears whatever an earlier dialog left in a reused record, so fields not
    // set below start at zero.
    Dialog* d = new (memory) Dialog{};
    d->type = type;
    d->flags = flags;
    // Gives a reused record a new identity, which is what stillQueued relies on.
    d->serial = s_serial++;
    d->rowCount = std::max(rowCount, 0);
    d->maxLength = maxLength;
    d->x = d->y = -1;
    d->width = width;
    d->height = height;
    d->timeLeft = seconds;
    // The text is stored as an empty string when null, while the labels below may stay null. All
    // four are copies, so the caller's buffers can go once this returns.
    d->text = copyText(text ? text : "");
    d->label1 = copyText(label1);
    d->label2 = copyText(label2);
    d->label3 = copyText(label3);
    d->onButton1 = onButton1;
    d->onButton2 = onButton2;
    d->onButton3 = onButton3;
    d->checkCallback = checkCallback;
    d->data = data;
    // Only the pointer is kept, so the array of check boxes must outlive the dialog.
    d->checkBoxes = checkBoxes;
    d->freeData = freeData;
    s_queue.push_back(d);
    return true;
}

void dialogQueue(const char* text, int type, float width, float height, const char* label1, DialogCallback onButton1,
                 const char* label2, DialogCallback onButton2, const char* label3, DialogCallback onButton3,
                 uint32_t flags, DialogCallback checkCallback, DialogCheckBox* checkBoxes, int rowCount, int seconds,
                 int maxLength, void* data) {
    // Passes no freeData, so the data remains the caller's. The result is dropped: a caller that
    // must know whether the dialog was queued uses dialogQueueEx.
    dialogQueueEx(text, type, width, height, label1, onButton1, label2, onButton2, label3, onButton3, flags,
                  checkCallback, checkBoxes, rowCount, float(seconds), maxLength, data, nullptr);
}

void dialogStd(int type, float width, float height, const char* text, const char* label1, DialogCallback onButton1,
               const char* label2, DialogCallback onButton2, uint32_t flags, DialogCallback checkCallback,
               DialogCheckBox* checkBoxes, int rowCount, int seconds, int maxLength, void* data) {
    dialogQueue(text, type, width, height, label1, onButton1, label2, onButton2, nullptr, nullptr, flags,
                checkCallback, checkBoxes, rowCount, seconds, maxLength, data);
}

void dialogTimed(int type, const char* text, const char* label1, const char* label2, DialogCallback onButton1,
                 DialogCallback onButton2, uint32_t flags, int seconds) {
    dialogStd(type, 0, 0, text, label1, onButton1, label2, onButton2, flags, nullptr, nullptr, 0, seconds, 0,
              nullptr);
}

const std::vector<Dialog*>& dialogQueueList() { return s_queue; }

bool dialogEligible(const Dialog* d) { return d && (!(d->flags & DLGFLAG_GAME_ONLY) || !shellMenuActive()); }

// A game-only dialog that is held back does not block those behind it. With a game-only dialog
// first and a plain one second, an active shell menu makes the plain one the front; once the menu
// closes, the first is in front again.
Dialog* dialogFront() {
    for (Dialog* d : s_queue)
        if (dialogEligible(d)) return d;
    return nullptr;
}

void dialogDelete(Dialog* d) {
    if (unlink(d)) freeDialog(d);
}

bool dialogAnswer(Dialog* d, DialogCallback callback) {
    // Unlinking before the callback lets the callback queue the same question again without
    // meeting its own dialog in the duplicate check. It also means that removing or clearing from
    // inside the callback cannot free this record while it is in use.
    if (!unlink(d)) return false;
    if (callback) callback(d->data);
    freeDialog(d);
    return true;
}

bool dialogAnsweringTimeout() { return s_answeringTimeout; }

// Drops one class of dialogs, newest first: non-zero selects the game-only ones, zero the others.
// Dialogs queued by the callbacks are not in the snapshot and so survive this call.
void dialogClearQueue(int dialogClass) {
    // Callbacks may queue, remove or clear: each dialog of the snapshot is taken out before its
    // answer runs, and only while it is still queued.
    const std::vector<Seen> seen = snapshot();
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
        if (!stillQueued(*it)) continue;
        Dialog* d = it->dialog;
        // The flag's value is 1, so the masked bit can be compared directly with 0 or 1.
        if (int(d->flags & DLGFLAG_GAME_ONLY) != (dialogClass ? 1 : 0)) continue;
        // Picks the answer that stands for refusal: the second button where there is a choice, the
        // only button for DIALOG_OK. Other types keep null and are freed without a button
        // callback.
        DialogCallback negative = nullptr;
        switch (d->type) {
            case DIALOG_YES_NO:
            case DIALOG_TEXT_ENTRY:
            case DIALOG_NAME_ENTRY:
            case DIALOG_ACCEPT_CANCEL: negative = d->onButton2; break;
            case DIALOG_OK: negative = d->onButton1; break;
            default: break;
        }
        dialogAnswer(d, negative);
    }
}

// Removes only the newest match and runs no button callback, though freeData still runs.
void dialogRemove(const char* text, DialogCallback onButton1, DialogCallback onButton2) {
    for (auto it = s_queue.rbegin(); it != s_queue.rend(); ++it)
        if (matches(*it, text, onButton1, onButton2)) {
            dialogDelete(*it);
            // Must leave the loop here, since erasing from the vector has invalidated the
            // iterator.
            return;
        }
}

bool dialogInQueue(const char* text, DialogCallback onButton1) {
    for (const Dialog* d : s_queue)
        if (matches(d, text, onButton1, nullptr)) return true;
    return false;
}

// Acts on the front eligible dialog only. Single-button types run their button for yes and no
// alike; types not listed stay queued.
void dialogAnswerYesNo(bool yes) {
    Dialog* d = dialogFront();
    if (!d) return;
    switch (d->type) {
        case DIALOG_YES_NO:
        case DIALOG_ACCEPT_CANCEL: dialogAnswer(d, yes ? d->onButton1 : d->onButton2); break;
        case DIALOG_OK:
        case DIALOG_ONE_BUTTON: dialogAnswer(d, d->onButton1); break;
        default: break;
    }
}

void dialogAnswerByText(const char* text) {
    Dialog* d = dialogFront();
    if (!d || !text) return;
    const int t = d->type;
    // Standard buttons are compared by their translated words, custom labels as they were passed
    // in. The first button is tested before the second, so it wins if both carry the same label.
    if ((t == DIALOG_OK && sameText(text, translate("OkString"))) ||
        (t == DIALOG_YES_NO && sameText(text, translate("YesString"))) ||
        (t == DIALOG_ACCEPT_CANCEL && sameText(text, translate("AcceptString"))) ||
        (d->label1 && sameText(text, d->label1))) {
        dialogAnswer(d, d->onButton1);
    } else if ((t == DIALOG_YES_NO && sameText(text, translate("NoString"))) ||
               (t == DIALOG_ACCEPT_CANCEL && sameText(text, translate("CancelString"))) ||
               (d->label2 && sameText(text, d->label2))) {
        dialogAnswer(d, d->onButton2);
    }
}

void dialogAdvanceTimers(float seconds) {
    const std::vector<Seen> seen = snapshot();
    // Counting down runs no callbacks, so the pointers hold throughout the first loop. Answers
    // wait for the second loop, where one callback may remove another expired dialog.
    std::vector<Seen> expired;
    for (const Seen& s : seen) {
        Dialog* d = s.dialog;
        // A limit of 0 means no time limit, as dialogHelperStatus passes. The test also stops the
        // count of a wait-locked dialog once it has run out: the name prompt starts at 5 seconds,
        // goes below zero and stays queued.
        if (d->timeLeft <= 0) continue;
        d->timeLeft -= seconds;
        if (d->timeLeft < 0 && !(d->flags & DLGFLAG_WAIT_LOCK)) expired.push_back(s);
    }
    for (const Seen& s : expired) {
        if (!stillQueued(s)) continue;
        // Raised just around the answer, so a callback can tell a time-out from a pressed second
        // button through dialogAnsweringTimeout.
        s_answeringTimeout = true;
        dialogAnswer(s.dialog, s.dialog->onButton2);
        s_answeringTimeout = false;
    }
}

// ---- The entry block

SMFBlock* dialogEntryBlock() { return s_entry; }

// Creates the entry block on first use and otherwise refills the existing one, so text already
// typed is replaced. The same text is remembered as the initial entry.
void dialogSetEditText(const char* text) {
    if (!s_entry) {
        s_entry = smfblock_Create();
        s_entry->maxLength = kDialogSetTextLength;
    }
    s_entry->text = text ? text : "";
    s_entry->textChanged = true;
    if (!s_initialEntry) s_initialEntry = new std::string;
    // A caller may pass the initial text's own buffer, obtained from dialogInitialEntryText; the
    // string then already holds the right value and is not assigned from itself.
    if (text != s_initialEntry->c_str()) *s_initialEntry = text ? text : "";
}

const char* dialogGetEntryText() { return s_entry ? s_entry->text.c_str() : nullptr; }

void dialogDestroyEntry() {
    if (!s_entry) return;
    // The selection refers to blocks by pointer, so it is cleared before the block it touches is
    // destroyed.
    SmfSelection* sel = smfSelection();
    if (sel && (sel->startBlock == s_entry || sel->endBlock == s_entry || sel->focusBlock == s_entry))
        smf_ClearSelection();
    smfblock_Destroy(s_entry);
    s_entry = nullptr;
}

const std::string* dialogInitialEntryText() { return s_initialEntry; }

void dialogFreeInitialEntryText() {
    delete s_initialEntry;
    s_initialEntry = nullptr;
}

int dialogEntryLimit(int maxLength) {
    if (maxLength == 0) return kDialogEntryDefaultLength;
    if (maxLength < 0) return kDialogEntryLongLength;
    return maxLength;
}

// Only leading characters are tested against the name alphabet; later ones are kept apart from
// repeated spaces. With allowAt, "@__Bob  Smith" sets "@" aside, skips the two underscores, folds
// the double space and returns "@Bob Smith". A lone "@" comes back as "@".
std::string dialogCleanName(const char* text, bool allowAt) {
    std::string in = text ? text : "";
    std::string prefix;
    if (allowAt && !in.empty() && in[0] == '@') {
        prefix = "@";
        in.erase(0, 1);
    }
    size_t start = 0;
    while (start < in.size() && !isNameChar(static_cast<unsigned char>(in[start]))) ++start;
    std::string out;
    out.reserve(in.size() - start);
    for (size_t i = start; i < in.size(); ++i) {
        if (in[i] == ' ' && !out.empty() && out.back() == ' ') continue;
        out += in[i];
    }
    if (out.find_first_not_of(' ') == std::string::npos) out.clear();
    return prefix + out;
}

// ---- Named dialogs

void dialogNamePrompt(bool first) {
    const EntMovementServices& movement = entSvcMovement();
    Entity* player = VTR_CALL_HOOK(movement, playerPtr);
    if (!player) {
        s_namePromptPending = false;
        return;
    }
    // Looks for the callback rather than the text, because the first and the repeated prompt use
    // different messages and the duplicate rule would let both in.
    bool queued = false;
    for (const Dialog* d : s_queue)
        if (d->onButton1 == &sendName) queued = true;
    // When a prompt is already queued, the entry block is left untouched so that a half-typed name
    // is not overwritten.
    if (!queued) {
        dialogSetEditText(player->name);
        dialogQueue(translate(first ? "PickNewName" : "PickNewNameAgain"), DIALOG_NAME_PROMPT, 0, 0, nullptr,
                    &sendName, nullptr, nullptr, nullptr, nullptr,
                    DLGFLAG_GAME_ONLY | DLGFLAG_WAIT_LOCK | DLGFLAG_NAME_RULES, nullptr, nullptr, 0, 5, 30, nullptr);
    }
    s_namePromptPending = true;
}

bool dialogNamePromptPending() { return s_namePromptPending; }

void dialogNamePromptDone() {
    dialogDestroyEntry();
    s_namePromptPending = false;
}

void dialogHelperStatus(const char* text) {
    dialogQueue(text, DIALOG_THREE_BUTTONS, 0, 0, "HelperStatusHelpMe", &helpMe, "HelperStatusNone", &helperNone,
                "HelperStatusHelper", &helperHelper, 0, nullptr, nullptr, 0, 0, 0, nullptr);
}

// Deliberately empty: its address serves as the mark that identifies the dialog.
void dialogArchitectTag(void*) {}

void dialogArchitect(int menuEntries) {
    dialogQueue("Vurevadov", DIALOG_ARCHITECT_SAVE, -1, 220, nullptr, &dialogArchitectTag, nullptr, nullptr, nullptr,
                nullptr, DLGFLAG_ARCHITECT, nullptr, nullptr, 0, 0, 0,
                reinterpret_cast<void*>(static_cast<intptr_t>(menuEntries)));
}

void dialogMoralChoiceEx(const char* left, const char* right, const char* leftImage, const char* rightImage,
                         DialogCallback onLeft, DialogCallback onRight, void* data, DialogCallback freeData) {
    s_watermark[0] = leftImage && *leftImage ? leftImage : kResistanceWatermark;
    s_watermark[1] = rightImage && *rightImage ? rightImage : kLoyalistWatermark;
    // The text is the same for every moral choice, so two of them count as different only by their
    // callbacks or data.
    dialogQueueEx("MoralChoice", DIALOG_MORAL_CHOICE, 0, 0, left, onLeft, right, onRight, nullptr, nullptr, 0,
                  nullptr, nullptr, 0, 0, 0, data, freeData);
}

// Falls back to the default while no choice has set a name. The returned pointer may go stale when
// a later dialogMoralChoiceEx or a reset changes the string.
const char* dialogMoralWatermark(int column) {
    const std::string& name = s_watermark[column ? 1 : 0];
    if (!name.empty()) return name.c_str();
    return column ? kLoyalistWatermark : kResistanceWatermark;
}

void dialogSetHooks(const DialogHooks& hooks) { s_hooks = hooks; }
const DialogHooks& dialogHooks() { return s_hooks; }

void dialogQueueResetState();

// Empties the queue without running button callbacks, though freeData still runs for each record.
// The serial counter carries on from its last value.
void dialogResetForTests() {
    while (!s_queue.empty()) {
        Dialog* d = s_queue.back();
        s_queue.pop_back();
        freeDialog(d);
    }
    dialogDestroyEntry();
    dialogFreeInitialEntryText();
    s_namePromptPending = false;
    s_answeringTimeout = false;
    s_watermark[0].clear();
    s_watermark[1].clear();
    s_hooks = {};
    dialogQueueResetState();
}
