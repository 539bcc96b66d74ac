// The developers' per-frame overlay of the frame: switches and tinting modes named, the
// machine's hardware and driver details, the live and saved graphics settings, the tuning
// values, the shell's display values, the warning log, the last client error, the atlas and
// occlusion displays, the artist's edit window, and a group's live thumbnail ("groupshot").
#pragma once

inline constexpr int kTestValueCount = 10;
inline constexpr float kGroupshotX = 384, kGroupshotY = 256, kGroupshotZ = 5000;
inline constexpr int kArtistEditWindow = 48;

// Once per frame, before the frame is drawn.
void gfxDebugOverlay();
// "showPerf": the shell's display values from column 30, row 31.
void gfxGameStateDisplay();
// The counters of the frame's effects, sequencers, drawing, textures and render thread, zeroed
// once shown ("renderinfo").
void gfxRenderStatsDisplay();
// The entity walks' counts ("seq_info").
void gfxEntityStatsDisplay();
inline constexpr int kShaderTimingFirst = 3, kShaderTimingLast = 83;
inline constexpr double kShaderTimingSeconds = 10;
inline constexpr char kShaderTimingProgram[] = "shaders/arb/multi9.fp";

// "shaderperftest": for every instruction count from 3 to 83 the fragment programs are rebuilt
// as the synthetic program of that length and load-only frames are drawn for 10 seconds; one
// console line a count. The programs are the real ones again afterwards.
void gfxShaderInstructionTiming();
// "debugcollision": every live entity's collision capsule as the main view's 3-D debug lines (its
// two end rings, four lines along its sides and its axis).
inline constexpr int kCollisionRingSegments = 12;
void entCollisionDebugDraw();
// The flicker state and the last "can_edit" value (tests).
void gfxDebugOverlayReset();
