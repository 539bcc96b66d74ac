// Text definitions turned into the binary cache a loader reads, as the data tool makes it: the
// text files of a folder with an ending, parsed with the loader's own table into a root, each
// step run on it, written with the parser's bin writer to a disk path. The file layer is
// restarted around it, so that the parse and the loader after it see the files as they are.
#pragma once

#include <filesystem>
#include <string>

#include "file/file.h"
#include "textparser/parserbin.h"
#include "textparser/parserload.h"
#include "textparser/structops.h"

namespace vtrtest {

template <class Root>
bool writeDataBin(const ParseTableRow* table, const char* folder, const char* ending, const std::string& binPath,
                  void (*each)(Root*) = nullptr) {
    fileResetForTests();
    fileDataDirInit();
    Root root;
    StructInitFields(sizeof root, &root, table);
    ParserLoadFiles(folder, ending, nullptr, PARSER_OPTIONALFILES, table, &root, nullptr, nullptr, nullptr);
    if (each) each(&root);
    std::filesystem::create_directories(std::filesystem::path(binPath).parent_path());
    const bool ok = ParserWriteBinaryFile(nullptr, ("/" + binPath).c_str(), table, &root, nullptr, 0);
    StructClearFields(table, &root);
    fileResetForTests();
    fileDataDirInit();
    return ok;
}

}  // namespace vtrtest
