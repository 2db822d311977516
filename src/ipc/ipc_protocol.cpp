#include "ipc/ipc_protocol.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zel {
namespace {

constexpr std::size_t kMaxLengthDigits = 10;
constexpr std::size_t kMaxVersionDigits = 3;

constexpr std::array<std::pair<IpcVerb, std::string_view>, 4> kVerbs{{
    {IpcVerb::Connect, "CONNECT"},
    {IpcVerb::Execute, "EXECUTE"},
    {IpcVerb::Poke, "POKE"},
    {IpcVerb::Request, "REQUEST"},
}};

constexpr std::array<std::pair<IpcStatus, std::string_view>, 8> kStatuses{{
    {IpcStatus::Ok, "OK"},
    {IpcStatus::BadRequest, "BADREQUEST"},
    {IpcStatus::Version, "VERSION"},
    {IpcStatus::TooLarge, "TOOLARGE"},
    {IpcStatus::TooManyLines, "TOOMANYLINES"},
    {IpcStatus::NoTopic, "NOTOPIC"},
    {IpcStatus::NoItem, "NOITEM"},
    {IpcStatus::Busy, "BUSY"},
}};

bool Printable(char c) { return c >= 0x20 && c <= 0x7E; }

bool AllDigits(std::string_view word, std::size_t maxDigits) {
  return !word.empty() && word.size() <= maxDigits &&
         std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::size_t DecimalValue(std::string_view digits) {
  std::size_t value = 0;
  for (const char c : digits) value = value * 10 + static_cast<std::size_t>(c - '0');
  return value;
}

// Words separated by single blanks; an empty word (two blanks, a blank at either end) makes
// the header malformed.
bool SplitWords(std::string_view line, std::vector<std::string_view>* words) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t blank = line.find(' ', start);
    const std::string_view word = line.substr(start, blank - start);
    if (word.empty()) return false;
    words->push_back(word);
    if (blank == std::string_view::npos) return true;
    start = blank + 1;
  }
}

std::string Header(std::string_view rest, std::size_t length) {
  std::string text(kIpcMagic);
  text += std::to_string(kIpcVersion);
  text += ' ';
  text += rest;
  text += ' ';
  text += std::to_string(length);
  text += '\n';
  return text;
}

}  // namespace

std::string_view VerbWord(IpcVerb verb) {
  for (const auto& [value, word] : kVerbs) {
    if (value == verb) return word;
  }
  return {};
}

std::string_view StatusWord(IpcStatus status) {
  for (const auto& [value, word] : kStatuses) {
    if (value == status) return word;
  }
  return {};
}

bool EndsConnection(IpcStatus status) {
  return status == IpcStatus::BadRequest || status == IpcStatus::Version ||
         status == IpcStatus::TooLarge;
}

bool ValidIpcName(std::string_view name) {
  return !name.empty() && name.size() <= kIpcMaxName &&
         std::all_of(name.begin(), name.end(), [](char c) { return c > 0x20 && c <= 0x7E; });
}

std::string FormatRequest(const IpcRequest& request) {
  std::string rest(VerbWord(request.verb));
  rest += ' ';
  rest += request.topic;
  rest += ' ';
  rest += request.item;
  return Header(rest, request.data.size()) + request.data;
}

std::string FormatAnswer(const IpcAnswer& answer) {
  return Header(StatusWord(answer.status), answer.data.size()) + answer.data;
}

std::vector<std::string> SplitIpcLines(std::string_view data) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    const std::size_t end = std::min(data.find_first_of("\r\n", start), data.size());
    lines.emplace_back(data.substr(start, end - start));
    start = end + 1;
    if (end < data.size() && data[end] == '\r' && start < data.size() && data[start] == '\n') {
      ++start;
    }
  }
  return lines;
}

// ---------------------------------------------------------------- reading

std::size_t IpcFrameReader::Feed(std::string_view bytes) {
  std::size_t used = 0;
  while (used < bytes.size() && state_ == IpcReadState::Partial) {
    const std::string_view rest = bytes.substr(used);
    if (!inData_) {
      used += FeedHeader(rest);
      continue;
    }
    const std::size_t take = std::min(rest.size(), wanted_ - data_.size());
    data_.append(rest.substr(0, take));
    used += take;
    if (data_.size() == wanted_) state_ = IpcReadState::Complete;
  }
  return used;
}

std::size_t IpcFrameReader::FeedHeader(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\n') {
      EndHeader();
      return i + 1;
    }
    // A stream that is not this format fails at its first wrong byte, however much follows.
    if (header_.size() < kIpcMagic.size() && c != kIpcMagic[header_.size()]) {
      Fail(IpcStatus::BadRequest, "not a ZELIPC message");
      return i + 1;
    }
    if (!Printable(c) && c != '\r') {
      Fail(IpcStatus::BadRequest, "a header holds printable ASCII only");
      return i + 1;
    }
    if (header_.size() + 1 >= kIpcMaxHeader) {
      Fail(IpcStatus::BadRequest, "a header line is at most 256 bytes");
      return i + 1;
    }
    header_ += c;
  }
  return bytes.size();
}

void IpcFrameReader::EndHeader() {
  std::string_view line = header_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::vector<std::string_view> words;
  if (line.find('\r') != std::string_view::npos || !SplitWords(line, &words) ||
      words.size() < 2) {
    Fail(IpcStatus::BadRequest, "malformed header");
    return;
  }
  const std::string_view version = words.front().substr(std::min(kIpcMagic.size(),
                                                                 words.front().size()));
  if (!AllDigits(version, kMaxVersionDigits)) {
    Fail(IpcStatus::BadRequest, "malformed version");
    return;
  }
  if (DecimalValue(version) != static_cast<std::size_t>(kIpcVersion)) {
    Fail(IpcStatus::Version, "this program speaks ZELIPC/" + std::to_string(kIpcVersion));
    return;
  }
  const std::string_view lengthWord = words.back();
  if (!AllDigits(lengthWord, kMaxLengthDigits)) {
    Fail(IpcStatus::BadRequest, "malformed length");
    return;
  }
  const std::size_t length = DecimalValue(lengthWord);
  if (length > kIpcMaxData) {
    Fail(IpcStatus::TooLarge, "at most " + std::to_string(kIpcMaxData) + " bytes of data");
    return;
  }
  words.erase(words.begin());
  words.pop_back();
  if (!TakeHeader(words, length)) return;
  inData_ = true;
  wanted_ = length;
  if (wanted_ == 0) state_ = IpcReadState::Complete;
}

void IpcFrameReader::Fail(IpcStatus status, std::string reason) {
  state_ = IpcReadState::Failed;
  failure_ = IpcAnswer{status, std::move(reason)};
}

std::string IpcFrameReader::TakeData() { return std::move(data_); }

void IpcFrameReader::Restart() {
  state_ = IpcReadState::Partial;
  header_.clear();
  inData_ = false;
  wanted_ = 0;
  data_.clear();
}

bool IpcRequestReader::TakeHeader(const std::vector<std::string_view>& words, std::size_t) {
  if (words.size() != 3) {
    Fail(IpcStatus::BadRequest, "a request names its verb, topic and item");
    return false;
  }
  const auto verb = std::find_if(kVerbs.begin(), kVerbs.end(),
                                 [&](const auto& entry) { return entry.second == words[0]; });
  if (verb == kVerbs.end()) {
    Fail(IpcStatus::BadRequest, "the verbs are CONNECT, EXECUTE, POKE and REQUEST");
    return false;
  }
  if (!ValidIpcName(words[1]) || !ValidIpcName(words[2])) {
    Fail(IpcStatus::BadRequest, "malformed topic or item");
    return false;
  }
  request_ = IpcRequest{verb->first, std::string(words[1]), std::string(words[2]), {}};
  return true;
}

IpcRequest IpcRequestReader::Take() {
  IpcRequest request = std::move(request_);
  request.data = TakeData();
  Restart();
  return request;
}

bool IpcAnswerReader::TakeHeader(const std::vector<std::string_view>& words, std::size_t) {
  const auto status =
      words.size() != 1 ? kStatuses.end()
                        : std::find_if(kStatuses.begin(), kStatuses.end(),
                                       [&](const auto& entry) { return entry.second == words[0]; });
  if (status == kStatuses.end()) {
    Fail(IpcStatus::BadRequest, "malformed answer");
    return false;
  }
  answer_ = IpcAnswer{status->first, {}};
  return true;
}

IpcAnswer IpcAnswerReader::Take() {
  IpcAnswer answer = std::move(answer_);
  answer.data = TakeData();
  Restart();
  return answer;
}

}  // namespace zel
