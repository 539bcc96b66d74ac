// Base recipe requests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "costume/costume.h"
#include "costume/reciperequest.h"
#include "net/packet.h"
#include "protocol/clientcomm.h"
#include "protocol/mapcmds.h"
#include "support/packetcopy.h"

namespace {

// What the hooks below answer. The hooks capture nothing, so the tests steer them through globals.
// A capacity of -1 means no inventory limit, and a recipe limit of 0 means that the recipe sets
// none.
int g_capacity = -1, g_count = 0, g_held = 0, g_limit = 0;
bool g_craftable = true;
// A distinct non-null address and nothing more. There is no recipe object behind it, so it may
// only be passed around and compared, never read through.
const DetailRecipe* kRecipe = reinterpret_cast<const DetailRecipe*>(&g_capacity);

class Recipes : public ::testing::Test {
protected:
    void SetUp() override {
        // Globals outlive a test, so every one is put back to its starting value before each.
        g_capacity = -1;
        g_count = g_held = g_limit = 0;
        g_craftable = true;
        RecipeHooks hooks;
        hooks.find = [](const char* name) {
            return std::string(name) == "Veraviri Forge" ? kRecipe : nullptr;
        };
        hooks.canCraft = [](const DetailRecipe*, const Character*) { return g_craftable; };
        hooks.inventoryCapacity = [](const Character*) { return g_capacity; };
        hooks.inventoryCount = [](const Character*) { return g_count; };
        hooks.heldCount = [](const Character*, const DetailRecipe*) { return g_held; };
        hooks.limit = [](const DetailRecipe*) { return g_limit; };
        recipeSetHooks(hooks);
    }
    void TearDown() override { recipeSetHooks(RecipeHooks{}); }
    // Stands for a character in the same way: the hooks ignore what it points at.
    const Character* who = reinterpret_cast<const Character*>(&g_count);
};

TEST_F(Recipes, PurchasesRespectTheInventoryAndTheRecipesLimit) {
    struct Case {
        int capacity, count, held, limit;
        bool bought;
    };
    // Capacity 10 with 9 held leaves room for one, with 10 it is full. Two held under a limit of 3
    // allows a third, three held does not. A capacity of 0 is a full inventory, unlike -1.
    const Case cases[] = {
        {-1, 50, 3, 0, true},                         // no limit: bought again while there is room
        {10, 9, 0, 0, true},  {10, 10, 0, 0, false},  // a full inventory refuses every one
        {10, 2, 2, 3, true},  {10, 2, 3, 3, false},  {0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        g_capacity = c.capacity;
        g_count = c.count;
        g_held = c.held;
        g_limit = c.limit;
        EXPECT_EQ(recipeBuy(who, "Veraviri Forge"), c.bought)
            << c.capacity << " " << c.count << " " << c.held << " " << c.limit;
    }
    EXPECT_FALSE(recipeBuy(nullptr, "Veraviri Forge"));
    EXPECT_FALSE(recipeBuy(who, "Unknown"));
    // The find hook builds a std::string from the name, which is undefined for null, so the
    // refusal must come before the lookup.
    EXPECT_FALSE(recipeBuy(who, nullptr));
}

TEST_F(Recipes, ACraftRequestCarriesTheRecipeCountAndOption) {
    Packet* input = commInputPacket();
    // The input packet may already hold other data, so the test measures how much it grows.
    const uint32_t before = input->stream.bitLength;
    EXPECT_TRUE(workshopCraftRecipe("Veraviri Forge", who, 255, 2));
    Packet* out = pktCreate(__FILE__, __LINE__);
    pktSendBitsPack(out, 1, CLIENTINP_WORKSHOP_CREATE);
    pktSendString(out, "Veraviri Forge");
    pktSendBitsPack(out, 1, 255);
    pktSendBitsPack(out, 1, 2);
    // The expected fields are written to a separate packet and the sizes in bits compared. This
    // catches a missing or extra field, but the contents themselves are not compared.
    EXPECT_EQ(input->stream.bitLength - before, out->stream.bitLength);
    pktFree(out);
    g_craftable = false;
    EXPECT_FALSE(workshopCraftRecipe("Veraviri Forge", who, 1, 0));
    EXPECT_FALSE(workshopCraftRecipe("Unknown", who, 1, 0));
    EXPECT_FALSE(workshopCraftRecipe("Veraviri Forge", nullptr, 1, 0));
}

}  // namespace
