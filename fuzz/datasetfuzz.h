// For fuzz programs over the readers of data sets and other game files: a scratch game folder
// of the run's own whose "data" folder holds what the input makes, entered (the working folder
// and the file layer started afresh in it) only while one input runs, so that libFuzzer reads
// and writes its own files where it was started.
#pragma once

#include "fuzzutil.h"
#include "file/file.h"
#include "textparser/parserbin.h"
#include "textparser/parserread.h"
#include "textparser/structops.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fuzz {

class ScratchGame {
public:
    explicit ScratchGame(const char* name) {
        std::string tmpl = "/tmp/vtr-fuzz-" + std::string(name) + "-XXXXXX";
        check(mkdtemp(tmpl.data()) != nullptr);
        folder_ = tmpl;
        std::filesystem::create_directories(folder_ + "/data");
        static std::vector<std::string> made;
        made.push_back(folder_);
        static const bool cleanup = (std::atexit([] {
                                         std::error_code ignored;
                                         for (const std::string& f : made) std::filesystem::remove_all(f, ignored);
                                     }),
                                     true);
        (void)cleanup;
    }
    // A file below "data" ("bin/x.bin"), replacing what was there.
    void put(const std::string& relative, const void* data, size_t size) const {
        const std::filesystem::path path = dataPath(relative);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(static_cast<const char*>(data), std::streamsize(size));
    }
    void remove(const std::string& relative) const {
        std::error_code ignored;
        std::filesystem::remove(dataPath(relative), ignored);
    }
    // The disk path as the file layer takes one ("//" makes it absolute there).
    std::string diskPath(const std::string& relative) const { return "/" + dataPath(relative); }

    // While one exists the folder is the working folder and the file layer's game folder.
    class Visit {
    public:
        explicit Visit(const ScratchGame& game) : saved_(std::filesystem::current_path()) {
            std::filesystem::current_path(game.folder_);
            fileResetForTests();
            fileDataDirInit();
        }
        ~Visit() {
            fileResetForTests();
            std::filesystem::current_path(saved_);
        }
        Visit(const Visit&) = delete;
        Visit& operator=(const Visit&) = delete;

    private:
        std::filesystem::path saved_;
    };

private:
    std::string dataPath(const std::string& relative) const { return folder_ + "/data/" + relative; }
    std::string folder_;
};

// Puts the bin file "bin/<bin>" of a data set from the input. First byte even: the rest is the
// whole file, header and all. Odd: the rest is a text of the set's definitions, read into a
// record of the set's table and written as its bin, so that every input reaches the set's own
// reading and what follows it. rootSize is the size of the table's root record. Runs inside a
// Visit; the set is then read inside a Visit of its own, whose file layer finds the new file.
inline void putDataSetBin(const ScratchGame& game, const char* bin, const ParseTableRow* table, size_t rootSize,
                          const uint8_t* data, size_t size) {
    const std::string relative = std::string("bin/") + bin;
    if (size == 0 || !(data[0] & 1)) {
        game.put(relative, size ? data + 1 : data, size ? size - 1 : 0);
        return;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<unsigned char> root(rootSize, 0);
    StructInitFields(rootSize, root.data(), table);
    ParserReadText(text.c_str(), table, root.data());
    ParserWriteBinaryFile(nullptr, game.diskPath(relative).c_str(), table, root.data(), nullptr, 0);
    StructClearFields(table, root.data());
}

}  // namespace fuzz
