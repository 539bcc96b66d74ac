// The client's alerts: with the desktop presenter installed but no display reachable, boxes
// fall back to their console lines and the alert keeps its single line.
#include "app/winmsg.h"

#include "system/error.h"
#include "system/errordialog.h"
#include "support/child.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(WinMsg, HeadlessDesktopPrintsInsteadOfShowing) {
    winMsgInstallDialogs();
    testing::internal::CaptureStderr();
    winMsgAlert("Cannot start.\n");
    errorDialog("Fatal Error", "It broke.", nullptr, false);
    msgAlert("Alert");
    std::string err = testing::internal::GetCapturedStderr();
    dialogSetPresenter(nullptr);
    EXPECT_EQ(err, "Cannot start.\nerrorDialog: Fatal Error It broke. (null)\nmsgAlert: Alert\n");
}

TEST(WinMsg, ClientErrorHandlersPrintAndFatalErrorsEndTheProcess) {
    winMsgInstallErrorHandlers();
    testing::internal::CaptureStderr();
    errorPrintf("NO LIMIT: a data file is missing");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("NO LIMIT: a data file is missing\n"), std::string::npos) << err;
    EXPECT_EXIT(
        {
            winMsgInstallDialogs();
            winMsgInstallErrorHandlers();
            FatalErrorf("Out of %s", "disk");
        },
        testing::ExitedWithCode(255), "errorDialog: Fatal Error Out of disk");
    errorSetCallback(nullptr);
    fatalErrorSetCallback(nullptr);
}

TEST(WinMsg, ErrorPopupsNameWhoIsResponsibleAndStopAfterFourASite) {
    vtrtest::ProcessResult r = vtrtest::runChild([]() -> int {
        setenv("DISPLAY", ":vtr-test", 1);   // a desktop is reachable, as far as the handler asks
        static std::string shown;
        static const DialogPresenter presenter = {
            [](const DialogBoxRequest* request, int* pressed) {
                shown += std::string(request->headline ? request->headline : "-") + "|";
                *pressed = -1;
                return true;
            },
            nullptr};
        winMsgInstallErrorHandlers();
        dialogSetPresenter(&presenter);
        for (int i = 0; i < 5; ++i) Errorf("File: a.txt\nLast Author/Status:ana\nbad value");
        Errorf("File: b.txt\nLast Author/Status:Perforce failed to connect to Perforce.\nbad");
        std::printf("%s", shown.c_str());
        return 0;
    });
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "ana is Responsible|ana is Responsible|ana is Responsible|ana is Responsible|"
                     "Perforce failed to connect to Perforce.|");
}

}  // namespace
