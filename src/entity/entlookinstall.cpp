// The appearance components, the rare block, power customisation and supergroups take their
// places in the entity update, the entity records and the character links.
#include "app/cmddebug.h"
#include "character/charlinks.h"
#include "character/powercust.h"
#include "character/rewardtoken.h"
#include "core/earray.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entlookrecv.h"
#include "entity/entlooksvc.h"
#include "entity/entparts.h"
#include "entity/entpowercust.h"
#include "entity/entpowercusttest.h"
#include "entity/entrare.h"
#include "entity/grouprecords.h"
#include "entity/supergroup.h"

namespace {

// Puts the appearance, power-customisation, ragdoll and supergroup code into the entity update's
// hooks, the character links, the look rules and the developer commands. Each table is fetched,
// changed and stored back, so earlier members stay. The entityFacts link is chained: the reader
// found at install time is kept here, and supergroupFacts calls it before adding its own fields.
bool (*g_tableFacts)(const Entity*, CharEntityFacts*) = nullptr;

bool supergroupFacts(const Entity* e, CharEntityFacts* out) {
    // The table's reader fills the common fields first; if it refuses, nothing is added and the
    // refusal is passed on.
    if (g_tableFacts && !g_tableFacts(e, out)) return false;
    if (!e) return false;
    out->supergroupId = e->supergroupId;
    // A rank of -1 stands for no supergroup as well as for a roster that does not list this
    // entity's database id.
    out->supergroupRank = -1;
    out->supergroupTokens = nullptr;
    if (const Supergroup* sg = e->supergroup) {
        out->supergroupTokens = sg->tokens;
        // Runs from the end and skips null entries, so if an id is listed twice the later entry's
        // rank is taken.
        for (int i = eaSize(&sg->roster) - 1; i >= 0; --i) {
            if (sg->roster[i] && sg->roster[i]->dbId == e->dbId) {
                out->supergroupRank = sg->roster[i]->rank;
                break;
            }
        }
    }
    return true;
}

}  // namespace

void entLookInstall() {
    EntPartHooks parts = entParts();
    parts.receiveNetFx = &entReceiveNetFx;
    parts.receiveCostume = &entReceiveCostume;
    parts.receivePowerCust = [](Packet* packet, Entity* e, bool older) { entReceivePowerCust(packet, e, older); };
    // Without a sequencer the ragdoll cannot be applied, but its bits must still be read, or the
    // next component would start in the wrong place.
    parts.receiveRagdoll = [](Packet* packet, Entity* e) {
        if (e->seq) entGetRagdoll(packet, e);
        else entSkipRagdoll(packet);
    };
    parts.receiveRareBlock = &entReceiveRareBlock;
    parts.powerCustListCreate = &powerCustList_Create;
    parts.powerCustListDestroy = &powerCustList_Destroy;
    parts.supergroupDestroy = &sgroup_Free;
    parts.taskforceCreate = &taskforce_Create;
    parts.taskforceDestroy = &taskforce_Free;
    entSetPartHooks(parts);
    sgroup_InstallContentsFree();

    // The supergroup's part of what the field words read, after the entity table's own.
    CharEntityLinks links = charEntityLinks();
    // On a second run the link is already supergroupFacts; saving that as the earlier reader would
    // make it call itself without end.
    if (links.entityFacts != &supergroupFacts) g_tableFacts = links.entityFacts;
    links.entityFacts = &supergroupFacts;
    links.powerCustomization = &entPowerCustomization;
    links.registerGroupOperators = [](EvalContext* context) {
        sgeval_RegisterOperators(context);
        tfeval_RegisterOperators(context);
    };
    charSetEntityLinks(links);

    EntLookRuleServices rules = entLookRules();
    rules.rewardTokenAward = &rewardtoken_Award;
    rules.rewardTokenSetValues = [](RewardToken* token, int value, int stamp) {
        token->val = value;
        token->timer = stamp;
    };
    rules.rewardTokenFind = [](RewardToken* const* list, const char* name) -> RewardToken* {
        const int i = rewardtoken_FindIndex(list, name);
        // A negative index means the token is not in the list and becomes null.
        return i >= 0 ? list[i] : nullptr;
    };
    rules.rewardTokenValue = [](const RewardToken* token) { return int(token->val); };
    rules.rewardTokenDestroy = &rewardtoken_Destroy;
    entLookSetRules(rules);

    DevCmdServices dev = devCmdServices();
    dev.testPowerCust = &entTestPowerCust;
    devCmdSetServices(dev);
}
