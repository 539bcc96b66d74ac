// The friend entries of the player menus over each form of target: which of each add and
// remove pair shows, and what the chosen entry sends.
#include "social/friendmenu.h"

#include <gtest/gtest.h>

#include <string>

#include "entity/entplayer.h"
#include "protocol/socialcmds.h"
#include "social/gfriends.h"
#include "socialfixture.h"

namespace {

using socialtest::FakeTarget;
using socialtest::targetOf;
using socialtest::target;

// Seeds one fixture with a player name and a global friend who is playing here, then drives the
// menu callbacks through a fake target. Each callback reads that shared target when it is called,
// so a test sets the target first and then asks what shows or runs an action. Results are read
// from the lines sent to the server, the open dialog and the notices.
class FriendMenu : public socialtest::SocialFixture {
protected:
    void SetUp() override {
        SocialFixture::SetUp();
        gfriendsResetForTests();
        std::snprintf(self->name, sizeof self->name, "%s", "Veravira");
        gfriendReceiveStatus("Quillan", "1", "Roreduzaro 3 Docks", "Ixatrel");  // playing here
    }
    void TearDown() override {
        gfriendsResetForTests();
        SocialFixture::TearDown();
    }
    // Any non-zero result counts as shown, so this string does not tell one visible state from
    // another.
    static std::string visible() {
        std::string out;
        out += friendMenuCanAdd(nullptr) ? "+f" : "";
        out += friendMenuCanRemove(nullptr) ? "-f" : "";
        out += gfriendMenuCanAdd(nullptr) ? "+g" : "";
        out += gfriendMenuCanRemove(nullptr) ? "-g" : "";
        out += gignoreMenuCanRemove(nullptr) ? "-i" : "";
        return out;
    }
};

TEST_F(FriendMenu, EachTargetShowsOneOfEachPair) {
    ASSERT_NE(self->friends, nullptr);
    // Id 55 is what the first row's target carries; its name, Kelvathi, is not set on the entry,
    // so the match is by id alone.
    self->friends->list.entries.push_back(FriendEntry{});
    self->friends->list.entries.back().dbId = 55;
    gignoreAdd("Tavuro", 66);
    const struct {
        const char* why;
        bool loggedIn;
        FakeTarget t;
        const char* expect;
    } cases[] = {
        {"a local friend by id", true, targetOf(nullptr, 55, "Kelvathi", ""), "-f+g"},
        {"a global friend by character name", true, targetOf(nullptr, 9, "Roreduzaro", ""), "+f-g"},
        {"a handle only", true, targetOf(nullptr, 0, "", "Ovarendi"), "+f+g"},
        {"a handle that is a global friend", true, targetOf(nullptr, 0, "", "quillan"), "+f-g"},
        {"the player's own handle and name", true, targetOf(nullptr, 3, "Veravira", "Veraviri"), "+f"},
        {"an ignored id", true, targetOf(nullptr, 66, "Tavuro", ""), "+f+g-i"},
        {"an ignored handle", true, targetOf(nullptr, 0, "", "TAVURO"), "+f+g-i"},
        {"not logged in", false, targetOf(nullptr, 0, "", "Ovarendi"), "+f"},
        {"no target", true, {}, "+f"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The rows share one fixture, so each sets its login state afresh; the row after the
        // logged-out one has to log in again.
        if (c.loggedIn) chatLogin();
        else chatClientResetForTests();
        target() = c.t;
        EXPECT_EQ(visible(), c.expect);
    }
}

TEST_F(FriendMenu, ActionsSendNamesOrTheAtForms) {
    chatLogin();
    target() = targetOf(nullptr, 0, "", "Ova$$rendi");
    gfriendMenuAdd(nullptr);
    gignoreMenuRemove(nullptr);
    EXPECT_TRUE(lineSent("gfriend \"@Ova$$rendi\""));
    EXPECT_TRUE(lineSent("gunignore \"@Ova$$rendi\""));
    // A critter (database id 0) is sent by its name; the map server decides.
    Entity* critter = entCreate();
    // The target's own name and handle are empty, so the name sent can come only from the entity.
    std::snprintf(critter->name, sizeof critter->name, "%s", "Hollow Warden");
    target() = targetOf(critter, 0, "", "");
    EXPECT_EQ(friendMenuCanAdd(nullptr), CM_AVAILABLE);
    friendMenuAdd(nullptr);
    EXPECT_TRUE(lineSent("friend \"Hollow Warden\""));
    // Removal waits for a dialog, so the command is looked for only after the answer.
    gfriendMenuRemove(nullptr);
    ASSERT_NE(dialogFront(), nullptr);
    answerFirst();
    EXPECT_TRUE(lineSent("gunfriend \"Hollow Warden\"")) << "a name goes without the @";
}

TEST_F(FriendMenu, NoTargetSendsNothing) {
    chatLogin();
    // Drops whatever the login sent, so an empty list proves the five actions sent nothing.
    chattest::serverLines().clear();
    for (void (*action)(void*) : {&friendMenuAdd, &friendMenuRemove, &gfriendMenuAdd, &gfriendMenuRemove,
                                  &gignoreMenuRemove})
        action(nullptr);
    EXPECT_TRUE(chattest::serverLines().empty());
    // One notice for each of the five actions.
    EXPECT_EQ(notices_with("NoTargetError"), 5);
}

}  // namespace
