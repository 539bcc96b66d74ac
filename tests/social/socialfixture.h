// The chat fixture with what the social windows read of the layers beside them: a recorded
// current target, a table of options, a scratch account folder, the chat service's login and
// the chat lines of types 3 and 15 kept in one tab.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "chatfixture.h"
#include "app/cmdgame.h"
#include "protocol/chatclient.h"
#include "protocol/mapservices.h"
#include "protocol/uicmds.h"
#include "social/chatsettings.h"
#include "social/socialhooks.h"
#include "ui/uiwindows.h"
#include "widgets/uicontextmenu.h"
#include "widgets/uidialog.h"

namespace socialtest {

// The setters that take a new target replace the whole struct but carry the call log over, so
// calls lists every setter and menu opening since SetUp, in order.
struct FakeTarget {
    Entity* entity = nullptr;
    int givenId = 0;
    std::string givenName, handle;
    std::vector<std::string> calls;  // what the windows set
};
// The log starts empty, so assigning the result to target() also clears what was recorded. The
// name and handle must not be null, since each fills a std::string.
inline FakeTarget targetOf(Entity* entity, int id, const char* name, const char* handle) {
    FakeTarget t;
    t.entity = entity;
    t.givenId = id;
    t.givenName = name;
    t.handle = handle;
    return t;
}
// The hook lambdas capture nothing and reach their data through these function statics. Statics
// outlive a test, so SetUp has to reset them.
inline FakeTarget& target() {
    static FakeTarget t;
    return t;
}
inline std::map<std::string, int>& options() {
    static std::map<std::string, int> o;
    return o;
}
// An empty string here makes the folder hook report failure. TearDown works out what to delete
// from the value held at that moment.
inline std::string& accountFolder() {
    static std::string f;
    return f;
}

// SetUp saves the window, chat settings and map-link tables before changing them and TearDown puts
// them back. The target and account hooks are not saved; they go back to default-constructed
// tables.
class SocialFixture : public chattest::ChatFixture {
protected:
    ChatFilter* notices = nullptr;
    WindowHooks savedWindows{};
    ChatSettingsHooks savedSettings{};
    MapLinkServices savedMap{};

    void SetUp() override {
        ChatFixture::SetUp();
        cmdGameInit();  // console lines reach the command tables and, unknown, the map server
        uiCmdsInstallHandlers();
        target() = FakeTarget{};
        options().clear();
        dialogResetForTests();
        contextMenuResetForTests();
        notices = tabIn(0, "Notices", {3, 15});
        chatFilterSelect(notices);
        SocialTargetHooks t;
        t.get = [](SocialTarget* out) {
            out->entity = target().entity;
            out->givenId = target().givenId;
            // The pointers borrow from target()'s strings, so they hold only until the target next
            // changes.
            out->givenName = target().givenName.c_str();
            out->handle = target().handle.c_str();
        };
        t.setEntity = [](Entity* e) {
            // The log is copied into the new value before the assignment overwrites the old one.
            // Id, name and handle are cleared with it.
            target() = FakeTarget{e, 0, "", "", target().calls};
            target().calls.push_back("entity");
        };
        t.setById = [](const char* name, int id) {
            target() = FakeTarget{nullptr, id, name, "", target().calls};
            target().calls.push_back("id " + std::string(name) + " " + std::to_string(id));
        };
        // Unlike the other setters, this keeps the entity, id and name already set.
        t.setHandle = [](const char* handle) {
            target().handle = handle;
            target().calls.push_back("handle " + std::string(handle));
        };
        t.setByHandle = [](const char* handle, int id) {
            target() = FakeTarget{nullptr, id, "", handle, target().calls};
            target().calls.push_back("byhandle " + std::string(handle) + " " + std::to_string(id));
        };
        t.openEntityMenu = [](Entity*) { target().calls.push_back("entity menu"); };
        t.openPlayerMenu = [] { target().calls.push_back("player menu"); };
        socialSetTargetHooks(t);
        savedWindows = windowHooks();
        WindowHooks w = savedWindows;
        w.optionGet = [](const char* name) {
            // A lookup with find adds no entry, and an option never set reads as 0.
            auto it = options().find(name);
            return it == options().end() ? 0 : it->second;
        };
        windowSetHooks(w);
        savedSettings = chatSettingsHooks();
        ChatSettingsHooks s = savedSettings;
        // Writes go to the map that optionGet reads, so a stored setting can be read back in the
        // same test.
        s.optionSet = [](const char* name, int value) { options()[name] = value; };
        chatSetSettingsHooks(s);
        // Process id and test name keep runs apart: process 4321 in test Saves gets
        // vtr-social-4321-Saves/accounts/veraviri under the temporary directory.
        accountFolder() = (std::filesystem::temp_directory_path() /
                           ("vtr-social-" + std::to_string(getpid()) + "-" + testName()) / "accounts" / "veraviri")
                              .string();
        // Two steps up from the account folder is the test's own root, so leftovers go as a whole.
        // The folder is not created again here.
        std::filesystem::remove_all(std::filesystem::path(accountFolder()).parent_path().parent_path());
        SocialAccountHooks a;
        a.folder = [](char* out, int size) {
            // The terminator needs a byte too: a path of 40 characters fails with size 40 and fits
            // with 41.
            if (accountFolder().empty() || int(accountFolder().size()) >= size) return false;
            std::snprintf(out, size_t(size), "%s", accountFolder().c_str());
            return true;
        };
        socialSetAccountHooks(a);
        // Saved before chatClientInit adds its members, and read again after it so that the copy
        // keeps them and only chatConnected is replaced.
        savedMap = commMapServices();
        chatClientInit();  // the chat service's table and its map-link members
        MapLinkServices m = commMapServices();
        m.chatConnected = [] { return chatClientState()->connected; };
        commSetMapServices(m);
    }
    void TearDown() override {
        std::filesystem::remove_all(std::filesystem::path(accountFolder()).parent_path().parent_path());
        socialSetAccountHooks(SocialAccountHooks{});
        socialSetTargetHooks(SocialTargetHooks{});
        chatSetSettingsHooks(savedSettings);
        windowSetHooks(savedWindows);
        dialogResetForTests();
        contextMenuResetForTests();
        chatClientResetForTests();
        commSetMapServices(savedMap);
        cmdGameResetForTests();
        ChatFixture::TearDown();
    }
    static std::string testName() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return info ? std::string(info->name()) : "x";
    }
    // The words are taken by value to give the parser writable, terminated buffers. They die on
    // return.
    static bool receive(std::vector<std::string> words) {
        std::vector<char*> p;
        for (std::string& w : words) p.push_back(w.data());
        return chatReceiveMessage(p.data(), int(p.size()));
    }
    // A failed ASSERT leaves only this helper; the calling test runs on.
    static void chatLogin(const char* handle = "Veraviri", const char* shard = "Ixatrel") {
        chatClientResetForTests();
        ASSERT_TRUE(receive({"Login", "0", handle, shard}));
        ASSERT_TRUE(receive({"LoginEnd"}));
    }
    // How many notice lines hold the text.
    int notices_with(const std::string& part) const {
        int n = 0;
        // A line counts once however often it holds the text, and an empty text matches every
        // line.
        for (const ChatLine& l : notices->lines) n += l.text.find(part) != std::string::npos;
        return n;
    }
    static bool lineSent(const std::string& line) {
        for (const std::string& l : chattest::serverLines())
            if (l == line) return true;
        return false;
    }
    // The front dialog answered with its first button (a text entry given its text first).
    static void answerFirst(const char* entry = nullptr) {
        Dialog* d = dialogFront();
        ASSERT_NE(d, nullptr);
        // Null leaves the dialog's text alone, while an empty string is still entered.
        if (entry) dialogSetEditText(entry);
        dialogAnswer(d, d->onButton1);
    }
    // A context menu's rows: their visible state and text (fixed keys or what the callback
    // gives), in order.
    struct Row {
        int state;
        std::string text;
        ContextMenuElement* element;
    };
    // Hidden rows are included. An element's own data wins over the data passed in, and a row
    // without a visibility callback counts as available.
    static std::vector<Row> rows(ContextMenu* menu, void* data = nullptr) {
        std::vector<Row> out;
        for (ContextMenuElement* e : menu->elements) {
            void* vd = e->visibleData ? e->visibleData : data;
            const int state = e->visible ? e->visible(vd) : CM_AVAILABLE;
            std::string text = e->text;
            if (e->textCallback) {
                const char* t = e->textCallback(e->textData ? e->textData : data);
                text = t ? t : "";
            }
            // Set last, so it overrides any text the divider has.
            if (e->type == CME_DIVIDER) text = "-";
            out.push_back({state, text, e});
        }
        return out;
    }
    // The shown rows' texts (state above hidden).
    static std::vector<std::string> shown(ContextMenu* menu, void* data = nullptr) {
        std::vector<std::string> out;
        for (const Row& r : rows(menu, data))
            if (r.state > CM_HIDDEN) out.push_back(r.text);
        return out;
    }
    // The first row with the text decides, hidden or not; -1 means no row has it.
    static int stateOf(ContextMenu* menu, const std::string& text, void* data = nullptr) {
        for (const Row& r : rows(menu, data))
            if (r.text == text) return r.state;
        return -1;
    }
    // Visibility is not checked, so a hidden row runs too. Rows without code are passed over, and
    // if none is left the test is marked failed but continues.
    static void run(ContextMenu* menu, const std::string& text, void* data = nullptr) {
        for (const Row& r : rows(menu, data))
            if (r.text == text && r.element->code) {
                r.element->code(r.element->codeData ? r.element->codeData : data);
                return;
            }
        ADD_FAILURE() << "no row " << text;
    }
};

}  // namespace socialtest
