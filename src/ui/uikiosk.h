// The kiosk window (window 25): formatted text the map server sends when the player uses an
// information kiosk, over a faint logo of the player's home region.
#pragma once

struct SMFView;

inline constexpr int kKioskWindow = 25;

void kioskBrowserInit();
void kioskBrowserSetText(const char* text);
void kioskBrowserClose();
int kioskBrowserWindow();
const char* kioskBrowserText();
SMFView* kioskBrowserView();
// The logo behind the text for a UI skin.
const char* kioskLogoName(int skin);

void kioskInstall();
void kioskResetForTests();
