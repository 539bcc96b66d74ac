// The player's own files beside the program (critters and villain groups): read and written as
// disk paths, never through the data folders, and written whole through a temporary file
// renamed over the old one, so a crash leaves the old file or the new one.
#pragma once

#include <string>

#include "file/parsetable.h"

// The file's bytes (at most 64 MiB); false when it cannot be read.
bool playerFileReadWhole(const char* path, std::string* text);

// Reads the record from the file's text (unknown keywords reported and skipped) and fills its
// current-file and time-stamp rows with the path and the file's modification time. False when
// the file cannot be read or does not parse; what was read stays in rec for the caller to free.
bool playerFileRead(const char* path, const ParseTableRow* table, void* rec);
// The record's text in place of the file; false (the old file kept) when it could not be written.
bool playerFileWrite(const char* path, const ParseTableRow* table, const void* rec);

// Makes a player folder, adds it to the folder cache at location (above the data folders),
// takes the changes waiting and, outside shared memory, calls changed for every change of a
// file matching pattern ("*.critter").
void playerFolderWatch(const char* folder, int location, const char* pattern, void (*changed)(const char*, int));
