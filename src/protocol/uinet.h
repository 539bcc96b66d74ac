// Client commands the shell's commands and key bindings send: the camera's person, a key
// binding and the reset of all bindings. Each appends to the client input packet.
#pragma once

// A second binding (slot 1) travels as the key code plus this.
inline constexpr int kKeybindSecondSlotOffset = 0xF00;

void uiNet_sendThird(int flag);
// A null or empty command clears the binding.
void uiNet_sendKeybind(const char* profile, int code, int modifier, int slot, const char* command);
void uiNet_sendKeybindReset();
