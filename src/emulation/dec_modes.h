#pragma once

namespace zel {

// The modes of the DEC types that only their parsers and their keys use; the VT52 and the
// VT100 families share them (the VT100's VT52 mode keeps the keypad, and knows its way back).
struct DecModes {
  bool keypadApplication = false;
  bool cursorKeysApplication = false;
  // Return sends CR LF (the settings' "SENDLF", and the VT100's new-line mode).
  bool returnSendsCrLf = false;
  // The type request (6, 11 or 12) the host's switch to the VT52 mode came from; ESC < goes
  // back to it. 0 when the VT52 was chosen as such: it has no way back.
  int vt52ReturnType = 0;
};

}  // namespace zel
