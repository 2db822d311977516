// The window title of a whole session over the fake platform: the settings file in use is a
// full path by then, and the default one is still left out of the title.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_object.h"
#include "support/fake_platform.h"

namespace zel {
namespace {

TEST(ProgramWindowTitleTest, TheDefaultSettingsFileIsNotNamedOtherFilesAre) {
  struct Case {
    std::vector<std::string> settingsArguments;
    std::string title;
  };
  const std::vector<Case> cases = {
      {{}, "Zel for Win32 Vt100:"},
      {{"SF", "ZELDEFLT.ZEL"}, "Zel for Win32 Vt100:"},
      {{"host.zel"}, "Zel for Win32 Vt100: /work/host.zel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    test::FakePlatform fake;
    std::vector<std::string> arguments = {"HOST", "10.1.2.3", "PORT", "23"};
    arguments.insert(arguments.end(), c.settingsArguments.begin(), c.settingsArguments.end());
    Program program(fake.platform, arguments);
    ASSERT_TRUE(program.mainLoop.StartSession());
    program.mainLoop.Cycle();
    EXPECT_EQ(program.session.settingsFileName.front(), '/') << "a full path by now";
    EXPECT_EQ(fake.windows.title, c.title);
  }
}

}  // namespace
}  // namespace zel
