// Fuzzes the checksum side files, which anyone may edit: "client.chksum" is read whole and
// zero-terminated, and any "<file>.checksum" is compared with the file's digest without a read
// past its text; a side file made of the right four words is always accepted.
#include "file/file.h"
#include "file/fileops.h"
#include "file/pig.h"
#include "fuzzutil.h"
#include "system/error.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

void writeFile(const std::string& path, const uint8_t* data, std::size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both files are read from the working folder: a scratch folder while the input runs (the
    // fuzzer's own paths are relative to the folder it started in).
    static const std::string folder = [] {
        std::filesystem::path p = fuzz::tempPath("vtr_fuzz_checksums");
        std::filesystem::create_directories(p);
        errorSetCallback(fuzz::quiet);
        return p.string();
    }();
    struct InFolder {
        std::filesystem::path saved = std::filesystem::current_path();
        explicit InFolder(const std::string& to) { std::filesystem::current_path(to); }
        ~InFolder() { std::filesystem::current_path(saved); }
    } inFolder(folder);
    writeFile(folder + "/client.chksum", data, size);
    int length = -1;
    char* text = fileLoadClientChecksums(&length);
    fuzz::check(text && length == int(size) && text[length] == '\0');
    std::free(text);

    static const uint8_t kContent[] = "contents of the checked file\n";
    writeFile(folder + "/checked.bin", kContent, sizeof kContent - 1);
    writeFile(folder + "/checked.bin.checksum", data, size);
    fileCheckChecksum("./checked.bin");
    // The side file as the writer makes it is accepted.
    fuzz::check(fileWriteChecksum("./checked.bin") && fileCheckChecksum("./checked.bin"));
    return 0;
}
