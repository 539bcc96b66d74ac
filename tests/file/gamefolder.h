// A scratch game folder made the working directory, with the file layer started afresh in it.
#pragma once

#include "file/dirmonitor.h"
#include "file/file.h"
#include "file/foldercache.h"
#include "platform/fs.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vtrtest {

class GameFolder : public ::testing::Test {
protected:
    void SetUp() override {
        cwd_ = std::make_unique<ScopedCwd>(dir.path());
        fileResetForTests();
    }
    void TearDown() override {
        fileResetForTests();
        dirMonSetBufferSize(kDirMonDefaultBufferSize);
        cwd_.reset();
    }
    // A file below the game folder ("data/texts/a.ms"), with its last write at time when not 0.
    void put(const std::string& name, const std::string& bytes, uint32_t time = 0) {
        dir.write(name, bytes);
        if (time) fsSetTimes(dir.file(name).c_str(), time, time);
    }
    // The layer as the running client has it: folders scanned into the tree and watched.
    void start() {
        FolderCacheSetMode(kPigModeSemiProduction);
        fileDataDirInit();
    }
    std::string read(const char* gamePath) {
        int length = 0;
        char* bytes = static_cast<char*>(fileAlloc(gamePath, &length));
        std::string out = bytes ? std::string(bytes, std::size_t(length)) : std::string("<none>");
        std::free(bytes);
        return out;
    }
    std::string located(const char* path) {
        char buf[kFilePathSize * 2];
        return fileLocateRead(path, buf, sizeof buf) ? std::string(buf) : std::string("<none>");
    }

    TempDir dir;

private:
    std::unique_ptr<ScopedCwd> cwd_;
};

}  // namespace vtrtest
