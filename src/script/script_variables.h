#pragma once

#include <cstddef>
#include <functional>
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

  // Who writes or reads a variable. A host's lines keep variables of their own: they read
  // and change only those, so a host never reads back or changes what the user's scripts,
  // arguments file or editor put there (a password, a program's name).
  enum class Owner { User, Host };
  // The variables a host may have at once, so that the user's scripts always find room.
  static constexpr std::size_t kMaxHostVariables = 32;

  struct Variable {
    std::string name;
    std::string value;
    std::string information;
    bool host = false;  // made by a host's line: never written to the arguments file
  };

  // windows: the beep when the table is full.
  explicit ScriptVariables(WindowSystem& windows) : windows_(windows) {}

  // FindVariable: the index of the name (compared exactly), nullopt when there is none.
  std::optional<std::size_t> FindVariable(std::string_view name) const;
  // The value of the name as "&name" reads it (cut to 80), nullopt when there is none or
  // when a host reads a variable that is not its own.
  std::optional<std::string> Value(std::string_view name, Owner reader = Owner::User) const;
  void SetVariable(std::size_t index, std::string_view value);
  void SetInformation(std::size_t index, std::string_view text);
  // AddVariable: a new last entry (name cut to 16); a beep and nullopt when the table is full.
  std::optional<std::size_t> AddVariable(std::string_view name, std::string_view value);
  // The name's variable set to value, created when missing; false (a beep) when the table is
  // full, or when a host writes a variable that is not its own or has no room left. A
  // variable the user writes is the user's from then on.
  bool Assign(std::string_view name, std::string_view value, Owner writer = Owner::User);

  // The operations behind CONCAT, ADD, SUBTRACT and STRIP; each creates a missing variable
  // with the text as its value. False when it could not be created or written, as Assign.
  bool ConcatVariable(std::string_view name, std::string_view text, Owner writer = Owner::User);
  bool AddToVariable(std::string_view name, std::string_view number, Owner writer = Owner::User);
  bool SubtractFromVariable(std::string_view name, std::string_view number,
                            Owner writer = Owner::User);
  bool StripFromVariable(std::string_view name, std::string_view text, bool all,
                         Owner writer = Owner::User);

  const std::vector<Variable>& All() const { return table_; }
  bool Empty() const { return table_.empty(); }
  void Clear() { table_.clear(); }

 private:
  // The index of the variable the writer may change, made when missing; nullopt (a beep)
  // when it may not.
  std::optional<std::size_t> Writable(std::string_view name, std::string_view initial,
                                      Owner writer, bool* made);
  std::size_t HostVariables() const;
  // The writable variable's value replaced by next(value); a variable made has `initial`.
  bool Change(std::string_view name, std::string_view initial, Owner writer,
              const std::function<std::string(const std::string&)>& next);

  WindowSystem& windows_;
  std::vector<Variable> table_;
};

}  // namespace zel
