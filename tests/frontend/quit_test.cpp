// The quit window's buttons by the window's scale and what a click on each starts without a
// map-server link, and the tear-down back to the login screen: the resets of the subsystems
// above, each once and in order, and what it leaves behind.
#include "frontend/quit.h"

#include "../ui/artfixture.h"

#include "app/cmdcontrol.h"
#include "app/services.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "frontend/login.h"
#include "protocol/loginfields.h"
#include "protocol/mapservices.h"
#include "support/settingsfolder.h"
#include "ui/screenscale.h"
#include "ui/uiwindows.h"
#include "widgets/uidialog.h"
#include "widgets/uimouse.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using namespace uitest;

struct Seen {
    int quitTarget = -1;
    int toLogin = 0;
    int logoutTimer = -1;
    std::vector<std::string> resets;
};
Seen& seen() {
    static Seen s;
    return s;
}

class Quit : public ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        seen() = Seen{};
        windowsResetForTests();
        windowsPassResetForTests();
        menu(MENU_GAME);
        windowInitAll(true);
        for (const char* piece : {"L", "MID", "R"})
            for (const char* layer : {"highlight", "meat", "shadow", "dropshadow"})
                art(std::string("GenericButton_rest_") + piece + "_" + layer + ".tga", 16, 32);
        EntityServices e = svcEntities();
        e.setQuitTarget = [](int kind) { seen().quitTarget = kind; };
        e.setLogoutTimer = [](int timer) { seen().logoutTimer = timer; };
        svcSetEntities(e);
        saved_map_ = commMapServices();
        MapLinkServices map{};
        map.playerQuitTarget = [] { return seen().quitTarget; };
        map.quitToLogin = [] { ++seen().toLogin; };
        commSetMapServices(map);
        quitResetForTests();
    }
    void TearDown() override {
        commSetMapServices(saved_map_);
        quitResetForTests();
        windowsResetForTests();
        dialogResetForTests();
        ArtFixture::TearDown();
    }
    static void mouseAt(float x, float y, bool click) {
        const MouseEvent events[1] = {{int(x), int(y), 0, kMouseClick, 0, 0}};
        mouseSetFrameForTests(click ? events : nullptr, click ? 1 : 0, int(x), int(y));
        uiMouseCaptured = 0;
    }
    struct Dims {
        float x, y, z, width, height, scale;
    };
    static Dims dims() {
        Dims d{};
        uint32_t colour = 0, back = 0;
        windowGetDims(kQuitWindow, &d.x, &d.y, &d.z, &d.width, &d.height, &d.scale, &colour, &back);
        return d;
    }
    static void openAt(float scale) {
        setWindow(2560, 2048);  // room for a scale of 2
        setSpriteScaleModes(kScaleModeNone, kPosModePixels);  // the game's windows lie in pixels
        windowSetScale(kWdwStatus, scale);
        windowSetScale(kQuitWindow, scale);
        windowSetMode(kQuitWindow, kWdwOpen);
    }
    MapLinkServices saved_map_;
};

// The buttons' centres lie 23, 58 and 92 units below the window's top, times its scale: a
// click there picks the button, one between two buttons none. The desktop's button ends the
// program (in a child process here).
TEST_F(Quit, TheButtonsScaleWithTheWindow) {
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        seen() = Seen{};
        openAt(scale);
        const Dims d = dims();
        ASSERT_FLOAT_EQ(d.scale, scale);
        artBook().printed.clear();
        mouseAt(0, 0, false);
        EXPECT_EQ(quitWindow(), 0);
        ASSERT_EQ(artBook().printed.size(), 3u);
        EXPECT_EQ(artBook().printed[0].text, "QuitToLogin");
        EXPECT_EQ(artBook().printed[1].text, "QuitToCharacterSelect");
        EXPECT_EQ(artBook().printed[2].text, "QuitToDesktop");
        EXPECT_FLOAT_EQ(artBook().printed[0].xScale, 1.3f * scale);
        EXPECT_FLOAT_EQ(artBook().printed[1].xScale, 1.1f * scale);

        const float x = d.x + d.width / 2;
        mouseAt(x, d.y + 75 * scale, true);
        EXPECT_EQ(quitWindow(), 0) << "between the second and the third button";
        EXPECT_EQ(seen().quitTarget, -1);
        for (int i = 0; i < 2; ++i) {
            openAt(scale);
            seen().quitTarget = -1;
            mouseAt(x, d.y + kQuitButtons[i].top * scale, true);
            EXPECT_EQ(quitWindow(), 1);
            EXPECT_EQ(seen().quitTarget, kQuitButtons[i].kind);
        }
        openAt(scale);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            mouseAt(x, d.y + 92 * scale, true);
            quitWindow();
            _exit(3);  // not reached when the button ended the program
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// Without a map-server link a quit to the login screen or the character select acts at once.
TEST_F(Quit, AClickClosesTheWindowStoresTheKindAndQuitsAtOnceWithoutALink) {
    struct Case {
        int button;
        int kind;
    };
    const Case cases[] = {{0, kQuitKindLogin}, {1, kQuitKindCharacterSelect}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        seen() = Seen{};
        openAt(2.0f);
        const Dims d = dims();
        mouseAt(d.x + d.width / 2, d.y + kQuitButtons[c.button].top * d.scale, true);
        EXPECT_EQ(quitWindow(), 1);
        EXPECT_EQ(seen().quitTarget, c.kind);
        EXPECT_EQ(seen().toLogin, 1);
        EXPECT_EQ(windowGetMode(kQuitWindow), kWdwShrinking);
        windowSetMode(kQuitWindow, kWdwClosed);
    }
}

// Every reset of the subsystems above runs once, in the tear-down's order, and the login
// screen is where it ends.
TEST_F(Quit, TheTearDownRunsEachResetOnceInOrder) {
    vtrtest::ScopedSettingsFolder settings;
    QuitResetHooks hooks;
#define RECORD(member) hooks.member = [] { seen().resets.push_back(#member); };
    RECORD(editorLeave)
    RECORD(smallTextWindowClear)
    RECORD(chatReset)
    RECORD(emailClear)
    RECORD(sceneChangedForSound)
    RECORD(soundStopAll)
    RECORD(groupEditReset)
    RECORD(auctionFieldsClear)
    RECORD(missionSearchClear)
    RECORD(raidTablesClear)
#undef RECORD
    quitSetResetHooks(hooks);
    loginFieldsSetPassword("Roreduzaro9");
    loginSetState(kLoginEntering);
    windowSetMode(kWdwStatus, kWdwOpen);
    windowSetMode(kSmallTextWindow, kWdwOpen);
    g_serverTimeValues.timestepscale = 0.25f;
    Entity* e = entAlloc();
    ASSERT_NE(e, nullptr);
    const int slot = e->slot;

    quitToLogin();
    EXPECT_EQ(seen().resets,
              (std::vector<std::string>{"editorLeave", "smallTextWindowClear", "chatReset", "emailClear",
                                        "sceneChangedForSound", "soundStopAll", "groupEditReset", "auctionFieldsClear",
                                        "missionSearchClear", "raidTablesClear"}));
    EXPECT_EQ(seen().quitTarget, 0);
    EXPECT_EQ(seen().logoutTimer, 0);
    EXPECT_EQ(loginState(), kLoginAccount);
    EXPECT_FALSE(windowIsOpen(kWdwStatus));
    EXPECT_EQ(windowGetMode(kSmallTextWindow), kWdwClosed);
    EXPECT_FLOAT_EQ(g_serverTimeValues.timestepscale, 1.0f);
    EXPECT_FALSE(entSlotInUse(slot)) << "every client entity freed";
    char password[kSavedPasswordSize];
    loginFieldsGetPassword(password);
    EXPECT_STREQ(password, "") << "the way to the login screen forgets the password";

    // The way back to the character select keeps it across the tear-down.
    loginFieldsSetPassword("Roreduzaro9");
    loginSetKeepPasswordOnReset(true);
    quitToLogin();
    loginSetKeepPasswordOnReset(false);
    loginFieldsGetPassword(password);
    EXPECT_STREQ(password, "Roreduzaro9");
    loginFieldsSetPassword("");
}

TEST_F(Quit, ABadLocalCharacterOffersTheLoginScreenOrTheDesktop) {
    dialogResetForTests();
    dialogBadLocalCharacter();
    ASSERT_EQ(dialogQueueList().size(), 1u);
    const Dialog* d = dialogQueueList()[0];
    EXPECT_EQ(std::string(d->text), "BadLocalCharacter");
    EXPECT_EQ(d->type, DIALOG_TWO_BUTTONS);
}

}  // namespace
