// The editor's search: pieces of the map found by name, property or unique id, listed in a
// results window whose picks walk the editor down to them; and "search_visible", which lists or
// tabulates the models and textures of what is drawn or of the whole world.
#pragma once

#include <string>
#include <vector>

struct DefTracker;
struct Model;
struct TexBind;

inline constexpr int kEditSearchTextMax = 256;
inline constexpr int kEditSearchResultTextMax = 64;
inline constexpr int kEditSearchPathMax = 100;  // entries, the closing -1 among them
inline constexpr int kVisModelChunk = 1024;
inline constexpr int kVisModelNameSlots = 2048;
inline constexpr const char* kSearchTabulationFile = "search_tabulation.csv";

enum EditSearchCriterion { kSearchObjectNames = 0, kSearchPropertyNames = 1, kSearchPropertyValues = 2, kSearchUids = 3 };
enum EditSearchScope { kSearchEverywhere = 0, kSearchSelection = 1, kSearchLibrary = 2 };

struct EditSearchSettings {
    int criterion;
    int scope;
    int partial;
    char text[kEditSearchTextMax + 1];
};
EditSearchSettings& editSearchSettings();

struct EditSearchResult {
    std::string text;      // at most 64 characters
    std::vector<int> path;  // root index (or library index), child indexes, then -1
    bool library;
};
const std::vector<EditSearchResult>& editSearchResultList();

// "search": the window "Search".
void editSearchOpen();
// "Search" runs the search and opens the results; "Done" closes the search window.
void editSearchRun(const char* button);
// The results list's pick of result n (0-based).
void editSearchPicked(int index);
// The results window's title, and the window handles (0 when closed).
const char* editSearchResultsTitle();
int editSearchWindow();
int editSearchResultsWindow();

// "search_visible": the frame step while the mode is not 0 (modes 1-3 span two frames, 4 and 5
// one); the mode returns to 0 after reporting.
void editSearchResults();
int& editSearchVisibleMode();
// The drawing's visible-object callback of modes 1-3, installed into the world walk for the first
// frame of a run: the piece drawn (with its path from the world root; none inside a closed group,
// which mode 1 cannot list), its triangles, its model and the texture bindings it is drawn with.
void editSearchVisibleObject(DefTracker* tracker, int triangles, Model* model, TexBind* const* binds, int bindCount);
bool editSearchVisibleCollecting();

// The tabulation of the last run, as written to the file; where the file goes (a folder; none:
// the per-user state folder).
const std::string& editSearchTabulation();
void editSearchSetTabulationFolder(const char* folder);

void editSearchResetForTests();
