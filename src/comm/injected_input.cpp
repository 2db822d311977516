#include "comm/injected_input.h"

#include <algorithm>
#include <utility>

namespace zel {
namespace {

// A text read while more is appended to it drops what was read once it is this much.
constexpr std::size_t kCompactAfter = 4096;

}  // namespace

std::size_t InjectedInput::TextBeforeCommand() const {
  std::size_t count = 0;
  for (const Item& item : items_) {
    if (item.command) break;
    count += item.bytes.size() - item.read;
  }
  return count;
}

std::size_t InjectedInput::AddText(std::string_view text, bool forHost) {
  const std::size_t taken = forHost ? std::min(text.size(), RoomForHost()) : text.size();
  if (taken == 0) return text.size();
  if (items_.empty() || items_.back().command) items_.push_back(Item{});
  items_.back().bytes.append(text.substr(0, taken));
  size_ += taken;
  return text.size() - taken;
}

bool InjectedInput::AddCommand(std::string_view text, bool forHost) {
  if (forHost && text.size() > RoomForHost()) return false;
  items_.push_back(Item{std::string(text), 0, true, forHost});
  size_ += text.size();
  return true;
}

void InjectedInput::Append(InjectedInput&& later) {
  for (Item& item : later.items_) {
    if (!item.command && !items_.empty() && !items_.back().command) {
      items_.back().bytes.append(item.bytes, item.read);
    } else {
      items_.push_back(std::move(item));
    }
  }
  size_ += later.size_;
  later.Clear();
}

void InjectedInput::DropText() {
  std::deque<Item> commands;
  for (Item& item : items_) {
    if (item.command) commands.push_back(std::move(item));
  }
  items_ = std::move(commands);
  size_ = 0;
  for (const Item& item : items_) size_ += item.bytes.size();
}

void InjectedInput::Clear() {
  items_.clear();
  size_ = 0;
}

std::uint8_t InjectedInput::TakeByte() {
  Item& text = items_.front();
  const auto byte = static_cast<std::uint8_t>(text.bytes[text.read++]);
  --size_;
  if (text.read == text.bytes.size()) {
    items_.pop_front();
  } else if (text.read >= kCompactAfter && text.read * 2 >= text.bytes.size()) {
    text.bytes.erase(0, text.read);
    text.read = 0;
  }
  return byte;
}

std::optional<InjectedCommand> InjectedInput::TakeCommand() {
  if (!CommandNext()) return std::nullopt;
  Item& item = items_.front();
  InjectedCommand command{std::move(item.bytes), item.fromHost};
  size_ -= command.text.size();
  items_.pop_front();
  return command;
}

std::string InjectedInput::Text() const {
  std::string text;
  for (const Item& item : items_) {
    if (item.command) {
      text += "\x1B%" + item.bytes + "\x01";
    } else {
      text.append(item.bytes, item.read);
    }
  }
  return text;
}

}  // namespace zel
