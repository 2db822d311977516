/*
 * Turns the text of a trace into a list of commands, one line at a time. Each line is trimmed and
 * split into its first word and the arguments; the word selects the kind, and the number and
 * quoted-text parsers check the arguments. These helpers work on views into the caller's text, and
 * only the resolved bytes are copied into a command. The first bad line stops the parse with a
 * message, and the commands before it remain in the list.
 */
#include "trace.h"

#include <cctype>
#include <charconv>

namespace zel::testhost {
namespace {

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Dropping a carriage return at the end lets traces with CR LF line ends parse like others.
std::string_view Trim(std::string_view s) {
  s = TrimLeft(s);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A whole non-negative decimal number.
bool ParseNumber(std::string_view s, long* value) {
  s = Trim(s);
  if (s.empty()) return false;
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), *value);
  // from_chars reports overflow as an error but stops quietly at a foreign character, so the end
  // is compared to refuse "12a". It also accepts a minus sign, hence the last test.
  return error == std::errc() && end == s.data() + s.size() && *value >= 0;
}

}  // namespace

bool ParseQuoted(std::string_view text, std::string* bytes, std::string_view* rest) {
  text = TrimLeft(text);
  if (text.empty() || text.front() != '"') return false;
  bytes->clear();
  std::size_t i = 1;
  while (i < text.size()) {
    const char c = text[i];
    // An escaped quote does not get here, because the escape branch below steps over both of its
    // characters.
    if (c == '"') {
      *rest = text.substr(i + 1);
      return true;
    }
    if (c != '\\') {
      bytes->push_back(c);
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return false;
    const char e = text[i + 1];
    // Now i stands behind the escape letter; \x takes two more characters from there.
    i += 2;
    switch (e) {
      case 'r': bytes->push_back('\r'); break;
      case 'n': bytes->push_back('\n'); break;
      case 't': bytes->push_back('\t'); break;
      case 'e': bytes->push_back('\x1b'); break;
      case '\\': bytes->push_back('\\'); break;
      case '"': bytes->push_back('"'); break;
      case 'x': {
        if (i + 1 >= text.size()) return false;
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        // For \x1B this is 1 * 16 + 11 = 27. Exactly two digits are read, so \x1B5 is that byte
        // followed by the character 5.
        bytes->push_back(static_cast<char>(high * 16 + low));
        i += 2;
        break;
      }
      default: return false;
    }
  }
  // The text ended without a closing quote.
  return false;
}

bool ParseTrace(std::string_view text, std::vector<TraceCommand>* commands, std::string* error) {
  commands->clear();
  int lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    // A last line without a newline leaves an empty view, which ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before blank lines and comments are skipped, so the numbers match the file.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;

    const std::size_t wordEnd = line.find_first_of(" \t");
    const std::string_view word = line.substr(0, wordEnd);
    std::string_view args = wordEnd == std::string_view::npos ? std::string_view()
                                                              : Trim(line.substr(wordEnd));
    TraceCommand command;
    command.line = lineNumber;
    bool ok = true;
    if (word == "send") {
      command.kind = TraceCommand::Kind::Send;
      std::string_view rest;
      // Anything but blanks after the closing quote is an error.
      ok = ParseQuoted(args, &command.text, &rest) && Trim(rest).empty();
    } else if (word == "repeat") {
      command.kind = TraceCommand::Kind::Repeat;
      const std::size_t space = args.find_first_of(" \t");
      std::string_view rest;
      // The order of the tests matters: substr with npos as its start would throw, so the missing
      // blank is ruled out first. A count of 0 is accepted and sends nothing.
      ok = space != std::string_view::npos && ParseNumber(args.substr(0, space), &command.count) &&
           command.count <= 100'000'000 &&
           ParseQuoted(args.substr(space), &command.text, &rest) && Trim(rest).empty();
    } else if (word == "expect" || word == "expectraw") {
      command.kind = word == "expect" ? TraceCommand::Kind::Expect : TraceCommand::Kind::ExpectRaw;
      std::string_view rest;
      // An empty text would be found at once in any input, so it is refused.
      ok = ParseQuoted(args, &command.text, &rest) && !command.text.empty();
      // The time is optional: expect "ok" 200 waits 200 ms, and without a number the command keeps
      // its default. The upper bound also makes the cast to int fit.
      if (ok && !Trim(rest).empty()) {
        long timeout = 0;
        ok = ParseNumber(rest, &timeout) && timeout <= 3'600'000;
        command.timeoutMs = static_cast<int>(timeout);
      }
    } else if (word == "expectcount") {
      command.kind = TraceCommand::Kind::ExpectCount;
      const std::size_t space = args.find_first_of(" \t");
      std::string_view rest;
      // Unlike repeat, this needs a count of at least 1.
      ok = space != std::string_view::npos &&
           ParseNumber(args.substr(0, space), &command.count) && command.count >= 1 &&
           command.count <= 100'000'000 && ParseQuoted(args.substr(space), &command.text, &rest) &&
           !command.text.empty();
      if (ok && !Trim(rest).empty()) {
        long timeout = 0;
        ok = ParseNumber(rest, &timeout) && timeout <= 3'600'000;
        command.timeoutMs = static_cast<int>(timeout);
      }
    } else if (word == "wait" || word == "stopreading") {
      command.kind =
          word == "wait" ? TraceCommand::Kind::Wait : TraceCommand::Kind::StopReading;
      ok = ParseNumber(args, &command.count) && command.count <= 3'600'000;
    } else if (word == "closeeach") {
      command.kind = TraceCommand::Kind::CloseEach;
      const std::size_t space = args.find_first_of(" \t");
      // Without a blank, substr takes all of the arguments, so a time alone is valid and the limit
      // stays at -1. "closeeach 500 2" sets 500 ms and a limit of 2.
      ok = ParseNumber(args.substr(0, space), &command.count) && command.count <= 3'600'000;
      if (ok && space != std::string_view::npos) {
        ok = ParseNumber(args.substr(space), &command.limit) && command.limit <= 1'000'000;
      }
    } else if (word == "close" || word == "reset" || word == "accept") {
      command.kind = word == "close"   ? TraceCommand::Kind::Close
                     : word == "reset" ? TraceCommand::Kind::Reset
                                       : TraceCommand::Kind::Accept;
      ok = args.empty();
    } else {
      *error = "line " + std::to_string(lineNumber) + ": unknown command \"" +
               std::string(word) + "\"";
      return false;
    }
    if (!ok) {
      *error = "line " + std::to_string(lineNumber) + ": bad arguments to " + std::string(word);
      return false;
    }
    commands->push_back(std::move(command));
  }
  return true;
}

}  // namespace zel::testhost
