// Over the 3-D view: the bracket reticles (target, hovered entity, assisted ally and its target,
// a team-mate's target, the taunter), the name plates with their bars, the chat bubbles and
// floating texts of each entity, and the neighbourhood banner; also the colour rule of entity
// names the target window shares. Server titles, away texts and bubbles are drawn as plain text.
// Main thread only, inside the graphics frame before the windows.
#pragma once

#include <cstdint>
#include <string>

struct Entity;
struct EntFloaters;
struct Floater;

// The "Show" options and their bits.
inline constexpr int kOptionHidePetNames = 36;
inline constexpr int kOptionShowArchetype = 59;
inline constexpr int kOptionShowSupergroup = 60;
inline constexpr int kOptionShowPlayerName = 61;
inline constexpr int kOptionShowPlayerBars = 62;
inline constexpr int kOptionShowVillainName = 63;
inline constexpr int kOptionShowVillainBars = 64;
inline constexpr int kOptionShowPlayerReticles = 65;
inline constexpr int kOptionShowVillainReticles = 66;
inline constexpr int kOptionShowAssistReticles = 67;
inline constexpr int kOptionShowOwnerName = 68;
inline constexpr int kOptionShowPlayerRating = 79;
inline constexpr int kShowAlways = 1, kShowUnderMouse = 2, kShowTargeted = 4;

inline constexpr float kReticlePopTicks = 6;
inline constexpr int kEdgeRows = 20;
inline constexpr float kBannerSeconds = 10;
inline constexpr float kBubbleMaxWidth = 250;

// What the overlays ask of the neighbours above them (each neutral until installed).
struct PlateHooks {
    // The entity's show-name value (0 no name or bubble, 255 the caller's alpha); unset: 255.
    int (*showNameValue)(const Entity* e) = nullptr;
    bool (*foeInYellow)(const Entity* e) = nullptr;
    int (*helperStatus)(const Entity* e) = nullptr;  // 1 wants help, 2 helper; unset: 0
    bool (*pvpMap)() = nullptr;                       // the map's "pvpmap" variable
    void (*playSound)(const char* name) = nullptr;
    // The NPC definition's display name key for an entity's NPC index (null: none).
    const char* (*npcDisplayName)(int npcIndex) = nullptr;
    // Missions: the timed action that runs (its length in seconds, its start in the server's
    // seconds since 2000 and its text, possibly empty); false when none. Done clears it.
    bool (*timedAction)(float* length, uint32_t* start, const char** text) = nullptr;
    void (*timedActionDone)() = nullptr;
    // The player notes' rating of a player by name (stars, 0 none).
    int (*playerRating)(const char* name) = nullptr;
};
void plateSetHooks(const PlateHooks& hooks);
const PlateHooks& plateHooks();

// This frame's special entities.
struct OverlayRefs {
    Entity* target = nullptr;
    Entity* hovered = nullptr;
    Entity* assist = nullptr;
    Entity* assistTarget = nullptr;
    Entity* mateTarget = nullptr;  // the target's own target when the target is a team-mate
    Entity* taunter = nullptr;
};
OverlayRefs& overlayRefs();
void overlayRefsResolve();

int entShowNameValue(const Entity* e);
bool optionShowApplies(int value, const Entity* e);
// The entity looks like a foe to the player (a confused player: a stable random pick).
bool entLooksFoe(const Entity* e);
uint32_t entNameColor(bool bright, const Entity* e, bool dark, bool helperColours);

// 1.7 / (1 + 0.02 d), clamped to 0.8 .. 1.7.
float namePlateScale(float distance);
// ((200 - d) x 0.0045 + 0.6) x given, clamped to 0.6 .. 1.5 times the given scale.
float reticleScale(float distance, float given);
// The pop of the target's reticle: six ticks after a change of target, 1 + (left / 30) x 4.
float reticlePopStep(const Entity* target, float ticks);

// A chat bubble's alpha at an age in ticks.
float bubbleAlpha(float age, float lifetime);
bool floaterIsChatBubble(int type);
// One frame of an entity's floating texts: ages them by ticks, removes those whose age reached
// their lifetime and every started chat bubble past the two newest.
void floatersStep(EntFloaters* floaters, float ticks);

// A floating text's place in a stack of texts started close together (0..5) and its fade.
void floaterStackOffset(int index, float scale, float* dx, float* dy);
float floaterTextAlpha(float age, float lifetime);

// The screen-edge rows of off-screen bubbles: 2 columns x 20 rows, cleared every frame.
void edgeSlotsClear();
// The row for a bubble in a column at y (the nearest free row above, else below; -1 all taken).
int edgeSlotTake(bool right, float y, float height);

// The neighbourhood banner: a change of neighbourhood ("NoShow_" and " " hidden), its timer and
// its alpha.
void neighborhoodBannerUpdate(const char* name, const char* sound, float seconds);
float neighborhoodBannerTimer();
const char* neighborhoodBannerName();
float neighborhoodBannerAlpha(float timer);
void showNeighborhoodName();

// The status beside a player's name while its logout timer runs: "StatusQuit" for a player
// who logged out, "StatusDisconnected" for one who lost the connection, with the seconds left;
// null otherwise.
const char* plateLogoutStatus(const Entity* e, int* seconds);
// The seconds left of the PvP countdown over an entity (its owner's) on a PvP map; 0 none,
// never on the player's own plate.
int platePvpCountdown(const Entity* e);
// The name line of a plate: the shown name, with the logout status while it runs, else the PvP
// countdown.
std::string plateNameLine(Entity* e);

// The name an entity shows: a pet's given name (the player's own pets always, other players'
// unless "HidePetNames" is on), else its own name, else its NPC definition's translated display
// name, else "". The text lives until the next translated text.
const char* entShownName(Entity* e);

// The line breaks of text wrapped at width in a font and scale: at most max lines, each a start
// and a length in bytes, broken at blanks where one fits (a word longer than the width is cut).
// Answers the count; no allocation.
int textWrapBreaks(int font, float scale, const char* text, float width, int* starts, int* lengths, int max);

// The atlas names of a class's archetype icon ("v_archetypeicon_" and the name after its first
// underscore when the atlas has it, else "archetypeicon_" and the same) and an origin's icon.
std::string getArchetypeIconName(const char* className);
std::string getOriginIconName(const char* originName);
// A player entity's archetype and origin icons; the plain white texture for other kinds or
// without a character.
struct AtlasTex;
AtlasTex* entArchetypeIcon(const Entity* e);
AtlasTex* entOriginIcon(const Entity* e);

// Drawing.
void reticleDraw(const float box[4], uint32_t bracket, uint32_t glow, float scale, bool mouseOver);
void entNamePlateDraw(Entity* e, float x, float headY, float scale, int alpha);
// A chat bubble around text, wrapped at 250 units, above (x, y) with its tail under it, or at a
// screen edge beside the point with the tail toward it, or boxed without a tail; the tail is left
// out when the bubble would cover avoid (the speaker's screen box, null: none). Answers its top.
enum BubbleTail { kBubbleTailNone, kBubbleTailBubble, kBubbleTailContinuation, kBubbleTailEmote, kBubbleTailPrivate,
                  kBubbleTailSide };
enum BubbleSide { kBubbleSideBelow, kBubbleSideLeft, kBubbleSideRight, kBubbleSideBoxed = 5 };
inline constexpr int kBubbleLinesMax = 24;
float drawChatBubble(int tail, int side, const char* text, float x, float y, float z, float scale, uint32_t textColour,
                     uint32_t fill, uint32_t border, const float* avoid);
// The options page's sample: the same bubble around the message key's translated text, opaque in
// the chosen colours with a black border, centred on x with its top at y; answers its height.
inline constexpr uint32_t kBubbleSampleBorder = 0x000000FFu;
float drawChatBubbleSample(const char* key, float x, float y, float z, float scale, uint32_t textColour,
                           uint32_t backColour);
// The world's click on an entity (null: the target went): it becomes the target, except that a
// Mastermind's right click on an own pet makes it the pet to command and keeps the target.
void worldClickTarget(Entity* e, bool rightClick);
// The centre progress bar of a timed action: a red slider a third of the screen wide showing the
// time still to run, with the action's text; the action is cleared once its time ran out.
void timedActionBarDraw();
void entOverlaysDraw();
void platesInstall();
void platesResetForTests();
