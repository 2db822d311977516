#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zel {

// One numbered string of the program (Windows-1252).
struct StringResource {
  std::uint16_t id;
  std::string_view text;
};

// The string table compiled into the program.
std::span<const StringResource> BuiltInStringTable();

// Lookup in a string table by number; a missing number reads as the empty text. Tests hand
// in their own table.
class StringResources {
 public:
  StringResources();  // the built-in table
  explicit StringResources(std::span<const StringResource> table);

  std::string Text(int id) const;
  bool Has(int id) const { return Find(id) != nullptr; }

 private:
  const StringResource* Find(int id) const;

  std::span<const StringResource> table_;
  bool sorted_ = true;
};

}  // namespace zel
