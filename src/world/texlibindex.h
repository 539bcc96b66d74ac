// The texture-library index: the lower-case base names of the ".texture" files under
// "texture_library" (entries whose names begin with '_' left out), which gives a duplicated
// vis-tray def the minimap picture of its name.
#pragma once

struct GroupDef;

inline constexpr int kTexLibraryIndexSlots = 1000;

// Builds the index from the data folders and, when the file system reports changes, follows
// "texture_library/*.texture" files as they come and go.
void texLibraryIndexInit();
// One name (a path or a base name, with or without its extension).
void texLibraryIndexAdd(const char* name);
void texLibraryIndexRemove(const char* name);
// Whether a base name is listed (any case); the index is built on first use.
bool texLibraryIndexHas(const char* name);
// The change watcher's step for one path.
void texLibraryIndexFileChanged(const char* path);
// Forgets the index and its watch. For tests.
void texLibraryIndexResetForTests();

// For a duplicate dst of src: a named vis-tray src without a "MinimapTextureName" property whose
// name (without a leading '_') is in the index gives dst that property.
void groupDefAddMinimapTexture(GroupDef* dst, const GroupDef* src);
