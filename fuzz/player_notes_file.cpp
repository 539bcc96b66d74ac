// Fuzzes the player notes file and the private logs read beside it: the input's first line is
// the handle whose log the rest after a form feed fills, the remainder before it the notes file.
// Whatever the file holds, every note loaded has a handle and a rating of 0 to 5, its history
// lines stay within 1000 characters, and the file written from the notes reads back to the same
// notes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzzutil.h"
#include "social/playernotes.h"
#include "social/socialhooks.h"

namespace {

std::string g_folder;

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    g_folder = fuzz::tempPath("vtr-fuzz-notes").string();
    std::filesystem::create_directories(g_folder);
    SocialAccountHooks a;
    a.folder = [](char* out, int size) {
        std::snprintf(out, size_t(size), "%s", g_folder.c_str());
        return true;
    };
    socialSetAccountHooks(a);
}

bool same(const PlayerNote* a, const PlayerNote* b) {
    return a->globalName == b->globalName && a->rating == b->rating && a->localNames == b->localNames &&
           a->description == b->description;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const size_t feed = text.find('\f');
    const std::string notes = text.substr(0, feed);
    const std::string log = feed == std::string::npos ? "" : text.substr(feed + 1);
    std::vector<PlayerNote*> parsed;
    playerNotesParse(notes.c_str(), &parsed);
    if (!parsed.empty() && !log.empty()) {
        const std::string path = privateChatLogPath(parsed[0]->globalName.c_str());
        if (!path.empty()) std::ofstream(path, std::ios::binary) << log;
    }
    std::ofstream(playerNotesPath(), std::ios::binary) << notes;
    playerNotesResetForTests();
    playerNotesLoad();
    for (const PlayerNote* n : parsed) {
        const PlayerNote* loaded = playerNoteFind(n->globalName.c_str());
        fuzz::check(loaded != nullptr);
        fuzz::check(!loaded->globalName.empty());
        fuzz::check(loaded->rating >= 0 && loaded->rating <= kPlayerNoteStars);
        for (const std::string& h : loaded->history) fuzz::check(h.size() <= size_t(kPrivateLogLineMax) + 1);
    }
    // What a save writes reads back to the same notes.
    for (const PlayerNote* n : parsed) {
        std::vector<PlayerNote*> again;
        playerNotesParse(playerNoteLine(*n).c_str(), &again);
        fuzz::check(again.size() == 1 && same(again[0], n));
        for (PlayerNote* a : again) delete a;
    }
    for (PlayerNote* n : parsed) delete n;
    for (const auto& e : std::filesystem::directory_iterator(g_folder)) std::filesystem::remove_all(e.path());
    playerNotesResetForTests();
    return 0;
}
