// The editor tools' test ground: the editor fixture, every tool module back at its start, lines
// recorded instead of drawn, a scripted mouse and screen ray, and dialogs that answer from a
// script.
#pragma once

#include <string>
#include <vector>

#include "devtools/editgizmo.h"
#include "devtools/editlib.h"
#include "devtools/editpick.h"
#include "devtools/editselops.h"
#include "devtools/edittransform.h"
#include "editfixture.h"
#include "renderer/twedit.h"
#include "world/objlib.h"

namespace tooltest {

struct Line {
    Vec3 a, b;
    uint32_t c0, c1;
};

// Dialog callbacks take answers from the front of each queue, so a test queues them in the order
// the tool will ask. The recording vectors only grow until SetUp replaces the whole struct.
struct Script {
    std::vector<Line> lines;
    EditPointer pointer;
    std::vector<std::string> answers;     // text dialog answers in order; none: cancelled
    std::vector<std::string> prompts;
    std::vector<std::string> files;       // file dialog answers
    std::vector<int> yesNo;               // yes/no answers; none: no
    std::vector<std::string> questions;
    std::vector<std::string> alerts;
};
// Callbacks installed by the fixture capture nothing, so they reach the test's state through this
// one shared instance.
inline Script& script() {
    static Script s;
    return s;
}

// Vec3 arguments refer to the caller's arrays, so both points are copied before the call returns.
inline void recordLine(const Vec3 a, const Vec3 b, uint32_t c0, uint32_t c1, float) {
    Line l;
    copyVec3(l.a, a);
    copyVec3(l.b, b);
    l.c0 = c0;
    l.c1 = c1;
    script().lines.push_back(l);
}

// A camera at (0, 100, 0) looking straight down: screen (x, y) maps to world (x, z).
inline void downRay(float x, float y, float length, Vec3 start, Vec3 end) {
    // Screen y becomes world z. With x = 3, y = 7 and length 100 the ray runs from (3, 100, 7) to
    // (3, 0, 7).
    setVec3(start, x, 100, y);
    setVec3(end, x, 100 - length, y);
}

class ToolTest : public edittest::EditTest {
protected:
    TwEditDialogs savedDialogs;

    void SetUp() override {
        EditTest::SetUp();
        resetTools();
        script() = Script{};
        editSetLineSink(&recordLine);
        editSetScreenRay(&downRay);
        editSetPointerSource([](EditPointer* p) {
            *p = script().pointer;
            // The ray is rebuilt from x and y on every read, overwriting any ray in the script. A
            // test therefore sets only the position, and the pointer agrees with the screen ray.
            downRay(float(p->x), float(p->y), kEditPickLength, p->rayStart, p->rayEnd);
        });
        editEnvironment().yesNo = [](const char* q) {
            script().questions.emplace_back(q);
            if (script().yesNo.empty()) return 0;
            const int a = script().yesNo.front();
            script().yesNo.erase(script().yesNo.begin());
            return a;
        };
        // Taken before the scripted dialogs go in, so that TearDown can put the real ones back.
        savedDialogs = twEditDialogs();
        TwEditDialogs d;
        d.ask = [](const char* prompt, const char*, char* out, int size) {
            script().prompts.emplace_back(prompt);
            if (script().answers.empty()) return false;
            // The answer is copied before its string is erased; one longer than size - 1
            // characters is cut.
            std::snprintf(out, size_t(size), "%s", script().answers.front().c_str());
            script().answers.erase(script().answers.begin());
            return true;
        };
        // Opening and saving draw from the same queue, and neither records a prompt.
        d.openFile = d.saveFile = [](const char*, const char*, char* out, int size) {
            if (script().files.empty()) return false;
            std::snprintf(out, size_t(size), "%s", script().files.front().c_str());
            script().files.erase(script().files.begin());
            return true;
        };
        twEditSetDialogs(d);
        editSetAlertSink([](const char* text) { script().alerts.emplace_back(text); });
        // Errors raised while setting up are dropped, so a test sees only its own.
        errors.clear();
    }
    void TearDown() override {
        resetTools();
        editSetAlertSink(nullptr);
        twEditSetDialogs(savedDialogs);
        EditTest::TearDown();
    }
    // Runs at both ends of a test, so tool state neither enters from an earlier test nor leaks
    // into a later one.
    static void resetTools() {
        objectLibraryResetForTests();
        editTransformResetForTests();
        editGizmoResetForTests();
        editPickResetForTests();
        editSelOpsResetForTests();
        editLibResetForTests();
    }
    std::vector<Line>& lines() { return script().lines; }
    std::vector<std::string>& alerts() { return script().alerts; }
};

}  // namespace tooltest
