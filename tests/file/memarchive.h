// A small archive set held in memory, installed as the file layer's archive provider: what the
// pig and hog readers will provide, for tests of the folder cache and of archive entries.
#pragma once

#include "file/archiveprovider.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace vtrtest {

// Serves strings held in vectors through the table of functions that the file layer calls, so a
// test reads them as it would read a real archive. The lambdas in the table capture nothing and
// find the object through one static pointer, which the constructor sets and the destructor
// clears; one instance can therefore be in use at a time. Archive and entry numbers are vector
// indexes, and an open handle is such a pair with a position. Changes queued on an archive are
// delivered to its handlers when acquire runs.
class MemArchives {
public:
    struct Entry {
        std::string name;   // empty: an entry without a name, which is left out
        std::string data;
        uint32_t time;
    };
    struct Archive {
        std::string path;
        std::vector<Entry> entries;
        bool changes = false;   // other processes change it: it takes handlers and a lock
        const FileArchiveChangeHandlers* handlers = nullptr;
        void* user = nullptr;
        // Names that acquire reports as removed. The entries themselves stay in the vector, so the
        // indexes held by open handles keep their meaning.
        std::vector<std::string> removedElsewhere;
        std::vector<Entry> changedElsewhere;
    };

    MemArchives() {
        current() = this;
        fileSetArchiveProvider(&table());
    }
    ~MemArchives() {
        fileSetArchiveProvider(nullptr);
        current() = nullptr;
    }
    // A copy would clear the provider and the static pointer when destroyed, while the original
    // was still in use.
    MemArchives(const MemArchives&) = delete;
    MemArchives& operator=(const MemArchives&) = delete;

    // The reference points into the vector, so a later add or addNewArchives can leave it
    // dangling; finish with it first.
    Archive& add(const std::string& path, std::vector<Entry> entries) {
        Archive archive;
        archive.path = path;
        archive.entries = std::move(entries);
        archives.push_back(std::move(archive));
        return archives.back();
    }
    // Archives that arrive later, for addNewArchives.
    std::vector<Archive> arriving;

    std::vector<Archive> archives;
    // Counted before acquire looks for handlers, so archives without handlers count too.
    int acquires = 0;
    int openHandles = 0;

private:
    // Indexes instead of pointers, because the vectors may move their elements when archives or
    // entries are added.
    struct Handle {
        int archive;
        int entry;
        int64_t position;
    };

    static MemArchives*& current() {
        static MemArchives* c = nullptr;
        return c;
    }
    static MemArchives& self() { return *current(); }
    static const std::string& bytes(const Handle* h) { return self().archives[h->archive].entries[h->entry].data; }

    // Built on the first call and kept until the program ends, so the installed pointer stays
    // valid. It holds no instance state, which lets one table serve every later instance.
    static const FileArchiveProvider& table() {
        static const FileArchiveProvider t = [] {
            FileArchiveProvider p{};
            p.archiveCount = [] { return int(self().archives.size()); };
            // New archives go to the end, so the numbers of those already known don't change. The
            // count is taken before the list is emptied.
            p.addNewArchives = [] {
                MemArchives& m = self();
                int n = int(m.arriving.size());
                for (Archive& a : m.arriving) m.archives.push_back(std::move(a));
                m.arriving.clear();
                return n;
            };
            p.archivePath = [](int a) { return self().archives[a].path.c_str(); };
            p.entryCount = [](int a) { return int(self().archives[a].entries.size()); };
            p.entryInfo = [](int a, int e, FileArchiveEntryInfo* info) {
                const Entry& entry = self().archives[a].entries[e];
                info->name = entry.name.empty() ? nullptr : entry.name.c_str();
                info->size = uint32_t(entry.data.size());
                info->time = entry.time;
                return true;
            };
            p.findEntry = [](int a, const char* name) {
                const std::vector<Entry>& list = self().archives[a].entries;
                for (std::size_t i = 0; i < list.size(); ++i)
                    if (list[i].name == name) return int(i);
                return -1;
            };
            p.acquire = [](int a) {
                MemArchives& m = self();
                ++m.acquires;
                Archive& arc = m.archives[a];
                // With no handlers registered, the queued changes stay queued for a later acquire.
                if (!arc.handlers) return;
                // Taking the lock picks up what another process did, as a hog does.
                for (const std::string& name : arc.removedElsewhere) arc.handlers->removed(arc.user, name.c_str());
                for (const Entry& e : arc.changedElsewhere) {
                    // The entry is added before the handler is called, so a handler that looks it
                    // up by name finds it.
                    arc.entries.push_back(e);
                    arc.handlers->changed(arc.user, e.name.c_str(), uint32_t(e.data.size()), e.time);
                }
                arc.removedElsewhere.clear();
                arc.changedElsewhere.clear();
            };
            p.release = [](int) {};
            p.setChangeHandlers = [](int a, const FileArchiveChangeHandlers* handlers, void* user) {
                Archive& arc = self().archives[a];
                if (!arc.changes) return false;
                arc.handlers = handlers;
                arc.user = user;
                return true;
            };
            p.open = [](int a, int e, const char* mode) -> void* {
                // Entries are read-only: "rb" opens, while "wb" or "r+b" gives null and leaves
                // openHandles as it was.
                if (std::strpbrk(mode, "wWaA+")) return nullptr;
                ++self().openHandles;
                return new Handle{a, e, 0};
            };
            p.close = [](void* h) {
                --self().openHandles;
                delete static_cast<Handle*>(h);
                return 0;
            };
            p.read = [](void* hp, void* buffer, int64_t n) -> int64_t {
                auto* h = static_cast<Handle*>(hp);
                const std::string& d = bytes(h);
                // With 10 bytes and the position at 8, a read of 5 returns 2, and the next one
                // returns 0.
                int64_t left = std::max<int64_t>(0, int64_t(d.size()) - h->position);
                int64_t take = std::min(n, left);
                std::memcpy(buffer, d.data() + h->position, std::size_t(take));
                h->position += take;
                return take;
            };
            p.getc = [](void* hp) {
                auto* h = static_cast<Handle*>(hp);
                const std::string& d = bytes(h);
                // Through unsigned char, a byte 0xFF comes back as 255 and can't be mistaken for
                // the -1 that marks the end.
                return h->position < int64_t(d.size()) ? int(static_cast<unsigned char>(d[std::size_t(h->position++)])) : -1;
            };
            p.gets = [](void* hp, char* buffer, int size) -> char* {
                auto* h = static_cast<Handle*>(hp);
                const std::string& d = bytes(h);
                if (h->position >= int64_t(d.size()) || size <= 0) return nullptr;
                int n = 0;
                // One place is kept for the terminator: size 4 on "abcdef" gives "abc", and the
                // next call goes on at "d". A newline ends the line and stays in it.
                while (n < size - 1 && h->position < int64_t(d.size())) {
                    char c = d[std::size_t(h->position++)];
                    buffer[n++] = c;
                    if (c == '\n') break;
                }
                buffer[n] = '\0';
                return buffer;
            };
            p.seek = [](void* hp, int64_t offset, int origin) {
                auto* h = static_cast<Handle*>(hp);
                int64_t size = int64_t(bytes(h).size());
                int64_t to = origin == 0 ? offset : origin == 1 ? h->position + offset : size + offset;
                // Positions outside the entry are clamped instead of refused, so with 10 bytes a
                // seek to -5 lands on 0 and one to 15 on 10. The reads rely on this range.
                h->position = std::clamp<int64_t>(to, 0, size);
                return 0;
            };
            p.tell = [](void* hp) { return static_cast<Handle*>(hp)->position; };
            p.size = [](void* hp) { return int64_t(bytes(static_cast<Handle*>(hp)).size()); };
            return p;
        }();
        return t;
    }
};

}  // namespace vtrtest
