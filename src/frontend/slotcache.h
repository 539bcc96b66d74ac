// The character slot cache: where the player has put each character on the character select,
// per account, server and character name, kept in "playerslot.txt" of the account's folder.
// Main thread only.
#pragma once

#include <string>
#include <vector>

inline constexpr int kSlotCacheMaxSlot = 48;  // four pages of twelve
inline constexpr int kSlotCacheLineChars = 1000;
inline constexpr char kSlotCacheFileName[] = "playerslot.txt";

struct SlotCacheEntry {
    std::string account;
    std::string server;  // the server's display name
    std::string character;
    int slot = 0;
};

// The character list as the cache sees it: the record names in list order ("EMPTY", any
// case, is a free slot).
struct SlotRoster {
    std::vector<std::string> names;
    bool filled(int i) const;
    int indexOf(const std::string& name) const;  // -1: not in the list
};

bool slotNameIsEmpty(const std::string& name);

class SlotCache {
public:
    // Whose entries the operations below are about.
    std::string account, server;
    SlotRoster roster;

    std::vector<SlotCacheEntry>& entries() { return entries_; }
    const std::vector<SlotCacheEntry>& entries() const { return entries_; }

    // Ignores a free slot's name and a name no line could carry (a control character).
    void add(const std::string& account, const std::string& server, const std::string& character, int slot);
    const SlotCacheEntry* find(const std::string& character) const;  // of the current account and server
    int firstFreeSlot() const;
    // The file's text: every usable line added, in order (the array is emptied first).
    void readText(const std::string& text);
    // Drops stale entries, places new characters, renumbers; answers the list index the
    // smallest slot selects (-1: none).
    int settle();
    // The text a save writes; drops the current account's stale entries as it goes.
    std::string writeText();
    // The list index shown at display slot j, or -1.
    int displayIndex(int j);
    void drop(int a, int b, const std::string& dragged);
    void remove(const std::string& character);

private:
    bool current(const SlotCacheEntry& e) const { return e.account == account && e.server == server; }
    std::vector<SlotCacheEntry> entries_;
};

// ---- The front end's one cache, over the character-server list

SlotCache& slotCache();
// The folder of the current account's own files: "<settings>/accounts/<name>", the name lower
// case. False (buffer "") when there is no settings folder or the name is no safe folder name.
bool exeDirFilePath(char* buffer, int size);
// Whether a name can stand as one folder of a path: not empty, no "/", "\", NUL or control
// character, no leading dot.
bool accountFolderNameOk(const char* name);
// The file's path; "" when there is no account folder.
std::string slotCacheFilePath();
// When the list arrives: reads the file, settles, selects, saves. Nothing without a server name.
void playerSlotFileLoad();
// The character select's first frame: the same, unless the list's arrival has just done it.
void playerSlotFileLoadUnlessFresh();
void playerSlotFileSave();
// The list record at display slot j, or -1.
int slotCacheDisplayIndex(int j);
// The list records at display slots 0 .. count-1, the context taken once.
std::vector<int> slotCacheDisplayIndices(int count);
void slotCacheDrop(int a, int b, const char* dragged);
void slotCacheRemove(const char* character);
void slotCacheResetForTests();
