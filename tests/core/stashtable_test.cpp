// Hash tables: sizing and rebuilds, key rules of every key type, removed slots, copies, and
// randomised operation sequences checked against std::unordered_map.
#include "core/stashtable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/sharedrange.h"
#include "core/strtable.h"

namespace {

// Packs an integer into the pointer-sized word the table stores as key or value. The result is a
// number in disguise and must not be dereferenced.
void* word(intptr_t v) {
    return reinterpret_cast<void*>(v);
}
intptr_t value(const void* w) {
    return reinterpret_cast<intptr_t>(w);
}

StashTable stringTable(int size = 0, uint32_t flags = 0) {
    return stashTableCreateWithStringKeys(size, flags, __FILE__, __LINE__);
}

// Collects the keys the iterator reaches, sorted because their order in the slots depends on
// hashes and table size. The cast makes it fit for narrow string keys only.
std::vector<std::string> liveKeys(StashTable t) {
    std::vector<std::string> keys;
    StashTableIterator it;
    stashGetIterator(t, &it);
    StashElement e;
    while (stashGetNextElement(&it, &e))
        keys.emplace_back(static_cast<const char*>(stashElementGetKey(e)));
    std::sort(keys.begin(), keys.end());
    return keys;
}

TEST(StashTable, SlotCountIsAPowerOfTwoOfAtLeastEight) {
    struct Case {
        int initial;
        uint32_t slots;
    };
    // Requests round up to the next power of two, with 8 as the floor: 9 gives 16 and 100 gives
    // 128, while 0 and -3 both give 8.
    for (Case c : {Case{0, 8}, {5, 8}, {8, 8}, {9, 16}, {-3, 8}, {100, 128}, {4096, 4096}}) {
        StashTable t = stringTable(c.initial);
        EXPECT_EQ(stashGetMaxSize(t), c.slots) << c.initial;
        EXPECT_TRUE(stashTableIsInitialised(t));
        stashTableDestroy(t);
    }
}

TEST(StashTable, TheSixthNewKeyOfEightSlotsRebuildsToSixteen) {
    StashTable t = stringTable();
    const char* keys[] = {"one", "two", "three", "four", "five", "six"};
    // Occupied slots must stay below three quarters of the table, which is 6 for 8 slots. Five
    // keys therefore fit, and the sixth triggers the rebuild.
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(stashAddInt(t, keys[i], i + 1, false));
    EXPECT_EQ(stashGetMaxSize(t), 8u);
    EXPECT_EQ(stashGetOccupiedSlots(t), 5u);
    ASSERT_TRUE(stashAddInt(t, keys[5], 6, false));
    EXPECT_EQ(stashGetMaxSize(t), 16u);  // 2 x 6 live, next power of two
    EXPECT_EQ(stashGetOccupiedSlots(t), 6u);
    EXPECT_EQ(stashGetValidElementCount(t), 6u);
    // Every key is looked up again because a rebuild places each element anew by its hash; one
    // left behind would be missing here.
    for (int i = 0; i < 6; ++i) {
        int v = 0;
        EXPECT_TRUE(stashFindInt(t, keys[i], &v));
        EXPECT_EQ(v, i + 1);
    }

    // A rebuild may also shrink: removals leave few live elements.
    for (int i = 0; i < 6; ++i)
        stashRemove(t, keys[i]);
    stashTableResize(t, 0);  // never shrinks, but drops the removed slots
    EXPECT_EQ(stashGetMaxSize(t), 16u);
    EXPECT_EQ(stashGetOccupiedSlots(t), 0u);
    // The request is rounded like an initial size: 33 is just above 32, so the table goes to 64.
    stashTableResize(t, 33);
    EXPECT_EQ(stashGetMaxSize(t), 64u);
    stashTableDestroy(t);
}

TEST(StashTable, StringKeysFoldAsciiCaseUnlessCaseSensitive) {
    struct Case {
        uint32_t flags;
        bool foldsCase;
    };
    for (Case c : {Case{0, true},
                   {kStashCreateCopyKeys, true},
                   {kStashCreateCaseSensitive, false},
                   {kStashCreateCaseSensitive | kStashCreateCopyKeys, false}}) {
        StashTable t = stringTable(0, c.flags);
        ASSERT_TRUE(stashAddInt(t, "data/Textures/Rock.tga", 7, false));
        int v = 0;
        // The lookup differs from the stored key in case alone, so its answer shows whether the
        // table folds.
        EXPECT_EQ(stashFindInt(t, "DATA/TEXTURES/ROCK.TGA", &v), c.foldsCase) << c.flags;
        EXPECT_EQ(v, c.foldsCase ? 7 : 0);
        EXPECT_TRUE(stashFindInt(t, "data/Textures/Rock.tga", &v));
        // Only ASCII letters fold: bytes above 0x7F and punctuation compare as they are.
        ASSERT_TRUE(stashAddInt(t, "caf\xc3\xa9", 1, false));
        // In UTF-8 the two accented letters end in bytes A9 and 89, which differ by 0x20 just as
        // ASCII upper and lower case do. Folding by that bit without checking for a letter would
        // wrongly match them.
        EXPECT_FALSE(stashFindInt(t, "CAF\xc3\x89", &v));
        EXPECT_FALSE(stashFindInt(t, "data/textures/rock.tgA ", &v));
        stashTableDestroy(t);
    }

    for (bool caseSensitive : {false, true}) {
        uint32_t flags = kStashCreateWideKeys | (caseSensitive ? kStashCreateCaseSensitive : 0);
        StashTable t = stringTable(0, flags);
        // This table does not copy its keys, so it holds the pointer it is given. A string literal
        // lives for the whole program and can be used directly.
        ASSERT_TRUE(stashAddInt(t, u"Hello World", 3, false));
        // The length counts bytes without the terminator: 11 characters of 2 bytes make 22.
        EXPECT_EQ(stashKeyLength(t, u"Hello World"), 22u);
        EXPECT_EQ(stashFindPointerReturn(t, u"hELLO wORLD") != nullptr, !caseSensitive);
        EXPECT_NE(stashFindPointerReturn(t, u"Hello World"), nullptr);
        // A key that is a prefix of a stored one must miss, so the comparison has to cover the
        // whole length.
        EXPECT_EQ(stashFindPointerReturn(t, u"Hello Worl"), nullptr);
        stashTableDestroy(t);
    }
}

// A key hashed by one table is found with that hash in another made alike, in either case
// when they fold it, and answers as the plain find does, for string and integer keys.
TEST(StashTable, AKeyHashedOnceIsFoundInEveryTableMadeAlike) {
    // Table a holds one key and b holds 41, so b has grown. Equal hashes from both show that a
    // hash depends on the key and the table's rules and not on the slot count, which is what
    // allows one hash to serve several tables.
    for (uint32_t flags : {0u, kStashCreateCopyKeys, kStashCreateCaseSensitive}) {
        SCOPED_TRACE(flags);
        StashTable a = stringTable(0, flags), b = stringTable(0, flags);
        int one = 1, two = 2;
        ASSERT_TRUE(stashAddPointer(a, "Veraviri Strike", &one, false));
        std::vector<std::string> names;  // tables made without copying keep the callers' keys
        // The non-copying tables keep the pointers from c_str(). Growing the vector would move its
        // strings, and short ones carry their characters inside the object, so the stored keys
        // would dangle. Reserving all 40 places keeps them still.
        names.reserve(40);
        for (int i = 0; i < 40; ++i) {
            names.push_back("Olorin Ward " + std::to_string(i));
            stashAddPointer(b, names.back().c_str(), &two, false);
        }
        ASSERT_TRUE(stashAddPointer(b, "Zelvar Gate", &two, false));
        // The list covers a key held by a alone, one held by b alone, each in another case, one
        // held by neither, and the empty string.
        for (const char* key : {"Veraviri Strike", "VERAVIRI STRIKE", "Zelvar Gate", "zelvar gate", "Quennel", ""}) {
            const uint32_t hash = stashKeyHash(a, key);
            EXPECT_EQ(hash, stashKeyHash(b, key)) << key;
            for (StashTable t : {a, b}) {
                void* plain = nullptr;
                // Starts as a non-null word, so a miss that left the output untouched would differ
                // from the null expected of the plain find.
                void* hashed = reinterpret_cast<void*>(1);
                EXPECT_EQ(stashFindPointerHashed(t, key, hash, &hashed), stashFindPointer(t, key, &plain)) << key;
                EXPECT_EQ(hashed, plain) << key;
            }
        }
        stashTableDestroy(a);
        stashTableDestroy(b);
    }
    StashTable ints = stashTableCreateInt(8, __FILE__, __LINE__);
    int v = 5;
    stashIntAddPointer(ints, 42, &v, false);
    // For an integer table the key word is the number itself cast to a pointer, not the address of
    // an integer.
    const void* key = reinterpret_cast<const void*>(intptr_t(42));
    void* found = nullptr;
    EXPECT_TRUE(stashFindPointerHashed(ints, key, stashKeyHash(ints, key), &found));
    EXPECT_EQ(found, &v);
    stashTableDestroy(ints);
    // A null table hashes to 0, and the hashed find on it fails and clears its output, which still
    // held the address of v from the lookup before.
    EXPECT_EQ(stashKeyHash(nullptr, "x"), 0u);
    EXPECT_FALSE(stashFindPointerHashed(nullptr, "x", 0, &found));
    EXPECT_EQ(found, nullptr);
}

TEST(StashTable, CopiedKeysLiveInTheTableAndCallersKeysDoNot) {
    char key[] = "Name";
    StashTable copying = stringTable(0, kStashCreateCopyKeys);
    StashTable plain = stringTable(0, 0);
    stashAddInt(copying, key, 1, false);
    stashAddInt(plain, key, 1, false);
    const void* stored = nullptr;
    ASSERT_TRUE(stashGetKey(copying, "NAME", &stored));
    // The comparison is between addresses. The copying table must return storage of its own, the
    // plain one the caller's array.
    EXPECT_NE(stored, key);
    EXPECT_STREQ(static_cast<const char*>(stored), "Name");
    ASSERT_TRUE(stashGetKey(plain, "NAME", &stored));
    EXPECT_EQ(stored, key);
    std::strcpy(key, "Nope");  // the plain table now holds "Nope" under the old hash
    // The array was overwritten, yet the copying table still finds the key by its old text. The
    // plain table is not searched again, because its stored text no longer agrees with the hash it
    // was filed under.
    EXPECT_TRUE(stashFindPointerReturn(copying, "name"));

    // A replace stores the table's copy of the new key, in the spelling it was given.
    ASSERT_TRUE(stashAddInt(copying, "NAME", 2, true));
    ASSERT_TRUE(stashGetKey(copying, "name", &stored));
    EXPECT_STREQ(static_cast<const char*>(stored), "NAME");
    EXPECT_EQ(liveKeys(copying), std::vector<std::string>{"NAME"});
    EXPECT_EQ(stashFindPointerReturn(copying, "Name"), word(2));
    EXPECT_EQ(stashGetValidElementCount(copying), 1u);
    stashTableDestroy(copying);
    stashTableDestroy(plain);
}

TEST(StashTable, RemovedSlotsKeepTheirKeyAndAreReused) {
    StashTable t = stringTable();
    ASSERT_TRUE(stashAddPointer(t, "K", word(10), false));
    int slot = -1, removed = -1;
    // The last two arguments receive the slot where the probe ended and the first removed slot it
    // passed; -1 means it passed none. The 1 is the key length in bytes.
    ASSERT_TRUE(stashFindIndex(t, "K", 1, &slot, &removed));
    EXPECT_EQ(removed, -1);
    void* old = nullptr;
    ASSERT_TRUE(stashRemovePointer(t, "k", &old));
    EXPECT_EQ(old, word(10));
    // A second removal fails and sets the output to null, so a caller cannot mistake the earlier
    // value for a fresh one.
    EXPECT_FALSE(stashRemovePointer(t, "K", &old));
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(stashGetValidElementCount(t), 0u);

    int at = -1;
    EXPECT_FALSE(stashFindIndex(t, "K", 1, &at, &removed));
    EXPECT_EQ(removed, slot);  // the probe passed the removed slot
    const void* key = nullptr;
    EXPECT_FALSE(stashGetKeyAtIndex(t, slot, &key));
    EXPECT_EQ(key, nullptr);

    ASSERT_TRUE(stashAddPointer(t, "K", word(11), false));
    EXPECT_EQ(stashGetValidElementCount(t), 1u);
    // The key returned to its old slot, but the add was counted again. The number is thus an upper
    // bound on the slots in use, and it can bring a rebuild forward; a rebuild or a clear sets it
    // right.
    EXPECT_EQ(stashGetOccupiedSlots(t), 2u);  // removals do not lower it
    ASSERT_TRUE(stashFindIndex(t, "K", 1, &at, &removed));
    EXPECT_EQ(at, slot);
    EXPECT_EQ(stashFindPointerReturn(t, "K"), word(11));
    stashTableDestroy(t);
}

// A value of -2 makes its slot a removed one: other keys' probes take it as the first removed
// slot and reuse it. The hash puts every key at slot 0 with a different top byte, so the probes
// meet there without the keys looking alike.
TEST(StashTable, AValueOfMinusTwoLeavesARemovedSlotForOtherKeys) {
    struct Case {
        const char* how;
        bool viaReplace;
    };
    // The value can arrive with a new key or replace the value of a live one. Both ways must leave
    // the slot in the same state.
    for (Case c : {Case{"add", false}, Case{"replace", true}}) {
        StashTable t = stashTableCreate(0, 0, kStashKeyCallbacks, 0, __FILE__, __LINE__);
        stashTableSetUserFunctions(
            t, [](void*, const void* key, uint32_t) { return *static_cast<const uint32_t*>(key); },
            [](void*, const void* a, const void* b) {
                return int(*static_cast<const uint32_t*>(a) != *static_cast<const uint32_t*>(b));
            },
            nullptr);
        // The table stores the addresses of these keys, so they are static and outlive it.
        static const uint32_t ghost = 0x11000000, other = 0x22000000;
        if (c.viaReplace) {
            ASSERT_TRUE(stashAddPointer(t, &ghost, word(5), false));
        }
        // The add reports success although the element cannot be found afterwards: the result
        // tells that the word was stored, not that the key is live.
        ASSERT_TRUE(stashAddPointer(t, &ghost, word(kStashRemovedValue), c.viaReplace)) << c.how;
        EXPECT_FALSE(stashFindPointerReturn(t, &ghost)) << c.how;

        int at = -1, removed = -1;
        // The other key was not added yet, so this lookup fails, but it reports slot 0 as the
        // removed slot it passed. The add that follows puts the key there.
        EXPECT_FALSE(stashFindIndex(t, &other, 0, &at, &removed));
        EXPECT_EQ(removed, 0) << c.how;
        ASSERT_TRUE(stashAddPointer(t, &other, word(7), false));
        ASSERT_TRUE(stashFindIndex(t, &other, 0, &at, &removed));
        EXPECT_EQ(at, 0) << c.how << ": the slot of -2 is reused";
        EXPECT_EQ(stashFindPointerReturn(t, &other), word(7));
        EXPECT_FALSE(stashFindPointerReturn(t, &ghost));
        stashTableDestroy(t);
    }
}

// Address keys hash the whole pointer: addresses that differ only above their low 32 bits
// start their probes at different slots instead of crowding one probe sequence.
// What a cache of the keys checks: new keys, replaces, removals and clears change the count;
// finds and refused adds do not.
TEST(StashTable, TheChangeCountFollowsTheKeys) {
    StashTable t = stashTableCreateWithStringKeys(8, kStashCreateCopyKeys, __FILE__, __LINE__);
    uint32_t seen = stashTableChangeCount(t);
    // Each call compares with the count seen by the previous call and then remembers the new one,
    // so every check covers just the operations since the last. It tests for a difference and
    // relies on no particular step size.
    auto changed = [&] {
        const uint32_t now = stashTableChangeCount(t);
        const bool moved = now != seen;
        seen = now;
        return moved;
    };
    stashAddInt(t, "veraviri", 1, false);
    EXPECT_TRUE(changed());
    int value = 0;
    stashFindInt(t, "veraviri", &value);
    EXPECT_FALSE(stashAddInt(t, "VERAVIRI", 2, false));
    EXPECT_FALSE(changed()) << "a find or a refused add";
    stashAddInt(t, "VERAVIRI", 2, true);
    EXPECT_TRUE(changed()) << "a replace stores the key in its new case";
    // The key texts are temporaries that vanish after each add, which works because this table
    // copies its keys. Twenty more keys also push the eight slots through several rebuilds.
    for (int i = 0; i < 20; ++i) stashAddInt(t, ("k" + std::to_string(i)).c_str(), i, false);
    EXPECT_TRUE(changed()) << "through the rebuilds";
    stashRemove(t, "k3");
    EXPECT_TRUE(changed());
    stashTableClear(t);
    EXPECT_TRUE(changed());
    EXPECT_EQ(stashTableChangeCount(nullptr), 0u);
    stashTableDestroy(t);
}

TEST(StashTable, AddressKeysHashTheWholePointer) {
    StashTable t = stashTableCreateAddress(1024, __FILE__, __LINE__);
    EXPECT_EQ(stashKeyLength(t, word(1)), sizeof(void*));
    std::set<int> homes;
    for (uintptr_t high = 1; high <= 64; ++high) {
        // The low 32 bits are the same for all 64 keys, so a hash that used only those would give
        // a single home slot. Shifting by 32 needs pointers of 64 bits.
        const void* key = reinterpret_cast<const void*>(high << 32 | 0x5A5A1000u);
        int at = -1, removed = -1;
        ASSERT_FALSE(stashFindIndex(t, key, sizeof(void*), &at, &removed));
        homes.insert(at);  // an empty table: the probe stops at the key's first slot
    }
    // 64 keys spread evenly over 1024 slots would hit about 62 different ones. The bound of 48
    // leaves room for chance collisions while still failing a hash that crowds the keys.
    EXPECT_GT(homes.size(), 48u);
    stashTableDestroy(t);
}

TEST(StashTable, ReplaceAndTheWordsThatCannotBeStored) {
    StashTable t = stringTable();
    ASSERT_TRUE(stashAddPointer(t, "a", word(1), false));
    EXPECT_FALSE(stashAddPointer(t, "A", word(2), false));
    EXPECT_EQ(stashFindPointerReturn(t, "a"), word(1));
    EXPECT_TRUE(stashAddPointer(t, "A", word(3), true));
    EXPECT_EQ(stashFindPointerReturn(t, "a"), word(3));
    EXPECT_EQ(stashGetValidElementCount(t), 1u);

    StashElement e = nullptr;
    // The key exists and this call does not replace, so it fails and hands back a null element
    // rather than the existing one.
    EXPECT_FALSE(stashAddPointerAndGetElement(t, "a", word(4), &e));
    EXPECT_EQ(e, nullptr);
    // A key added without a value gets a marker value, so it counts as live. The element returned
    // lets the caller put a real value in place without a second lookup.
    EXPECT_TRUE(stashAddKey(t, "b", &e));
    EXPECT_EQ(value(stashElementGetValue(e)), kStashKeyPresentValue);
    stashElementSetValue(e, word(9));
    EXPECT_EQ(stashFindPointerReturn(t, "b"), word(9));

    // A null key is refused, and -2 as a value reads as removed.
    EXPECT_FALSE(stashAddPointer(t, nullptr, word(1), false));
    EXPECT_FALSE(stashFindPointerReturn(t, nullptr));
    EXPECT_FALSE(stashRemove(t, nullptr));
    EXPECT_TRUE(stashAddPointer(t, "ghost", word(kStashRemovedValue), false));
    EXPECT_FALSE(stashFindPointerReturn(t, "ghost"));
    // A replace stores the caller's key word too (these keys are not copied).
    EXPECT_EQ(liveKeys(t), (std::vector<std::string>{"A", "b"}));
    stashTableDestroy(t);

    StashTable ints = stashTableCreateInt(0, __FILE__, __LINE__);
    // The integer 0 makes the key word 0, which no table can store, so it is refused just like a
    // null pointer key.
    EXPECT_FALSE(stashIntAddPointer(ints, 0, word(1), false));
    EXPECT_TRUE(stashIntAddInt(ints, -5, 50, false));
    // The generic front end takes the table's key length and the same 32-bit key word.
    int v = 0;
    // The word for -5 is sign-extended to pointer width, while the table's keys are 4 bytes long.
    // Both front ends must reduce it to the same 32 bits, or a key added through one would be lost
    // to the other.
    EXPECT_TRUE(stashFindInt(ints, word(-5), &v));
    EXPECT_EQ(v, 50);
    EXPECT_TRUE(stashIntFindInt(ints, -5, &v));
    int stored = 0;
    EXPECT_TRUE(stashIntGetKey(ints, -5, &stored));
    EXPECT_EQ(stored, -5);
    EXPECT_EQ(stashKeyLength(ints, word(-5)), sizeof(int32_t));
    stashTableDestroy(ints);
}

TEST(StashTable, IterationVisitsOnlyLiveElements) {
    StashTable t = stringTable();
    const char* keys[] = {"a", "b", "c", "d", "e"};
    for (const char* k : keys)
        stashAddInt(t, k, 1, false);
    stashRemove(t, "b");
    stashRemove(t, "d");
    EXPECT_EQ(liveKeys(t), (std::vector<std::string>{"a", "c", "e"}));

    StashTableIterator it;
    stashGetIterator(t, &it);
    StashElement e;
    int n = 0;
    while (stashGetNextElement(&it, &e))
        ++n;
    EXPECT_EQ(n, 3);
    // Asking again after the end keeps failing and leaves a null element, so the iterator may be
    // polled past the last one.
    EXPECT_FALSE(stashGetNextElement(&it, &e));
    EXPECT_EQ(e, nullptr);

    // The callbacks here are plain function pointers, and a lambda that captures cannot become
    // one, so the counters are static. They are set to zero explicitly because a static keeps its
    // value if the test is repeated in one process.
    static int visits;
    visits = 0;
    // A nonzero result continues the walk and 0 ends it. The first visit returns 1 and the second
    // 0, so two of the three live elements are seen.
    stashForEachElementUntil(t, [](StashElement) { return ++visits < 2 ? 1 : 0; });
    EXPECT_EQ(visits, 2);
    int count = 0;
    // The extended form hands a caller's pointer to the callback, which makes a local counter
    // usable. The comma expression counts and then returns 1 to go on.
    stashForEachElementEx(
        t, [](void* c, StashElement) { return ++*static_cast<int*>(c), 1; }, &count);
    EXPECT_EQ(count, 3);
    static int valueSum;
    valueSum = 0;
    stashForEachValue(t, [](void* v) { valueSum += int(value(v)); });
    EXPECT_EQ(valueSum, 3);  // the three live values, each 1

    int keysAtIndex = 0;
    // Walking by index covers every slot, empty and removed ones included. The call succeeds for
    // the three live ones alone, so its result must be checked before the key is used.
    for (uint32_t i = 0; i < stashGetMaxSize(t); ++i) {
        const void* key;
        if (stashGetKeyAtIndex(t, int(i), &key)) ++keysAtIndex;
    }
    EXPECT_EQ(keysAtIndex, 3);
    const void* key = word(1);
    EXPECT_FALSE(stashGetKeyAtIndex(t, -1, &key));
    EXPECT_EQ(key, nullptr);

    static std::vector<intptr_t> destroyed;
    destroyed.clear();
    // The callback receives each live value once, here three; the two removed elements are not
    // passed to it. Occupied slots fall to 0 as well, unlike after single removals.
    stashTableClearEx(t, [](void* v) { destroyed.push_back(value(v)); });
    EXPECT_EQ(destroyed.size(), 3u);
    EXPECT_EQ(stashGetValidElementCount(t), 0u);
    EXPECT_EQ(stashGetOccupiedSlots(t), 0u);
    EXPECT_FALSE(stashFindPointerReturn(t, "a"));
    stashAddInt(t, "z", 2, false);
    // After the clear the table holds one element again. The callback gets its value 2, which
    // therefore ends up last in the list.
    stashTableDestroyEx(t, [](void* v) { destroyed.push_back(value(v)); });
    EXPECT_EQ(destroyed.back(), 2);
}

// An allocator for table copies that keeps every block until the test ends. The table receives
// pointers into the inner vectors; these stay valid when the outer one grows, because moving a
// vector keeps its buffer.
struct Arena {
    std::vector<std::vector<char>> blocks;
    static void* allocate(void* self, size_t bytes) {
        auto* arena = static_cast<Arena*>(self);
        // The 16 extra bytes leave room for rounding the start up by as much as 15. The filler is
        // not zero, so a copy that took its memory to be cleared would go wrong visibly.
        arena->blocks.emplace_back(bytes + 16, char(0x5A));
        // Start on a 16-byte boundary, as the heap would.
        uintptr_t at = reinterpret_cast<uintptr_t>(arena->blocks.back().data());
        // Adds 15 and clears the low four bits: an address ending in 0x08 becomes the next one
        // ending in 0x10, and an address already on the boundary stays.
        return reinterpret_cast<void*>((at + 15) & ~uintptr_t(15));
    }
};

TEST(StashTable, CopyIntoOneBlockFindsEveryKeyOnItsOwn) {
    for (uint32_t flags :
         {0u, kStashCreateCopyKeys, kStashCreateCopyKeys | kStashCreateCaseSensitive}) {
        StashTable src = stringTable(0, flags);
        std::vector<std::string> keys;
        // All strings are in place before the first add takes an address. Without copied keys the
        // table points into this vector, and a later push_back could move the strings.
        for (int i = 0; i < 40; ++i)
            keys.push_back("Folder/Item" + std::to_string(i));
        keys.push_back("item");
        keys.push_back("ITEM");  // a separate key only when case-sensitive
        // Values are the index plus one. Where case folds, "ITEM" replaces "item" and leaves one
        // element with value 42; in the case-sensitive table both remain, with 41 and 42.
        for (size_t i = 0; i < keys.size(); ++i)
            stashAddInt(src, keys[i].c_str(), int(i) + 1, true);
        stashRemove(src, "Folder/Item3");

        Arena arena;
        StashTable copy = stashTableCopy(src, &Arena::allocate, &arena);
        ASSERT_NE(copy, nullptr);
        // Exactly one request must reach the allocator: record, slots and copied keys share a
        // single block.
        ASSERT_EQ(arena.blocks.size(), 1u);
        EXPECT_EQ(stashGetValidElementCount(copy), stashGetValidElementCount(src));
        // The expected contents are copied into strings of the test's own, since the source and
        // its key storage may be destroyed before the comparison.
        std::map<std::string, int> expected;
        StashTableIterator it;
        stashGetIterator(src, &it);
        StashElement e;
        while (stashGetNextElement(&it, &e))
            expected[static_cast<const char*>(stashElementGetKey(e))] =
                int(value(stashElementGetValue(e)));
        // When the keys are copied, destroying the source first proves that the copy refers to
        // nothing in it. The sources without copied keys are destroyed at the end of the loop
        // body.
        if (flags & kStashCreateCopyKeys) stashTableDestroy(src);  // the copy needs nothing of it

        const char* begin = arena.blocks[0].data();
        const char* end = begin + arena.blocks[0].size();
        for (const auto& [key, v] : expected) {
            int found = 0;
            EXPECT_TRUE(stashFindInt(copy, key.c_str(), &found)) << key;
            EXPECT_EQ(found, v) << key;
            const void* stored = nullptr;
            stashGetKey(copy, key.c_str(), &stored);
            if (flags & kStashCreateCopyKeys) {
                // The stored key must lie within the arena block; a pointer outside it would mean
                // that the copy still leaned on the source's strings.
                EXPECT_GE(static_cast<const char*>(stored), begin);
                EXPECT_LT(static_cast<const char*>(stored), end);
                EXPECT_STREQ(static_cast<const char*>(stored), key.c_str());
            }
        }
        EXPECT_FALSE(stashFindPointerReturn(copy, "Folder/Item3"));

        // The copy stays an ordinary table: growing it moves its slots and copied keys to the
        // heap, and destroying it frees only those.
        std::vector<std::string> grown;
        for (int i = 0; i < 100; ++i)
            grown.push_back("Grown" + std::to_string(i));
        uint32_t slots = stashGetMaxSize(copy);
        for (int i = 0; i < 100; ++i)
            EXPECT_TRUE(stashAddInt(copy, grown[i].c_str(), i + 1, false));
        // A larger slot count proves that the rebuild took place, so the lookups that follow run
        // on the slots that were moved out of the block.
        EXPECT_GT(stashGetMaxSize(copy), slots);
        EXPECT_TRUE(stashFindPointerReturn(copy, "Grown99"));
        EXPECT_TRUE(stashFindPointerReturn(copy, "Folder/Item0"));
        stashTableDestroy(copy);
        if (!(flags & kStashCreateCopyKeys)) stashTableDestroy(src);
    }
}

TEST(StashTable, HeapCopyMergeAndIntersection) {
    StashTable wide = stringTable(0, kStashCreateCopyKeys | kStashCreateWideKeys);
    stashAddInt(wide, u"Alpha", 1, false);
    stashAddInt(wide, u"Beta", 2, false);
    StashTable copy = stashTableCopy(wide, nullptr, nullptr);
    // The source was made with copied and wide keys, yet the call reports the copy flag alone.
    // That the keys are still read as wide shows in the lookups below.
    EXPECT_EQ(stashGetCopyFlags(copy), kStashCreateCopyKeys);
    int v = 0;
    EXPECT_TRUE(stashFindInt(copy, u"ALPHA", &v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(stashFindInt(copy, u"beta", &v));
    stashTableDestroy(wide);  // the copy has keys of its own
    EXPECT_TRUE(stashFindInt(copy, u"Beta", &v));
    stashTableDestroy(copy);

    StashTable a = stringTable(0, kStashCreateCopyKeys);
    StashTable b = stringTable(0, kStashCreateCaseSensitive);
    for (const char* k : {"x", "y", "z"})
        stashAddInt(a, k, 1, false);
    for (const char* k : {"Y", "z", "w"})
        stashAddInt(b, k, 2, false);
    // The keys of a are looked up in b. Table b is case-sensitive and holds "Y", so "y" misses and
    // only "z" is common. The result copies its keys, as a does and b does not.
    StashTable both = stashTableIntersection(a, b, __FILE__, __LINE__);
    EXPECT_EQ(liveKeys(both), (std::vector<std::string>{"z"}));  // b's rules decide "holds"
    EXPECT_EQ(stashGetCopyFlags(both), kStashCreateCopyKeys);
    stashTableDestroy(both);
    StashTable none = stringTable();
    // Intersecting with an empty table yields a null pointer and not an empty table, so callers
    // have to allow for null.
    EXPECT_EQ(stashTableIntersection(a, none, __FILE__, __LINE__), nullptr);

    // Here the rules of a apply. It folds case, so "Y" counts as its existing "y" and keeps the
    // value 1, while "w" is new and arrives with 2.
    stashTableMerge(a, b, false);  // existing keys keep their values
    EXPECT_EQ(liveKeys(a), (std::vector<std::string>{"w", "x", "y", "z"}));
    EXPECT_TRUE(stashFindInt(a, "Y", &v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(stashFindInt(a, "W", &v));
    EXPECT_EQ(v, 2);
    stashTableDestroy(a);
    stashTableDestroy(b);
    stashTableDestroy(none);
}

TEST(StashTable, NestedPathCreatesMissingTablesOnce) {
    StashTable root = stringTable(0, kStashCreateCopyKeys);
    // The number gives how many names follow it and must match them, as a variadic call cannot
    // check. Each name but the last leads to a table that holds the next one.
    StashTable leaf = stashTableCreateNestedPath(root, 3, "maps", "City", "Zone1");
    ASSERT_NE(leaf, nullptr);
    // The same path in another case returns the same leaf, so the nested tables fold case as the
    // root does.
    EXPECT_EQ(stashTableCreateNestedPath(root, 3, "MAPS", "city", "zone1"), leaf);
    StashTable maps = nullptr;
    ASSERT_TRUE(stashFindPointer(root, "maps", &maps));
    StashTable other = stashTableCreateNestedPath(root, 2, "maps", "Other");
    EXPECT_NE(other, nullptr);
    EXPECT_EQ(stashGetValidElementCount(maps), 2u);
    // With no names to follow, the path ends where it starts, at the root.
    EXPECT_EQ(stashTableCreateNestedPath(root, 0), root);

    // The nested tables are reachable only as values of their parents, so each table is walked and
    // its children destroyed before it goes itself. A std::function is used because the lambda has
    // to call itself.
    std::function<void(StashTable)> destroyTree = [&](StashTable t) {
        StashTableIterator it;
        stashGetIterator(t, &it);
        StashElement e;
        while (stashGetNextElement(&it, &e))
            destroyTree(static_cast<StashTable>(stashElementGetValue(e)));
        stashTableDestroy(t);
    };
    destroyTree(root);
}

TEST(StashTable, NullTablesAnswerNothing) {
    // The outputs start with non-zero contents, so the checks for null and 0 prove that a failed
    // lookup clears them.
    void* v = word(1);
    int i = 1;
    StashElement e = nullptr;
    EXPECT_FALSE(stashAddPointer(nullptr, "a", word(1), true));
    EXPECT_FALSE(stashIntAddPointer(nullptr, 1, word(1), true));
    EXPECT_FALSE(stashFindPointer(nullptr, "a", &v));
    EXPECT_EQ(v, nullptr);
    EXPECT_FALSE(stashFindInt(nullptr, "a", &i));
    EXPECT_EQ(i, 0);
    EXPECT_FALSE(stashFindElement(nullptr, "a", &e));
    EXPECT_FALSE(stashRemove(nullptr, "a"));
    EXPECT_FALSE(stashIntRemovePointer(nullptr, 3, &v));
    EXPECT_EQ(stashGetValidElementCount(nullptr), 0u);
    EXPECT_EQ(stashGetMaxSize(nullptr), 0u);
    EXPECT_EQ(stashKeyLength(nullptr, "abc"), 0u);
    EXPECT_EQ(stashGetMemoryUsage(nullptr), 0u);
    EXPECT_FALSE(stashTableIsInitialised(nullptr));
    EXPECT_EQ(stashTableCopy(nullptr, nullptr, nullptr), nullptr);
    StashTableIterator it;
    // An iterator made from a null table is still filled in: the first step simply reports that
    // there is nothing.
    stashGetIterator(nullptr, &it);
    EXPECT_FALSE(stashGetNextElement(&it, &e));
    stashTableDestroy(nullptr);
    stashTableClear(nullptr);
}

TEST(StashTable, MemoryUsageCountsSlotsAndCopiedKeys) {
    StashTable small = stringTable(8);
    StashTable large = stringTable(16);
    // Each slot is two words, plus its tag byte.
    EXPECT_EQ(stashGetMemoryUsage(large) - stashGetMemoryUsage(small), 8 * (2 * sizeof(void*) + 1));
    EXPECT_EQ(stashGetCopySize(small), stashGetMemoryUsage(small));
    StashTable copying = stringTable(8, kStashCreateCopyKeys);
    stashAddInt(copying, "abc", 1, false);
    // A string table built by hand with the same single key serves as the yardstick for the key
    // storage. Memory in use counts its full size, while the size of a copy counts its packed one.
    StringTable* keys = strTableCreate(kStrTableIndexed);
    strTableAdd(keys, "abc");
    EXPECT_EQ(stashGetMemoryUsage(copying),
              stashGetMemoryUsage(small) + strTableGetMemoryUsage(keys));
    EXPECT_EQ(stashGetCopySize(copying), stashGetCopySize(small) + strTableGetPackedSize(keys));
    strTableDestroy(keys);
    stashTableDestroy(small);
    stashTableDestroy(large);
    stashTableDestroy(copying);
}

// Counts the blocks handed out and not yet returned. The counter falls with every release,
// including one for a block that it did not allocate, which would leave the final balance below
// zero.
struct CountingSharedHeap {
    static inline int live = 0;
    static void* allocate(size_t bytes) {
        ++live;
        return std::malloc(bytes);
    }
    static void release(void* block) {
        --live;
        std::free(block);
    }
};

TEST(StashTable, SharedTablesUseTheInstalledAllocator) {
    static const StashSharedAllocator heap{&CountingSharedHeap::allocate,
                                           &CountingSharedHeap::release};
    // This table is made before an allocator is installed and destroyed while one is. Had its
    // blocks gone to the installed release function, the balance would not end at 0.
    StashTable before = stringTable(0, kStashCreateSharedMemory);  // nothing installed: the heap
    stashSetSharedAllocator(&heap);
    StashTable shared = stringTable(0, kStashCreateSharedMemory);
    StashTable ordinary = stringTable(0, 0);
    // Of the three tables only one was made for sharing while the allocator was installed. The
    // ordinary one adds nothing to the count.
    EXPECT_EQ(CountingSharedHeap::live, 2);  // record and slots
    for (int i = 0; i < 50; ++i)
        stashAddInt(shared, ("k" + std::to_string(i)).c_str(), 1, false);
    EXPECT_EQ(CountingSharedHeap::live, 2);  // rebuilt slots replace the old ones
    stashTableDestroy(shared);
    stashTableDestroy(before);
    stashTableDestroy(ordinary);
    EXPECT_EQ(CountingSharedHeap::live, 0);
    // The installed allocator is global to the process, so it is taken out again to keep later
    // tests from using it.
    stashSetSharedAllocator(nullptr);
}

// ---- Randomised operations against std::unordered_map, for every key type ----

// One key type: a pool of keys (some equal under the table's rules) and each key's identity.
struct KeyKind {
    const char* name;
    std::function<StashTable()> create;
    std::vector<const void*> keys;
    std::vector<std::string> identity;  // equal for keys the table treats as one
    std::vector<bool> storable;         // false for the key word 0
};

// Goes through unsigned char because passing a negative char to tolower is undefined.
std::string lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Owns the storage behind the keys. Pointers into these containers are taken only after they are
// filled, and nothing may be added afterwards, since growth would move the elements.
struct Pools {
    std::vector<std::string> texts;
    std::vector<std::u16string> wides;
    std::vector<std::array<unsigned char, 8>> bytes;
    std::vector<int> ids;
    int slots[64];
};

std::vector<KeyKind> keyKinds(Pools& p) {
    std::mt19937 rng(7);
    // Each run of three entries is one path as written, in lower case and in upper case. Sixty
    // texts therefore make 20 keys in a folding table and 60 in a case-sensitive one.
    for (int i = 0; i < 60; ++i) {
        std::string base = "data/Maps/Zone" + std::to_string(i / 3) + "/Layer.bin";
        if (i % 3 == 1) base = lower(base);
        if (i % 3 == 2)
            for (char& c : base)
                c = char(std::toupper(static_cast<unsigned char>(c)));
        p.texts.push_back(base);
        p.wides.emplace_back(base.begin(), base.end());
        std::array<unsigned char, 8> b{};
        // Element n becomes i % 20 + n, with n taken from the element's address. Entries 1, 21 and
        // 41 all hold 1 to 8 in separate arrays, so they are one key by content though their
        // addresses differ.
        for (auto& x : b)
            x = static_cast<unsigned char>(i % 20 + (&x - b.data()));
        p.bytes.push_back(b);
        // Sixty integers with 25 different values: equal ids at different addresses show that the
        // caller's comparison decides, not the pointer.
        p.ids.push_back(i % 25);
    }
    std::vector<KeyKind> kinds;
    // Builds one string kind. The identity is folded exactly when the table folds, so the model
    // merges the same spellings as the table. Wide keys can use the narrow text as identity,
    // because each was built from it character by character.
    auto texts = [&](const char* name, uint32_t flags, bool wide, bool foldCase) {
        KeyKind k{name, [flags] { return stringTable(0, flags); }, {}, {}, {}};
        for (size_t i = 0; i < p.texts.size(); ++i) {
            k.keys.push_back(wide ? static_cast<const void*>(p.wides[i].c_str())
                                  : p.texts[i].c_str());
            k.identity.push_back(foldCase ? lower(p.texts[i]) : p.texts[i]);
            k.storable.push_back(true);
        }
        kinds.push_back(k);
    };
    texts("strings", 0, false, true);
    texts("copied strings", kStashCreateCopyKeys, false, true);
    texts("case-sensitive strings", kStashCreateCaseSensitive | kStashCreateCopyKeys, false, false);
    texts("wide strings", kStashCreateWideKeys, true, true);
    texts("copied wide strings", kStashCreateWideKeys | kStashCreateCopyKeys, true, true);

    KeyKind ints{"ints", [] { return stashTableCreateInt(0, __FILE__, __LINE__); }, {}, {}, {}};
    // The range crosses zero, so it brings in negative keys and the one integer that cannot be
    // stored.
    for (int i = -30; i < 30; ++i) {
        ints.keys.push_back(word(i));
        ints.identity.push_back(std::to_string(i));
        ints.storable.push_back(i != 0);
    }
    kinds.push_back(ints);

    KeyKind fixed{"fixed bytes",
                  [] { return stashTableCreateFixedSize(0, 8, __FILE__, __LINE__); },
                  {},
                  {},
                  {}};
    for (auto& b : p.bytes) {
        fixed.keys.push_back(b.data());
        fixed.identity.emplace_back(reinterpret_cast<const char*>(b.data()), b.size());
        fixed.storable.push_back(true);
    }
    kinds.push_back(fixed);

    KeyKind addresses{
        "addresses", [] { return stashTableCreateAddress(0, __FILE__, __LINE__); }, {}, {}, {}};
    // Only the addresses of the slots matter; their contents are not read.
    for (int& s : p.slots) {
        addresses.keys.push_back(&s);
        addresses.identity.push_back(std::to_string(reinterpret_cast<uintptr_t>(&s)));
        addresses.storable.push_back(true);
    }
    // A null address is the key word 0. It is in the pool so that the random run also tries to
    // add, find and remove a key that must be refused each time.
    addresses.keys.push_back(nullptr);
    addresses.identity.push_back("null");
    addresses.storable.push_back(false);
    kinds.push_back(addresses);

    // A poor hash (ids modulo 5) crowds the probe sequences.
    KeyKind callbacks{"caller functions",
                      [] {
                          StashTable t =
                              stashTableCreate(0, 0, kStashKeyCallbacks, 0, __FILE__, __LINE__);
                          stashTableSetUserFunctions(
                              t,
                              [](void*, const void* key, uint32_t seed) {
                                  return uint32_t(*static_cast<const int*>(key) % 5) ^ seed;
                              },
                              [](void*, const void* a, const void* b) {
                                  // Any nonzero difference means unequal. The ids run from 0 to
                                  // 24, so the subtraction cannot overflow.
                                  return *static_cast<const int*>(a) - *static_cast<const int*>(b);
                              },
                              nullptr);
                          return t;
                      },
                      {},
                      {},
                      {}};
    for (int& id : p.ids) {
        callbacks.keys.push_back(&id);
        callbacks.identity.push_back(std::to_string(id));
        callbacks.storable.push_back(true);
    }
    kinds.push_back(callbacks);
    return kinds;
}

// Compares the whole table with the model. Counts are compared first, then the values as
// multisets: iteration order is arbitrary, and a key word alone does not tell which identity it
// belongs to.
void checkAgainstModel(StashTable t, const std::unordered_map<std::string, intptr_t>& model,
                       const KeyKind& kind, const char* when) {
    ASSERT_EQ(stashGetValidElementCount(t), model.size()) << kind.name << " " << when;
    uint32_t size = stashGetMaxSize(t);
    ASSERT_EQ(size & (size - 1), 0u);
    // The bound is three quarters in whole numbers, for example 6 of 8 slots. Staying under it
    // guarantees some empty slots, which end the probe for an absent key.
    ASSERT_LT(stashGetOccupiedSlots(t), size / 2 + size / 4);
    std::multiset<intptr_t> seen, expected;
    StashTableIterator it;
    stashGetIterator(t, &it);
    StashElement e;
    while (stashGetNextElement(&it, &e))
        seen.insert(value(stashElementGetValue(e)));
    for (const auto& [k, v] : model)
        expected.insert(v);
    ASSERT_EQ(seen, expected) << kind.name << " " << when;
}

TEST(StashTable, RandomOperationsMatchAnUnorderedMapForEveryKeyType) {
    Pools pools;
    // The pools stand outside the loop, so the keys remain valid for every kind.
    for (const KeyKind& kind : keyKinds(pools)) {
        // Every key type restarts from the same fixed seed, so a failure comes back at the same
        // step and the step number in the message is enough to find it.
        std::mt19937 rng(1234);
        StashTable t = kind.create();
        std::unordered_map<std::string, intptr_t> model;
        // Values rise from 101 and do not repeat. None can equal the 0 of a miss or the -2 of a
        // removed slot, and a value left over from an earlier add is recognisable.
        intptr_t nextValue = 100;
        for (int step = 0; step < 6000; ++step) {
            size_t i = rng() % kind.keys.size();
            const void* key = kind.keys[i];
            const std::string& id = kind.identity[i];
            bool known = model.count(id) > 0;
            // Out of eight draws three add, two remove, two find and one may clear or resize. With
            // more adds than removals the table stays well filled.
            switch (rng() % 8) {
                case 0:
                case 1:
                case 2: {
                    bool replace = rng() % 2;
                    intptr_t v = ++nextValue;
                    // An add succeeds if the key word can be stored and is either new or allowed
                    // to replace. The model changes under the same condition, so it stays in step
                    // with refused adds.
                    bool expect = kind.storable[i] && (!known || replace);
                    ASSERT_EQ(stashAddPointer(t, key, word(v), replace), expect)
                        << kind.name << " " << step;
                    if (expect) model[id] = v;
                    break;
                }
                case 3:
                case 4: {
                    void* old = word(1);
                    // A key that cannot be stored does not enter the model, so it is expected to
                    // be unknown here and in the find.
                    ASSERT_EQ(stashRemovePointer(t, key, &old), known) << kind.name << " " << step;
                    if (known) {
                        ASSERT_EQ(value(old), model[id]);
                        model.erase(id);
                    }
                    break;
                }
                case 5:
                    // The second draw keeps clears rare, about one step in 1600, so the table has
                    // time to grow between them. Resizes come about once in 400 steps.
                    if (rng() % 200 == 0) {
                        stashTableClear(t);
                        model.clear();
                    } else if (rng() % 50 == 0) {
                        stashTableResize(t, int(rng() % 300));
                    }
                    break;
                default: {
                    void* found = word(1);
                    ASSERT_EQ(stashFindPointer(t, key, &found), known) << kind.name << " " << step;
                    // The model is indexed only when the key is known. Indexing an unknown one
                    // would insert it and upset later expectations.
                    ASSERT_EQ(value(found), known ? model[id] : 0) << kind.name << " " << step;
                }
            }
            // The full comparison visits every element, so it runs on every 500th step, while each
            // single result is checked as it happens.
            if (step % 500 == 0) checkAgainstModel(t, model, kind, "during");
        }
        checkAgainstModel(t, model, kind, "at the end");
        stashTableDestroy(t);
    }
}

}  // namespace

// A pair of allocators to tell apart. The first counts its live blocks; the other fails the test
// as soon as anything is released through it.
struct TwoSharedHeaps {
    static inline int firstLive = 0;
    static void* allocFirst(size_t bytes) {
        ++firstLive;
        return std::malloc(bytes);
    }
    static void freeFirst(void* block) {
        --firstLive;
        std::free(block);
    }
    static void* allocOther(size_t bytes) { return std::malloc(bytes); }
    static void freeOther(void*) { ADD_FAILURE() << "freed through the wrong allocator"; }
};

TEST(StashTable, BlocksGoBackToTheAllocatorThatGaveThem) {
    static const StashSharedAllocator first{&TwoSharedHeaps::allocFirst,
                                            &TwoSharedHeaps::freeFirst};
    static const StashSharedAllocator other{&TwoSharedHeaps::allocOther,
                                            &TwoSharedHeaps::freeOther};
    stashSetSharedAllocator(&first);
    StashTable shared = stringTable(0, kStashCreateSharedMemory);
    EXPECT_EQ(TwoSharedHeaps::firstLive, 2);  // record and slots
    // Another allocator is installed while the table still owns two blocks from the first. The
    // destroy must use the one that supplied them, or it would release memory through a function
    // that knows nothing of it.
    stashSetSharedAllocator(&other);
    stashTableDestroy(shared);
    EXPECT_EQ(TwoSharedHeaps::firstLive, 0);
    stashSetSharedAllocator(nullptr);
}

// ---- Tables in memory that other clients write ----

namespace {

// Shared memory of the test's own: consecutive pieces of one buffer that are never given back,
// and the keys' texts back to back in another.
struct ArenaHeap {
    alignas(16) static inline uint8_t bytes[1 << 16];
    static inline size_t used = 0;
    static inline int released = 0;
    static inline char texts[4096];
    static inline size_t textsUsed = 0;
    static void* allocate(size_t n) {
        // Rounds up to a multiple of 16 so that every piece starts on the boundary the buffer has:
        // 20 becomes 32.
        n = (n + 15) & ~size_t(15);
        if (n > sizeof bytes - used) return nullptr;
        void* p = bytes + used;
        used += n;
        return p;
    }
    // Counts the call and keeps the memory. Slots given up in a rebuild therefore stay in the
    // arena with their old contents, and the search for a key's address finds those too.
    static void release(void*) { ++released; }
    // Stores the text with its terminator right behind the previous one and returns an address
    // that does not move, as a table without copied keys requires.
    static const char* keep(const std::string& text) {
        char* p = texts + textsUsed;
        std::memcpy(p, text.c_str(), text.size() + 1);
        textsUsed += text.size() + 1;
        return p;
    }
    // Every aligned word of the arena holding value.
    static std::vector<uintptr_t*> wordsHolding(uintptr_t value) {
        std::vector<uintptr_t*> found;
        for (size_t at = 0; at + sizeof(uintptr_t) <= used; at += sizeof(uintptr_t)) {
            auto* word = reinterpret_cast<uintptr_t*>(bytes + at);
            if (*word == value) found.push_back(word);
        }
        return found;
    }
};

using ElementCheck = bool (*)(const void* key, const void* value, const StashSharedCheck* check);
// Runs the check with the given ranges and, if wanted, a check of each element, leaving the
// remaining callbacks unset.
bool checked(StashTable t, const SharedRange* ranges, size_t count,
             ElementCheck element = nullptr) {
    const StashSharedCheck check = {ranges, count, element, nullptr, nullptr};
    return stashTableCheckShared(t, &check);
}

}  // namespace

TEST(StashTable, ASharedTableIsCheckedBeforeAnotherClientUsesIt) {
    static const StashSharedAllocator arena{&ArenaHeap::allocate, &ArenaHeap::release};
    stashSetSharedAllocator(&arena);
    // Starts the arena afresh, so the offsets and the search cover this test's pieces alone. No
    // table that still uses the arena may be alive at this point.
    ArenaHeap::used = ArenaHeap::textsUsed = 0;
    StashTable t = stringTable(8, kStashCreateSharedMemory);
    std::vector<const char*> keys;
    for (int i = 0; i < 20; ++i) {  // rebuilt twice, with removed slots
        keys.push_back(ArenaHeap::keep("Veraviri" + std::to_string(i)));
        ASSERT_TRUE(stashAddInt(t, keys.back(), i, false));
        // Removes keys 1, 5, 9, 13 and 17. Keys 3 and 4 remain live, which the damage cases below
        // depend on.
        if (i % 4 == 1) stashRemove(t, keys.back());
    }
    // Stored after all the other texts, so that its terminator is the very last byte of the text
    // range.
    const char* last = ArenaHeap::keep("Roreduzaro");
    ASSERT_TRUE(stashAddInt(t, last, 99, false));
    // Taken once the table is complete, since both sizes grow with every rebuild and every key.
    const SharedRange ranges[2] = {{uintptr_t(ArenaHeap::bytes), ArenaHeap::used},
                                   {uintptr_t(ArenaHeap::texts), ArenaHeap::textsUsed}};
    const SharedRange* arenaRange = ranges;
    EXPECT_TRUE(checked(t, ranges, 2));
    EXPECT_FALSE(checked(t, ranges, 1));  // the keys lie outside

    // A value check sees every live value.
    static int values = 0;
    values = 0;
    auto countValue = [](const void*, const void*, const StashSharedCheck*) {
        ++values;
        return true;
    };
    EXPECT_TRUE(checked(t, ranges, 2, countValue));
    // The count equals the number of live elements, so removed slots are not shown to the
    // callback.
    EXPECT_EQ(values, int(stashGetValidElementCount(t)));
    // One refusal by the element check is enough to fail the table as a whole.
    EXPECT_FALSE(checked(t, ranges, 2,
                         [](const void*, const void*, const StashSharedCheck*) { return false; }));
    // Neither the record nor the slots may lie in memory that is not in use.
    const StashSharedCheck freed = {
        ranges, 2, nullptr, [](const void*, size_t, const StashSharedCheck*) { return false; },
        nullptr};
    EXPECT_FALSE(stashTableCheckShared(t, &freed));

    // The slots of the last rebuild are the newest words holding a key's address.
    std::vector<uintptr_t*> holding = ArenaHeap::wordsHolding(uintptr_t(keys[3]));
    ASSERT_FALSE(holding.empty());
    // Earlier slot arrays still contain this key's address, and altering one of them would have no
    // effect. The highest match lies in the slots now in use.
    uintptr_t* slotOfKey3 = holding.back();
    struct Case {
        const char* damage;
        uintptr_t value;
    };
    // The middle case is the subtle one: the pointer is within range and leads to proper text, but
    // the text does not belong to the tag stored for this slot, so a range test alone would accept
    // it.
    const Case cases[] = {
        {"a key outside the ranges", 0x1000},
        {"a key that is another key, under the other's tag", uintptr_t(keys[4])},
        {"no key in a live slot", 0},
    };
    for (const Case& c : cases) {
        *slotOfKey3 = c.value;
        EXPECT_FALSE(checked(t, ranges, 2)) << c.damage;
        *slotOfKey3 = uintptr_t(keys[3]);
    }
    // The last key ends where its range does; without its zero it runs past it.
    ArenaHeap::texts[ArenaHeap::textsUsed - 1] = 'x';
    EXPECT_FALSE(checked(t, ranges, 2));
    ArenaHeap::texts[ArenaHeap::textsUsed - 1] = 0;
    // Passing again shows that each damage was undone and that the failures came from the changes
    // themselves.
    EXPECT_TRUE(checked(t, ranges, 2));
    EXPECT_FALSE(checked(t, nullptr, 0));
    EXPECT_FALSE(checked(nullptr, arenaRange, 2));

    // The shape moves with adds, removals and rebuilds, and only with them.
    StashTableShape before = stashTableShape(t);
    stashFindPointerReturn(t, keys[0]);
    EXPECT_TRUE(stashTableShape(t) == before);
    stashRemove(t, keys[0]);
    EXPECT_FALSE(stashTableShape(t) == before);
    before = stashTableShape(t);
    stashAddInt(t, ArenaHeap::keep("Tisomara"), 1, false);
    EXPECT_FALSE(stashTableShape(t) == before);
    stashSetSharedAllocator(nullptr);

    // Only tables of keys that are neither copied nor wide, made for sharing, pass.
    const SharedRange everything = {0, SIZE_MAX};
    for (uint32_t flags : {0u, kStashCreateSharedMemory | kStashCreateCopyKeys,
                           kStashCreateSharedMemory | kStashCreateWideKeys}) {
        StashTable other = stringTable(8, flags);
        EXPECT_FALSE(checked(other, &everything, 1)) << flags;
        stashTableDestroy(other);
    }
    StashTable ints = stashTableCreateInt(8, __FILE__, __LINE__);
    EXPECT_FALSE(checked(ints, &everything, 1));
    stashTableDestroy(ints);
}

TEST(StashTable, BlocksAnotherClientsAllocatorGaveGoBackThroughTheOneInstalledHere) {
    static const StashSharedAllocator arena{&ArenaHeap::allocate, &ArenaHeap::release};
    // Stands for the other client's allocator: an address that means nothing in this process.
    static const StashSharedAllocator elsewhere{&TwoSharedHeaps::allocOther,
                                                &TwoSharedHeaps::freeOther};
    stashSetSharedAllocator(&arena);
    ArenaHeap::used = ArenaHeap::textsUsed = 0;
    ArenaHeap::released = 0;
    StashTable t = stringTable(8, kStashCreateSharedMemory);
    // The record names the allocator of its record and of its slots.
    std::vector<uintptr_t*> named = ArenaHeap::wordsHolding(uintptr_t(&arena));
    ASSERT_EQ(named.size(), 2u);
    for (uintptr_t* word : named)
        *word = uintptr_t(&elsewhere);
    // The sixth key rebuilds the 8 slots to 16, and 16 slots take 11 keys before the next rebuild.
    // Ten keys thus cause one rebuild, and one block is released.
    for (int i = 0; i < 10; ++i)  // a rebuild lets the old slots go
        stashAddInt(t, ArenaHeap::keep("Veraviri" + std::to_string(i)), i, false);
    EXPECT_EQ(ArenaHeap::released, 1);
    stashTableDestroy(t);
    // Destroying adds the current slots and the record to the one block already released. All
    // three went to the arena although the record named the other allocator.
    EXPECT_EQ(ArenaHeap::released, 3);
    stashSetSharedAllocator(nullptr);
}
