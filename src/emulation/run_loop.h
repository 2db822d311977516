#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "emulation/control_bytes.h"
#include "emulation/receive_path.h"
#include "terminal/screen_buffer.h"
#include "terminal/pump.h"

namespace zel {

// The receive path's loop over one run of bytes: the hold test, NUL bytes, the pending count,
// the stops after a type change, a line input or an action marker. A family hands it its own
// parser (TerminalFamily::ParseRun): Run is compiled over the parser's concrete type where the
// family calls it, in the family's own source file, so that the parser's byte handling is
// inlined; the default runs it over ByteParser. One virtual call per run, none per byte.
class RunLoop {
 public:
  explicit RunLoop(ReceivePath& path) : path_(path) {}

  // The bytes of a run through one parser, up to a byte after which the run must stop;
  // returns how many were taken.
  template <typename Parser>
  std::size_t Run(Parser& parser, const std::uint8_t* raw, const std::uint8_t* shown,
                  std::size_t count);

 private:
  ReceivePath& path_;
};

inline bool ReceivePath::RunMustStop(int type) const {
  // The session's end stops the run too: a byte's answer may have waited for the host, and
  // the window may have closed meanwhile and freed the screen.
  return emulation_.actionPending || emulation_.lineInput.active ||
         emulation_.TerminalType() != type || pump_.SessionEnding();
}

template <typename Parser>
std::size_t RunLoop::Run(Parser& parser, const std::uint8_t* raw, const std::uint8_t* shown,
                         std::size_t count) {
  ReceivePath& p = path_;
  Emulation& em = p.emulation_;
  const int type = em.TerminalType();
  std::size_t done = 0;
  std::size_t handedBack = 0;  // bytes already taken from the line
  while (done < count) {
    const bool held = p.screen_.UpdatesAreHeld();
    if (!held) {
      // The hold test counts the unread bytes, so the line must know what was taken.
      p.host_->TakeRun(done - handedBack);
      handedBack = done;
      p.HoldDrawing();
    }
    const std::uint8_t byte = raw[done];
    if (byte == 0) {
      ++done;
      p.CountDown();
      continue;
    }
    // While drawing is not held, each byte is weighed for the hold on its own.
    if (held) {
      if (const std::size_t many = parser.ParseMany(raw + done, shown + done, count - done)) {
        done += many;
        p.receivedPending = std::max(p.receivedPending - static_cast<int>(many), 0);
        em.rawByte = raw[done - 1];
        em.shownByte = shown[done - 1];
        if (p.RunMustStop(type)) break;
        continue;
      }
    }
    em.rawByte = byte;
    em.shownByte = shown[done];
    if (byte == control_bytes::kEsc) em.escapeFromLine = true;
    parser.ParseByte(byte, shown[done]);
    ++done;
    p.CountDown();
    if (p.RunMustStop(type)) break;
  }
  p.host_->TakeRun(done - handedBack);
  return done;
}

}  // namespace zel
