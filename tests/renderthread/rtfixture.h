// Render-thread tests without a context: the GL call table records every call (and answers
// through the backing table), the context layer is faked, and the queue runs inline.
#pragma once

#include "renderthread/rtcaps.h"
#include "renderthread/rthooks.h"
#include "renderthread/rtqueue.h"
#include "renderthread/rtstate.h"
#include "renderthread/rtwin.h"
#include "renderthread/wcw.h"
#include "renderthread/wcwinternal.h"
#include "support/glrecord/glrecord.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace rttest {

inline std::set<std::string>& extensions() {
    static std::set<std::string> names;
    return names;
}

class RecordingGl : public ::testing::Test {
protected:
    void SetUp() override {
        rtResetHooks();
        rtCapsReset();
        wcwResetAll();
        rtState() = RtState{};
        extensions().clear();
        rec_.backing.extensionSupported = [](const char* name) { return extensions().count(name) > 0; };
        rec_.backing.GenTextures = [](GLsizei n, GLuint* out) {
            static GLuint next = 1;
            for (GLsizei i = 0; i < n; ++i) out[i] = next++;
        };
        rec_.backing.GenBuffersARB = rec_.backing.GenTextures;
        rec_.backing.GenQueriesARB = rec_.backing.GenTextures;
        platGlRecordStart(&rec_);
        rdr_caps.numTexUnits = 8;
    }
    void TearDown() override {
        platGlRecordStop();
        rdrDestroyQueue();
        rtWinReset();
        rtResetHooks();
        rtCapsReset();
        wcwResetAll();
    }
    uint64_t calls(int entry) const { return rec_.count(entry); }

    PlatGlRecorder rec_;
};

}  // namespace rttest
