#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zel::testhost {

// One step of a host trace.
struct TraceCommand {
  enum class Kind { Send, Repeat, Expect, ExpectRaw, Wait, Close, Reset, Accept };
  Kind kind = Kind::Send;
  std::string text;      // Send, Repeat, Expect, ExpectRaw: the bytes
  long count = 0;        // Repeat: how often; Wait: milliseconds
  int timeoutMs = 5000;  // Expect, ExpectRaw
  int line = 0;          // where it stands in the trace file
};

// Parses a trace: one command a line, "#" comments and blank lines ignored. false with a
// message naming the line when the trace is not well formed.
bool ParseTrace(std::string_view text, std::vector<TraceCommand>* commands, std::string* error);

// The bytes of a double-quoted text with its escapes \r \n \t \e \xHH \\ \" resolved;
// *rest is what follows the closing quote. false when the text is not well formed.
bool ParseQuoted(std::string_view text, std::string* bytes, std::string_view* rest);

}  // namespace zel::testhost
