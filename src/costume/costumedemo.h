// What demos record and play back of an entity's look: an NPC definition, a full appearance
// with its parts, or its entity type alone.
#pragma once

// Fills the look members of the shell's demo services (start-up).
void costumeDemoInstall();
