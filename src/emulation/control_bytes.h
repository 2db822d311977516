#pragma once

#include <cstdint>

// The ASCII control bytes the parsers and the keyboard mapping name.
namespace zel::control_bytes {

inline constexpr std::uint8_t kNul = 0x00;
inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;
inline constexpr std::uint8_t kEot = 0x04;
inline constexpr std::uint8_t kEnq = 0x05;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kBel = 0x07;
inline constexpr std::uint8_t kBs = 0x08;
inline constexpr std::uint8_t kHt = 0x09;
inline constexpr std::uint8_t kLf = 0x0A;
inline constexpr std::uint8_t kVt = 0x0B;
inline constexpr std::uint8_t kFf = 0x0C;
inline constexpr std::uint8_t kCr = 0x0D;
inline constexpr std::uint8_t kSo = 0x0E;
inline constexpr std::uint8_t kSi = 0x0F;
inline constexpr std::uint8_t kDc1 = 0x11;
inline constexpr std::uint8_t kDc2 = 0x12;
inline constexpr std::uint8_t kDc4 = 0x14;
inline constexpr std::uint8_t kCan = 0x18;
inline constexpr std::uint8_t kEm = 0x19;
inline constexpr std::uint8_t kSub = 0x1A;
inline constexpr std::uint8_t kEsc = 0x1B;
inline constexpr std::uint8_t kGs = 0x1D;
inline constexpr std::uint8_t kRs = 0x1E;
inline constexpr std::uint8_t kUs = 0x1F;
// DEL lies above the printable characters, so a range test such as byte < 0x20 catches the other
// constants here but not this one.
inline constexpr std::uint8_t kDel = 0x7F;

}  // namespace zel::control_bytes
