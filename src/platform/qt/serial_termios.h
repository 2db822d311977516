#pragma once

#include <cstdint>

#include "platform/line_device.h"

namespace zel {

// The control flags (c_cflag) that a line state sets, the other flags of `cflag` kept; the
// rate is set apart (any rate, through the kernel's own-rate flag).
std::uint32_t ControlFlagsFor(const SerialLineState& state, std::uint32_t cflag);
// The line state that control flags and a rate describe.
SerialLineState LineStateOf(std::uint32_t cflag, std::uint32_t bitRate);

// Termios of an open serial device. These use the kernel's termios2, which holds any bit rate.
bool ReadSerialLineState(int fd, SerialLineState* state);
bool WriteSerialLineState(int fd, const SerialLineState& state);
// Raw byte path: no echo, no line editing, no character or CR/LF mapping, no signals, no
// software flow control, reads that never wait. Speed, parity, size, stop bits and hardware
// flow control stay as the driver has them.
bool MakeSerialRaw(int fd);

}  // namespace zel
