// Pig archive writer: a new ".pigg" from files held in memory, in the name order that the hog
// writer shares, and the choices of which entries to pack and which carry header data.
#pragma once

#include <cstdint>

#include "file/pig.h"

// Archive kinds of pigWriteArchiveOfType.
inline constexpr int kPigArchiveTypePig = 2;
inline constexpr int kPigArchiveTypeHog = 10;

// Sorts the entries in place, prepares each (pigPrepareEntry: digest, packing) and writes the
// archive; 1 when all of it was written. The archive is written beside path and renamed over
// it once complete and on the disk, so a failed write leaves any old archive as it was. The
// entries' data buffers stay with the caller (preparing may have replaced them).
int pigWriteArchive(NewPigEntry* entries, int count, const char* path);
// kPigArchiveTypePig: pigWriteArchive; kPigArchiveTypeHog: a new hog archive of the entries;
// any other type writes nothing and gives 0.
int pigWriteArchiveOfType(int type, NewPigEntry* entries, int count, const char* path);

// The order of entries in both writers: bytes compared with 'a'..'z' folded to upper case (so
// '_' sorts after the letters); a name sorts before every longer name it begins.
int pigEntryCompareNames(const NewPigEntry* a, const NewPigEntry* b);
uint8_t pigCharToUpper(uint8_t c);

// 1 when the entry is empty or its packed bytes are more than kPigPackWorthwhileRatio of it.
int pigEntryNotWorthPacking(const NewPigEntry* entry);
// Kinds that are packed already (sound banks, archives, Ogg): ".fsb", ".fev", ".hogg", ".hog",
// ".ogg", without case and with the dot; null gives false.
bool pigExtensionNeverPacked(const char* extension);
// pigExtensionNeverPacked of the text from the last '.' of the entry's name.
bool pigEntryNeverPacked(const NewPigEntry* entry);
// Kinds whose start is kept as header data: ".anm", ".geo", ".geolm", ".lgeo", ".bgeo",
// ".texture", ".wtex", ".anim", ".lm2", ".dcache", without case; null gives false.
bool pigExtensionHasHeaderData(const char* extension);
