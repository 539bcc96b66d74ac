// The sound instance groups' parse tables and their reading.
#include "program/sounddefs.h"

#include <cstddef>

#include "sound/sndfiles.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace {

// Reads the sound instance groups into a SoundDefs through the text parser and releases them
// again. ParseSoundDefs, with the group table nested in it, drives both, so a field added to the
// structs needs a row here to be read.
constexpr char kDefsFolder[] = "sound/defs";
constexpr char kDefsEnding[] = ".def";
constexpr char kDefsBin[] = "soundinfo.bin";

const ParseTableRow kGroupTable[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | STRUCTPARAM, offsetof(SoundInstanceGroup, name), 0, nullptr, 0},
    {"{", TOK_START, 0, 0, nullptr, 0},
    {"maxInstances", TOK_INT, offsetof(SoundInstanceGroup, maxInstances), 1, nullptr, 0},
    {"Sounds", TOK_FIXEDSTRING | INDIRECT | EARRAY, offsetof(SoundInstanceGroup, sounds), 0, nullptr, 0},
    {"}", TOK_END, 0, 0, nullptr, 0},
    {},
};

}  // namespace

const ParseTableRow ParseSoundDefs[] = {
    {"Group", TOK_EMBEDDEDSTRUCT | INDIRECT | EARRAY, offsetof(SoundDefs, groups), sizeof(SoundInstanceGroup),
     kGroupTable, 0},
    {},
};

bool progLoadSoundDefs(SoundDefs* out) {
    if (ParserLoadFiles(kDefsFolder, kDefsEnding, kDefsBin, 0, ParseSoundDefs, out, nullptr, nullptr, nullptr))
        return true;
    // Second try without a bin name, so only the text files are named; false means both attempts
    // failed.
    return ParserLoadFiles(kDefsFolder, kDefsEnding, nullptr, 0, ParseSoundDefs, out, nullptr, nullptr, nullptr);
}

void progFreeSoundDefs(SoundDefs* defs) {
    // Must come before the reset below, which would otherwise overwrite the pointers this call
    // needs.
    StructClearFields(ParseSoundDefs, defs);
    *defs = SoundDefs{};
}
