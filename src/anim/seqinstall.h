// Installs the sequencer data's start-up steps in the shell's animation services.
#pragma once

void seqInstall();
