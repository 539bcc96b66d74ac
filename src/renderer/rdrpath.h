// The render path and feature decision: once the render thread has classified the card, the main
// thread fixes the path word, the feature words, the texture units and the option bits every
// render module reads.
#pragma once

#include <cstdint>

// The graphics settings' feature masks, applied once by the decision: enabled features are the
// allowed ones (float render targets only on request) plus the enable mask, minus the disable mask.
extern uint32_t rdrFeatureEnableMask;
extern uint32_t rdrFeatureDisableMask;

// Decides the path and the features from rdr_caps and the console options (after draining the
// render queue). A card that cannot draw the game is reported, "quit" is run and the decision
// goes on with path 0.
void rdrDecideRenderPath();
// What a refused card leads to: the no-driver box, the bad-driver prompt, the "quit" command.
struct RdrBadCardActions {
    void (*noDriver)(const char* text);
    void (*badDriver)();
    void (*quit)();
};
void rdrSetBadCardActionsForTest(const RdrBadCardActions* actions);  // null: the shell's
// Whether the decision has run (the renderer is up).
bool rdrRendererUp();
// A file under "shaders/" changed: the render thread reloads it (render command 79).
void rdrShaderFileChanged(const char* relpath, int reason);
