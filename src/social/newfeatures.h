// The new features window: the maker's short text fetched on entering the game, shown when its
// version is newer than the one the character last saw.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kNewFeaturesWindow = 127;
inline constexpr uint32_t kNewFeaturesTimeoutSeconds = 60;
inline constexpr size_t kNewFeaturesTextMax = 64 * 1024;  // what the window keeps of an answer

enum NewFeaturesState { kNewFeaturesIdle = 0, kNewFeaturesWaiting = 1, kNewFeaturesReceived = 2 };

// What the window asks of the front end; neutral until installed.
struct NewFeaturesHooks {
    // Fetches the data of the new-features link (the front end's checked https fetch); false
    // when no link can be built.
    bool (*fetch)(void (*received)(int version, const char* text)) = nullptr;
    bool (*openPage)() = nullptr;  // the full page in the browser window; false: not available
};
void newFeaturesSetHooks(const NewFeaturesHooks& hooks);
const NewFeaturesHooks& newFeaturesHooks();

void newFeaturesRequest();
void newFeaturesReceived(int version, const char* text);
void newFeaturesTick();
int newFeaturesWindow();
void newFeaturesClick();

int newFeaturesState();
const std::string& newFeaturesText();
void newFeaturesResetForTests();
