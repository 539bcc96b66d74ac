// The client's alerts: with the desktop presenter installed but no display reachable, boxes
// fall back to their console lines and the alert keeps its single line.
#include "app/winmsg.h"

#include "system/error.h"
#include "system/errordialog.h"

#include <gtest/gtest.h>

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

}  // namespace
