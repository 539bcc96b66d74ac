// The kiosk window: the map server's text and close commands through the protocol's receiver,
// the text replaced and laid out again, the width change, and the logo by the player's skin.
#include <string>
#include <vector>

#include "../protocol/gamecmdwriter.h"
#include "../widgets/widgetfixture.h"
#include "entity/entity.h"
#include "entity/entservices.h"
#include "font/smf.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/socialcmds.h"
#include "support/packetcopy.h"
#include "ui/uikiosk.h"
#include "widgets/uismfview.h"

namespace {

// Each test starts from reset kiosk state with the handlers and windows installed afresh, and
// TearDown resets the kiosk before the base fixture goes down. Server commands go in through
// receive(), so a test drives the same dispatch path as a packet from the map server and then
// looks at the window's mode, text and view.
class Kiosk : public widgettest::GameWindowsFixture {
protected:
    void SetUp() override {
        GameWindowsFixture::SetUp();
        kioskResetForTests();
        socialCmdsInstallHandlers();
        windowsInstall();
        kioskInstall();  // after the protocol's own: the kiosk's text and close are ours
        windowInitAll(true);
    }
    void TearDown() override {
        kioskResetForTests();
        GameWindowsFixture::TearDown();
    }
    // Writes the commands into one packet, turns it into a received copy and dispatches that copy.
    // Both packets are freed here, and the result is kept in a local first, so a failing assertion
    // in the caller leaks neither.
    static bool receive(const std::vector<gcw::Command>& commands) {
        Packet* sent = pktCreate(__FILE__, __LINE__);
        gcw::write(sent, commands);
        Packet* p = vtrtest::receivedCopy(sent);
        pktFree(sent);
        const bool done = commReceiveCommands(p, -1);
        pktFree(p);
        return done;
    }
};

TEST_F(Kiosk, ServerTextOpensTheWindowAndASecondTextReplacesIt) {
    // Starting closed makes the growing mode below the work of the text command alone.
    windowSetMode(kKioskWindow, kWdwClosed);
    ASSERT_TRUE(receive({{SERVER_BROWSER_TEXT, {gcw::str("<b>Veraviri</b> plaza")}}}));
    EXPECT_EQ(windowGetMode(kKioskWindow), kWdwGrowing);
    EXPECT_STREQ(kioskBrowserText(), "<b>Veraviri</b> plaza");
    SMFView* view = kioskBrowserView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->text, kioskBrowserText());
    // Both flags are cleared by hand so that the reparse seen after the second text can only come
    // from that text.
    view->reparse = view->relayout = 0;
    ASSERT_TRUE(receive({{SERVER_BROWSER_TEXT, {gcw::str("Oskuna market")}}}));
    EXPECT_STREQ(kioskBrowserText(), "Oskuna market");
    EXPECT_TRUE(view->reparse);
    ASSERT_TRUE(receive({{SERVER_BROWSER_CLOSE, {}}}));
    EXPECT_EQ(windowGetMode(kKioskWindow), kWdwShrinking);
}

TEST_F(Kiosk, ResizingLaysTheTextOutAtTheNewWidth) {
    kioskBrowserSetText("Veraviri");
    windowSetMode(kKioskWindow, kWdwOpen);
    windowSetDims(kKioskWindow, 100, 100, 400, 300);
    widgettest::mouseFrame(0, 0);
    kioskBrowserWindow();
    SMFView* view = kioskBrowserView();
    float x = 0, y = 0, z = 0, w = 0, h = 0, s = 0;
    windowGetDims(kKioskWindow, &x, &y, &z, &w, &h, &s, nullptr, nullptr);
    // The expected size comes from the dimensions the window reports, not from the ones set above.
    // A reported 400 x 300 at scale 1 would give a view of 389 x 274.
    EXPECT_EQ(view->width, int(w - 11 * s));
    EXPECT_EQ(view->height, int(h - 26 * s));
    // The layout counter is sampled after the first draw: a second draw at the same size must
    // leave it alone, and the wider window must raise it.
    const int formats = smf_FormatCount();
    kioskBrowserWindow();
    EXPECT_EQ(smf_FormatCount(), formats);  // unchanged: no new layout
    windowSetDims(kKioskWindow, 100, 100, 600, 300);
    kioskBrowserWindow();
    windowGetDims(kKioskWindow, &x, &y, &z, &w, &h, &s, nullptr, nullptr);
    EXPECT_EQ(view->width, int(w - 11 * s));
    EXPECT_GT(smf_FormatCount(), formats);
}

TEST_F(Kiosk, LogoFollowsTheSkin) {
    EXPECT_STREQ(kioskLogoName(2), "Kiosk_DizavozirLogo.tga");
    EXPECT_STREQ(kioskLogoName(1), "Kiosk_SkarrowLogo.tga");
    EXPECT_STREQ(kioskLogoName(0), "Kiosk_VestralLogo.tga");
    windowSetMode(kKioskWindow, kWdwOpen);
    widgettest::mouseFrame(0, 0);
    kioskBrowserWindow();
    EXPECT_TRUE(asked("Kiosk_VestralLogo.tga"));  // no character: the first region's
}

}  // namespace
