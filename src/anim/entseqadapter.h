// The sequencer as the entity code drives it: installs the entity's sequencer table over the
// instances, keeping one EntSeqData (with its views of the entity type and the moves) beside
// each instance made through it, and the sequencer swap that frees the replaced instance.
#pragma once

struct SeqInst;

// Installs the entity's sequencer table and its sequencer swap.
void entSeqAdapterInstall();
// The instances made through the table, freed with their records. For tests.
void entSeqAdapterResetForTests();
