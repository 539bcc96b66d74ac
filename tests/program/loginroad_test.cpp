// The road into the game through the program's installs, with typing and clicks (the script is
// in loginroad.h; the GL test draws the same road).
#include "loginroad.h"

namespace {

using LoginRoad = roadtest::LoginRoadScript;

TEST_F(LoginRoad, LoginAgreementServersQueueListPlayAndTheMapServer) {
    road([](const char*) {});
}

}  // namespace
