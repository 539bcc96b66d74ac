// What the costume file tests share: both player folders under a fresh temporary folder, chat's
// strict name rules installed as the program installs them, a message store with the load
// screen's pair text, the dialog queue emptied, and a costume the editor's menu fully offers.
#pragma once

#include "editorfixture.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "charcreate/costumefile.h"
#include "charcreate/costumeload.h"
#include "charcreate/costumesave.h"
#include "charcreate/register.h"
#include "core/estring.h"
#include "core/language/msgformat.h"
#include "core/language/msgstore.h"
#include "costume/costume.h"
#include "support/testutil.h"
#include "widgets/uidialog.h"

namespace costumefiletest {

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> dialogTexts() {
    std::vector<std::string> out;
    for (const Dialog* d : dialogQueueList()) out.emplace_back(d->text ? d->text : "");
    return out;
}

struct NameRuleCall {
    bool strict = false;
    int maxChars = 0;
};
inline NameRuleCall& nameRuleCall() {
    static NameRuleCall call;
    return call;
}

// Runs inside a fixture derived from the editor's (or one above it).
class FileFolders {
public:
    void start() {
        costumeFileResetForTests();
        costumeLoadResetForTests();
        costumeSaveResetForTests();
        costumeFileSetBaseForTests(dir.path().c_str());
        savedRules_ = registerHooks();
        RegisterHooks rules = savedRules_;
        // Chat and social's rules themselves are the program test's; here the length rule stands
        // for them, and the call's strictness and limit are kept.
        rules.nameCheck = [](const char* name, bool strict, int maxChars) {
            nameRuleCall() = {strict, maxChars};
            const int n = int(std::strlen(name));
            return n < 3 ? 7 : n > maxChars ? 6 : 0;
        };
        registerSetHooks(rules);
        dialogResetForTests();
        before_ = localizedGetMainStore();
        store_ = msCreate(false);
        initMessageStore(store_, 0, nullptr);
        msLoadFromMemory(store_,
                         "\"CostumeBadPartPair\", \"{Slot} {Part}\"\r\n"
                         "\"CostumeColorErrorString\", \"Colours: {List}\"\r\n"
                         "\"CostumeMatchingErrorString\", \"Parts: {List}\"\r\n"
                         "\"CostumeBadPartString\", \"Broken: {List}\"\r\n");
        msReadTypesFromMemory(store_,
                              "\"CostumeBadPartPair\" {Slot, %d}{Part, %s}\n\"CostumeColorErrorString\" {List, %s}\n"
                              "\"CostumeMatchingErrorString\" {List, %s}\n\"CostumeBadPartString\" {List, %s}\n");
        localizedSetMainStore(store_);
    }
    void stop() {
        localizedSetMainStore(before_);
        destroyMessageStore(store_);
        dialogResetForTests();
        registerSetHooks(savedRules_);
        costumeFileSetBaseForTests(nullptr);
        costumeLoadResetForTests();
        costumeSaveResetForTests();
        costumeFileResetForTests();
    }
    std::string costumes() const { return dir.path() + "/costumes"; }
    std::string powerCust() const { return dir.path() + "/PowerCust"; }

    vtrtest::TempDir dir;

private:
    RegisterHooks savedRules_;
    MessageStore* before_ = nullptr;
    MessageStore* store_ = nullptr;
};

class CostumeFileFixture : public editortest::EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        folders.start();
        menu(MENU_COSTUME);
        costumeMenuSelectForBody(false);
        costumeMenuRefreshParts(false);
        costume->skinColor = costumeColor(250, 220, 200);
        // Every slot in the palette, the unused ones too: the check reads all thirty.
        for (int slot = 0; slot < eaSize(&costume->parts); ++slot)
            for (uint32_t& colour : costume->parts[slot]->color)
                if ((colour & 0xFFFFFFu) == 0) colour = costumeColor(31, 31, 31);
    }
    void TearDown() override {
        folders.stop();
        // The fixture frees the costume the player wears now.
        player_.costume = me->costume;
        me->pl->costumes[0] = me->costume;
        EditorFixture::TearDown();
    }

    // The worn costume's text with changes, as a shared file might hold it.
    std::string costumeText(const std::function<void(Costume*)>& change = {}) const {
        Costume* copy = costume_Clone(me->costume);
        if (change) change(copy);
        char* text = costume_WriteText(copy);
        std::string out = text;
        estrDestroy(&text);
        costume_Destroy(copy);
        return out;
    }
    std::string costumeFile(const std::string& name, const std::string& text) const {
        folders.dir.write("costumes/" + name, text);
        return folders.costumes() + "/" + name;
    }

    FileFolders folders;
};

}  // namespace costumefiletest
