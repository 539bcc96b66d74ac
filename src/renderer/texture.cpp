// Texture records: names and the file texture name table.
#include "renderer/texture.h"

#include "core/stashtable.h"

#include <cstdlib>
#include <cstring>

namespace {

StashTable g_names = nullptr;

// Only adding creates the table; lookup and reset test g_names themselves, so neither builds one.
StashTable names() {
    if (!g_names) g_names = stashTableCreateWithStringKeys(kTexNameTableSize, kStashCreateCopyKeys, __FILE__, __LINE__);
    return g_names;
}

}  // namespace

// Clearing the record leaves a null pointer, so a second call frees nothing; the record itself
// stays the caller's.
void texDataFree(TexData* data) {
    if (!data) return;
    std::free(data->data);
    *data = TexData{};
}

uint32_t texNameNormalize(char* name) {
    const size_t length = std::strlen(name);
    // Keeps end[-4] from reading before the start of a shorter name.
    if (length < 4) return kTexTga;
    char* end = name + length;
    // Only the known extensions, compared with case, are removed: "Stone.TGA" stays as it is.
    if (end[-4] == '.') {
        const char* ext = end - 3;
        const uint32_t flags = !std::strcmp(ext, "tga") ? kTexTga
                               : !std::strcmp(ext, "jpg") ? kTexJpegFlag
                               : !std::strcmp(ext, "dds") ? kTexDds
                                                          : 0;
        // Cuts at the dot: "stone.tga" has length 9, so index 5 becomes the terminator and "stone"
        // remains.
        if (flags) end[-4] = '\0';
        return flags;
    }
    if (length >= 8 && end[-8] == '.' && !std::strcmp(end - 7, "texture")) {
        end[-8] = '\0';
        return kTexDds;
    }
    return 0;
}

const char* texNameTableAdd(const char* name, BasicTexture* texture) {
    StashTable table = names();
    // A duplicate name keeps its first texture, and the caller gets no sign of it.
    stashAddPointer(table, name, texture, false);
    const void* key = nullptr;
    stashGetKey(table, name, &key);
    return static_cast<const char*>(key);
}

BasicTexture* texNameTableFind(const char* name) {
    BasicTexture* found = nullptr;
    if (g_names && name) stashFindPointer(g_names, name, &found);
    return found;
}

void texNameTableResetForTests() {
    // The copied keys go with the table, so name pointers from texNameTableAdd must not be used
    // afterwards.
    if (g_names) stashTableDestroy(g_names);
    g_names = nullptr;
}
