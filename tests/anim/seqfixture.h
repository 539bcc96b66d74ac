// A game folder for the sequencer data: text fixtures turned into the bins the loaders read
// (parsed with the loader's own table, processed as the data tool does, written with the
// parser's bin writer), and every sequencer table reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "anim/animlist.h"
#include "anim/animtrack.h"
#include "anim/enttype.h"
#include "anim/seqdef.h"
#include "anim/seqstate.h"
#include "core/earray.h"
#include "entity/entservices.h"
#include "file/gamefolder.h"
#include "support/errorcapture.h"
#include "system/error.h"
#include "support/textparser/databin.h"

namespace vtrtest {

class SeqData : public GameFolder {
protected:
    void SetUp() override {
        GameFolder::SetUp();
        resetAll();
    }
    void TearDown() override {
        resetAll();
        GameFolder::TearDown();
    }
    static void resetAll() {
        seqDefResetForTests();
        entTypeResetForTests();
        animListResetForTests();
        seqStateBitsResetForTests();
        animResetForTests();
        entSvcSetAnimation({});
    }

    // Parses the text files of folder ending in ending into a root of the table, runs each on
    // the root, writes "data/bin/<bin>" and restarts the file layer so that the loaders see it.
    template <class Root>
    void makeBin(const ParseTableRow* table, const char* folder, const char* ending, const char* bin,
                 void (*each)(Root*) = nullptr) {
        ASSERT_TRUE(writeDataBin<Root>(table, folder, ending, dir.file(std::string("data/bin/") + bin), each));
    }

    // The state files as "sequencers/<name>.statebits", loaded.
    void loadStateBits(const std::string& text) {
        put("data/sequencers/test.statebits", text);
        makeBin<StateBitFiles>(ParseStateBitFiles, "sequencers", ".statebits", "seqstatebits.bin");
        seqLoadStateBits();
    }

    static void preprocessAll(SequencerList* list) {
        for (int i = 0; list->sequencers && i < eaSize(&list->sequencers); ++i)
            seqPreprocessSequencer(list->sequencers[i]);
    }
    // Sequencer files as the data tool caches them, then loaded.
    void loadSequencers() {
        makeBin<SequencerList>(ParseSequencerList, "sequencers", ".txt", "sequencers.bin", &preprocessAll);
        seqLoadSequencers();
    }

    ErrorCapture errors;
};

// Fatal errors print on stderr and end the process (for death tests).
inline void fatalToStderr(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
}

}  // namespace vtrtest
