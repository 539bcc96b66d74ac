// Reference dictionaries: the life cycle of tracking and one-shot handles as referents come,
// go and move; shared records; versions; dictionary lookups; texts and the version prefix.
#include "core/refdict.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/earray.h"
#include "core/estring.h"
#include "core/mempool.h"
#include "core/nocase.h"
#include "support/errorcapture.h"

namespace {

// Objects a find callback can see; "loaded" ones exist.
struct Thing {
    const char* name;
    int version;
    bool loaded;
};

// Holds bare pointers to objects that live on the tests' stacks. The fixture empties it before and
// after each test, so no pointer outlives its object into the next one.
std::vector<Thing*>& world() {
    static std::vector<Thing*> things;
    return things;
}

// Gives one of three answers: the invalid marker, which makes refSetHandle refuse the data; a
// loaded object; or null for one not there yet, which a tracking handle can wait for.
void* findThing(const void* data) {
    const char* name = static_cast<const char*>(data);
    if (std::strcmp(name, "invalid") == 0) return kRefInvalidReferent;
    for (Thing* t : world())
        if (t->loaded && nocase::equal(t->name, name)) return t;
    return nullptr;
}

int thingVersion(const void* referent) { return static_cast<const Thing*>(referent)->version; }

// Finds the pool by name among all memory pools and returns 0 if there is none. Records from
// elsewhere may be alive too, so callers compare against a count taken beforehand.
int refInfosInUse() {
    // The callback takes its context as a void pointer and the lambda captures nothing, so the
    // result travels through this struct.
    struct Search { MemoryPool* found; } search{nullptr};
    mpForEachMemoryPool(
        [](MemoryPool* pool, void* data) {
            // A pool may have no name, and strcmp must not be given null.
            if (mpGetName(pool) && std::strcmp(mpGetName(pool), "RefInfo") == 0)
                static_cast<Search*>(data)->found = pool;
        },
        &search);
    return search.found ? mpGetAllocatedCount(search.found) : 0;
}

// Each test registers a dictionary of its own: dictionaries are never removed.
RefDictionary* makeDictionary(bool caseSensitive = false) {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Registration refuses names over the limit, so a long test name is cut. Two tests whose names
    // agree up to the limit would clash.
    name = name.substr(0, kRefDictionaryNameMax);
    int index = refRegisterStringDictionary(name.c_str(), findThing, caseSensitive);
    EXPECT_GT(index, 0);
    return refGetDictionary(index);
}

class RefDict : public ::testing::Test {
protected:
    void SetUp() override { world().clear(); }
    void TearDown() override { world().clear(); }
};

TEST_F(RefDict, TrackingHandleLifeCycle) {
    RefDictionary* d = makeDictionary();
    Thing thing{"Statue", 0, false};
    world().push_back(&thing);
    void* handle = reinterpret_cast<void*>(0x1);   // whatever the record held before

    // Each step: the event, then the slot and whether it is still registered.
    ASSERT_TRUE(refSetHandle(d, "Statue", &handle, false, 0));
    // The referent is not loaded, yet setting succeeded: the slot stays null but registered, so
    // that refReferentAdded can fill it later.
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(refHandleIsSet(&handle));

    thing.loaded = true;
    refReferentAdded(d, "Statue", &thing);
    EXPECT_EQ(handle, &thing);

    // With false the referent is only gone for now and tracking handles keep waiting. With true,
    // as at the end of this test, they are unregistered as well.
    refReferentRemoved(&thing, false);
    EXPECT_EQ(handle, nullptr);
    EXPECT_TRUE(refHandleIsSet(&handle));

    refReferentAdded(d, "statue", &thing);   // the dictionary ignores case
    EXPECT_EQ(handle, &thing);

    // The new address comes first in refReferentMoved and the old one second. The slot is
    // rewritten without the handle being set again.
    Thing moved = thing;
    refReferentMoved(&moved, &thing);
    EXPECT_EQ(handle, &moved);
    EXPECT_TRUE(refHandleIsSet(&handle));

    refReferentRemoved(&moved, true);
    EXPECT_EQ(handle, nullptr);
    EXPECT_FALSE(refHandleIsSet(&handle));
    EXPECT_EQ(refLookupReferent(d, "Statue"), nullptr);
}

TEST_F(RefDict, OneShotHandleLifeCycle) {
    RefDictionary* d = makeDictionary();
    Thing thing{"Lamp", 0, false};
    world().push_back(&thing);
    void* oneShot = nullptr;
    void* tracking = nullptr;

    EXPECT_FALSE(refSetHandle(d, "Lamp", &oneShot, true, 0));   // not there yet
    EXPECT_FALSE(refHandleIsSet(&oneShot));

    // No refReferentAdded follows, so the calls below can only get the object through findThing.
    thing.loaded = true;
    ASSERT_TRUE(refSetHandle(d, "Lamp", &oneShot, true, 0));
    ASSERT_TRUE(refSetHandle(d, "Lamp", &tracking, false, 0));
    EXPECT_EQ(oneShot, &thing);
    EXPECT_EQ(tracking, &thing);

    Thing moved = thing;
    refReferentMoved(&moved, &thing);
    // A move ends a one-shot handle just as a removal does; only the tracking handle follows to
    // the new address.
    EXPECT_EQ(oneShot, nullptr);
    EXPECT_FALSE(refHandleIsSet(&oneShot));
    EXPECT_EQ(tracking, &moved);

    // findThing would still return the old object here. The handle gets the moved one because the
    // tracking handle has kept the record alive, and its referent is used.
    ASSERT_TRUE(refSetHandle(d, "Lamp", &oneShot, true, 0));
    EXPECT_EQ(oneShot, &moved);
    refReferentRemoved(&moved, false);
    EXPECT_EQ(oneShot, nullptr);
    EXPECT_FALSE(refHandleIsSet(&oneShot));
    EXPECT_TRUE(refHandleIsSet(&tracking));
    // The slot is a local variable that is still registered. Without this, a later event could
    // write to a stack address no longer in use.
    refClearHandle(&tracking);
}

TEST_F(RefDict, HandlesShareOneRecordUntilTheLastIsCleared) {
    RefDictionary* d = makeDictionary();
    Thing thing{"Door", 0, true};
    world().push_back(&thing);
    const int before = refInfosInUse();
    void* a = nullptr;
    void* b = nullptr;
    ASSERT_TRUE(refSetHandle(d, "Door", &a, false, 0));
    // Other letter case and the other kind of handle, yet it joins the existing record, so the
    // count rises by one only.
    ASSERT_TRUE(refSetHandle(d, "DOOR", &b, true, 0));
    EXPECT_EQ(refInfosInUse(), before + 1);
    // This compares addresses, not texts: both handles point at the same stored data.
    EXPECT_EQ(refGetHandleData(&a), refGetHandleData(&b));

    refClearHandle(&a);
    EXPECT_EQ(refLookupReferent(d, "Door"), &thing);
    EXPECT_EQ(refInfosInUse(), before + 1);
    refClearHandle(&b);   // a one-shot handle was the last: its list goes with the record
    EXPECT_EQ(refLookupReferent(d, "Door"), nullptr);
    EXPECT_EQ(refInfosInUse(), before);
}

TEST_F(RefDict, RefusedReferencesLeaveTheSlotNull) {
    RefDictionary* d = makeDictionary();
    Thing thing{"Crate", 7, true};
    world().push_back(&thing);
    refSetDictionaryVersionCallback(d, thingVersion);

    // The last field is the expected result of refSetHandle. Version 0 asks for no particular
    // version: the third row passes although the object has version 7.
    struct Case { const char* data; bool oneShot; int version; bool set; };
    const Case cases[] = {
        {"Crate", false, 7, true},
        {"Crate", false, 8, false},    // a known reference of another version
        {"Crate", true, 0, true},
        {"invalid", false, 0, false},  // find calls the data invalid
        {"Missing", true, 0, false},   // one-shot needs the referent
        {"Missing", false, 0, true},
        {nullptr, false, 0, false},
    };
    for (const Case& c : cases) {
        // Starts as a non-null value, so that a null after a refusal shows that the call wrote it.
        void* handle = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(refSetHandle(d, c.data, &handle, c.oneShot, c.version), c.set)
            << (c.data ? c.data : "(null)") << " v" << c.version;
        if (!c.set) {
            EXPECT_EQ(handle, nullptr);
        }
        // Needed for the accepted rows, since the slot ends with each turn of the loop. For
        // refused rows it also runs on a slot that was never registered.
        refClearHandle(&handle);
    }

    // A first reference of the wrong version is refused before anything is kept.
    Thing other{"Barrel", 3, true};
    world().push_back(&other);
    void* handle = nullptr;
    EXPECT_FALSE(refSetHandle(d, "Barrel", &handle, false, 4));
    EXPECT_EQ(refLookupReferent(d, "Barrel"), nullptr);
}

TEST_F(RefDict, CaseRuleDecidesWhichTextsAreOneReference) {
    RefDictionary* folding = makeDictionary(false);
    // This dictionary has no find callback. That is enough here, as only the identity of the
    // stored data is compared.
    int sensitiveIndex = refRegisterStringDictionaryNoLookup("CaseRuleSensitive", true);
    RefDictionary* sensitive = refGetDictionary(sensitiveIndex);
    void* a = nullptr;
    void* b = nullptr;
    refSetHandle(folding, "Name", &a, false, 0);
    refSetHandle(folding, "nAME", &b, false, 0);
    EXPECT_EQ(refGetHandleData(&a), refGetHandleData(&b));
    // Both slots are still registered with the first dictionary. Setting them again moves them
    // over without a clear in between, so one clear each at the end is enough.
    refSetHandle(sensitive, "Name", &a, false, 0);
    refSetHandle(sensitive, "nAME", &b, false, 0);
    EXPECT_NE(refGetHandleData(&a), refGetHandleData(&b));
    // The stored text keeps the letter case it was given.
    EXPECT_STREQ(static_cast<const char*>(refGetHandleData(&b)), "nAME");
    refClearHandle(&a);
    refClearHandle(&b);
}

TEST_F(RefDict, SuppliedReferentsAreKeptWithoutHandles) {
    int index = refRegisterStringDictionaryNoLookup("Supplied", false);
    RefDictionary* d = refGetDictionary(index);
    Thing thing{"Banner", 0, true};
    refReferentAdded(d, "Banner", &thing);
    EXPECT_EQ(refLookupReferent(d, "banner"), &thing);

    void* handle = nullptr;
    ASSERT_TRUE(refSetHandle(d, "Banner", &handle, false, 0));
    EXPECT_EQ(handle, &thing);
    // Clearing the last handle does not drop this record, because the referent was announced and
    // not found by a callback. Compare the door above, whose record went with its last handle.
    refClearHandle(&handle);
    EXPECT_EQ(refLookupReferent(d, "Banner"), &thing);   // still announced

    refReferentRemoved(&thing, true);
    EXPECT_EQ(refLookupReferent(d, "Banner"), nullptr);
}

TEST_F(RefDict, DictionariesByIndexAndName) {
    RefDictionary* d = makeDictionary();
    // makeDictionary uses the test's own name for the dictionary, so this is that name in
    // capitals. Lookup of dictionary names ignores case.
    int index = refGetDictionaryIndex("DICTIONARIESBYINDEXANDNAME");
    ASSERT_GT(index, 1);   // 1 is the null dictionary
    EXPECT_EQ(refGetDictionary(index), d);
    EXPECT_EQ(refGetDictionary("dictionariesbyindexandname"), d);
    EXPECT_EQ(refGetDictionaryIndex(kRefNullDictionaryName), 1);
    EXPECT_TRUE(refDictionaryExists("NULLDICTIONARY"));
    EXPECT_FALSE(refDictionaryExists("NoSuchDictionary"));
    // Zero is what a refused registration returns, so it must not lead to a dictionary.
    EXPECT_EQ(refGetDictionary(0), nullptr);
    EXPECT_EQ(refGetDictionary(kRefMaxDictionaries + 1), nullptr);
    EXPECT_EQ(refGetDictionary(static_cast<const char*>(nullptr)), nullptr);

    vtrtest::ErrorCapture errors;
    // One character over the limit. The name is refused with a single error report, not shortened.
    std::string tooLong(kRefDictionaryNameMax + 1, 'x');
    EXPECT_EQ(refRegisterStringDictionary(tooLong.c_str(), findThing, false), 0);
    EXPECT_EQ(errors.count(), 1u);
    // A name that only begins like a registered one is another name.
    EXPECT_EQ(refGetDictionary("DictionariesByIndexAndNam"), nullptr);
}

TEST_F(RefDict, NullDictionaryHoldsAddresses) {
    RefDictionary* d = refGetDictionary(kRefNullDictionaryName);
    Thing thing{"Anything", 0, true};
    void* handle = nullptr;
    // In this dictionary the data is the address of the referent itself, so the handle is filled
    // at once without the object being announced.
    ASSERT_TRUE(refSetHandle(d, &thing, &handle, false, 0));
    EXPECT_EQ(handle, &thing);

    char* text = nullptr;
    ASSERT_TRUE(refHandleToText(&text, &handle));
    // The text of such a reference is its address in decimal digits.
    EXPECT_EQ(std::string(text), std::to_string(reinterpret_cast<uintptr_t>(&thing)));
    estrDestroy(&text);

    refReferentRemoved(&thing, false);
    EXPECT_EQ(handle, nullptr);
    // The same address is passed twice, as the data that names the reference and as the referent.
    refReferentAdded(d, &thing, &thing);
    EXPECT_EQ(handle, &thing);
    refClearHandle(&handle);

    vtrtest::ErrorCapture errors;
    void* fromText = reinterpret_cast<void*>(0x1);
    // The way back from text is refused: the slot is set to null, stays unregistered and an error
    // is reported.
    EXPECT_FALSE(refSetHandleFromText(d, "12345", &fromText));
    EXPECT_EQ(fromText, nullptr);
    EXPECT_FALSE(refHandleIsSet(&fromText));
    EXPECT_TRUE(errors.saw("can't convert null dictionary entries to strings"));
}

TEST_F(RefDict, TextsCopiesAndMovedSlots) {
    RefDictionary* d = makeDictionary();
    Thing thing{"Gate", 0, true};
    world().push_back(&thing);

    struct Holder { void* ref; };
    Holder first{};
    ASSERT_TRUE(refSetHandleFromText(d, "Gate", &first.ref));
    char* text = nullptr;
    ASSERT_TRUE(refHandleToText(&text, &first.ref));
    EXPECT_STREQ(text, "Gate");
    estrDestroy(&text);

    Holder copy{};
    refCopyHandle(&copy.ref, &first.ref);
    EXPECT_EQ(copy.ref, &thing);
    EXPECT_EQ(refGetHandleDictionary(&copy.ref), d);

    // The record moves: only the new slot may be written from now on.
    Holder* moved = new Holder(first);
    // Copying the struct copied only the pointer value. The new slot is not registered until this
    // call transfers the registration from the old one.
    refMoveHandle(&moved->ref, &first.ref);
    // A marker value: if the old slot were still registered, the move below would overwrite it.
    first.ref = reinterpret_cast<void*>(0x2);
    Thing replacement = thing;
    refReferentMoved(&replacement, &thing);
    EXPECT_EQ(moved->ref, &replacement);
    EXPECT_EQ(copy.ref, &replacement);
    EXPECT_EQ(first.ref, reinterpret_cast<void*>(0x2));
    EXPECT_FALSE(refHandleIsSet(&first.ref));

    refClearHandle(&moved->ref);
    refClearHandle(&copy.ref);
    delete moved;
    // Null shows that only two registrations existed. Had the move left the old slot registered,
    // the record would still be there.
    EXPECT_EQ(refLookupReferent(d, "Gate"), nullptr);

    void* unset = nullptr;
    char* none = nullptr;
    EXPECT_FALSE(refHandleToText(&none, &unset));
    refCopyHandle(&copy.ref, &unset);
    EXPECT_FALSE(refHandleIsSet(&copy.ref));
}

TEST_F(RefDict, HandleArraysStayRegisteredAsTheyGrow) {
    RefDictionary* d = makeDictionary();
    Thing things[3] = {{"A", 0, false}, {"B", 0, false}, {"C", 0, false}};
    for (Thing& t : things) world().push_back(&t);
    void** handles = nullptr;
    const char* names[] = {"A", "B", "C"};
    // The array elements are themselves the registered slots. Whenever the array is reallocated or
    // its elements shift, their registrations have to move along, or referents would be written to
    // old addresses.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(refPushHandle(&handles, d, names[i % 3]));
    ASSERT_TRUE(refInsertHandle(&handles, 0, d, "C"));
    ASSERT_TRUE(refInsertHandle(&handles, 17, d, "A"));
    // An index past the end is refused and the array keeps its 42 elements.
    EXPECT_FALSE(refInsertHandle(&handles, 100, d, "A"));
    ASSERT_EQ(eaSize(&handles), 42);

    // The objects are announced only after all insertions, so each slot can be filled only through
    // its registration at its final place.
    for (Thing& t : things) refReferentAdded(d, t.name, &t);
    for (int i = 0; i < eaSize(&handles); ++i) {
        // Elements 0 and 17 are the inserted C and A. Pushed ones before 17 have shifted by one
        // and later ones by two: element 5 was push 4, a B, and element 20 was push 18, an A.
        int expected = i == 0 ? 2 : i == 17 ? 0 : (i < 17 ? i - 1 : i - 2) % 3;
        EXPECT_EQ(handles[i], &things[expected]) << i;
        EXPECT_TRUE(refHandleIsSet(&handles[i]));
    }
    // Must come before the array is destroyed, since registered slots would otherwise lie in freed
    // memory.
    for (int i = 0; i < eaSize(&handles); ++i) refClearHandle(&handles[i]);
    eaDestroy(&handles);
    // These objects were announced too, but in a dictionary with a find callback that does not
    // keep the record once the last handle is cleared.
    for (Thing& t : things) EXPECT_EQ(refLookupReferent(d, t.name), nullptr);
}

TEST(RefVersionPrefix, ReadsTheVersionAndStopsAtTheUnderscore) {
    // The last field is how far the text pointer moves. For version 12 it is 7 characters of
    // prefix plus 2 digits, so 9: the pointer rests on the underscore, not after it.
    struct Case { const char* text; bool read; int version; int advance; };
    const Case cases[] = {
        {"REFVER:12_Name", true, 12, 9},
        {"REFVER:0_x", true, 0, 8},
        {"Name", false, 0, 0},
        {"REFVER:_Name", false, 0, 0},        // no digits
        {"REFVER:12Name", false, 0, 0},       // no underscore
        {"refver:12_Name", false, 0, 0},      // the prefix is exact
        {"REFVER:99999999999_x", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        const char* text = c.text;
        // Starts at -1 so that the 0 expected after a failure shows the call wrote it. Version 0
        // can also be read properly, so only the return value tells the two apart.
        int version = -1;
        EXPECT_EQ(refParseVersionPrefix(&text, &version), c.read) << c.text;
        EXPECT_EQ(version, c.version) << c.text;
        EXPECT_EQ(text, c.text + c.advance) << c.text;
    }
    EXPECT_FALSE(refParseVersionPrefix(nullptr, nullptr));
}

}  // namespace
