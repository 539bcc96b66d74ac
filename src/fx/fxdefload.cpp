// Effect definition files with their cache.
#include "fx/fxdefload.h"

#include <string>

#include "app/cmdgamevars.h"
#include "file/file.h"
#include "system/osutil.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

// Fills a definition list from its binary cache, falling back to the text files and then rewriting
// the cache. The caller's loaded callback decides whether a parsed cache is good enough to use.
bool fxLoadDefinitionFiles(const char* folder, const char* ending, const char* bin, const char* nofxFile,
                           const ParseTableRow* listTable, std::size_t listSize, void* list,
                           bool (*loaded)(void* list)) {
    StructInitFields(listSize, list, listTable);
    if (g_gameVars.nofx)
        return ParserLoadFiles(nullptr, nofxFile, nullptr, PARSER_NOVARIANTS, listTable, list, nullptr, nullptr,
                               nullptr);
    int textLoaded = 0;
    if (ParserLoadFiles(folder, ending, bin, PARSER_QUIET, listTable, list, nullptr, &textLoaded, nullptr) &&
        loaded(list))
        return true;
    // No cache (or a bad one): the text files, then the cache is written whole.
    StructClearFields(listTable, list);
    // The failed cache read may have left the list partly filled, so it is cleared and initialised
    // again before the text is parsed into it.
    StructInitFields(listSize, list, listTable);
    const bool ok =
        ParserLoadFiles(folder, ending, nullptr, PARSER_OPTIONALFILES, listTable, list, nullptr, nullptr, nullptr);
    if (loaded(list)) {
        char disk[kFilePathSize];
        const std::string path = std::string(kParserBinFolder) + bin;
        // A path that cannot be located or created just means no cache is written; the result
        // still reports the text parse.
        if (fileLocateWrite(path.c_str(), disk, sizeof disk) && makeDirectoriesForFile(disk))
            ParserWriteBinaryFile(nullptr, path.c_str(), listTable, list, nullptr, 0);
    }
    return ok;
}
