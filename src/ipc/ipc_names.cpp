#include "ipc/ipc_names.h"

#include <algorithm>

namespace zel {
namespace {

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool ServiceCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
}

}  // namespace

std::optional<std::string> ServiceKey(std::string_view name) {
  if (name.empty() || name.size() > kMaxServiceName) return std::nullopt;
  std::string key(name);
  std::transform(key.begin(), key.end(), key.begin(), AsciiLower);
  if (key.front() == '.' || key.front() == '-') return std::nullopt;
  if (!std::all_of(key.begin(), key.end(), ServiceCharacter)) return std::nullopt;
  return key;
}

std::string ServiceForProgram(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  if (const std::optional<std::string> key = ServiceKey(name)) return *key;
  return std::string(kDefaultService);
}

std::string ProcessServiceName(std::string_view service, int processId) {
  return std::string(service) + "-" + std::to_string(processId);
}

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto upper = [](char c) {
      return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    };
    return upper(x) == upper(y);
  });
}

}  // namespace zel
