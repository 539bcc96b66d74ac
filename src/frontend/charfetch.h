// The developer character fetch tool on the account screen: copies a character from another
// server's database into the configured character server under the typed account name, through
// two developer tools named in the machine's developer settings (no settings: no panel). The
// tools run from argument vectors, never through a shell, and every name handed to them or
// written into a character file is checked against a strict character set first.
// Main thread only.
#pragma once

#include <string>
#include <vector>

inline constexpr int kCharFetchNameMax = 20;
inline constexpr int kCharFetchSourcesMax = 256;  // lines of the source list kept
inline constexpr int kCharFetchSourceChars = 63;   // a longer line is not offered
inline constexpr size_t kCharFetchFileMax = size_t(16) << 20;  // character files read whole
inline constexpr char kCharFetchNameHint[] = "character name";
inline constexpr char kCharFetchNoSources[] = "CharacterCache/src_shards.txt not found";
inline constexpr char kCharFetchFailed[] = "Failed to Get Character.";

struct CharFetchTools {
    std::string fetchScript;  // "CharFetchScript": the fetch tool
    std::string queryTool;    // "CharQueryTool", or its "_fix" / "_future" variant
    std::string cacheRoot;    // "CharCacheFolder": the character cache
};

// The tools from the developer settings, for the working folder's tree (see charFetchTreeWord);
// false when either tool or the cache folder is not set.
bool charFetchReadTools(CharFetchTools* out, const char* workingFolder);
// The panel shows: developer access above 0 and both tools present.
bool charFetchAvailable(const CharFetchTools& tools, int accessLevel);
// "fix" when the working folder's path holds "fix", else "future" when it holds "future", else "".
const char* charFetchTreeWord(const char* workingFolder);
// "<root>/<user>/": the effective user's login name, "default" without one.
std::string charFetchUserFolder(const std::string& cacheRoot, const char* userName);
// The source list's lines (split at CR and LF, empty ones dropped); unreadable: the one
// "not found" item.
std::vector<std::string> charFetchParseSources(const std::string& text);
std::vector<std::string> charFetchLoadSources(const std::string& path);
// Names that may reach a tool or a file: letters, digits, space, '_', '-', '.', '\'' and ':',
// not empty, at most 63 bytes, not starting with '-' or '.', never "..".
bool charFetchNameAllowed(const std::string& name);
// Account names: letters, digits, '_', '-' and '.', at most 31 bytes, not starting with '-'.
bool charFetchAccountAllowed(const std::string& name);
// "%s_%s.char" with every CR and LF removed.
std::string charFetchFileName(const std::string& source, const std::string& character);
// The character file's text with the account in its "AuthName" line; false (text untouched)
// when "AuthName" or a double quote after it is missing.
bool charFetchRewriteAuth(std::string* text, const std::string& account);
// The fetch button's text and whether it is enabled.
std::string charFetchButtonText(const std::string& source, const std::string& character, const char* dbAddress,
                                const std::string& account, bool* enabled);
// ".char" files of the folder, by name.
std::vector<std::string> charFetchCachedFiles(const std::string& folder);

// Runs the fetch tool, then puts the file it wrote; answers the dialog's text.
std::string charFetchFetch(const CharFetchTools& tools, const std::string& folder, const std::string& source,
                           const std::string& character, const std::string& account, const char* dbAddress);
// Puts a character file under the account; answers the dialog's text.
std::string charFetchPut(const CharFetchTools& tools, const std::string& path, const std::string& account,
                         const char* dbAddress);

// The account screen's panel (drawn while available: developer access above 0 and both tools).
void charFetchPanel();
void charFetchResetForTests();
