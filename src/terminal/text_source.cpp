#include "terminal/text_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/windows1252.h"
#include "terminal/file_names.h"
#include "terminal/host_writes.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

// The error of a failed call, never 0 (a failed call that set no error number is EIO).
int ErrorNumber() { return errno != 0 ? errno : EIO; }

// Takes an int so that EOF can be passed straight from getc; it counts as no line end.
bool IsLineEnd(int c) { return c == '\n' || c == '\r'; }

}  // namespace

TextSource::TextSource(StringResources resources) : resources_(resources) {}

TextSource::~TextSource() {
  if (file_ != nullptr) std::fclose(file_);
}

int TextSource::OpenFile(const std::string& name, bool forWriting, bool append, WriteRule rule) {
  CloseTextSource(*this);
  fromResources_ = false;
  // A NUL would end the name early at the system's door: another file would be opened.
  const int nameError = name.size() > kNameLength                ? ENAMETOOLONG
                        : name.find('\0') != std::string::npos ? EINVAL
                                                                : 0;
  if (nameError != 0) {
    isOpen_ = false;
    atEnd_ = true;
    lastError_ = nameError;
    return lastError_;
  }
  const std::string path = SystemFileName(NativeFileName(name));
  int flags = O_RDONLY;
  if (forWriting) flags = O_WRONLY | (append ? O_APPEND : O_CREAT | O_TRUNC);
  errno = 0;
  const bool confined = forWriting && rule == WriteRule::Confined;
  const int fd = confined ? OpenConfinedForWriting(path, append, hostWrites_)
                          : ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666);
  int error = fd < 0 ? ErrorNumber() : 0;
  struct stat info {};
  if (error == 0 && ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) error = EISDIR;
  if (error == 0) {
    file_ = ::fdopen(fd, forWriting ? "wb" : "rb");
    if (file_ == nullptr) error = ErrorNumber();
  }
  if (error != 0) {
    if (fd >= 0 && file_ == nullptr) ::close(fd);
    isOpen_ = false;
    atEnd_ = true;
    lastError_ = error;
    return error;
  }
  isOpen_ = true;
  counted_ = confined && hostWrites_ != nullptr;
  lastError_ = 0;
  atEnd_ = false;
  if (!forWriting) {
    const int c = std::getc(file_);
    atEnd_ = c == EOF;
    if (c != EOF) std::ungetc(c, file_);
  }
  return 0;
}

int OpenTextSource(const std::string& name, TextSource& source) {
  const int n = TextToNumber(name);
  // A string resource wins over a file of the same numeric name; "12abc" parses as 0 and is a
  // file.
  const std::string first = n > 0 && n <= 0xFFFF ? source.resources_.Text(n) : std::string();
  if (first.empty()) return source.OpenFile(name, false, false);

  CloseTextSource(source);
  source.isOpen_ = true;
  source.fromResources_ = true;
  source.atEnd_ = false;
  source.lastError_ = 0;
  // By default the announcing string is itself the first line, and the run goes on to the first
  // empty string.
  const auto id = static_cast<std::uint16_t>(n);
  source.nextId_ = id;
  source.lastId_ = 0;
  source.runOver_ = false;
  if (first[0] == '/') {
    // "/fffff,lllll comment": the run's first and last strings.
    const std::uint16_t f = TextToWord(first.substr(1, 5));
    // Fields sit at fixed places: "/00100,00120" reads 100 to 120, while "/00120" in string 50
    // reads 51 to 120. A short number needs padding in front: "/120 x" yields 0, and the string is
    // then read as plain text. The size test keeps substr from throwing on short strings.
    const std::uint16_t l = TextToWord(first.size() > 7 ? first.substr(7, 5) : std::string());
    if (f != 0 && l != 0) {
      source.nextId_ = f;
      source.lastId_ = l;
    } else if (f != 0) {
      source.nextId_ = static_cast<std::uint16_t>(id + 1);
      source.lastId_ = f;
    }
  }
  return 0;
}

std::string TextSource::ReadResourceLine() {
  while (!atEnd_) {
    if (runOver_ || (lastId_ > 0 && nextId_ > lastId_)) break;
    const std::uint16_t id = nextId_;
    std::string line = resources_.Text(id).substr(0, kResourceLineLength);
    ++nextId_;
    // nextId_ has just wrapped to 0, so a run ending at 65535 would never exceed lastId_ and would
    // start over without this flag.
    runOver_ = id == 0xFFFF;  // the numbers end there
    if (!line.empty()) return line;
    // Only a run without a last number ends at an empty string; a bounded one skips it.
    if (lastId_ == 0) break;
  }
  atEnd_ = true;
  return {};
}

std::string TextSource::ReadFileLine() {
  int c = 0;
  std::size_t skipped = 0;
  // Line ends are skipped along with blanks, so empty lines vanish. After kMaxLineLength skipped
  // bytes the read returns an empty text with the end flag still clear, and the next read goes on
  // from there.
  do {
    errno = 0;
    c = std::getc(file_);
  } while ((c == ' ' || c == '\t' || IsLineEnd(c)) && ++skipped < kMaxLineLength);
  if (skipped == kMaxLineLength) {
    lastError_ = 0;
    return {};
  }
  if (c == EOF) {
    atEnd_ = true;
    // -1 marks a plain end of file; a read error keeps the system's number.
    lastError_ = std::ferror(file_) ? ErrorNumber() : -1;
    return {};
  }
  std::string line;
  while (c != EOF && !IsLineEnd(c)) {
    line += static_cast<char>(c);
    if (line.size() == kMaxLineLength) {  // the rest comes with the next read
      lastError_ = 0;
      return line;
    }
    c = std::getc(file_);
  }
  if (c == '\r') {
    // Takes the LF of a CR LF pair; after a lone CR the byte belongs to the next line and goes
    // back.
    const int next = std::getc(file_);
    if (next != '\n' && next != EOF) std::ungetc(next, file_);
  }
  // A read error drops the partial line, whereas a last line that merely lacks a line end is
  // returned.
  if (std::ferror(file_)) {
    lastError_ = ErrorNumber();
    atEnd_ = true;
    return {};
  }
  lastError_ = 0;
  return line;
}

std::string ReadLine(TextSource& source) {
  if (!source.isOpen_) {
    source.atEnd_ = true;
    source.lastError_ = -1;
    return {};
  }
  return source.fromResources_ ? source.ReadResourceLine() : source.ReadFileLine();
}

int CreateTextFile(const std::string& name, TextSource& source, WriteRule rule) {
  return source.OpenFile(name, true, false, rule);
}

int AppendTextFile(const std::string& name, TextSource& source, WriteRule rule) {
  return source.OpenFile(name, true, true, rule);
}

int TextSource::Write(const std::string& text, bool lineEnd) {
  if (!isOpen_ || fromResources_) {
    atEnd_ = true;
    lastError_ = -1;
    return -1;
  }
  if (counted_ && !hostWrites_->MayWrite(text.size() + (lineEnd ? 2 : 0))) {
    lastError_ = EDQUOT;
    return lastError_;
  }
  errno = 0;
  bool ok = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
  if (ok && lineEnd) ok = std::fwrite("\r\n", 1, 2, file_) == 2;
  if (ok && !lineEnd) ok = std::fflush(file_) == 0;
  lastError_ = ok ? 0 : ErrorNumber();
  return lastError_;
}

int WriteLine(TextSource& source, const std::string& text) { return source.Write(text, true); }

int WriteText(TextSource& source, const std::string& text) { return source.Write(text, false); }

int CloseTextSource(TextSource& source) {
  int error = 0;
  if (source.file_ != nullptr) {
    errno = 0;
    if (std::fclose(source.file_) != 0) error = ErrorNumber();
    source.file_ = nullptr;
  }
  source.isOpen_ = false;
  source.counted_ = false;
  if (error != 0) source.lastError_ = error;
  return error;
}

bool TextSourceExists(const std::string& name, const StringResources& resources) {
  TextSource source(resources);
  // Really opens the name, so a folder or an unreadable file counts as absent.
  const bool opened = OpenTextSource(name, source) == 0;
  CloseTextSource(source);
  return opened;
}

}  // namespace zel
