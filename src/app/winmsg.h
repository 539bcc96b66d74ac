// Modal alerts and questions of the client, with their console fallbacks.
#pragma once

inline constexpr const char* kAlertCaption = "Vantara Alert";

// Lets the utilities library's dialogs reach the desktop: installs the presenter that shows
// them as desktop message boxes, and copying to the clipboard reach the desktop's. Called once
// at start-up.
void winMsgInstallDialogs();

// The client's error handlers in place of the library's defaults: an error is a console line;
// a fatal error is shown in a box titled "Fatal Error" (or on the console without a desktop)
// before the process ends.
void winMsgInstallErrorHandlers();

// Shows text to the user: always on stderr, and in the alert box when a desktop is reachable.
void winMsgAlert(const char* text);
