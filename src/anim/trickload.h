// Material tricks from their data: the parse tables of "tricks/*.txt" and the loader that reads
// the set from "tricks.bin" and one changed text file at a reload.
#pragma once

#include <cstddef>

struct ParseTableRow;
struct TrickLists;
struct TrickLoader;

inline constexpr const char* kTrickFolder = "tricks";
inline constexpr const char* kTrickFileEnding = ".txt";
inline constexpr const char* kTrickBinFile = "tricks.bin";

// The file's form: "Texture" and "Trick" blocks, each opened by its keyword and the record's
// name and closed by "End". The root record is a TrickLists.
extern const ParseTableRow kTrickListsTable[];
// An "AutoLOD" block (a trick's bands and a LOD-info file's).
extern const ParseTableRow kAutoLodTable[];

// Gives every texture-trick field the file did not name its default (the parser's own defaults
// cover single values only: vectors and layer scales start at 1) and puts single-value
// keywords into their vectors. Runs on every load; records read back from a bin come out the
// same.
void trickLoadFixup(TrickLists* lists);

// The start-up load: the set from "bin/tricks.bin" alone (the text files are its source and
// are not parsed); false, the lists empty, when the bin is missing or refused.
bool trickLoadAllFromData(TrickLists* lists);
// One changed text file parsed and merged into the loaded lists by record name.
bool trickReloadFromData(const char* path, TrickLists* lists);
// The two as the loader trickSetLoader takes.
const TrickLoader* trickDataLoader();

// Start-up's part: the loader, the trick load step and the staged-data trick step in the
// shell's animation services.
void trickInstall();
