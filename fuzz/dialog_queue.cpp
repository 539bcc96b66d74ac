// Fuzzes the dialog queue with scripts of what servers and players send it: dialogs of any
// text, kind, flags and timer queued through the map link's table, answers by the console and
// by text, clears, removals and time steps, with callbacks that queue, remove and clear from
// inside their answers; and the name rules over any typed text. No more answers run than
// dialogs were queued (each is answered at most once), and the name rules' result is clean and
// stays the same when cleaned again.
#include "fuzzutil.h"

#include "protocol/mapservices.h"
#include "ui/uimenu.h"
#include "widgets/uidialog.h"

#include <string>

namespace {

int g_queued = 0;
int g_answered = 0;
const uint8_t* g_script = nullptr;
size_t g_scriptSize = 0;
size_t g_at = 0;

uint8_t next() { return g_at < g_scriptSize ? g_script[g_at++] : 0; }

void queueMap(const MapDialog& d) {
    const size_t before = dialogQueueList().size();
    commMapServices().dialogQueue(&d);
    if (dialogQueueList().size() > before) ++g_queued;
}

void count() { fuzz::check(++g_answered <= g_queued); }
void plainYes() { count(); }
void plainNo() { count(); }
void queueFromAnswer() {
    count();
    MapDialog d{kMapDialogYesNo, "from an answer", nullptr, &plainYes, 0};
    d.onNo = &plainNo;
    queueMap(d);
}
void clearFromAnswer() {
    count();
    dialogClearQueue(next() & 1);
}

using Plain = void (*)();
const Plain kCallbacks[] = {&plainYes, &plainNo, &queueFromAnswer, &clearFromAnswer, nullptr};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    static const bool installed = [] {
        dialogsInstall();
        return true;
    }();
    (void)installed;
    dialogResetForTests();
    g_queued = g_answered = 0;
    g_script = data;
    g_scriptSize = size;
    g_at = 0;
    if (data[0] & 1) menuSetGame();
    else menuSetLogin();
    while (g_at < g_scriptSize) {
        const uint8_t op = next();
        switch (op % 7) {
            case 0:
            case 1: {
                const uint8_t length = next() % 48;
                std::string text;
                for (int i = 0; i < length && g_at < g_scriptSize; ++i) text += char(next());
                MapDialog d{int(next() % 11), text.c_str(), next() & 1 ? "Veraviri" : nullptr,
                            kCallbacks[next() % 5], int(next() & 0x0f)};
                d.onNo = kCallbacks[next() % 5];
                d.onTimeout = next() & 1 ? kCallbacks[next() % 5] : nullptr;
                d.timerSeconds = float(next() % 8);
                queueMap(d);
                break;
            }
            case 2: dialogAnswerYesNo(next() & 1); break;
            case 3: dialogAnswerByText(next() & 1 ? "Veraviri" : "YesString"); break;
            case 4: dialogClearQueue(next() & 1); break;
            case 5: dialogAdvanceTimers(float(next() % 4)); break;
            default: {
                const uint8_t length = next() % 64;
                std::string typed;
                for (int i = 0; i < length && g_at < g_scriptSize; ++i) typed += char(next());
                const bool allowAt = next() & 1;
                const std::string clean = dialogCleanName(typed.c_str(), allowAt);
                fuzz::check(clean.find("  ") == std::string::npos);
                fuzz::check(dialogCleanName(clean.c_str(), allowAt) == clean);
                fuzz::check(clean.size() <= typed.size());
                break;
            }
        }
    }
    dialogResetForTests();
    return 0;
}
