// The load of one kind of effect definition file: every file of the ending under the folder,
// from its binary cache when that holds any, else from the text, after which the cache is
// written whole; under "nofx" only the one fallback file, uncached.
#pragma once

#include <cstddef>

struct ParseTableRow;

// list is a record of the list table (listSize bytes), initialised here; loaded(list) says
// whether it holds any definition. True when every file parsed.
bool fxLoadDefinitionFiles(const char* folder, const char* ending, const char* bin, const char* nofxFile,
                           const ParseTableRow* listTable, std::size_t listSize, void* list,
                           bool (*loaded)(void* list));
