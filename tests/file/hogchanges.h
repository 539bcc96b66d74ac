// A randomised run of changes to one hog archive: adds, updates in and out of place,
// replacements, deletes, timestamp changes and moves of files with varied names and sizes, each
// followed by a fresh open of the archive from disk that must show exactly the expected files,
// byte for byte, with no two files sharing a byte. The choices come from a source of numbers:
// a seeded generator in the test suite, the input bytes under the fuzzer.
#pragma once

#include "file/hog.h"
#include "file/pig.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vtrtest {

class HogDraw {
public:
    virtual ~HogDraw() = default;
    virtual uint32_t below(uint32_t n) = 0;   // in [0, n); n > 0
};

class HogChangeRun {
public:
    // path: a new archive, in the file layer's form; made empty here.
    // Adds grow scarcer once the archive holds maxFiles files.
    HogChangeRun(std::string path, size_t maxFiles) : path_(std::move(path)), maxFiles_(maxFiles) {
        std::remove(diskName().c_str());
        bool created = false;
        hog_ = hogFileReadOrCreate(path_.c_str(), &created);
    }
    ~HogChangeRun() {
        if (hog_) hogFileDestroy(hog_);
    }
    HogChangeRun(const HogChangeRun&) = delete;
    HogChangeRun& operator=(const HogChangeRun&) = delete;

    // One change drawn and carried out, then checked in the writer and in a fresh open; the
    // first difference found, or empty.
    std::string step(HogDraw& draw) {
        ++steps_;
        change_.clear();
        std::string wrong = change(draw);
        if (wrong.empty()) {
            int err = hogFileWaitForPendingMods(hog_);
            if (err) wrong = "the archive thread failed: " + std::to_string(err);
        }
        // Reading every file through the writer as well costs as much again: now and then.
        if (wrong.empty() && steps_ % 8 == 0) wrong = compare(hog_, "writer");
        if (wrong.empty()) wrong = checkReopened();
        return wrong.empty() ? wrong : "step " + std::to_string(steps_) + " (" + change_ + "): " + wrong;
    }

    size_t files() const { return expected_.size(); }

private:
    struct Expected {
        std::string content;
        uint32_t timestamp;
        std::string header;   // empty: none
    };

    std::string diskName() const { return path_.rfind("//", 0) == 0 ? path_.substr(1) : path_; }

    // ---- What is written ----

    static uint8_t* copyOf(const std::string& s) {
        auto* p = static_cast<uint8_t*>(std::malloc(s.size() ? s.size() : 1));
        if (!s.empty()) std::memcpy(p, s.data(), s.size());
        return p;
    }

    std::string newName(HogDraw& draw) {
        static const char* const kExtensions[] = {".txt", ".ms", ".bin", ".def", ".anm", ".wav", ""};
        // Long names fill the name list's journal sooner, so that it is rewritten often.
        std::string folder(draw.below(200), static_cast<char>('a' + draw.below(26)));
        if (!folder.empty()) folder += '/';
        char leaf[32];
        std::snprintf(leaf, sizeof leaf, "f%05d", nextName_++);
        return folder + leaf + kExtensions[draw.below(7)];
    }

    static bool hasHeaderData(const std::string& name) {
        return name.size() > 4 && name.compare(name.size() - 4, 4, ".anm") == 0;
    }

    // Text that packs well or bytes that do not; a ".anm" file starts with the length of the
    // header block that the archive keeps beside it.
    std::string newContent(HogDraw& draw, const std::string& name) {
        static const uint32_t kSizes[] = {0, 1, 60, 700, 4000, 30000};
        uint32_t band = draw.below(6);
        uint32_t size = band == 0 ? 0 : kSizes[band - 1] + draw.below(kSizes[band] - kSizes[band - 1] + 1);
        uint32_t seed = draw.below(1u << 16) * 2654435761u + 1;
        std::string s;
        s.reserve(size + 16);
        if (draw.below(2)) {
            while (s.size() < size) s += "entry line " + std::to_string(seed++ % 977) + "\n";
        } else {
            for (uint32_t x = seed; s.size() < size;) {
                x ^= x << 13, x ^= x >> 17, x ^= x << 5;
                s += static_cast<char>(x);
            }
        }
        s.resize(size);
        if (hasHeaderData(name) && size >= 4) {
            // Too short for a block: a zero word says there is none.
            uint32_t block = size < 8 ? 0 : 4 + draw.below(std::min<uint32_t>(size - 8, 60) + 1);
            for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(block >> (8 * i));
        }
        return s;
    }

    // What the archive keeps as header data of content written through a new entry.
    static std::string entryHeader(const std::string& name, const std::string& content) {
        if (!hasHeaderData(name) || content.size() < 8) return {};
        uint32_t block = 0;
        for (int i = 3; i >= 0; --i) block = block << 8 | static_cast<uint8_t>(content[i]);
        return content.substr(0, block + 4);
    }

    // An existing file, by index in the writer; -1 when there is none.
    int pick(HogDraw& draw, std::string* name) {
        if (expected_.empty()) return -1;
        auto it = expected_.begin();
        std::advance(it, draw.below(static_cast<uint32_t>(expected_.size())));
        *name = it->first;
        return hogFileFind(hog_, name->c_str());
    }

    static std::string result(const char* what, int got, int want) {
        if (got == want) return {};
        return std::string(what) + " answered " + std::to_string(got) + ", not " + std::to_string(want);
    }

    std::string change(HogDraw& draw) {
        // Weights keep the archive between a few and some hundred files.
        uint32_t addWeight = expected_.size() < maxFiles_ ? 40 : 10;
        uint32_t roll = draw.below(addWeight + 60);
        uint32_t timestamp = 1000 + draw.below(100000);
        if (roll < addWeight || expected_.empty()) {
            std::string name = newName(draw);
            std::string content = newContent(draw, name);
            if (draw.below(2)) {
                // Raw bytes, header data given by the caller.
                std::string header = draw.below(3) ? std::string() : "hd:" + name;
                change_ = "add " + name + " of " + std::to_string(content.size());
                int r = hogFileModifyAdd(hog_, name.c_str(), copyOf(content), static_cast<uint32_t>(content.size()),
                                         timestamp, header.empty() ? nullptr : reinterpret_cast<const uint8_t*>(header.data()),
                                         static_cast<uint32_t>(header.size()), 0, nullptr);
                expected_[name] = {content, timestamp, header};
                return result("the add", r, 0);
            }
            change_ = "add entry " + name + " of " + std::to_string(content.size());
            NewPigEntry entry{};
            entry.name = name.c_str();
            entry.timestamp = timestamp;
            entry.data = copyOf(content);
            entry.size = static_cast<uint32_t>(content.size());
            entry.flags = draw.below(2) ? kNewPigEntryDontPack : 0;
            int r = hogFileModifyAddEntry(&entry, hog_);
            std::free(entry.data);
            expected_[name] = {content, timestamp, entryHeader(name, content)};
            return result("the add", r, 0);
        }
        std::string name;
        int index = pick(draw, &name);
        if (index < 0) return "the writer does not find " + name;
        Expected& e = expected_[name];
        uint32_t kind = roll - addWeight;
        if (kind < 12) {
            std::string content = newContent(draw, name);
            bool inPlace = draw.below(2);
            change_ = std::string(inPlace ? "update in place " : "update ") + name + " to " + std::to_string(content.size());
            bool zipped = hogFileIsZipped(hog_, index);
            int r = hogFileModifyUpdate(hog_, index, copyOf(content), static_cast<uint32_t>(content.size()), timestamp,
                                        inPlace);
            if (inPlace && zipped) return result("the update of a packed file", r, kHogErrPackedInPlace);
            e.content = content;
            e.timestamp = timestamp;
            // In place the file keeps its EA, and so its header data.
            if (!inPlace) e.header = entryHeader(name, content);
            return result("the update", r, 0);
        }
        if (kind < 20) {
            bool renamed = draw.below(2);
            std::string to = renamed ? newName(draw) : name;
            std::string content = newContent(draw, to);
            change_ = "replace " + name + " by " + to + " of " + std::to_string(content.size());
            NewPigEntry entry{};
            entry.name = to.c_str();
            entry.timestamp = timestamp;
            entry.data = copyOf(content);
            entry.size = static_cast<uint32_t>(content.size());
            int r = hogFileModifyReplace(hog_, index, &entry);
            std::free(entry.data);
            expected_.erase(name);
            expected_[to] = {content, timestamp, entryHeader(to, content)};
            return result("the replacement", r, 0);
        }
        if (kind < 40) {
            change_ = "delete " + name;
            int r = draw.below(2) ? hogFileModifyDelete(hog_, index)
                                  : hogFileModifyUpdateNamed(hog_, name.c_str(), nullptr, 0, 0);
            expected_.erase(name);
            return result("the delete", r, 0);
        }
        if (kind < 50) {
            change_ = "timestamp of " + name;
            e.timestamp = timestamp;
            return result("the timestamp change", hogFileModifyUpdateTimestamp(hog_, index, timestamp), 0);
        }
        if (kind < 56) {
            if (e.content.empty()) return {};   // an empty file has no place to move
            uint64_t start = hogDataOffset(hog_), end = hogFileGetArchiveSize(hog_);
            uint64_t minimum = start + draw.below(static_cast<uint32_t>(std::min<uint64_t>(end - start + 200, 1u << 30)));
            change_ = "move " + name + " above " + std::to_string(minimum);
            return result("the move", hogFileModifyMove(hog_, index, minimum), 0);
        }
        // The writer starts again from the disk.
        change_ = "reopen the writer";
        hogFileDestroy(hog_);
        bool created = false;
        hog_ = hogFileReadOrCreate(path_.c_str(), &created);
        return created ? "the archive was gone" : std::string();
    }

    // ---- What is read back ----

    // Holding the archive mutex across the reads spares each read taking it (and looking at the
    // file for changes by others).
    std::string compare(HogFile* hog, const char* who) {
        hogAcquireMutex(hog);
        std::string wrong = compareHeld(hog, who);
        hogReleaseMutex(hog, false);
        return wrong;
    }

    std::string compareHeld(HogFile* hog, const char* who) {
        std::map<std::string, bool> seen;
        std::string where = std::string(" in the ") + who;
        int count = hogFileGetNumFiles(hog);
        for (int i = 0; i < count; ++i) {
            if (hogFileIsSpecialFile(hog, i)) continue;
            const char* n = hogFileGetFileName(hog, i);
            if (!n) continue;
            std::string name = n;
            auto it = expected_.find(name);
            if (it == expected_.end()) return "an unexpected file " + name + where;
            if (seen[name]) return name + " twice" + where;
            seen[name] = true;
            const Expected& e = it->second;
            uint32_t size = hogFileGetLogicalSize(hog, i);
            std::string content(size, '\0');
            if (size != e.content.size() || (size && hogFileReadEntry(hog, i, content.data(), 0, size) != size) ||
                content != e.content)
                return "the content of " + name + " differs" + where;
            if (hogFileGetFileTimestamp(hog, i) != e.timestamp) return "the timestamp of " + name + " differs" + where;
            uint32_t length = 0;
            const uint8_t* header = hogFileGetHeaderData(hog, i, &length);
            if (std::string(reinterpret_cast<const char*>(header ? header : reinterpret_cast<const uint8_t*>("")), length) !=
                e.header)
                return "the header data of " + name + " differs" + where;
        }
        if (seen.size() != expected_.size()) return "files are missing" + where;
        return {};
    }

    // No file may share a byte with another or lie before the data area.
    static std::string checkPlaces(HogFile* hog) {
        std::vector<std::pair<uint64_t, uint64_t>> places;
        for (int i = 0; i < hogFileGetNumFiles(hog); ++i) {
            HogFileRecord r{};
            if (hogFileGetRecord(hog, i, &r) && r.size) places.push_back({r.offset, r.offset + r.size});
        }
        std::sort(places.begin(), places.end());
        for (size_t i = 0; i < places.size(); ++i) {
            if (places[i].first < hogDataOffset(hog)) return "a file lies before the data area";
            if (i && places[i].first < places[i - 1].second)
                return "two files share bytes at " + std::to_string(places[i].first);
        }
        return {};
    }

    std::string checkReopened() {
        int64_t version = hogReadVersion(hog_);
        HogFile* back = hogFileAlloc();
        HogOpenError error{};
        std::string wrong;
        if (hogFileReadChecked(back, path_.c_str(), &error) != 0) {
            wrong = std::string("the archive does not open: ") + (error.message ? error.message : "?");
        } else {
            wrong = compare(back, "reopened archive");
            if (wrong.empty()) wrong = checkPlaces(back);
            if (wrong.empty() && hogReadVersion(hog_) != version) wrong = "opening the archive repaired it";
        }
        hogFileDestroy(back);
        return wrong;
    }

    std::string path_;
    size_t maxFiles_;
    HogFile* hog_ = nullptr;
    std::map<std::string, Expected> expected_;
    int nextName_ = 0;
    int steps_ = 0;
    std::string change_;
};

}  // namespace vtrtest
