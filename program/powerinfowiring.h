// The power information's reach into the villain definitions (costumes and NPC definitions).
#pragma once

// Installs the villain look-ups the power description rules read.
void powerInfoWiringInstall();
