// The developers' "set_mm_motion" reaches the picture browsers through the program's installs:
// 0 leaves them showing stills, any other value turns motion back on.
#include <gtest/gtest.h>

#include "app/cmdparse.h"
#include "app/startup.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "program.h"
#include "widgets/uipicturebrowser.h"

namespace {

using namespace clienttest;

class PictureMotion : public Program {
protected:
    // A developer's command: the player's access level when there is a player, else the one
    // the command line gave.
    void SetUp() override {
        Program::SetUp();
        savedAccess_ = g_startupAccessLevel;
        g_startupAccessLevel = kAccessLevelDeveloper;
        player_ = entPlayerPtr();
        if (player_) {
            savedPlayerAccess_ = player_->accessLevel;
            player_->accessLevel = kAccessLevelDeveloper;
        }
    }
    void TearDown() override {
        cmdParse("set_mm_motion 1", 0, 0);
        if (player_) player_->accessLevel = savedPlayerAccess_;
        g_startupAccessLevel = savedAccess_;
        Program::TearDown();
    }
    int savedAccess_ = 0;
    Entity* player_ = nullptr;
    int savedPlayerAccess_ = 0;
};

TEST_F(PictureMotion, TheConsoleCommandSwitchesThePictureBrowsersMotion) {
    cmdParse("set_mm_motion 0", 0, 0);
    EXPECT_EQ(pictureBrowserMotionSwitch(), 2) << "stills only";
    cmdParse("set_mm_motion 3", 0, 0);
    EXPECT_EQ(pictureBrowserMotionSwitch(), 0);
}

}  // namespace
