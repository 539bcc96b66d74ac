// Combat messages from the map server.
#include "protocol/combatmsg.h"

#include "app/services.h"
#include "core/arrayold.h"
#include "core/language/msgformat.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/gamecmdservices.h"
#include "protocol/gamecmdutil.h"
#include "protocol/mapcmds.h"
#include "protocol/mapservices.h"
#include "system/log.h"
#include "system/strprintf.h"

#include <cstdarg>
#include <string>

namespace {

// Turns one combat command from the map server into a chat line. The handler reads the whole
// message first, then asks the game services for the power's texts, and words the line by form: a
// to-hit report picks its key from the roll, while the other forms use a key taken from the
// power's definition. Wording goes through the localized message store, and an empty result at any
// point means that nothing is shown. The parameter list below fixes the argument order for the
// definition texts, so it and the variadic calls must change together.
constexpr const char kCombatParams[] = "{PlayerDest, %s}, {PowerName, %r}, {Damage, %g}, {PlayerSource, %s}";

// Parsed on first use and kept for the life of the process.
ArrayOld* combatParams() {
    static ArrayOld* const params = msParseParamTypes(kCombatParams);
    return params;
}

// The variadic arguments are matched to kCombatParams by position alone: string, power name,
// double, string. The compiler checks none of this, so a float or a swapped pair would go
// unnoticed here.
int formatWithParams(char* buffer, int size, const char* key, ...) {
    va_list args;
    va_start(args, key);
    const int n = msPrintfInternal(localizedGetMainStore(), buffer, size, key, combatParams(), nullptr, 0, 0, args);
    va_end(args);
    return n;
}

// The to-hit report: the roll picks the key; an enemy's attack on the player's side takes the
// Enemy keys.
void toHitLine(char* buffer, bool victim, const char* other, const char* powerName, float chance, float roll) {
    // The roll carries two flags above its normal range. With the limits 2.5 and 1.5, a roll of 3
    // is forced, a roll of 2 is automatic, and exactly 1.5 is still compared with the chance.
    const char* text;
    if (roll > kCombatRollForceHit) {
        text = localizedPrintf(victim ? "EnemyForceHit" : "PlayerForceHit", other, powerName);
    } else if (roll > kCombatRollAutoHit) {
        text = localizedPrintf(victim ? "EnemyAutoHit" : "PlayerAutoHit", other, powerName);
    } else {
        // The comparison is strict: chance 0.75 with roll 0.5 hits and is reported as 75 and 50,
        // while a roll of 0.75 misses.
        const bool hit = roll < chance;
        const char* key = victim ? (hit ? "EnemyPowerHit" : "EnemyPowerMiss") : (hit ? "PlayerPowerHit" : "PlayerPowerMiss");
        text = localizedPrintf(key, other, powerName, double(chance * 100), double(roll * 100));
    }
    // A missing translation becomes an empty line, which the caller drops.
    bufPrintf(buffer, kCombatLineSize, "%s", text ? text : "");
}

void receiveCombatMessage(Packet* packet, int) {
    const int chatType = int(pktGetBitsAuto(packet));
    const int form = int(pktGetBitsAuto(packet));
    const bool victim = pktGetBits(packet, 1) != 0;
    const uint32_t powerId = pktGetBitsAuto(packet);
    const int modIndex = int(pktGetBitsAuto(packet));
    const std::string other = gcmdGetString(packet);
    // Its meaning depends on the form: the hit chance for a to-hit report, the damage for an
    // effect, and unused for the power form.
    const float value = pktGetF32(packet);
    const float roll = pktGetF32(packet);
    const bool pet = pktGetBits(packet, 1) != 0;
    // The name is in the message only when the pet bit is set, so reading it unconditionally would
    // consume the next command's bits.
    const std::string petName = pet ? gcmdGetString(packet) : std::string();
    // Tested only after the last field is read, so that the command loop finds the next id in the
    // right place even when the form is unknown.
    if (form != kCombatFormEffect && form != kCombatFormPower && form != kCombatFormToHit) return;

    const char* player = commMapServices().playerName();
    const std::string own = pet ? petName : std::string(player ? player : "");
    PowerCombatTexts texts{};
    // Never worded from a definition that is not there.
    if (!gameCall<&GameCmdServices::powerCombatTexts>(powerId, form == kCombatFormEffect ? modIndex : -1, &texts)) {
        logPrintf(kLogPackets, 0, 0, "Combat message of unknown power %u (template %d) dropped", powerId, modIndex);
        return;
    }
    // Starts empty because combatMessageFormat writes nothing for a power without a text; the
    // check further down then ends the handler without a chat line.
    char line[kCombatLineSize] = "";
    if (form == kCombatFormToHit) {
        toHitLine(line, victim, other.c_str(), texts.displayName, value, roll);
    } else {
        const float damage = form == kCombatFormEffect ? value : 0.0f;
        // The player or pet is the destination when it is the victim and the source when it
        // attacks, so the two names trade places between the calls.
        if (victim)
            combatMessageFormat(line, sizeof line, texts.victimHit, own.c_str(), texts.displayName, damage, other.c_str());
        else
            combatMessageFormat(line, sizeof line, texts.attackerHit, other.c_str(), texts.displayName, damage,
                                own.c_str());
    }
    if (!line[0]) return;
    if (pet) {
        const std::string wrapped = localizedPrintf("PetCombatMsg", petName.c_str(), line);
        char full[kCombatLineSize * 2];
        bufPrintf(full, sizeof full, "%s %s", wrapped.c_str(), line);
        svcChat().systemMessage(full, chatType);
    } else {
        svcChat().systemMessage(line, chatType);
    }
}

}  // namespace

void combatMessageFormat(char* buffer, int size, const char* key, const char* dest, const char* powerName,
                         float damage, const char* source) {
    // Returning early leaves the buffer's old content in place, so a caller must initialise it
    // before the call.
    if (!key || !*key) return;
    formatWithParams(buffer, size, key, dest, powerName, double(damage), source);
}

void combatInstallHandlers() { commSetGameCmdHandler(SERVER_COMBAT_MESSAGE, &receiveCombatMessage); }
