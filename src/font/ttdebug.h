// The font developer's test screen ("ttdebug"): while on, the interface frame shows glyph boxes
// of a sample text in place of its normal 2-D layer; and the interface glyph flush ("cttc").
#pragma once

// 0 off; 1 on; 2 on with the scale the mouse height chooses written out.
void ttDebugSetTestMode(int value);
int ttDebugTestMode();
// Queues the test screen for a window of the given size, the mouse at mouseY.
void ttDebugDrawTestScreen(int windowWidth, int windowHeight, int mouseY);
// The scale the test screen's second row is drawn at for a mouse height.
float ttDebugMouseScale(int windowHeight, int mouseY);
// Frees every glyph of the interface manager and the cached string sizes.
void ttFlushInterfaceGlyphs();
