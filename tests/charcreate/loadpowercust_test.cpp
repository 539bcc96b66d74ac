// The load power customisation screen: which files are listed (suffixes in any case, valid
// ones, a changed file read again and checked), selecting A then B (B on the list as it was),
// Cancel and Load, deleting, the details' set order, and a power the character lacks.
#include <gtest/gtest.h>

#include "powercustfixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "charcreate/costumefile.h"
#include "charcreate/loadpowercust.h"
#include "core/estring.h"
#include "support/testutil.h"
#include "textparser/parserwrite.h"
#include "widgets/uidialog.h"
#include "widgets/uiscrollbar.h"

namespace {

namespace fs = std::filesystem;
using namespace powercusttest;

// One entry of a file to be written: the power's full name, the theme's token and the two colours,
// which write() passes on as color1 and color2.
struct Custom {
    const char* power;
    const char* token;
    Color c1, c2;
};

class LoadPowerCust : public PowerCustFixture {
protected:
    // The base folder is set before powerCust_GetDir is asked for the path, so the folder created
    // here, and each file a test writes, lies inside the temporary directory.
    void SetUp() override {
        PowerCustFixture::SetUp();
        scrollBarResetArtForTests();
        costumeFileSetBaseForTests(base_.path().c_str());
        fs::create_directories(powerCust_GetDir());
        loadPowerCustResetForTests();
        // The character's list: every themed power of its sets, Glow_Bolt in Cinder red/blue.
        give("Ember_Blast.Glow.Glow_Bolt", "Cinder", rgba(255, 0, 0), rgba(0, 0, 255));
    }
    // The dialog queue is emptied because a test may leave a message in it, as the one about a
    // power the character lacks does. The base folder is detached here, before base_ is destroyed
    // with the fixture object.
    void TearDown() override {
        dialogClearQueue(0);
        loadPowerCustResetForTests();
        costumeFileSetBaseForTests(nullptr);
        scrollBarResetArtForTests();
        PowerCustFixture::TearDown();
    }
    // A file of entries, as the save screen writes them.
    static void write(const std::string& name, const std::vector<Custom>& entries, int ageSeconds = 100) {
        // The entries are pushed into a list that owns them, so destroying the list at the end
        // releases them too.
        PowerCustList* list = powerCustList_Create();
        for (const Custom& c : entries) {
            PowerCustomization* e = powerCust_Create(power(c.power), c.c1.c, c.c2.c, c.token);
            eaPush(&list->ppPowerCust, e);
        }
        char* text = nullptr;
        ParserWriteTextString(&text, ParsePowerCustList, list);
        const std::string path = std::string(powerCust_GetDir()) + "/" + name;
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the file's time is set below. A null text gives an empty file.
        std::ofstream(path) << (text ? text : "");
        estrDestroy(&text);
        powerCustList_Destroy(list);
        // A larger age means an older file. Setting the time by hand lets a test make a file newer
        // or older than the last one without waiting.
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds));
    }
    // Names in the order the screen holds them, so that one comparison checks both the content and
    // the sorting.
    static std::vector<std::string> listed() {
        std::vector<std::string> out;
        for (const PowerCustFileEntry& e : loadPowerCust().files) out.push_back(e.fileName);
        return out;
    }
    // Gives -1 for a name that is not listed, the same value the screen's selected index has when
    // nothing is selected. The comparison is case-sensitive.
    static int indexOf(const std::string& name) {
        const auto& files = loadPowerCust().files;
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].fileName == name) return int(i);
        return -1;
    }
    // Token and both colours as one text, for example "Cinder 0 0 255 255 / 128 0 128 255", so
    // that a failed comparison prints the whole entry. A power without an entry gives "(none)".
    std::string colours(const char* full) {
        const PowerCustomization* e = entry(full);
        return e ? tokenOf(e) + " " + colorText(e->color1) + " / " + colorText(e->color2) : "(none)";
    }
    // Draws one frame, and the first frame is what starts a visit: it lists the files and keeps a
    // copy of the character's list for Cancel.
    void visit() {
        menu(MENU_LOAD_POWER_CUST);
        powerCustLoadMenu();
    }
    vtrtest::TempDir base_;
};

TEST_F(LoadPowerCust, ValidFilesOfTheThreeSuffixesAreListedWithTheirExtensions) {
    // Both colours belong to the fixture's "Cinder" palette, so these entries pass the palette
    // check and the suffix alone decides what is listed.
    const std::vector<Custom> bolt = {{"Ember_Blast.Glow.Glow_Bolt", "Cinder", rgba(0, 0, 255), rgba(255, 0, 0)}};
    write("Fred.powerCust", bolt);
    write("Fred.powerCustPrimary", bolt);
    write("Ada.POWERCUSTSECONDARY", bolt);
    write("notes.txt", bolt);
    // Colours outside the theme's palette: not listed.
    write("Off.powerCust", {{"Ember_Blast.Glow.Glow_Bolt", "Cinder", rgba(1, 2, 3), rgba(255, 0, 0)}});
    write("Broken.powerCust", {});
    // Opening the stream truncates the file, so this block, which is never closed, is its entire
    // content.
    std::ofstream(std::string(powerCust_GetDir()) + "/Broken.powerCust") << "PowerCustomization\n\tColor1 {\n";
    // A directory whose name ends in a valid suffix must not be listed as a file.
    fs::create_directories(std::string(powerCust_GetDir()) + "/Folder.powerCust");
    visit();
    EXPECT_EQ(listed(), (std::vector<std::string>{"Ada.POWERCUSTSECONDARY", "Fred.powerCust", "Fred.powerCustPrimary"}));
    // The angle brackets of a file name are escaped, so a name cannot act as markup inside the
    // coloured row.
    EXPECT_EQ(loadPowerCustFileRowText("<b>.powerCust"), "<color white>&lt;b&gt;.powerCust</color>");
}

TEST_F(LoadPowerCust, SelectingAThenBAppliesBToTheListAsItWasBeforeA) {
    // A changes both powers and B just Glow_Wave, so Glow_Bolt shows whether B was applied on top
    // of A or on the original list. The Rime theme names no palette, and its colours here come
    // from "Embers", the fixture's first.
    write("A.powerCust", {{"Ember_Blast.Glow.Glow_Bolt", "Cinder", rgba(0, 0, 255), rgba(128, 0, 128)},
                          {"Ember_Blast.Glow.Glow_Wave", "Rime", rgba(200, 40, 0), rgba(250, 250, 250)}});
    write("B.powerCust", {{"Ember_Blast.Glow.Glow_Wave", "Rime", rgba(0, 0, 0), rgba(200, 40, 0)}});
    visit();
    const std::string before = colours("Ember_Blast.Glow.Glow_Bolt");
    loadPowerCustSelect(indexOf("A.powerCust"));
    EXPECT_EQ(colours("Ember_Blast.Glow.Glow_Bolt"), "Cinder 0 0 255 255 / 128 0 128 255");
    EXPECT_EQ(colours("Ember_Blast.Glow.Glow_Wave"), "Rime 200 40 0 255 / 250 250 250 255");
    loadPowerCustSelect(indexOf("B.powerCust"));
    EXPECT_EQ(colours("Ember_Blast.Glow.Glow_Bolt"), before) << "A's colours are gone";
    EXPECT_EQ(colours("Ember_Blast.Glow.Glow_Wave"), "Rime 0 0 0 255 / 200 40 0 255");
}

TEST_F(LoadPowerCust, CancelRestoresTheListAndLoadKeepsTheFile) {
    write("A.powerCust", {{"Ember_Blast.Glow.Glow_Bolt", "Cinder", rgba(0, 0, 255), rgba(128, 0, 128)}});
    const std::string before = colours("Ember_Blast.Glow.Glow_Bolt");
    // The pointer is compared as well as the colours: Cancel has to restore the contents within
    // the same list record, not put another record in its place.
    PowerCustList* own = me->powerCust;
    visit();
    loadPowerCustSelect(0);
    powerCustLoadLeave(false);
    EXPECT_EQ(colours("Ember_Blast.Glow.Glow_Bolt"), before);
    EXPECT_EQ(me->powerCust, own) << "the entity keeps its own list record";
    EXPECT_EQ(menuRequested(), MENU_POWER_CUST);
    // Cancel left the file on disk, so a second visit can select it again, this time to keep it.
    visit();
    loadPowerCustSelect(0);
    powerCustLoadLeave(true);
    EXPECT_EQ(colours("Ember_Blast.Glow.Glow_Bolt"), "Cinder 0 0 255 255 / 128 0 128 255");
    // Leaving also drops the copy held for Cancel and ends the visit, so the next visit takes a
    // new copy.
    EXPECT_EQ(loadPowerCust().kept, nullptr);
    EXPECT_FALSE(loadPowerCust().started);
}

TEST_F(LoadPowerCust, DeletingTheSelectedFileClearsTheSelectionButKeepsItsColoursUntilCancel) {
    write("A.powerCust", {{"Ember_Blast.Glow.Glow_Bolt", "Cinder", rgba(0, 0, 255), rgba(128, 0, 128)}});
    write("B.powerCust", {{"Ember_Blast.Glow.Glow_Wave", "Rime", rgba(0, 0, 0), rgba(200, 40, 0)}});
    const std::string before = colours("Ember_Blast.Glow.Glow_Bolt");
    visit();
    loadPowerCustSelect(indexOf("A.powerCust"));
    // Gives the screen a picked power, so that the null checked after the deletion is a real
    // change.
    ASSERT_TRUE(loadPowerCustPickPower(power("Ember_Blast.Glow.Glow_Bolt")));
    powerCustDeleteFile();
    EXPECT_FALSE(fs::exists(std::string(powerCust_GetDir()) + "/A.powerCust"));
    EXPECT_TRUE(fs::exists(std::string(powerCust_GetDir()) + "/B.powerCust"));
    EXPECT_EQ(listed(), std::vector<std::string>{"B.powerCust"});
    // B.powerCust has moved up to index 0, the place A had. The -1 shows that the selection does
    // not slide on to it.
    EXPECT_EQ(loadPowerCust().selected, -1);
    EXPECT_EQ(powerCustEdit().loadScreenPower, nullptr);
    EXPECT_EQ(colours("Ember_Blast.Glow.Glow_Bolt"), "Cinder 0 0 255 255 / 128 0 128 255");
    powerCustLoadLeave(false);
    EXPECT_EQ(colours("Ember_Blast.Glow.Glow_Bolt"), before);
}

TEST_F(LoadPowerCust, AChangedFileIsReadAgainAndReplacesItsEntryOnlyWhileItStaysValid) {
    // At 200 seconds old this file lies between the ages used below: 150 and 100 are newer, 300 is
    // older.
    write("A.powerCust", {{"Ember_Blast.Glow.Glow_Bolt", "Cinder", rgba(0, 0, 255), rgba(128, 0, 128)}}, 200);
    visit();
    ASSERT_EQ(listed(), std::vector<std::string>{"A.powerCust"});
    // The cases run in order on the same file, each starting from what the one before left. In the
    // second, 128 0 128 is a valid colour, but an age of 300 is older than the 150 already read,
    // so 255 0 0 stays.
    struct Case {
        Color c1;
        bool listed;
        int age;
    } cases[] = {
        {rgba(255, 0, 0), true, 150},    // newer and valid: replaces
        {rgba(128, 0, 128), true, 300},  // older: kept as it was
        {rgba(1, 2, 3), false, 100},     // newer but out of the palette: leaves the list
    };
    const char* expected[] = {"255 0 0 255", "255 0 0 255", nullptr};
    for (size_t i = 0; i < std::size(cases); ++i) {
        write("A.powerCust", {{"Ember_Blast.Glow.Glow_Bolt", "Cinder", cases[i].c1, rgba(128, 0, 128)}}, cases[i].age);
        powerCustScanFolder();
        ASSERT_EQ(!listed().empty(), cases[i].listed) << i;
        // With the list empty there is no files[0] to look at.
        if (!cases[i].listed) continue;
        const PowerCustomization* e = loadPowerCust().files[0].list->ppPowerCust[0];
        EXPECT_EQ(colorText(e->color1), expected[i]) << i;
    }
}

TEST_F(LoadPowerCust, APowerTheCharacterLacksCannotBePickedAndSaysSo) {
    // The fixture's class has the Pool category, but the character was given just the Glow and
    // Shell sets, so Drift_Hover is a known power it does not own.
    EXPECT_FALSE(loadPowerCustPickPower(power("Pool.Drift.Drift_Hover")));
    ASSERT_EQ(dialogQueueList().size(), 1u);
    EXPECT_STREQ(dialogQueueList().front()->text, "PowerCustCantApply");
    EXPECT_TRUE(loadPowerCustPickPower(power("Ember_Blast.Glow.Glow_Bolt")));
    EXPECT_EQ(powerCustSelectedPower(), power("Ember_Blast.Glow.Glow_Bolt"));
}

TEST_F(LoadPowerCust, TheDetailsListPrimarySetsThenSecondaryThenTheRest) {
    // The entries go in with the pool power first and the primary ones last, so the expected order
    // cannot come from the list itself. Four entries give three sets, because both Glow powers
    // share one.
    PowerCustList* list = powerCustList_Create();
    const uint8_t none[4] = {};
    for (const char* p : {"Pool.Drift.Drift_Hover", "Ember_Guard.Shell.Shell_Ward", "Ember_Blast.Glow.Glow_Bolt",
                          "Ember_Blast.Glow.Glow_Wave"})
        eaPush(&list->ppPowerCust, powerCust_Create(power(p), none, none, nullptr));
    // The fixture's class is the only one of the table.
    CharacterClass* only = &cls_;
    eaPush(&g_CharacterClasses.ppClasses, only);
    const std::vector<const BasePowerSet*> order = loadPowerCustSetOrder(list);
    // Releases the array alone; the class in it is a member of the fixture. The order found above
    // points at sets in the power dictionary and stays valid.
    eaDestroy(&g_CharacterClasses.ppClasses);
    EXPECT_EQ(order, (std::vector<const BasePowerSet*>{set("Ember_Blast.Glow"), set("Ember_Guard.Shell"),
                                                        set("Pool.Drift")}));
    powerCustList_Destroy(list);
}

TEST_F(LoadPowerCust, AFrameListsTheFilesAndAVisitKeepsTheListAsItOpened) {
    write("A.powerCust", {{"Ember_Blast.Glow.Glow_Bolt", "Cinder", rgba(0, 0, 255), rgba(128, 0, 128)}});
    // Texts printed earlier are dropped, so a title found below was printed by this visit.
    uitest::artBook().printed.clear();
    visit();
    EXPECT_TRUE(loadPowerCust().started);
    ASSERT_NE(loadPowerCust().kept, nullptr);
    EXPECT_EQ(eaSize(&loadPowerCust().kept->ppPowerCust), eaSize(&me->powerCust->ppPowerCust));
    EXPECT_FALSE(loadPowerCust().rescanPending);
    bool title = false;
    for (const uitest::PrintedText& t : uitest::artBook().printed) title |= t.text == "LoadingPowerCust";
    EXPECT_TRUE(title);
    loadPowerCustSelect(0);
    powerCustLoadMenu();  // the details of the selected file
}

}  // namespace
