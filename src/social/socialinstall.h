// Chat and social's start-up installs that fuzz programs and tests run on their own.
#pragma once

// The global friends and ignore lists take the chat service's messages; the channel search,
// the player notes, the petition window and the link menus take their commands, hooks and
// windows.
void socialInstallFriendsAndNotes();

// The e-mail store and windows, the rich-text pop-up, the new features window and the script
// panel's flag take their messages, commands, hooks and windows.
void socialInstallMailAndPopups();

// The supergroup, supergroup list and raid windows take their windows, game command, the map
// link's registration and roster calls, the kick command and the economy's supergroup values.
void socialInstallSupergroups();
