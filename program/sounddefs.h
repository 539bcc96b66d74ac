// The sound instance groups as definition files: "sound/defs/*.def", or their cached
// "soundinfo.bin". Installed as the sound host's group reader; sound applies its own rules after.
#pragma once

struct ParseTableRow;
struct SoundDefs;

extern const ParseTableRow ParseSoundDefs[];

// Fills out (empty on entry) from the cached set when there is one, else from the text files.
bool progLoadSoundDefs(SoundDefs* out);
// Frees what progLoadSoundDefs read, leaving out empty.
void progFreeSoundDefs(SoundDefs* defs);
