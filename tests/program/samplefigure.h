// The sample folder's figure for a test's player: its sequencer, entity type and skeleton copied
// into the test's game folder, and the animation data loaded from there before any entity holds
// a type.
#pragma once

#include <filesystem>
#include <string>

#include "anim/enttype.h"
#include "app/services.h"
#include "support/testutil.h"

namespace clienttest {

inline void copySampleFigure(vtrtest::TempDir& game) {
    namespace fs = std::filesystem;
    const fs::path run = fs::path(VTR_SOURCE_DIR) / "run/data";
    for (const char* file : {"bin/sequencers.bin", "bin/ent_types.bin", "player_library/animations/VERAVIRI/SKEL.anim",
                             "player_library/animations/VERAVIRI/STAND.anim"}) {
        fs::create_directories(fs::path(game.file(std::string("data/") + file)).parent_path());
        fs::copy_file(run / file, game.file(std::string("data/") + file), fs::copy_options::overwrite_existing);
    }
}

// The state bits, graphics trees, entity types and sequencers, as the loading stage reads them.
inline void loadFigureAnimation() {
    svcAnimation().loadStateBits();
    svcAnimation().loadGraphicsTrees();
    entTypeLoadAll();
    svcAnimation().loadSequencers();
}

}  // namespace clienttest
