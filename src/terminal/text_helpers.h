#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

class Clock;
class Dialogs;
class WindowSystem;

// --- numbers as text
std::string NumberToText(long long n);
// Without leading blanks, at most 20 characters; the empty text for 0.
std::string NumberToShortText(long long n);
std::string WordToText(std::uint16_t n);

// Decimal integers with optional leading blanks and sign; 0 when the text (at most 80
// characters) is not such a number or lies outside the 32-bit range.
int TextToNumber(const std::string& text);
// The same over the first 20 characters.
int ShortTextToNumber(const std::string& text);
// 0 when the text is not a number from 0 to 65535.
std::uint16_t TextToWord(const std::string& text);
// A decimal number with optional fraction and exponent; 0 when the text is not one.
double TextToReal(const std::string& text);

// --- texts (Windows-1252)
// Letters a to z only.
std::string UpperCase(std::string text);
// Every Windows-1252 capital, as the system lower-cases.
std::string LowerCase(std::string text);
// Every Windows-1252 small letter to its capital, as the screen is compared with awaited text.
std::string LettersUpperCase(std::string text);
// The text cut to at most length characters.
std::string Clipped(std::string_view text, std::size_t length);
// Every piece of the text between the separators, empty ones included (one for no text).
std::vector<std::string> SplitAt(std::string_view text, char separator);
// True when word is one of the words.
bool IsOneOf(std::string_view word, std::initializer_list<std::string_view> words);
// True when text starts with start.
bool BeginsWith(std::string_view text, std::string_view start);
// True when every character is 0 to 9, the empty text included.
bool AllDigits(const std::string& text);
// The part before the first ch; the whole text when ch is absent or first.
std::string TextBefore(const std::string& text, char ch);

// --- time
// Seconds since the system start.
std::int64_t ClockSeconds(const Clock& clock);

struct DateTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  friend bool operator==(const DateTime&, const DateTime&) = default;
};

// Seconds on the program's own scale: years of 365 days counted from 1990 (a year up to 1990
// counts in full), months of 12 days, then days, hours, minutes and seconds. Only the order
// of two stamps means anything.
std::int64_t TimeStamp(int year, int month, int day, int hour, int minute, int second);
std::int64_t TimeStampNow(const DateTime& now);
// The fields by the same factors; a year below 1990 gets 1990 added. Gives back the fields of
// a stamp whose year lies after 1990 and whose day is below 12.
DateTime SplitTimeStamp(std::int64_t seconds);

// --- messages
// Beep, then a message box "Debug message" with the text, a line end and the number.
void DebugMessage(Dialogs& dialogs, WindowSystem& windows, const std::string& text,
                  long long number);
void DoubleBeep(WindowSystem& windows);
// The system's beep; every kind sounds the same here.
void Beep(WindowSystem& windows, int kind);

}  // namespace zel
