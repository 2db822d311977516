#include "emulation/key_table.h"

namespace zel {
namespace key_tables {
namespace {

constexpr KeyTable kNoKeys = CommonKeys();

}  // namespace

const KeyTable& NoKeys() { return kNoKeys; }

}  // namespace key_tables
}  // namespace zel
