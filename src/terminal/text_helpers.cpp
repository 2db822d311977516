#include "terminal/text_helpers.h"

#include <charconv>
#include <limits>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/window_system.h"

namespace zel {
namespace {

constexpr std::size_t kTextLength = 80;
constexpr std::size_t kShortLength = 20;
constexpr std::int64_t kDay = 86400;
// The 64-bit factors carry the whole stamp into 64 bits: 1990 such years are about 6.3e10 seconds,
// beyond a 32-bit int.
constexpr std::int64_t kYear = 365 * kDay;
constexpr std::int64_t kMonth = 12 * kDay;

// The number a whole text spells, or false.
bool ParseInteger(std::string_view text, long long* value) {
  // Blanks are skipped only in front: "12 " fails on its last character, and blanks alone or a
  // lone sign are no number. On failure *value stays untouched.
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  if (i >= text.size()) return false;
  long long n = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    // Testing after each digit prevents overflow: at most 2^40 enters the next n * 10 + 9, which
    // 64 bits hold easily.
    if (n > (1LL << 40)) return false;  // far beyond every range asked for
  }
  *value = negative ? -n : n;
  return true;
}

int ToInt(std::string_view text) {
  long long n = 0;
  if (!ParseInteger(text, &n)) return 0;
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return 0;
  return static_cast<int>(n);
}

}  // namespace

std::string NumberToText(long long n) { return std::to_string(n).substr(0, kTextLength); }

// The longest long long, -9223372036854775808, has exactly 20 characters, so the cut loses no
// digit.
std::string NumberToShortText(long long n) {
  return n == 0 ? std::string() : std::to_string(n).substr(0, kShortLength);
}

std::string WordToText(std::uint16_t n) { return std::to_string(n); }

int TextToNumber(const std::string& text) {
  return ToInt(std::string_view(text).substr(0, kTextLength));
}

int ShortTextToNumber(const std::string& text) {
  return ToInt(std::string_view(text).substr(0, kShortLength));
}

std::uint16_t TextToWord(const std::string& text) {
  long long n = 0;
  // The range is tested before the cast, which would wrap: "65537" would become 1.
  if (!ParseInteger(std::string_view(text).substr(0, kTextLength), &n) || n < 0 || n > 0xFFFF) {
    return 0;
  }
  return static_cast<std::uint16_t>(n);
}

double TextToReal(const std::string& text) {
  std::string_view rest = std::string_view(text).substr(0, kTextLength);
  // For an empty or blank text the search gives npos; min turns that into the full size, since
  // remove_prefix must not pass the end.
  rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
  bool negative = false;
  // from_chars takes no leading plus, so the sign is handled here; "+-5" then fails the digit test
  // below.
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  // Only plain decimal notation; the parser below would also take "inf", "nan" and hex.
  if (rest.empty() || !((rest[0] >= '0' && rest[0] <= '9') || rest[0] == '.')) return 0.0;
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
  // "1.5x" stops before the end and "1e999" is out of range; both give 0.
  if (error != std::errc() || end != rest.data() + rest.size()) return 0.0;
  return negative ? -value : value;
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string LettersUpperCase(std::string text) {
  for (char& c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and miss the ranges below.
    const auto b = static_cast<unsigned char>(c);
    // 0xE9 becomes 0xC9; 0xF7 is the division sign, which has no capital.
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7)) {
      c = static_cast<char>(b - 0x20);
    } else if (b == 0x9A || b == 0x9C || b == 0x9E) {
      c = static_cast<char>(b - 0x10);
    } else if (b == 0xFF) {
      c = static_cast<char>(0x9F);
    }
  }
  return text;
}

std::string LowerCase(std::string text) {
  for (char& c : text) {
    const auto b = static_cast<unsigned char>(c);
    // 0xD7 is the multiplication sign and stays as it is.
    if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDE && b != 0xD7)) {
      c = static_cast<char>(b + 0x20);
    } else if (b == 0x8A || b == 0x8C || b == 0x8E) {
      c = static_cast<char>(b + 0x10);
    } else if (b == 0x9F) {
      c = static_cast<char>(0xFF);
    }
  }
  return text;
}

std::string Clipped(std::string_view text, std::size_t length) {
  return std::string(text.substr(0, length));
}

std::vector<std::string> SplitAt(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    pieces.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  for (const std::string_view w : words) {
    if (word == w) return true;
  }
  return false;
}

bool BeginsWith(std::string_view text, std::string_view start) {
  // A text shorter than start yields a shorter piece and so compares unequal; an empty start
  // matches everything.
  return text.substr(0, start.size()) == start;
}

bool AllDigits(const std::string& text) {
  return text.find_first_not_of("0123456789") == std::string::npos;
}

std::string TextBefore(const std::string& text, char ch) {
  const std::size_t at = text.find(ch);
  return at == std::string::npos || at == 0 ? text : text.substr(0, at);
}

std::int64_t ClockSeconds(const Clock& clock) { return clock.NowMs() / 1000; }

std::int64_t TimeStamp(int year, int month, int day, int hour, int minute, int second) {
  // 1991 counts as 1, while 1990 counts as 1990.
  const std::int64_t years = year > 1990 ? year - 1990 : year;
  // Midnight on 5 March 2024 gives 34 * 365 + 3 * 12 + 5 = 12451 days.
  return years * kYear + month * kMonth + day * kDay + hour * std::int64_t{3600} +
         minute * std::int64_t{60} + second;
}

std::int64_t TimeStampNow(const DateTime& now) {
  return TimeStamp(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

DateTime SplitTimeStamp(std::int64_t seconds) {
  DateTime t;
  // Each remainder feeds the next smaller unit, so the order is fixed: 12451 days give year 34 and
  // 41 days left, then month 3 and day 5; year 34 becomes 2024 at the end.
  t.year = static_cast<int>(seconds / kYear);
  seconds %= kYear;
  t.month = static_cast<int>(seconds / kMonth);
  seconds %= kMonth;
  t.day = static_cast<int>(seconds / kDay);
  seconds %= kDay;
  t.hour = static_cast<int>(seconds / 3600);
  seconds %= 3600;
  t.minute = static_cast<int>(seconds / 60);
  t.second = static_cast<int>(seconds % 60);
  if (t.year < 1990) t.year += 1990;
  return t;
}

void DebugMessage(Dialogs& dialogs, WindowSystem& windows, const std::string& text,
                  long long number) {
  windows.Beep();
  dialogs.ShowMessageBox(
      MessageBoxRequest{"Debug message", text + "\r\n" + NumberToText(number)});
}

void DoubleBeep(WindowSystem& windows) {
  windows.Beep();
  windows.Beep();
}

void Beep(WindowSystem& windows, int) { windows.Beep(); }

}  // namespace zel
