// Web addresses opened in the desktop's own browser, the way the shell's open verb did: the
// opener (xdg-open) is started from an argument vector, never through a shell, and only web
// addresses reach it, so that a link cannot open a local file or start a program.
#pragma once

// An address the desktop may be asked to open: "http://" or "https://" (any case) and a host,
// at most kUrlOpenMaxLength bytes, with no spaces or control characters.
inline constexpr int kUrlOpenMaxLength = 2048;
bool platformUrlIsWeb(const char* url);

// Hands a web address to the opener without waiting for it. False when the address is refused
// or the opener could not be started.
bool platformOpenUrl(const char* url);

// The opener that accepted addresses go to; null restores xdg-open (looked up in $PATH).
using PlatformUrlOpener = bool (*)(const char* url);
void platformSetUrlOpener(PlatformUrlOpener opener);
