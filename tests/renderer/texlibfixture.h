// The texture library over ".texture" files in a scratch game folder, with the render queue
// inline on the recording GL table, feature words cleared and the built-in textures written.
#pragma once

#include "anim/geoloader.h"
#include "file/conprint.h"
#include "renderer/rdrfeatures.h"
#include "renderer/texlib.h"
#include "support/errorcapture.h"
#include "support/scopedcwd.h"
#include "support/testutil.h"
#include "../renderthread/rtfixture.h"
#include "texkit.h"

#include <algorithm>
#include <filesystem>
#include <string>

namespace textest {

// Runs the texture library on the test's own thread, so that each test starts from the same known
// state. SetUp writes the five built-in textures after the queue exists and both feature words are
// zeroed; TearDown puts the saved words back. A test calls writeTex for its own files and then
// loads the headers, since writing a file does not register it.
class TexLibFixture : public rttest::RecordingGl {
protected:
    void SetUp() override {
        RecordingGl::SetUp();
        rec_.keepCalls = false;
        rdrSetThreaded(false);
        rdrCreateQueue(4096);
        savedEnabled_ = rdrFeaturesEnabled;
        savedAllowed_ = rdrFeaturesAllowed;
        rdrFeaturesEnabled = rdrFeaturesAllowed = 0;
        for (const char* builtin : {"white", "grey", "black", "invisible", "dummy_bump"}) writeTex("system", builtin, 4, 4);
    }
    void TearDown() override {
        // The loader goes first, because a job still running there may use texture records that
        // the reset drops.
        geoLoaderStopForTests();
        texLibraryResetForTests();
        rdrFeaturesEnabled = savedEnabled_;
        rdrFeaturesAllowed = savedAllowed_;
        conSetLinePrinter(nullptr);
        RecordingGl::TearDown();
    }

    // A DXT1 texture of one level under <root>/<folder>/<name>.texture.
    static std::string writeTex(const std::string& folder, const std::string& name, int w, int h, uint32_t flags = 0,
                                uint8_t alpha = 0, const std::string& root = "texture_library") {
        Header header;
        header.width = w;
        header.height = h;
        header.flags = flags;
        header.alpha = alpha;
        // A 4 x 4 picture is one block of 8 bytes, and a side under 4 still counts as one block.
        const size_t bytes = size_t(std::max(1, w / 4)) * size_t(std::max(1, h / 4)) * 8;
        const Bytes file = textureFile(header, folder + "/" + name, {}, ddsPayload(dxt(kFourDxt1), w, h, 1, counting(bytes)));
        const std::string path = root + "/" + folder + "/" + name + ".texture";
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        writeFile(path, file);
        return path;
    }

    vtrtest::TempDir dir_;
    // Must stay below dir_: it is built from that path, and members are destroyed in reverse
    // order.
    vtrtest::ScopedCwd cwd_{dir_.path()};
    vtrtest::ErrorCapture errors_;
    uint32_t savedEnabled_ = 0, savedAllowed_ = 0;
};

}  // namespace textest
