// SERVER_COMBAT_MESSAGE: a hit, miss or effect that concerns the player or the player's pet,
// worded from the power definitions and the message store into one chat line.
#pragma once

inline constexpr int kCombatLineSize = 1024;
inline constexpr int kCombatFormEffect = 0;  // one attribute modifier's effect
inline constexpr int kCombatFormPower = 1;   // the power itself
inline constexpr int kCombatFormToHit = 2;
inline constexpr float kCombatRollForceHit = 2.5f;  // rolls above are forced hits
inline constexpr float kCombatRollAutoHit = 1.5f;   // rolls above are automatic hits

void combatInstallHandlers();

// Translates key with the combat line's parameters (PlayerDest, PowerName, Damage,
// PlayerSource) into buffer; an absent or empty key leaves the buffer as it is.
void combatMessageFormat(char* buffer, int size, const char* key, const char* dest, const char* powerName,
                         float damage, const char* source);
