#include "script/script_variables.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

#include "platform/window_system.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

// The numbers of ADD and SUBTRACT are 32-bit; a result beyond that range stays at its limit,
// so that the next ADD still reads it as a number.
std::string NumberResult(std::int64_t result) {
  constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
  return std::to_string(std::clamp(result, kLowest, kHighest));
}

// Widens to 64 bits so that a sum or difference is formed in full before NumberResult clamps it:
// 2147483647 plus 1 gives 2147483647 and does not wrap.
std::int64_t NumberOf(std::string_view text) { return TextToNumber(std::string(text)); }

std::string WithoutFirst(std::string value, std::string_view text) {
  const std::size_t at = value.find(text);
  if (at != std::string::npos) value.erase(at, text.size());
  return value;
}

// Again until none is left: removing one occurrence can join two halves into a new one.
std::string WithoutEvery(std::string value, std::string_view text) {
  // Searches from the start after each removal: taking "ab" out of "aabb" leaves "ab", which goes
  // too. An empty text would match for ever, so the caller must exclude it.
  for (std::size_t at = value.find(text); at != std::string::npos; at = value.find(text)) {
    value.erase(at, text.size());
  }
  return value;
}

}  // namespace

std::optional<std::size_t> ScriptVariables::FindVariable(std::string_view name) const {
  // Cuts the name to the length AddVariable stores, so an overlong name still finds its entry. The
  // comparison is case-sensitive.
  const std::string_view key = name.substr(0, std::min(name.size(), kNameLength));
  for (std::size_t index = 0; index < table_.size(); ++index) {
    if (table_[index].name == key) return index;
  }
  return std::nullopt;
}

std::optional<std::string> ScriptVariables::Value(std::string_view name, Owner reader) const {
  const std::optional<std::size_t> index = FindVariable(name);
  if (!index) return std::nullopt;
  if (reader == Owner::Host && !table_[*index].host) return std::nullopt;
  return Clipped(table_[*index].value, kReadLength);
}

void ScriptVariables::SetVariable(std::size_t index, std::string_view value) {
  if (index < table_.size()) table_[index].value = Clipped(value, kValueLength);
}

void ScriptVariables::SetInformation(std::size_t index, std::string_view text) {
  if (index < table_.size()) table_[index].information = Clipped(text, kInformationLength);
}

// Does not look for an existing name, so callers run FindVariable first; a duplicate would stay
// hidden behind the earlier entry.
std::optional<std::size_t> ScriptVariables::AddVariable(std::string_view name,
                                                        std::string_view value) {
  if (table_.size() >= kMaxVariables) {
    windows_.Beep();
    return std::nullopt;
  }
  table_.push_back(Variable{Clipped(name, kNameLength), Clipped(value, kValueLength), {}});
  return table_.size() - 1;
}

std::size_t ScriptVariables::HostVariables() const {
  return static_cast<std::size_t>(
      std::count_if(table_.begin(), table_.end(), [](const Variable& v) { return v.host; }));
}

std::optional<std::size_t> ScriptVariables::Writable(std::string_view name,
                                                     std::string_view initial, Owner writer,
                                                     bool* made) {
  *made = false;
  if (const std::optional<std::size_t> index = FindVariable(name)) {
    if (writer == Owner::User) {
      table_[*index].host = false;
      return index;
    }
    if (table_[*index].host) return index;
    windows_.Beep();
    return std::nullopt;
  }
  if (writer == Owner::Host && HostVariables() >= kMaxHostVariables) {
    windows_.Beep();
    return std::nullopt;
  }
  const std::optional<std::size_t> index = AddVariable(name, initial);
  if (index) table_[*index].host = writer == Owner::Host;
  *made = index.has_value();
  return index;
}

bool ScriptVariables::Change(std::string_view name, std::string_view initial, Owner writer,
                             const std::function<std::string(const std::string&)>& next) {
  bool made = false;
  const std::optional<std::size_t> index = Writable(name, initial, writer, &made);
  if (index && !made) SetVariable(*index, next(table_[*index].value));
  return index.has_value();
}

bool ScriptVariables::Assign(std::string_view name, std::string_view value, Owner writer) {
  return Change(name, value, writer, [&](const std::string&) { return std::string(value); });
}

bool ScriptVariables::ConcatVariable(std::string_view name, std::string_view text,
                                     Owner writer) {
  return Change(name, text, writer,
                [&](const std::string& value) { return value + std::string(text); });
}

bool ScriptVariables::AddToVariable(std::string_view name, std::string_view number,
                                    Owner writer) {
  return Change(name, number, writer, [&](const std::string& value) {
    return NumberResult(NumberOf(value) + NumberOf(number));
  });
}

bool ScriptVariables::SubtractFromVariable(std::string_view name, std::string_view number,
                                           Owner writer) {
  return Change(name, number, writer, [&](const std::string& value) {
    return NumberResult(NumberOf(value) - NumberOf(number));
  });
}

bool ScriptVariables::StripFromVariable(std::string_view name, std::string_view text, bool all,
                                        Owner writer) {
  return Change(name, text, writer, [&](const std::string& value) {
    if (text.empty()) return value;
    return all ? WithoutEvery(value, text) : WithoutFirst(value, text);
  });
}

}  // namespace zel
