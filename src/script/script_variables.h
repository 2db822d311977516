#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class WindowSystem;

// The script variables (the "script arguments" of the menus and files): named texts that
// scripts set and read with "&name". They belong to the session, in order of creation.
class ScriptVariables {
 public:
  static constexpr std::size_t kMaxVariables = 101;
  static constexpr std::size_t kNameLength = 16;
  static constexpr std::size_t kValueLength = 255;   // as CONCAT builds them
  static constexpr std::size_t kReadLength = 80;     // as "&name" reads them
  static constexpr std::size_t kInformationLength = 80;

  struct Variable {
    std::string name;
    std::string value;
    std::string information;
  };

  // windows: the beep when the table is full.
  explicit ScriptVariables(WindowSystem& windows) : windows_(windows) {}

  // FindVariable: the index of the name (compared exactly), nullopt when there is none.
  std::optional<std::size_t> FindVariable(std::string_view name) const;
  // The value of the name as "&name" reads it (cut to 80), nullopt when there is none.
  std::optional<std::string> Value(std::string_view name) const;
  void SetVariable(std::size_t index, std::string_view value);
  void SetInformation(std::size_t index, std::string_view text);
  // AddVariable: a new last entry (name cut to 16); a beep and nullopt when the table is full.
  std::optional<std::size_t> AddVariable(std::string_view name, std::string_view value);
  // The name's variable set to value, created when missing; false (a beep) when the table is
  // full.
  bool Assign(std::string_view name, std::string_view value);

  // The operations behind CONCAT, ADD, SUBTRACT and STRIP; each creates a missing variable
  // with the text as its value. False when it could not be created (table full).
  bool ConcatVariable(std::string_view name, std::string_view text);
  bool AddToVariable(std::string_view name, std::string_view number);
  bool SubtractFromVariable(std::string_view name, std::string_view number);
  bool StripFromVariable(std::string_view name, std::string_view text, bool all);

  const std::vector<Variable>& All() const { return table_; }
  bool Empty() const { return table_.empty(); }
  void Clear() { table_.clear(); }

 private:
  WindowSystem& windows_;
  std::vector<Variable> table_;
};

}  // namespace zel
