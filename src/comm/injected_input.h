#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "emulation/host_line.h"

namespace zel {

// What the program puts into its own input, read back before the line's bytes and in the
// order it was put there: text the emulation shows as if the host had sent it (local echo,
// notices, text read as received), and the program's own action commands, which the receive
// path carries out where they stand and never hands to a parser.
//
// What is put there for the user is kept whole, however long. What is put there on the host's
// behalf is bounded, so that a host cannot grow it without end: it goes in only while the
// input holds fewer than kMaxForHost bytes, text clipped to the room left and a command that
// does not fit dropped whole.
class InjectedInput {
 public:
  static constexpr std::size_t kMaxForHost = 255;

  bool Empty() const { return items_.empty(); }
  bool TextNext() const { return !items_.empty() && !items_.front().command; }
  bool CommandNext() const { return !items_.empty() && items_.front().command; }
  // The unread bytes of the text before the next command (0 when a command is next).
  std::size_t TextBeforeCommand() const;
  // Every unread byte, of text and of commands.
  std::size_t Size() const { return size_; }

  // Returns how many bytes were dropped for want of room (only ever for the host).
  std::size_t AddText(std::string_view text, bool forHost = false);
  // False when the host's command was dropped for want of room.
  bool AddCommand(std::string_view text, bool forHost = false);
  // What another input holds, after what this one holds.
  void Append(InjectedInput&& later);
  // The text is given up (a new line starts); the commands stay, in their order.
  void DropText();
  void Clear();

  // The next byte of text; only when TextNext().
  std::uint8_t TakeByte();
  // The next command; none unless CommandNext().
  std::optional<InjectedCommand> TakeCommand();

  // The unread text, each command shown as ESC % text 0x01 (for tests and diagnostics).
  std::string Text() const;

 private:
  struct Item {
    std::string bytes;
    std::size_t read = 0;  // bytes of a text already taken
    bool command = false;
    bool fromHost = false;
  };
  std::size_t RoomForHost() const { return size_ < kMaxForHost ? kMaxForHost - size_ : 0; }

  std::deque<Item> items_;
  std::size_t size_ = 0;
};

}  // namespace zel
