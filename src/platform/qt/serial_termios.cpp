// The kernel's termios2 clashes with the C library's termios: this file includes only the
// kernel's header.
#include "platform/qt/serial_termios.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace zel {

// The old bits are cleared first because the size is a field, not separate flags: CS7 put over a
// leftover CS8 would still read as CS8. Even parity, 7 data bits and 1 stop bit come out as PARENB
// | CS7.
std::uint32_t ControlFlagsFor(const SerialLineState& state, std::uint32_t cflag) {
  cflag &= ~static_cast<std::uint32_t>(PARENB | PARODD | CMSPAR | CSIZE | CSTOPB);
  switch (state.parity) {
    case SerialParity::None: break;
    case SerialParity::Odd: cflag |= PARENB | PARODD; break;
    case SerialParity::Even: cflag |= PARENB; break;
    // With CMSPAR the parity bit is constant, and PARODD picks its value: set for mark (1), clear
    // for space (0).
    case SerialParity::Mark: cflag |= PARENB | PARODD | CMSPAR; break;
    case SerialParity::Space: cflag |= PARENB | CMSPAR; break;
  }
  switch (state.dataBits) {
    case 5: cflag |= CS5; break;
    case 6: cflag |= CS6; break;
    case 7: cflag |= CS7; break;
    // A size other than 5, 6 or 7 becomes 8.
    default: cflag |= CS8; break;
  }
  if (state.stopBits == 2) cflag |= CSTOPB;
  return cflag;
}

SerialLineState LineStateOf(std::uint32_t cflag, std::uint32_t bitRate) {
  SerialLineState state;
  state.bitRate = bitRate;
  // PARENB is tested first, since leftover PARODD or CMSPAR bits have no effect while parity is
  // off.
  if ((cflag & PARENB) == 0) {
    state.parity = SerialParity::None;
  } else if ((cflag & CMSPAR) != 0) {
    state.parity = (cflag & PARODD) != 0 ? SerialParity::Mark : SerialParity::Space;
  } else {
    state.parity = (cflag & PARODD) != 0 ? SerialParity::Odd : SerialParity::Even;
  }
  switch (cflag & CSIZE) {
    case CS5: state.dataBits = 5; break;
    case CS6: state.dataBits = 6; break;
    case CS7: state.dataBits = 7; break;
    default: state.dataBits = 8; break;
  }
  state.stopBits = (cflag & CSTOPB) != 0 ? 2 : 1;
  return state;
}

// On failure *state is left untouched.
bool ReadSerialLineState(int fd, SerialLineState* state) {
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  *state = LineStateOf(t.c_cflag, t.c_ospeed);
  return true;
}

bool WriteSerialLineState(int fd, const SerialLineState& state) {
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  // Starting from the driver's current flags keeps those the line state doesn't cover, such as
  // CRTSCTS.
  t.c_cflag = ControlFlagsFor(state, t.c_cflag);
  // The rate as a number; input speed bits of 0 make the input rate follow the output rate.
  t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
  // BOTHER lies inside the CBAUD field, so it goes in after the clearing; it makes the kernel take
  // the rate from c_ospeed.
  t.c_cflag |= BOTHER;
  t.c_ospeed = state.bitRate;
  t.c_ispeed = state.bitRate;
  return ioctl(fd, TCSETS2, &t) == 0;
}

bool MakeSerialRaw(int fd) {
  termios2 t{};
  if (ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY | IMAXBEL);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // CREAD turns the receiver on; CLOCAL ignores the modem status lines, so a dropped carrier
  // causes no hang-up.
  t.c_cflag |= CREAD | CLOCAL;
  // With both at 0, a read returns whatever has arrived, and a result of 0 bytes means no data
  // yet.
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return ioctl(fd, TCSETS2, &t) == 0;
}

}  // namespace zel
