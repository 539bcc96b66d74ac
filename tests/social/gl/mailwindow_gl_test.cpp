// The mail window drawn on the driver in the invented monospaced face: the list panel over the
// reading panel, the selected row in white and the others in light blue, a global mail's body
// with its attachment area and claim button, and the six buttons; the new features window's
// text in red while the pointer is elsewhere. Matched against their goldens.
#include "../../ui/gl/uigl.h"
#include "../../economy/gl/economygl.h"

#include "font/smffixture.h"
#include "support/utczone.h"
#include "social/email.h"
#include "social/emailcompose.h"
#include "social/newfeatures.h"
#include "system/timing.h"
#include "ui/uiart.h"
#include "ui/uiwindows.h"
#include "widgets/uimouse.h"

#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace uitest;

constexpr uint32_t kRowBlue = 0x63e1fc;

class MailWindowGl : public uigl::GlUi<smftest::SmfFixture> {
protected:
    vtrtest::UtcZone utc;
    void SetUp() override {
        GlUi::SetUp();
        if (!ready()) return;
        useWhiteDefault();
        faces_.use(mono_);
        uiTextSetSeam(uigl::defaultFaceTextSeam());
        joinedFrameArt(10, 10);
        frameArt(kFrameModeNormal, 1, 10, 10);
        frameArt(kFrameModeNormal, 1, 6, 6);
        utc.set();
        emailResetForTests();
        EmailPlayerHooks h;
        h.levelIndex = [] { return 20; };
        h.accountId = [] { return 77; };
        emailSetPlayerHooks(h);
    }
    void TearDown() override {
        if (ready()) {
            emailResetForTests();
            emailSetPlayerHooks({});
            newFeaturesResetForTests();
            for (int w : {kEmailWindow, kNewFeaturesWindow}) windowSetMode(w, kWdwModeNone);
            utc.restore();
            faces_.restore();
        }
        GlUi::TearDown();
    }
    economygl::MonoFaces faces_;
};

TEST_F(MailWindowGl, TheListAndAGlobalMailDrawTheirGoldenPicture) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    const uint32_t now = uint32_t(timerSecondsSince2000());
    emailAddHeader("Roreduzaro", "12", "A gift", "Meet me at the <b>pier</b>.", "inf 150", std::to_string(now).c_str(),
                   "6");
    emailAddLocalHeader(5, 41, "Quillan", "Tea", 4616u * 86400u + 15 * 3600 + 7 * 60);
    uigl::openWindowAt(kEmailWindow, 100, 80, 700, 420);
    uigl::drawWindowFrame(gl_, kEmailWindow, &emailWindow);
    for (size_t i = 0; i < emailRows().size(); ++i)
        if (emailRows()[i]->kind == kEmailKindGlobal) emailSelectRow(int(i));
    uigl::drawWindowFrame(gl_, kEmailWindow, &emailWindow);
    const std::vector<uint8_t> rgba = uigl::drawWindowFrame(gl_, kEmailWindow, &emailWindow);
    ASSERT_NE(emailReadingPane(), nullptr);
    // The unselected local row in light blue, in the list panel's rows.
    EXPECT_TRUE(uigl::boxShows(rgba, 104, 100, 400, 226, kRowBlue));
    EXPECT_TRUE(vtrtest::matchesGolden("social_mail_window", rgba, uigl::kWidth, uigl::kHeight));
}

TEST_F(MailWindowGl, TheNewFeaturesTextIsRedUntilThePointerIsOverIt) {
    if (!ready()) GTEST_SKIP() << "no display with OpenGL for this test (DISPLAY unset)";
    newFeaturesReceived(2, "Veraviri arrives");
    uigl::openWindowAt(kNewFeaturesWindow, 300, 200, 360, 160);
    const std::vector<uint8_t> rgba = uigl::drawWindowFrame(gl_, kNewFeaturesWindow, &newFeaturesWindow);
    EXPECT_TRUE(uigl::boxShows(rgba, 300, 300, 660, 360, 0xff0000));
    EXPECT_FALSE(uigl::boxShows(rgba, 300, 300, 660, 360, 0xffffff));
    EXPECT_TRUE(vtrtest::matchesGolden("social_new_features", rgba, uigl::kWidth, uigl::kHeight));
}

}  // namespace
