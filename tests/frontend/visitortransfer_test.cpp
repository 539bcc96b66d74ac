// The visitor transfer of login state 8: a record without its cookie is ignored, the
// developer's local map server makes no connection, and a destination that refuses ends
// silently on the account screen; every path empties the record.
#include "frontend/serverlist.h"

#include "app/startup.h"
#include "frontend/login.h"
#include "protocol/charserver.h"
#include "protocol/contactcmds.h"
#include "protocol/dbclient.h"
#include "protocol/keptdbhooks.h"
#include "protocol/gamecmdtest.h"
#include "widgets/uidialog.h"

#include <gtest/gtest.h>

namespace {

using namespace gctest;
using namespace gcw;

class VisitorTransferStep : public GameCmdTest {
protected:
    void SetUp() override {
        savedSteps_ = loginStepHooks();
        GameCmdTest::SetUp();
        loginResetForTests();
        dialogResetForTests();
        dbResetForTests();
        visitorTransferClear();
        loginSetStepHooks(frontendStepHooks());
    }
    void TearDown() override {
        g_localMapServer = 0;
        visitorTransferClear();
        loginResetForTests();
        dialogResetForTests();
        dbResetForTests();
        GameCmdTest::TearDown();
        // The program's steps as they were: a later test of this process may use them.
        loginSetStepHooks(savedSteps_);
    }
    LoginStepHooks savedSteps_;
    dbtest::KeptDbHooks keptHooks_;  // the link's resets below forget them
};

TEST_F(VisitorTransferStep, ARecordWithoutItsCookieIsIgnored) {
    runOk({visitorData("Tavenor Deep:2", 1, 777, 0, 0x0100007F, 7010)});
    EXPECT_FALSE(loginVisitorTransferPending());
    loginUpdate();
    EXPECT_EQ(loginState(), kLoginAccount) << "the login screen starts normally";
}

TEST_F(VisitorTransferStep, TheLocalMapServerMakesNoConnectionAndEmptiesTheRecord) {
    g_localMapServer = 1;
    runOk({visitorData("Tavenor Deep:2", 1, 777, 0x5EED, 0x0100007F, 7010)});
    ASSERT_TRUE(loginVisitorTransferPending());
    loginUpdate();
    EXPECT_EQ(loginState(), kLoginVisitorTransfer);
    loginUpdate();
    EXPECT_EQ(loginState(), kLoginVisitorTransfer);
    EXPECT_FALSE(loginVisitorTransferPending());
    EXPECT_FALSE(dbIsConnected());
}

TEST_F(VisitorTransferStep, ARefusingDestinationIsSilentAndBackOnTheAccountScreen) {
    dbtest::CharServer server([](dbtest::Session& s) {
        if (!s.takeConnect()) return;
        s.sendText(DBSERVER_ERROR_TEXT, "CantConnectDbServer");
        s.serve(300);
    });
    runOk({visitorData("Tavenor Deep:2", 1, 777, 0x5EED, 0x0100007F, uint32_t(server.port()))});
    loginUpdate();  // the first frame finds the record and acts on it
    EXPECT_EQ(loginState(), kLoginAccount);
    EXPECT_TRUE(dialogQueueList().empty());
    EXPECT_FALSE(loginVisitorTransferPending());
    const std::vector<std::string> notes = server.finish();
    const std::string connect = dbtest::noteStartingWith(notes, "connect ");
    EXPECT_NE(connect.find("account=777 "), std::string::npos) << connect;
    EXPECT_NE(connect.find("cookie=5eed "), std::string::npos) << connect;
}

}  // namespace
