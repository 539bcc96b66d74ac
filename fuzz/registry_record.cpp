// Fuzzes settings values turned into records by the registry reader: any bytes as the user's
// settings file, read into a record of integer, text and decimal fields through the text
// parser's conversions, fill the record within its fields and leave its texts terminated.
#include "file/parsetable.h"
#include "file/regreader.h"
#include "fuzzutil.h"
#include "platform/settingsstore.h"
#include "system/error.h"

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

enum : uint32_t { kInt = 1, kText = 2, kDecimal = 3 };

// guard sits right after path, so a text copy that runs past path's 64 bytes lands on it first.
struct Record {
    int volume;
    char name[16];
    float scale;
    char path[64];
    int guard;   // never named by a row: must stay as it was
};

// Refuses text with no leading number or a value outside 32 bits, leaving the field as it was.
// Characters after the digits are ignored, so "12abc" stores 12.
bool intFromText(const ParseTableRow* table, int row, void* s, int, const char* text) {
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so an old error would make a good number
    // look refused.
    errno = 0;
    long v = std::strtol(text, &end, 10);
    if (end == text || errno || v < INT32_MIN || v > INT32_MAX) return false;
    *reinterpret_cast<int*>(static_cast<char*>(s) + table[row].offset) = int(v);
    return true;
}

bool textFromText(const ParseTableRow* table, int row, void* s, int, const char* text) {
    // The row's param carries the field's size, so a 20-character value for name keeps its first
    // 15 characters and a NUL.
    std::snprintf(static_cast<char*>(s) + table[row].offset, std::size_t(table[row].param), "%s", text);
    return true;
}

// Never refuses: strtof gives 0 for text that holds no number.
bool decimalFromText(const ParseTableRow* table, int row, void* s, int, const char* text) {
    *reinterpret_cast<float*>(static_cast<char*>(s) + table[row].offset) = std::strtof(text, nullptr);
    return true;
}

constexpr TokenTextOps kIntOps = {nullptr, intFromText};
constexpr TokenTextOps kTextOps = {nullptr, textFromText};
constexpr TokenTextOps kDecimalOps = {nullptr, decimalFromText};

// The kinds start at 1, so the type 0 of the table's closing row gets no conversions.
const TokenTextOps* lookup(TokenHandlerFamily, int type) {
    return type == kInt ? &kIntOps : type == kText ? &kTextOps : type == kDecimal ? &kDecimalOps : nullptr;
}

const ParseTableRow kTable[] = {
    {"Volume", kInt, offsetof(Record, volume), 0, nullptr, 0},
    {"Name", kText, offsetof(Record, name), sizeof(Record::name), nullptr, 0},
    {"Scale", kDecimal, offsetof(Record, scale), 0, nullptr, 0},
    {"Path", kText, offsetof(Record, path), sizeof(Record::path), nullptr, 0},
    {nullptr, 0, 0, 0, nullptr, 0},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once per process; later inputs reuse the folder and the installed callbacks.
    static const std::string folder = [] {
        std::filesystem::path p = fuzz::tempPath("vtr_fuzz_registry_record");
        std::filesystem::create_directories(p / "game");
        errorSetCallback(fuzz::quiet);
        settingsSetReportCallback(fuzz::quiet);
        parseTableSetTextOps(lookup);
        return p.string();
    }();
    settingsSetFolders(folder.c_str(), (folder + "/game").c_str());
    std::string file = settingsFilePath(SettingsRoot::CurrentUser);
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    // Closing flushes the buffered bytes, so the whole input is in the file before the settings
    // are read.
    std::fclose(f);
    settingsSetFolders(folder.c_str(), (folder + "/game").c_str());   // read afresh

    Record record{};
    // A nonzero pattern, so that a stray zero written over guard shows as well.
    record.guard = 0x5EED;
    ParserReadRegistry("Fuzz", kTable, &record);
    fuzz::check(record.guard == 0x5EED);
    // The search is bounded by each field's size, so a missing terminator is found without reading
    // past the field. A text that no setting fills passes as empty, because the record starts
    // zeroed.
    fuzz::check(std::memchr(record.name, '\0', sizeof record.name) && std::memchr(record.path, '\0', sizeof record.path));
    return 0;
}
