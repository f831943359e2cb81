#pragma once
// The system's default beep (Windows' MessageBeep stood here). Every beep of the program goes
// through here, so tests can count them instead of listening.

namespace gui {

void Beep();

// Replaces the sound with the handler (tests count beeps this way); nullptr restores the sound.
void SetBeepHandler(void (*handler)());

}  // namespace gui
