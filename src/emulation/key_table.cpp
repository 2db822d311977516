#include "emulation/key_table.h"

namespace zel {
namespace key_tables {
namespace {

using F = KeyFunction;

constexpr KeyTable MakeNoKeys() {
  KeyTable keys;
  keys[F::Delete] = KeyEntry::Send("\x7f");
  keys[F::Tab] = KeyEntry::Send("\t");
  keys[F::LineFeedKey] = KeyEntry::Send("\n", KeyWay::Aware);
  keys[F::Return] = KeyEntry::Send("\r");
  keys[F::KeypadEnter] = KeyEntry::Pressing(F::Return);
  keys[F::Bs] = KeyEntry::Send("\b", KeyWay::Aware);
  keys[F::Bell] = KeyEntry::Send("\a", KeyWay::Aware);
  keys[F::Esc] = KeyEntry::Send("\x1b", KeyWay::Aware);
  keys[F::Ff] = KeyEntry::Send("\f", KeyWay::Aware);
  keys[F::Att] = KeyEntry::Send("\x1b", KeyWay::Aware);
  return keys;
}

constexpr KeyTable kNoKeys = MakeNoKeys();

}  // namespace

const KeyTable& NoKeys() { return kNoKeys; }

}  // namespace key_tables
}  // namespace zel
