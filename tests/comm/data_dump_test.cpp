/*
 * Checks the exact text that DataDump and NetTrace write, by feeding them bytes and event lines
 * and comparing the result with literal strings. The in-memory tests pass an opener that returns a
 * StringFileStream over a local string, so the output can be read while the dump is still on. One
 * test uses real files to see what has reached the disk, and the last destroys a PortLayer while
 * its dump runs. Line breaks and totals depend on what came before, so the order of calls matters.
 */
#include "comm/data_dump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "comm/port_rig.h"
#include "support/temporary_directory.h"

namespace zel {
namespace {

using test::StringFileStream;

class DataDumpTest : public ::testing::Test {
 protected:
  std::string file;
  int created = 0;
  // Clearing the string imitates creating a file anew, so text from an earlier Start is gone.
  DataDump dump{[this](const std::string& name) -> std::unique_ptr<std::ostream> {
    EXPECT_EQ(name, "ZelDump");
    file.clear();
    ++created;
    return std::make_unique<StringFileStream>(file);
  }};

  void Bytes(const std::string& bytes) {
    for (const char c : bytes) dump.Byte(static_cast<std::uint8_t>(c));
  }
};

TEST_F(DataDumpTest, BytesAreWrittenAsThemselvesOrAsNamedOrDecimalMarks) {
  dump.Start();
  // The explicit length 11 keeps the NUL, where a plain C string would end. LF becomes a mark
  // without breaking the line.
  Bytes(std::string("A\x1b[1m\x0a\x07\x7f\xe9\x00z", 11));
  EXPECT_EQ(file, "A<esc>[1m<lf><7>\x7f\xe9<0>z");
}

TEST_F(DataDumpTest, CarriageReturnEndsTheLine) {
  dump.Start();
  Bytes("ab\rcd");
  EXPECT_EQ(file, "ab<cr>\ncd");
}

TEST_F(DataDumpTest, ALineBreaksAfterItsHundredAndTwentyFirstByte) {
  dump.Start();
  Bytes(std::string(121, 'x') + "y");
  EXPECT_EQ(file, std::string(121, 'x') + "\ny");
  // A CR starts the count afresh.
  file.clear();
  // The y above already stands on the current line; without a fresh count the break would come
  // before the 121st x.
  Bytes("\r" + std::string(121, 'x') + "y");
  EXPECT_EQ(file, "<cr>\n" + std::string(121, 'x') + "\ny");
}

TEST_F(DataDumpTest, ACursorJumpEndsAStartedLineOnly) {
  dump.Start();
  dump.EndStartedLine();
  Bytes("ab");
  dump.EndStartedLine();
  dump.EndStartedLine();
  // The 120 x's and the y make 121 bytes, so the break falls after y. With ab still counted it
  // would fall after 119 x's.
  Bytes(std::string(120, 'x') + "y");
  EXPECT_EQ(file, "ab\n" + std::string(120, 'x') + "y\n");
}

TEST_F(DataDumpTest, EventLinesStandAloneAndStoppingWritesTheTotal) {
  dump.Start();
  dump.EventLine("Net: read 3 chars");
  Bytes("ab");
  dump.EventLine("DoUser: FD_READ event");
  Bytes("\x1b");
  dump.Stop();
  // The total is 3, for a, b and the escape: event lines are not counted.
  EXPECT_EQ(file,
            "Net: read 3 chars\nab\nDoUser: FD_READ event\n<esc>\nL\xE4ste totalt 3 tecken\n");
  EXPECT_FALSE(dump.On());
}

TEST_F(DataDumpTest, StartingCreatesTheFileAnewAndCountsFromZero) {
  dump.Start();
  Bytes("first");
  dump.Stop();
  dump.Start();
  Bytes("ab");
  dump.Stop();
  EXPECT_EQ(created, 2);
  EXPECT_EQ(file, "ab\nL\xE4ste totalt 2 tecken\n");
}

TEST(DataDumpNoFile, ADumpThatCannotBeCreatedIsOnAndWritesNothing) {
  DataDump dump([](const std::string&) { return std::unique_ptr<std::ostream>(); });
  dump.Start();
  EXPECT_TRUE(dump.On());
  dump.Byte('a');
  dump.EventLine("x");
  dump.Stop();
  EXPECT_FALSE(dump.On());
}

TEST(NetTraceBytes, ControlAndHighBytesAreMarkedAndLinesBreakEveryFiftyBytes) {
  std::string file;
  NetTrace trace([&](const std::string& name) -> std::unique_ptr<std::ostream> {
    EXPECT_EQ(name, "NetDump");
    return std::make_unique<StringFileStream>(file);
  });
  trace.Start();
  // 0xf0 passes unchanged while 0xf1 becomes <241>, which fixes the upper limit.
  const std::string bytes = std::string("a\x1f \xf0\xf1", 5);
  trace.Bytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), 50);
  EXPECT_EQ(file, "a<31> \xf0<241>\n");
  file.clear();
  const std::string fifty(50, 'q');
  trace.Bytes(reinterpret_cast<const std::uint8_t*>(fifty.data()), 50, 50);
  // Exactly fifty bytes give one newline, not a break plus a final newline.
  EXPECT_EQ(file, fifty + "\n");
  file.clear();
  const std::string longer = fifty + "rs";
  trace.Bytes(reinterpret_cast<const std::uint8_t*>(longer.data()), longer.size(), 50);
  EXPECT_EQ(file, fifty + "\nrs\n");
  file.clear();
  trace.Bytes(reinterpret_cast<const std::uint8_t*>(longer.data()), longer.size(), 0);
  EXPECT_EQ(file, longer + "\n");
}

// Both files can be followed while the session goes: each finished line is on disk at once.
TEST(DumpFilesOnDisk, EachFinishedLineIsInTheFileBeforeTheDumpStops) {
  test::TemporaryDirectory directory;
  ASSERT_TRUE(directory.Made());
  // Reads through a new stream while the dump still holds the file, so text left in the dump's own
  // buffer would be missing here.
  const auto onDisk = [&](const char* name) {
    std::ifstream in(directory.Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const auto opener = [&](const std::string& name) {
    return CreateInWorkingDirectory(directory.Path(name.c_str()));
  };
  DataDump dump(opener);
  NetTrace trace(opener);
  dump.Start();
  trace.Start();
  for (const char c : std::string("login: \r")) dump.Byte(static_cast<std::uint8_t>(c));
  dump.EventLine("DoUser: FD_READ event");
  trace.Line("net_send. Sending 1 characters");
  EXPECT_EQ(onDisk("ZelDump"), "login: <cr>\nDoUser: FD_READ event\n");
  EXPECT_EQ(onDisk("NetDump"), "net_send. Sending 1 characters\n");
  dump.Stop();
  trace.Stop();
}

TEST(PortLayerDump, ADumpStillOnWhenThePortLayerEndsGetsItsTotalLine) {
  std::string file;
  test::PortRig rig;
  rig.settings.currentPort = 1;
  {
    PortLayer port(rig.window, rig.fake.clock, rig.fake.dialogs, rig.devices, rig.portDialogs,
                   rig.settings, [&](const std::string&) -> std::unique_ptr<std::ostream> {
                     return std::make_unique<StringFileStream>(file);
                   });
    ASSERT_TRUE(port.OpenWithDialogs());
    port.ToggleDump();
    // The port is destroyed at the end of this block; file and rig are declared outside it, so
    // they outlive the port's last write.
    port.WriteChar('a');
  }
  EXPECT_EQ(file, "a\nL\xE4ste totalt 1 tecken\n");
}

}  // namespace
}  // namespace zel
