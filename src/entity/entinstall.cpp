// The entity subsystem's members of the map link's and the shell's service tables.
#include "entity/entinstall.h"
#include "core/standin.h"

#include <cstdio>

#include "app/services.h"
#include "character/charlinks.h"
#include "entity/entappear.h"
#include "entity/entcharnet.h"
#include "entity/entdemo.h"
#include "entity/entshell.h"
#include "entity/entclient.h"
#include "entity/entplayer.h"
#include "entity/entref.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "entity/entplayerfull.h"
#include "entity/entpos.h"
#include "entity/entrecv.h"
#include "entity/entservices.h"
#include "entity/supergroup.h"
#include "protocol/mapservices.h"

// Connects the entity records to the map link, the shell and the character rules by filling tables
// of function pointers. The entries look up the player or read a record when they are called, so
// nothing here holds on to an entity. Apart from the map link's table, which starts empty, each
// table is fetched, changed and stored back, which keeps the members other installers have set.
// The character links have to be stored before entLookInstall runs, because it wraps the
// entityFacts reader it finds there.
void entInstall() {
    MapLinkServices map{};
    map.receiveEntities = [](Packet* packet, bool full) { return entReceiveAll(packet, full); };
    commSetMapServices(map);

    EntityServices shell = svcEntities();
    shell.playerExists = [] { return entPlayerPtr() != nullptr; };
    shell.playerAccessLevel = [] {
        // With no own player the level reads as 0, so a caller needs no separate test for one.
        const Entity* own = entOwnPlayer();
        return own ? int(own->accessLevel) : 0;
    };
    shell.controlled = [] { return entPlayerPtr(); };
    shell.playerKeyBinds = []() -> KeyBindStore* {
        Entity* own = entPlayerPtr();
        return own && own->pl ? entPlayerKeyBinds(own->pl) : nullptr;
    };
    // The position is the fourth row of the matrix. This member and the three after it use the
    // entity without a null test, so the caller must have one.
    shell.position = [](Entity* e, Vec3 out) { copyVec3(out, e->mat[3]); };
    shell.rotation = [](Entity* e, Mat3 out) { copyMat3(out, e->mat); };
    // The pointer leads into the record itself, and the text is wiped when the record is freed;
    // keep a copy rather than the pointer.
    shell.name = [](Entity* e) -> const char* { return e->name; };
    // entSetPos refuses a position holding a NaN, and that answer is dropped here: the entity then
    // just stays where it was.
    shell.setPosition = [](Entity* e, const Vec3 position) { entSetPos(e, position); };
    shell.clientUpdateAll = &entClientProcess;
    shell.netUpdate = &entNetUpdate;
    shell.reloadSequencers = &entReloadAllSequencers;
    svcSetEntities(shell);
    entShellInstall();
    entDemoInstall();

    EntPartHooks parts = entParts();
    parts.receivePosUpdate = &entReceivePosUpdate;
    parts.receiveSuperStats = &sgroup_ReceiveStats;
    entSetPartHooks(parts);

    // The character rules reach the entity records through these.
    CharEntityLinks links = charEntityLinks();
    links.character = [](Entity* e) { return e ? e->pchar : nullptr; };
    links.setCharacter = [](Entity* e, Character* c) {
        if (e) e->pchar = c;
    };
    // A detached record (slot 0, never in the table) that reads a player record counts as a
    // player too: the respecification's working entity.
    links.isPlayer = [](const Entity* e) {
        // entKind answers kEntKindNone for slot 0, so a detached record can only be recognised by
        // the second test.
        return entKind(e) == kEntKindPlayer || (e && e->slot == 0 && e->pl);
    };
    links.ownerRef = [](const Entity* e) -> CharEntityRef { return e ? e->erOwner : 0; };
    links.creatorRef = [](const Entity* e) -> CharEntityRef { return e ? e->erCreator : 0; };
    // The entity and both out pointers must be valid; unlike the links around it, this one has no
    // null test.
    links.entityIds = [](const Entity* e, int* dbId, int* uniqueId) {
        *dbId = e->dbId;
        *uniqueId = e->uniqueId;
    };
    links.fromRef = [](CharEntityRef ref) { return erGetEnt(ref); };
    links.controlledPlayer = [] { return entPlayerPtr(); };
    links.primarySetName = [](Entity* e) -> const char* { return e && e->pl ? e->pl->primarySetName : nullptr; };
    links.secondarySetName = [](Entity* e) -> const char* { return e && e->pl ? e->pl->secondarySetName : nullptr; };
    // What the field words read; the costume's body type and the supergroup's rank are the
    // costume and supergroup modules' to add.
    links.entityFacts = [](const Entity* e, CharEntityFacts* out) {
        // On false the caller's facts are untouched, so they may be read only after a true.
        if (!e) return false;
        out->kind = entKind(e);
        out->levelingPactId = e->levelingPactId;
        out->accessLevel = e->accessLevel;
        out->alignment = entGetAlignment(e);
        out->taskForceActive = e->taskforceActive != 0;
        copyVec3(out->position, e->mat[3]);
        return true;
    };
    links.playerFacts = [](const Entity* e, CharPlayerFacts* out) {
        if (!e || !e->pl) return false;
        out->playerType = e->pl->playerType;
        out->playerSubType = e->pl->playerSubtype;
        out->dizavozirnProgress = e->pl->roreduzaroProgress;
        out->supergroupMode = e->pl->sgMode;
        const EntMovementServices& move = entSvcMovement();
        int count = 0;
        out->badgeStates = VTR_CALL_HOOK(move, badgeWords, e, &count);
        // The count is taken only along with a word array, so a null badgeStates goes with a count
        // of 0.
        out->badgeStateCount = out->badgeStates ? count : 0;
        return true;
    };
    links.refToString = [](const Entity* e, char* out, int size) {
        // Text longer than the buffer is cut and still terminated; size must be at least 1 for
        // that.
        std::snprintf(out, size_t(size), "%s", erToString(e));
    };
    charSetEntityLinks(links);
    entLookInstall();
    entTargetInstall();
    entGameStartInstall();
    entCharNetInstall();
    entPlayerFullInstall();
    entGameCmdInstall();
}
