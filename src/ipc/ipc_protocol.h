#pragma once

// The wire format of the IPC channel (docs/IPC.md): a request or an answer is one header
// line and its data.
//
//   request: ZELIPC/1 VERB TOPIC ITEM LENGTH LF DATA
//   answer:  ZELIPC/1 STATUS LENGTH LF DATA
//
// The readers take the bytes as they come, in pieces of any size, and keep at most one
// message: a header of kIpcMaxHeader bytes and kIpcMaxData bytes of data.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

inline constexpr std::string_view kIpcMagic = "ZELIPC/";
inline constexpr int kIpcVersion = 1;
inline constexpr std::size_t kIpcMaxHeader = 256;  // a header line, its LF included
inline constexpr std::size_t kIpcMaxData = 65536;  // the data of one message
inline constexpr std::size_t kIpcMaxLines = 100;   // the lines of one execute or poke
inline constexpr std::size_t kIpcMaxName = 64;     // a topic or an item
inline constexpr std::string_view kIpcNoItem = "-";

enum class IpcVerb { Connect, Execute, Poke, Request };

struct IpcRequest {
  IpcVerb verb = IpcVerb::Execute;
  std::string topic;
  std::string item{kIpcNoItem};
  std::string data;  // Windows-1252
  friend bool operator==(const IpcRequest&, const IpcRequest&) = default;
};

enum class IpcStatus {
  Ok,
  BadRequest,    // not a request of this format; the connection is closed after the answer
  Version,       // another version of the format; closed after the answer
  TooLarge,      // more data than kIpcMaxData; closed after the answer
  TooManyLines,  // more lines than kIpcMaxLines
  NoTopic,       // the topic is not served
  NoItem,        // the item is not served
  Busy,          // the queue of script lines is full; nothing was queued
};

struct IpcAnswer {
  IpcStatus status = IpcStatus::Ok;
  std::string data;  // the item's text, or the reason of a refusal in words
  friend bool operator==(const IpcAnswer&, const IpcAnswer&) = default;
};

std::string_view VerbWord(IpcVerb verb);
std::string_view StatusWord(IpcStatus status);
// After a refusal of this kind the stream cannot be read on: the connection is closed.
bool EndsConnection(IpcStatus status);

// A topic or item: 1..kIpcMaxName printable ASCII characters without blanks.
bool ValidIpcName(std::string_view name);

// The message's bytes; the caller keeps to the limits (names valid, data within kIpcMaxData).
std::string FormatRequest(const IpcRequest& request);
std::string FormatAnswer(const IpcAnswer& answer);

// The lines of a request's data, split at CR LF, LF or CR; an end after the last line adds
// no empty line.
std::vector<std::string> SplitIpcLines(std::string_view data);

enum class IpcReadState { Partial, Complete, Failed };

// Reads one message after another from a byte stream. Feed takes bytes up to the end of one
// message (or the byte that made it fail) and tells how many it used; after Complete the
// message is taken with Take, which starts the next; after Failed it takes nothing more.
class IpcFrameReader {
 public:
  virtual ~IpcFrameReader() = default;
  std::size_t Feed(std::string_view bytes);
  IpcReadState State() const { return state_; }
  // Some bytes of a message not yet complete have come.
  bool Started() const { return state_ == IpcReadState::Partial && (inData_ || !header_.empty()); }
  // Why the stream failed: the refusal to answer with.
  const IpcAnswer& Failure() const { return failure_; }
  // Back to the start of a stream, whatever came before.
  void Reset() {
    Restart();
    failure_ = {};
  }

 protected:
  // The header's words after the magic and version, the length word last. Gives the data
  // length, or fails the stream.
  virtual bool TakeHeader(const std::vector<std::string_view>& words, std::size_t length) = 0;
  void Fail(IpcStatus status, std::string reason);
  std::string TakeData();
  void Restart();

 private:
  std::size_t FeedHeader(std::string_view bytes);
  void EndHeader();

  IpcReadState state_ = IpcReadState::Partial;
  std::string header_;
  bool inData_ = false;
  std::size_t wanted_ = 0;
  std::string data_;
  IpcAnswer failure_;
};

class IpcRequestReader final : public IpcFrameReader {
 public:
  // The complete request; the reader goes on with the next one.
  IpcRequest Take();

 private:
  bool TakeHeader(const std::vector<std::string_view>& words, std::size_t length) override;
  IpcRequest request_;
};

class IpcAnswerReader final : public IpcFrameReader {
 public:
  IpcAnswer Take();

 private:
  bool TakeHeader(const std::vector<std::string_view>& words, std::size_t length) override;
  IpcAnswer answer_;
};

}  // namespace zel
