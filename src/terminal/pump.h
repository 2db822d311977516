#pragma once

#include <cstdint>

namespace zel {

// One queued user message (1024..1125): its number, parameter and the low half of its
// second parameter.
struct PortEvent {
  int message = 0;
  std::uint32_t wparam = 0;
  std::uint16_t lparamLow = 0;
  friend bool operator==(const PortEvent&, const PortEvent&) = default;
};

// The pump every wait of the program runs: waits that keep the window and its queues alive,
// the work the window procedure queued meanwhile, the end of the session, and the beep. The
// terminal window is the pump; the line, the emulation, the external programs, the IPC client
// and the file transfer hold this instead of the window, so that none of them reaches the
// window's view or its drawing.
class Pump {
 public:
  virtual ~Pump() = default;

  // --- waits (each dispatches the messages that come as they come, and never spins)
  // Waits ms with the window's messages handled; returns at once when the session ends (or
  // has ended): what waited is not to be done any more.
  virtual void PumpWait(int ms) = 0;
  // Handles the messages that wait now, without blocking.
  virtual void PumpPending() = 0;
  // Blocks until the next message (at most timeoutMs) and handles it.
  virtual void WaitForMessage(int timeoutMs) = 0;

  // --- pending work
  // True when a key or paste text waits to be typed (the messages waiting now handled).
  virtual bool KeyAvailable() = 0;
  // True when the user asked for something that waits: a key, a command or a click.
  virtual bool UserRequestQueued() const = 0;
  // True when any work waits to be taken (a key, paste text, a command, a click, a port
  // event) or the session is ending: the program must not go to sleep.
  virtual bool WorkQueued() = 0;
  // The first queued port event, taken; an empty event when none waits.
  virtual PortEvent TakeEvent() = 0;

  // --- the end of the session
  virtual bool SessionEnding() const = 0;

  // --- the beep
  virtual void Beep() = 0;
};

}  // namespace zel
