// Modal alerts and questions of the client, with their console fallbacks.
#pragma once

inline constexpr const char* kAlertCaption = "Vantara Alert";

// Shows text to the user: always on stderr, and in a modal box when a desktop is reachable.
void winMsgAlert(const char* text);
