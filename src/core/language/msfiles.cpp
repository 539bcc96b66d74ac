// File access and log lines of the message stores, kept in one place so the stores reach the
// disk and the log the same way everywhere.
#include "core/language/msinternal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "core/nocase.h"
#include "core/simplebuf.h"
#include "system/strprintf.h"

namespace fs = std::filesystem;

namespace {

std::string diskPathOf(const char* path) {
    std::string out(path ? path : "");
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

}  // namespace

char* msFileAlloc(const char* path, int* length) {
    if (length) *length = 0;
    if (!path) return nullptr;
    SimpleBuf* buffer = SimpleBufOpenRead(diskPathOf(path).c_str());
    if (!buffer) return nullptr;
    auto* text = static_cast<char*>(std::malloc(buffer->size + 1));
    if (text) {
        if (buffer->size) std::memcpy(text, buffer->data, buffer->size);
        text[buffer->size] = 0;
        if (length) *length = int(buffer->size);
    }
    SimpleBufClose(buffer);
    return text;
}

bool msFileExists(const char* path) {
    std::error_code ec;
    return path && fs::is_regular_file(diskPathOf(path), ec);
}

bool msFileLocateRead(const char* path, char* buffer, size_t size) {
    if (!msFileExists(path)) return false;
    std::string disk = diskPathOf(path);
    if (disk.size() + 1 > size) return false;
    std::memcpy(buffer, disk.c_str(), disk.size() + 1);
    return true;
}

bool msFileLocateWrite(const char* path, char* buffer, size_t size) {
    std::string disk = diskPathOf(path);
    if (disk.empty() || disk.size() + 1 > size) return false;
    std::error_code ec;
    fs::path parent = fs::path(disk).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    std::memcpy(buffer, disk.c_str(), disk.size() + 1);
    return true;
}

bool msFileWriteReplacing(const char* diskPath, const void* bytes, size_t size) {
    // A name of this write's own beside the target, so two clients rebuilding the same bin
    // never write into one temporary file.
    static std::atomic<unsigned> counter{0};
    char suffix[48];
    bufPrintf(suffix, sizeof suffix, ".%08x%04x.tmp", unsigned(std::random_device{}()),
              counter.fetch_add(1) & 0xFFFFu);
    std::string temp = std::string(diskPath) + suffix;
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) return false;
    bool ok = (size == 0 || std::fwrite(bytes, 1, size, file) == size) && std::fflush(file) == 0;
    ok = std::fclose(file) == 0 && ok;
    if (ok) ok = std::rename(temp.c_str(), diskPath) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

void msScanDataFolders(const char* folder, void (*visit)(const char* path, void* user), void* user) {
    std::error_code ec;
    std::string root = diskPathOf(folder);
    fs::recursive_directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().generic_string();
        if (nocase::endsWith(name.c_str(), ".bak")) continue;
        visit(name.c_str(), user);
    }
}

bool msLogEnabled(int) { return false; }

void msLogWrite(int, const char*) {}

void msWatchFiles(const char*, void (*)(const char*, int)) {}

void msWaitForExclusiveAccess(const char*) {}
