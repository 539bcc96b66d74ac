// A scratch game folder for the sound tests: Ogg files and definitions under "data/sound", the
// console lines and error reports of a test, and a playback table that records what the sound
// thread hands it.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "file/conprint.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "oggkit.h"
#include "sound/sndfiles.h"
#include "sound/sndhost.h"
#include "sound/sndplayback.h"
#include "sound/sndsettings.h"
#include "sound/sound.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

namespace soundtest {

// What the sound thread handed the playback table, under one lock (it is called from there).
struct Recorded {
    std::mutex lock;
    std::vector<int32_t> started;   // request ids, stops as -1 - id
    std::vector<int> released;      // file indices whose channels were freed
    int updates = 0, stopAlls = 0, unloadAlls = 0, refills = 0, deviceInits = 0, deviceShutdowns = 0;
    std::vector<int> refillAtUpdate;  // the update count at each refill
};

inline Recorded& recorded() {
    static Recorded r;
    return r;
}

inline SoundPlaybackOps recordingPlayback() {
    SoundPlaybackOps ops;
    ops.startRequest = [](const SoundPlaySpatialInfo* r) {
        std::lock_guard<std::mutex> g(recorded().lock);
        recorded().started.push_back(r->sound < 0 ? -1 - r->id : r->id);
    };
    ops.updateChannels = [](float, bool stopAll, bool unloadAll) {
        std::lock_guard<std::mutex> g(recorded().lock);
        ++recorded().updates;
        recorded().stopAlls += stopAll;
        recorded().unloadAlls += unloadAll;
    };
    ops.refillStreams = [] {
        std::lock_guard<std::mutex> g(recorded().lock);
        ++recorded().refills;
        recorded().refillAtUpdate.push_back(recorded().updates);
    };
    ops.deviceInit = [] {
        std::lock_guard<std::mutex> g(recorded().lock);
        ++recorded().deviceInits;
        return true;
    };
    ops.deviceShutdown = [] {
        std::lock_guard<std::mutex> g(recorded().lock);
        ++recorded().deviceShutdowns;
    };
    ops.releaseChannelsOf = [](int index) {
        std::lock_guard<std::mutex> g(recorded().lock);
        recorded().released.push_back(index);
    };
    return ops;
}

inline std::vector<std::string>& consoleLines() {
    static std::vector<std::string> lines;
    return lines;
}

class SoundFolder : public ::testing::Test {
protected:
    SoundFolder() : cwd_(dir_.path()) {}
    void SetUp() override {
        fileResetForTests();
        sndFilesResetForTests();
        sndSettingsReset();
        sndSetHost(SoundHost{});
        clearRecorded();
        sndSetPlayback(recordingPlayback());
        consoleLines().clear();
        conSetLinePrinter([](const char* line) { consoleLines().emplace_back(line); });
    }
    void TearDown() override {
        sndFreeAll();
        sndResetForTests();
        sndSetPlayback(SoundPlaybackOps{});
        sndSettingsReset();
        conSetLinePrinter(nullptr);
        fileResetForTests();
        FolderCacheSetMode(mode_);
    }
    // A sine under data/<path>, padded with zeros to padTo bytes when given.
    void writeOgg(const std::string& path, int frames = 4000, size_t padTo = 0, int channels = 1) {
        oggkit::Bytes bytes = oggkit::sine(frames, 22050, channels);
        if (padTo > bytes.size()) bytes.resize(padTo, 0);
        dir_.write("data/" + path, std::string(bytes.begin(), bytes.end()));
    }
    void writeText(const std::string& path, const std::string& text) { dir_.write("data/" + path, text); }
    // The data folders watched, then the index built (the thread started unless told not to).
    void start(bool thread = false) {
        FolderCacheSetMode(kPigModeSemiProduction);
        fileDataDirInit();
        sndInit();
        if (!thread) sndStopThread();
    }
    static void clearRecorded() {
        std::lock_guard<std::mutex> g(recorded().lock);
        Recorded& r = recorded();
        r.started.clear();
        r.released.clear();
        r.refillAtUpdate.clear();
        r.updates = r.stopAlls = r.unloadAlls = r.refills = r.deviceInits = r.deviceShutdowns = 0;
    }
    static int linesWith(const std::string& piece) {
        return int(std::count_if(consoleLines().begin(), consoleLines().end(),
                                 [&](const std::string& l) { return l.find(piece) != std::string::npos; }));
    }

    vtrtest::TempDir dir_;
    vtrtest::ScopedCwd cwd_;
    vtrtest::ErrorCapture errors_;
    int mode_ = FolderCacheGetMode();
};

}  // namespace soundtest
