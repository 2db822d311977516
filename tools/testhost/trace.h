#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zel::testhost {

// One step of a host trace.
struct TraceCommand {
  enum class Kind {
    Send, Repeat, Expect, ExpectRaw, ExpectCount, Wait, StopReading, Close, Reset, Accept,
    CloseEach
  };
  Kind kind = Kind::Send;
  std::string text;      // Send, Repeat, Expect, ExpectRaw, ExpectCount: the bytes
  long count = 0;        // Repeat, ExpectCount: how often; Wait, StopReading, CloseEach: ms
  long limit = -1;       // CloseEach: the most connections allowed meanwhile (-1: any)
  int timeoutMs = 5000;  // Expect, ExpectRaw, ExpectCount
  int line = 0;          // where it stands in the trace file
};

// Parses a trace: one command a line, "#" comments and blank lines ignored. false with a
// message naming the line when the trace is not well formed.
bool ParseTrace(std::string_view text, std::vector<TraceCommand>* commands, std::string* error);

// The bytes of a double-quoted text with its escapes \r \n \t \e \xHH \\ \" resolved;
// *rest is what follows the closing quote. false when the text is not well formed.
bool ParseQuoted(std::string_view text, std::string* bytes, std::string_view* rest);

}  // namespace zel::testhost
