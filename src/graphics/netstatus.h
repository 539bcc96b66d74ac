// The game view's connection status: while the map link is quiet, closed or losing packets, a
// centred line says so (with the seconds since the last packet) above the link's round trip and
// loss; nothing while the link is healthy.
#pragma once

inline constexpr float kNetStatusLineScale = 2.0f;
inline constexpr float kNetStatusStatsScale = 1.0f;
inline constexpr float kNetStatusBelowCentre = 32.0f;  // pixels under the screen's centre
inline constexpr float kNetStatusLineGap = 24.0f;

// The 2-D stage's step: the lines join the frame's debug text, which is drawn right after.
void netStatusDisplay();

void netStatusInstall();
