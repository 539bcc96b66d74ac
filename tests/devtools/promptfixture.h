// The ground of the property prompt, cubemap and texture swap tests: the editor's test ground
// with the alerts recorded, the text prompt, file chooser and colour picker answered by
// scripts, and the def messages read back field by field (the fixed part at its 32-bit
// offsets).
#pragma once

#include <cstring>
#include <deque>
#include <string>
#include <tuple>
#include <vector>

#include "devtools/editchecks.h"
#include "devtools/editprompt.h"
#include "devtools/editswap.h"
#include "devtools/tkpanel.h"
#include "editfixture.h"
#include "net/pktfield.h"
#include "renderer/twedit.h"
#include "support/settingsfolder.h"
#include "system/registry.h"

namespace prompttest {

using edittest::recorded;

// Offsets in the def's fixed part.
enum : int {
    // Each value is a byte offset into SentDef::fixed, where a field fills four bytes: kOffColour0
    // at 148 ends where kOffColour1 begins at 152. Read a field with f() when it is a float and
    // with u() when it is an integer.
    kOffLodScale = 44, kOffContent = 56, kOffState = 80, kOffEdit = 84, kOffLodFar = 96, kOffLodFarFade = 104,
    kOffSoundVolume = 132, kOffSoundRamp = 140, kOffColour0 = 148, kOffColour1 = 152, kOffFogNear = 156,
    kOffFogFar = 160, kOffFogSpeed = 168, kOffVolumeSize = 224, kOffCubeSize = 236, kOffCubeCapture = 240,
    kOffCubeBlur = 244, kOffCubeTime = 248,
};
// Index into SentDef::texts, so the order here has to stay the order in which the six strings come
// off the packet.
enum DefText { kTextType, kTextBeacon, kTextSound, kTextScript, kTextReplace0, kTextReplace1 };

struct SentSwap {
    std::string source, dest;
    int composite;
};

struct SentDef {
    std::string message;
    std::vector<int> path;
    // Sized by the editor's own constant; sent() checks that the message announces the same size
    // before relying on the offsets.
    uint8_t fixed[kEditDefFixedBytes] = {};
    std::string file, name;
    std::string texts[6];
    std::vector<SentSwap> swaps;
    // Copies the bytes out because the array has no float alignment; `at` plus 4 must stay within
    // the fixed part.
    float f(int at) const {
        float v;
        std::memcpy(&v, fixed + at, 4);
        return v;
    }
    // Puts the integer together lowest byte first, whatever the host's byte order: bytes 01 02 00
    // 00 give 0x0201.
    uint32_t u(int at) const {
        return uint32_t(fixed[at]) | uint32_t(fixed[at + 1]) << 8 | uint32_t(fixed[at + 2]) << 16 |
               uint32_t(fixed[at + 3]) << 24;
    }
};

// What the dialogs answer, and what they were asked. The queues are used up from the front, one
// entry per dialog; the other lists only grow, so a test can check both the questions and their
// order.
struct Scripted {
    std::deque<std::string> answers;   // text prompts; an answer "<cancel>" cancels
    std::vector<std::string> prompts, initials;
    std::deque<std::string> files;     // file choosers (both kinds)
    std::vector<std::string> fileStarts;
    bool colourChosen = false;
    uint8_t colour[4] = {};
    std::vector<std::string> alerts;
};
// The dialog callbacks below capture nothing, so they reach the script through this one object. It
// outlives each test, which is why SetUp assigns a fresh Scripted.
inline Scripted& scripted() {
    static Scripted s;
    return s;
}

class PromptTest : public edittest::EditTest {
protected:
    vtrtest::ScopedSettingsFolder settings;
    TwEditDialogs savedDialogs;

    void SetUp() override {
        EditTest::SetUp();
        scripted() = Scripted{};
        editSetAlertSink([](const char* text) { scripted().alerts.emplace_back(text); });
        // Saved before twEditSetDialogs replaces them, so that TearDown can put the earlier
        // dialogs back.
        savedDialogs = twEditDialogs();
        TwEditDialogs d;
        d.ask = [](const char* prompt, const char* initial, char* out, int size) {
            Scripted& s = scripted();
            s.prompts.emplace_back(prompt);
            s.initials.emplace_back(initial ? initial : "");
            // An empty queue cancels just as "<cancel>" does, so an unexpected prompt ends at once
            // instead of waiting. The marker itself is popped; otherwise it would cancel the
            // following prompts too.
            if (s.answers.empty() || s.answers.front() == "<cancel>") {
                if (!s.answers.empty()) s.answers.pop_front();
                return false;
            }
            // snprintf cuts an answer longer than the caller's buffer and still ends it with a
            // null.
            std::snprintf(out, size_t(size), "%s", s.answers.front().c_str());
            s.answers.pop_front();
            return true;
        };
        d.openFile = [](const char*, const char* folder, char* out, int size) { return nextFile(folder, out, size); };
        d.pickColour = [](uint8_t rgba[4]) {
            // Returning false before the copy leaves the caller's colour as it was, like a
            // cancelled picker.
            if (!scripted().colourChosen) return false;
            std::memcpy(rgba, scripted().colour, 4);
            return true;
        };
        twEditSetDialogs(d);
        editPromptHooks().openTexture = [](const char* start, const char*, char* out, int size) {
            return nextFile(start, out, size);
        };
    }
    void TearDown() override {
        editPromptResetForTests();
        editChecksResetForTests();
        editSwapResetForTests();
        editorUIResetForTests();
        twEditSetDialogs(savedDialogs);
        editSetAlertSink(nullptr);
        EditTest::TearDown();
    }

    // Shared by both file choosers. The start folder is noted before the queue is looked at, so a
    // chooser that ends up cancelled is recorded as well; a null start is kept as "".
    static bool nextFile(const char* start, char* out, int size) {
        Scripted& s = scripted();
        s.fileStarts.emplace_back(start ? start : "");
        if (s.files.empty()) return false;
        std::snprintf(out, size_t(size), "%s", s.files.front().c_str());
        s.files.pop_front();
        return true;
    }

    // The n-th message, read whole when it carries a def ("updatetracker", "updatedef").
    SentDef sent(size_t n) {
        // Fields must be read in exactly the order they were sent, since the packet has no names
        // to find them by. Any other message returns with only its name filled in.
        SentDef d;
        Packet* p = message(n, &d.message);
        EXPECT_NE(p, nullptr);
        if (!p) return d;
        if (d.message == "updatetracker") {
            packed(p);   // editorig
            packed(p);   // root id
            const int depth = packed(p);
            // The path is depth indices followed by depth names. The names are read and dropped
            // only to bring the cursor to the def.
            for (int i = 0; i < depth; ++i) d.path.push_back(packed(p));
            for (int i = 0; i < depth; ++i) pktGetString(p);
        } else if (d.message != "updatedef") {
            return d;
        }
        packed(p);   // file index
        packed(p);   // def id
        EXPECT_EQ(packed(p), kEditDefFixedBytes);
        // The length is in bits, hence the times 8.
        pktGetBitsArray(p, kEditDefFixedBytes * 8, d.fixed);
        d.file = pktGetString(p);
        d.name = pktGetString(p);
        for (std::string& t : d.texts) t = pktGetString(p);
        const int swaps = packed(p);
        for (int i = 0; i < swaps; ++i) {
            SentSwap s;
            s.source = pktGetString(p);
            s.dest = pktGetString(p);
            s.composite = int(pktGetBits(p, 1));
            d.swaps.push_back(s);
        }
        // A cursor at the last bit shows that this reader and the sender agree on the layout; a
        // field added on one side only fails here.
        EXPECT_EQ(bsGetCursorBitPosition(&p->stream), p->stream.bitLength) << d.message << " read whole";
        return d;
    }

    // A root group "name" whose first child is "name<childSuffix>", selected alone.
    DefTracker* selectGroup(const char* name, const char* childSuffix, uint32_t content = 0, uint32_t state = 0,
                            float x = 0) {
        GroupDef* parent = vtrtest::kitCube(name, 8);
        vtrtest::kitPlace(parent, vtrtest::kitCube(std::string(name) + childSuffix, 1), 0, 0, 0);
        vtrtest::kitFinish(parent);
        // The flags are added after kitFinish and before the root is made, on top of what the kit
        // set itself.
        parent->contentFlags |= content;
        parent->stateFlags |= state;
        DefTracker* root = vtrtest::kitRoot(parent, x, 0, 0);
        trackerOpen(root);
        editSelectTracker(root, root->id, kEditSelAdd, 0);
        return root;
    }
};

}  // namespace prompttest
