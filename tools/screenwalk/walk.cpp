/*
 * Reads a walk file line by line into parts, each a program with the steps to run on it. Settings
 * are kept in local variables and copied into the parts and steps made after them, so they leave
 * earlier ones untouched. Step commands add to the latest part, which must therefore exist.
 * Reading stops at the first line that fails; walk.error then holds its number and text, and the
 * parts read so far stay in the walk.
 */
#include "walk.h"

#include <cstdio>
#include <cstdlib>

namespace zel::screenwalk {

namespace {

// Words separated by blanks; a double-quoted text is one word, quotes kept (\" and \\ inside).
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string word;
    if (line[i] == '"') {
      word += '"';
      for (++i; i < line.size() && line[i] != '"'; ++i) {
        // Takes the character after a backslash as it is, so an escaped quote does not end the
        // word.
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        word += line[i];
      }
      // Added even when the line ends before the closing quote, so a quoted word has at least two
      // characters.
      word += '"';
      ++i;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    words.push_back(word);
  }
  return words;
}

// Skips that many words and returns what follows unsplit, so a title keeps its inner spacing:
// "screen menu Main  menu" with 2 gives "Main  menu".
std::string Rest(std::string_view line, std::size_t words) {
  std::size_t i = 0;
  for (std::size_t w = 0; w < words; ++w) {
    while (i < line.size() && line[i] == ' ') ++i;
    while (i < line.size() && line[i] != ' ') ++i;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  return std::string(line.substr(i));
}

}  // namespace

Walk ParseWalk(std::string_view text) {
  Walk walk;
  ProgramSpec defaults;
  int quietMs = 300;
  int keyGapMs = 15;
  bool askCursor = true;
  int firstLine = 0, lastLine = 0;
  int number = 0;
  while (!text.empty() && walk.error.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::vector<std::string> words = Words(line);
    // A word from Words is never empty, so its first character can be read.
    if (words.empty() || words[0][0] == '#') continue;
    const std::string& command = words[0];
    const auto fail = [&] { walk.error = "line " + std::to_string(number) + ": " + std::string(line); };
    if (command == "program" && words.size() > 1) {
      WalkPart part;
      // A copy, taken now: later env and size lines do not reach this part. The env entries add up
      // from part to part, as nothing clears them.
      part.program = defaults;
      for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        const bool quoted = word.size() >= 2 && word.front() == '"';
        part.program.words.push_back(quoted ? word.substr(1, word.size() - 2) : word);
      }
      walk.parts.push_back(part);
    } else if (command == "env" && words.size() == 2) {
      defaults.environment.push_back(words[1]);
    } else if (command == "size" && words.size() == 2) {
      if (std::sscanf(words[1].c_str(), "%dx%d", &defaults.columns, &defaults.lines) != 2) fail();
    } else if (command == "quiet" && words.size() == 2) {
      quietMs = std::atoi(words[1].c_str());
    } else if (command == "keygap" && words.size() == 2) {
      keyGapMs = std::atoi(words[1].c_str());
    } else if (command == "lines" && words.size() == 2) {
      // "all" leaves both at 0, which stands for every line.
      firstLine = lastLine = 0;
      if (words[1] != "all" &&
          std::sscanf(words[1].c_str(), "%d-%d", &firstLine, &lastLine) != 2) {
        fail();
      }
    } else if (command == "cursor" && words.size() == 2) {
      // The settings above may come before the first program. The steps below use parts.back(), so
      // the next test must stay between them.
      askCursor = words[1] == "on";
    } else if (walk.parts.empty()) {
      fail();
    } else if (command == "keys" && words.size() > 1) {
      WalkStep step;
      step.kind = WalkStep::Kind::Keys;
      step.keys.assign(words.begin() + 1, words.end());
      step.milliseconds = keyGapMs;
      walk.parts.back().steps.push_back(step);
    } else if (command == "pause" && words.size() == 2) {
      WalkStep step;
      step.kind = WalkStep::Kind::Pause;
      step.milliseconds = std::atoi(words[1].c_str());
      walk.parts.back().steps.push_back(step);
    } else if (command == "settle" && words.size() == 1) {
      WalkStep step;
      step.kind = WalkStep::Kind::Settle;
      step.quietMs = quietMs;
      walk.parts.back().steps.push_back(step);
    } else if (command == "screen" && words.size() > 1) {
      WalkStep step;
      step.kind = WalkStep::Kind::Screen;
      step.name = words[1];
      step.title = Rest(line, 2);
      step.quietMs = quietMs;
      step.askCursor = askCursor;
      step.firstLine = firstLine;
      step.lastLine = lastLine;
      walk.parts.back().steps.push_back(step);
    } else {
      fail();
    }
  }
  return walk;
}

}  // namespace zel::screenwalk
