// Fuzzes the text tokenizer with any text, read as a string or as a file of a scratch game
// folder whose other files it may include (nested, self-including, excluded, unreadable).
//
// The first byte picks the reading: bit 0 line-aware, bit 1 parentheses split into parts, bit 2
// the text as a file, bit 3 defines substituted. Every token is a terminated text, peeking twice
// gives the same token, and reading ends within a bound set by the input's size.
#include "core/staticdefine.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "fuzzutil.h"
#include "system/error.h"
#include "textparser/tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

std::filesystem::path g_folder;

void removeFolder() {
    std::error_code ec;
    std::filesystem::remove_all(g_folder, ec);
}

void put(const std::string& name, const std::string& bytes) {
    std::ofstream(g_folder / "data" / name, std::ios::binary) << bytes;
}

// The scratch data folder, made once.
void setUpFolder() {
    if (!g_folder.empty()) return;
    g_folder = std::filesystem::temp_directory_path() /
               ("vtr-fuzz-tokenizer-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(g_folder / "data" / "d_dev");
    std::atexit(removeFolder);
    put("inc.txt", "Inner \"quoted text\" <<multi\nline>> <&esc\\naped&> # note\nLast");
    put("nest.txt", "include inc.txt\nAfter");
    put("loop.txt", "L\ninclude loop.txt\n");
    put("bom.txt", "\xEF\xBB\xBFinclude nest.txt\nB");
    put("u16.txt", std::string("\xFF\xFEx\0", 4));
    put("empty.txt", "");
    put("d_dev/hidden.txt", "never read");
    // Looked up on disk, without a tree: the working directory, where libFuzzer keeps its corpus,
    // is the first data folder, and the scratch folder is added above it.
    FolderCacheSetMode(kPigModeFileSystem);
    fileAddDataDir(("/" + (g_folder / "data").string()).c_str());
}

const char* lookup(const void*, const char* name) {
    if (std::strcmp(name, "Ovanu") == 0) return "12";
    if (std::strcmp(name, "Empty") == 0) return "";
    if (std::strcmp(name, "Paren") == 0) return "f(x)";
    return nullptr;
}

const StaticDefine kDefines[] = {staticDefineIntRows(), staticDefineInt("flagOne", 1),
                                 staticDefineInt("flagTwo", 2), staticDefineEnd()};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    errorSetCallback(fuzz::quiet);
    fuzz::quietConsole();
    if (size < 1 || size > (1u << 18)) return 0;
    setUpFolder();
    const uint8_t mode = data[0];
    const bool lineAware = mode & 1, parts = mode & 2, asFile = mode & 4, defines = mode & 8;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    Tokenizer* t = nullptr;
    if (asFile) {
        put("input.txt", text);
        t = tokenizerCreateFile("input.txt", true);
    } else {
        t = TokenizerCreateString(text.data(), static_cast<int>(text.size()));
    }
    if (!t) return 0;
    if (defines) {
        tokenizerSetDefineContext(t, lookup, nullptr);
        tokenizerSetStaticDefines(t, kDefines);
    }

    // Every step consumes input or a line break; includes add at most a few hundred tokens each.
    const size_t bound = 4 * size + 100000;
    size_t steps = 0;
    for (;; ++steps) {
        fuzz::check(steps < bound);
        const char* peeked = tokenizerPeek(t, !lineAware);
        std::string copy = peeked ? peeked : "";
        fuzz::check(tokenizerPeek(t, !lineAware) == peeked);
        const char* got;
        if (parts) {
            int n = -1;
            got = tokenizerGetPart(t, &n);
            fuzz::check(!got || (n >= 0 && std::strlen(got) >= size_t(n)));
        } else {
            got = tokenizerGet(t, !lineAware);
            fuzz::check(!got || copy == got);
        }
        if (!got) break;
        fuzz::check(std::strlen(tokenizerLocation(t)) < size_t(kTokenizerLocationSize));
    }
    fuzz::check(tokenizerPeek(t, true) == nullptr);
    tokenizerDestroy(t);
    return 0;
}
