// Player files as disk files, read whole and replaced whole.
#include "costume/playerfile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/estring.h"
#include "core/sharedmem.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "file/fileops.h"
#include "platform/fileio.h"
#include "platform/fs.h"
#include "textparser/parserread.h"
#include "textparser/parserwrite.h"
#include "textparser/tokenstore.h"

namespace {

// A player file larger than this is not one of ours.
constexpr int64_t kPlayerFileMax = 64 << 20;

// On failure the text may already be resized or partly filled, so callers must go by the answer
// and not by the contents.
bool readWholeFile(const char* path, std::string* text) {
    int64_t size = 0;
    const int fd = fioOpenRead(path, FioHint::Sequential, &size);
    if (fd < 0) return false;
    // Checked before the resize, so an oversized file costs no memory; exactly 67,108,864 bytes
    // still passes.
    bool ok = size >= 0 && size <= kPlayerFileMax;
    if (ok) {
        text->resize(size_t(size));
        // An empty file succeeds without a read, and a read shorter than the reported size counts
        // as a failure.
        ok = size == 0 || fioRead(fd, text->data(), size_t(size)) == size;
    }
    fioClose(fd);
    return ok;
}

}  // namespace

bool playerFileReadWhole(const char* path, std::string* text) { return path && readWholeFile(path, text); }

bool playerFileRead(const char* path, const ParseTableRow* table, void* rec) {
    std::string text;
    // An empty file is refused here, though playerFileReadWhole accepts it.
    if (!path || !readWholeFile(path, &text) || text.empty()) return false;
    if (!ParserReadText(text.c_str(), table, rec)) return false;
    FsInfo info{};
    const int32_t when = fsStat(path, &info) ? int32_t(info.modifyTime) : 0;
    // The rows are found by token type, so this works for any record table, and a table without
    // such rows is left alone. It runs after the parse, so the path and time replace whatever the
    // text put there.
    for (int row = 0; table[row].name; ++row) {
        const int type = tokenTypeOf(table[row].type);
        if (type == TOK_CURRENTFILE_X) tokenStoreSetString(row, table, rec, 0, path, nullptr, nullptr);
        else if (type == TOK_TIMESTAMP) tokenStoreSetInt(row, table, rec, 0, when);
    }
    return true;
}

void playerFolderWatch(const char* folder, int location, const char* pattern, void (*changed)(const char*, int)) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    FolderCacheAddFolder(location, fileFolderCache(), (std::string(folder) + "/").c_str());
    FolderCacheProcessChanges();
    // With shared memory on, the folder is in the cache by now but no change callback is
    // registered.
    if (sharedMemoryGetMode() == kSharedMemoryOn) return;
    FolderCacheSetCallback(kFolderCacheReasonUpdated | kFolderCacheReasonDeleted, pattern, changed);
}

bool playerFileWrite(const char* path, const ParseTableRow* table, const void* rec) {
    if (!path || !*path) return false;
    char* text = nullptr;
    ParserWriteTextString(&text, table, rec);
    // A record that yields no text is written as an empty file, which playerFileRead would later
    // refuse.
    const bool ok = fileWriteReplacing(path, text ? text : "", text ? estrLength(&text) : 0);
    estrDestroy(&text);
    return ok;
}
