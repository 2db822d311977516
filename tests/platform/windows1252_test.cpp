#include "platform/windows1252.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zel {
namespace {

TEST(Windows1252Test, TextsGoToUtf8AndBack) {
  const std::string text = "\xC5sa \x80 \xAB" "cr\xBB";
  EXPECT_EQ(Windows1252ToUtf8(text), "\xC3\x85sa \xE2\x82\xAC \xC2\xAB" "cr\xC2\xBB");
  EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(text)), text);
  EXPECT_EQ(Utf8ToWindows1252("\xD0\x96"), "?") << "Cyrillic has no byte";
}

// Names from dialogs and scripts are Windows-1252, names from the command line UTF-8: both
// reach the file system as UTF-8.
TEST(Windows1252Test, FileNamesReachTheFileSystemAsUtf8) {
  struct Case {
    std::string name;
    std::string system;
  };
  const std::vector<Case> cases = {
      {"plain/name.scr", "plain/name.scr"},
      {"\xD6verf\xF6ring.scr", "\xC3\x96verf\xC3\xB6ring.scr"},
      {"\xC3\x96verf\xC3\xB6ring.scr", "\xC3\x96verf\xC3\xB6ring.scr"},
      {"\xD0\x96urnal", "\xD0\x96urnal"},
      {"a\xC3", "a\xC3\x83"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemFileName(c.name), c.system) << c.name;
    EXPECT_EQ(SystemFileName(SystemFileName(c.name)), c.system) << "twice: " << c.name;
  }
}

}  // namespace
}  // namespace zel
