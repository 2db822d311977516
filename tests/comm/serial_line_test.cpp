/*
 * Checks the serial side of the port layer, first the conversions between setting codes and line
 * state, then the layer at work over a fake device. The fixture brings the whole rig, so a test
 * prepares settings and device faults, opens the port, and then reads the device's log and output,
 * the dialogs shown and the beeps. Time comes from the rig's clock, so a wait shows up as the
 * difference between two readings of it. Bytes that arrive and the event that announces them are
 * separate steps, which lets the polling tests do one without the other.
 */
#include "comm/serial_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/port_rig.h"

namespace zel {
namespace {

using test::PortRig;

TEST(SerialSettingsToLineState, EachSettingReachesItsFieldByTheTable) {
  struct SpeedCase {
    std::uint32_t lineSpeed;
    std::uint32_t rate;
  };
  // Values up to 14 are indexes into the rate list, and 15 is the first taken as a rate itself.
  // 65535 passes unchanged, while 65536 and 115200 come out as 19200; 128000 and 256000 lie above
  // that bound too but keep their value.
  const std::vector<SpeedCase> speeds = {
      {0, 110},       {1, 150},       {2, 300},      {3, 600},       {4, 1200},
      {5, 2400},      {6, 4800},      {7, 9600},     {8, 19200},     {9, 14400},
      {10, 28800},    {11, 38400},    {12, 56000},   {13, 128000},   {14, 256000},
      {15, 15},       {57600, 57600}, {65535, 65535}, {128000, 128000}, {256000, 256000},
      {65536, 19200}, {115200, 19200}};
  for (const SpeedCase& c : speeds) {
    SerialLineState state;
    ApplyLineSpeed(c.lineSpeed, &state);
    EXPECT_EQ(state.bitRate, c.rate) << c.lineSpeed;
  }

  struct FieldCase {
    int code;
    SerialParity parity;
  };
  for (const FieldCase& c : std::vector<FieldCase>{{0, SerialParity::None},
                                                   {1, SerialParity::Odd},
                                                   {2, SerialParity::Even},
                                                   {3, SerialParity::Odd},
                                                   {4, SerialParity::Space},
                                                   {5, SerialParity::Mark}}) {
    SerialLineState state;
    // Starts from Mark, so codes 0 to 4 pass only if they write the field. Codes 1 and 3 both give
    // Odd.
    state.parity = SerialParity::Mark;
    ApplyLineParity(c.code, &state);
    EXPECT_EQ(state.parity, c.parity) << c.code;
  }
  const std::vector<std::pair<int, int>> dataBits = {{0, 5}, {1, 6}, {2, 7},
                                                     {3, 8}, {4, 6}, {-1, 6}};
  for (const auto& [code, bits] : dataBits) {
    SerialLineState state;
    // 6 is the value that codes outside 0 to 3 have to leave alone, as the rows for 4 and -1
    // expect.
    state.dataBits = 6;
    ApplyLineDataBits(code, &state);
    EXPECT_EQ(state.dataBits, bits) << code;
  }
  const std::vector<std::pair<int, int>> stopBits = {{0, 1}, {1, 2}, {2, 2}};
  for (const auto& [code, bits] : stopBits) {
    SerialLineState state;
    // Starting from 2 makes code 0 prove that it writes the 1.
    state.stopBits = 2;
    ApplyLineStopBits(code, &state);
    EXPECT_EQ(state.stopBits, bits) << code;
  }
}

TEST(SerialLineStateToSettings, RatesBecomeIndexesAndUnknownValuesLeaveTheSetting) {
  // A rate in the list becomes its index, and 57600 and 1000, which have none, stay as they are.
  // 115200 and 230400 end at 8, the index of 19200, which matches the limit in the other
  // direction.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> rates = {
      {110, 0},       {19200, 8},    {14400, 9},      {256000, 14}, {128000, 13},
      {57600, 57600}, {1000, 1000},  {115200, 8},     {230400, 8}};
  for (const auto& [rate, index] : rates) EXPECT_EQ(LineSpeedOfRate(rate), index) << rate;

  struct Case {
    SerialLineState state;
    int parity, dataBits, stopBits;
  };
  // Odd comes back as code 1, although code 3 also sets Odd, so a trip from 3 through the line
  // does not return to 3.
  const std::vector<Case> cases = {
      {{9600, SerialParity::None, 8, 1}, 0, 3, 0},
      {{9600, SerialParity::Odd, 7, 2}, 1, 2, 1},
      {{9600, SerialParity::Even, 5, 1}, 2, 0, 0},
      {{9600, SerialParity::Space, 6, 1}, 4, 1, 0},
      // Mark parity, 9 data bits and 3 stop bits have no code: the settings stay.
      {{9600, SerialParity::Mark, 9, 3}, 3, 2, 1},
  };
  for (const Case& c : cases) {
    LineSettings settings;
    // These start values are the ones the last row expects to keep. lineXon has no counterpart
    // among the four line values and must survive every row.
    settings.lineParity = 3;
    settings.lineDataBits = 2;
    settings.lineStopBits = 1;
    settings.lineXon = 1;
    TakeLineSettings(c.state, &settings);
    EXPECT_EQ(settings.lineSpeed, 7u);
    EXPECT_EQ(settings.lineParity, c.parity);
    EXPECT_EQ(settings.lineDataBits, c.dataBits);
    EXPECT_EQ(settings.lineStopBits, c.stopBits);
    EXPECT_EQ(settings.lineXon, 1);
  }
}

// The test framework builds a new fixture for each test, so queues, logs, counters and the clock
// start afresh each time.
class SerialPortTest : public ::testing::Test, protected PortRig {
 protected:
  bool OpenCom1() {
    settings.currentPort = 1;
    return port.OpenWithDialogs();
  }
  // Fills the driver's queue without telling the port layer; ReadEvent does the telling.
  void Arrive(const std::string& bytes) {
    Com(1).input.insert(Com(1).input.end(), bytes.begin(), bytes.end());
  }
  // The message has to be pumped through the window before DoUser, which then handles the event.
  void ReadEvent() {
    fake.windows.PostMessage(test::PortEventMessage(Com(1).tag, kLineEventRead));
    window.PumpPending();
    port.DoUser();
  }
};

TEST_F(SerialPortTest, OpenWithInitPortGivesTheSettingsToTheLine) {
  // Traced through the tables above: speed 9 is 14400, parity 3 is Odd, data bits 2 is 7 and stop
  // bits 1 is 2. initPort is not touched, so the test relies on its initial value.
  settings.lineSpeed = 9;
  settings.lineParity = 3;
  settings.lineDataBits = 2;
  settings.lineStopBits = 1;
  settings.lineXon = 1;
  ASSERT_TRUE(OpenCom1());
  EXPECT_EQ(Com(1).state, (SerialLineState{14400, SerialParity::Odd, 7, 2}));
  EXPECT_EQ(port.Mode(), ConnectionMode::Serial);
  EXPECT_EQ(port.SpeedDisplay(), "14400");
}

TEST_F(SerialPortTest, OpenWithoutInitPortTakesTheLinesSettings) {
  // The device holds its state before the open, and the settings must follow it: 14400 becomes 9
  // and Even becomes 2. The last check shows that opening left the device's own state as it was.
  Com(1).state = SerialLineState{14400, SerialParity::Even, 7, 2};
  port.initPort = false;
  settings.lineXon = 1;
  ASSERT_TRUE(OpenCom1());
  EXPECT_EQ(settings.lineSpeed, 9u);
  EXPECT_EQ(settings.lineParity, 2);
  EXPECT_EQ(settings.lineDataBits, 2);
  EXPECT_EQ(settings.lineStopBits, 1);
  EXPECT_EQ(settings.lineXon, 1);
  EXPECT_EQ(Com(1).state, (SerialLineState{14400, SerialParity::Even, 7, 2}));
}

TEST_F(SerialPortTest, AMissingPortAsksForAnotherLine) {
  settings.currentPort = 3;
  // A direct Open fails without asking. The select dialog counted below is the one from
  // OpenWithDialogs, whose answer, one past the Com1 button, means Com2.
  EXPECT_EQ(port.Open(3, 30000, 30000), kPortOpenFailed);
  portDialogs.selectAnswers = {PortDialogs::kCom1Button + 1};
  ASSERT_TRUE(port.OpenWithDialogs());
  EXPECT_EQ(portDialogs.selectShown, 1);
  EXPECT_EQ(settings.currentPort, 2);
  EXPECT_TRUE(Com(2).open);
}

// A device that does not open says why (missing, no permission, in use) before the user is
// asked for another line; Cancel there gives up.
TEST(SerialOpenFailureTest, TheBoxNamesThePortTheDeviceAndTheSystemsReason) {
  struct Case {
    const char* name;
    PortKind port;
    // Prepares the rig before the open. The missing case must not call Com(3), because looking a
    // port up in the rig's map creates it.
    void (*make)(test::PortRig&);
    const char* text;
  };
  const Case cases[] = {
      {"missing", 3, [](test::PortRig&) {},
       "Cannot open Com3\r\n/dev/ttyS2: No such file or directory"},
      {"no permission", 1, [](test::PortRig& rig) { rig.Com(1).openError = 13; },
       "Cannot open Com1\r\n/dev/ttyS0: Permission denied"},
      {"in use", 2, [](test::PortRig& rig) { rig.Com(2).inUse = true; },
       "Cannot open Com2\r\n/dev/ttyS1: Device or resource busy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own rig, since the checks expect exactly one box, one beep and one
    // select dialog.
    PortRig rig;
    c.make(rig);
    rig.settings.currentPort = c.port;
    EXPECT_FALSE(rig.port.OpenWithDialogs());
    ASSERT_EQ(rig.fake.dialogs.shown.size(), 1u);
    EXPECT_EQ(rig.fake.dialogs.shown[0].caption, "Communication error");
    EXPECT_EQ(rig.fake.dialogs.shown[0].text, c.text);
    EXPECT_EQ(rig.fake.windows.beeps, 1);
    EXPECT_EQ(rig.portDialogs.selectShown, 1);
    EXPECT_EQ(rig.port.Mode(), ConnectionMode::Closed);
  }
}

TEST_F(SerialPortTest, AnyOtherEndingOfThePortDialogSelectsCom1) {
  settings.currentPort = 4;
  // -1 belongs to no port button. COM4 does not exist, so the first attempt fails and the dialog
  // is reached.
  portDialogs.selectAnswers = {-1};
  ASSERT_TRUE(port.OpenWithDialogs());
  EXPECT_EQ(settings.currentPort, 1);
}

TEST_F(SerialPortTest, IdleDriverIsPolledAtMostTenTimesASecond) {
  ASSERT_TRUE(OpenCom1());
  // Counted from here so that queries made while opening do not matter. Ten seconds with one poll
  // per millisecond allow 100 queries at one per 100 ms; the lower bound of 90 shows that the
  // driver is still asked regularly.
  const int before = Com(1).queueQueries;
  for (int ms = 0; ms < 10000; ++ms) {
    EXPECT_EQ(port.Available(), 0);
    fake.clock.now += 1;
  }
  EXPECT_LE(Com(1).queueQueries - before, 100);
  EXPECT_GE(Com(1).queueQueries - before, 90);
}

TEST_F(SerialPortTest, AReadEventMakesTheNextPollAskTheDriver) {
  ASSERT_TRUE(OpenCom1());
  // This poll starts the 100 ms pause. The clock stands still for the rest of the test, so only
  // the read event can explain why the later poll finds the two bytes.
  port.Available();
  Arrive("hi");
  EXPECT_EQ(port.Available(), 0);  // within 100 ms of the last poll, nothing asked
  ReadEvent();
  EXPECT_EQ(port.Available(), 2);
  EXPECT_EQ(ReadAll(), "hi");
}

TEST_F(SerialPortTest, WithoutANotifierEveryPollAsksTheDriver) {
  // Has to be set before the open. The clock does not move between the two polls below, yet the
  // second one sees the byte.
  Com(1).notifier = false;
  ASSERT_TRUE(OpenCom1());
  EXPECT_TRUE(port.NoReaderThread());
  port.Available();
  Arrive("x");
  EXPECT_EQ(port.Available(), 1);
}

TEST_F(SerialPortTest, BytesComeOneByOneAndGoOutOneByOne) {
  ASSERT_TRUE(OpenCom1());
  Arrive("abc");
  ReadEvent();
  std::uint8_t byte = 0;
  ASSERT_EQ(port.ReadChar(&byte), kPortOk);
  EXPECT_EQ(byte, 'a');
  EXPECT_EQ(Com(1).input.size(), 2u);  // a refill takes a single byte from the driver
  EXPECT_EQ(ReadAll(), "bc");
  port.WriteString("ok\r");
  EXPECT_EQ(Com(1).output, "ok\r");
}

TEST_F(SerialPortTest, AnEmptyRefillBeepsOnExactlyAnOverrunOrAFramingError) {
  ASSERT_TRUE(OpenCom1());
  // The error mask is compared as a whole: with both bits set there is no beep, where a test of
  // single bits would give one.
  const std::vector<std::pair<std::uint32_t, int>> cases = {
      {kLineErrorOverrun, 1}, {kLineErrorFraming, 1}, {kLineErrorOverrun | kLineErrorFraming, 0},
      {0, 0}};
  for (const auto& [errors, beeps] : cases) {
    const int before = fake.windows.beeps;
    Com(1).lineErrors = errors;
    std::uint8_t byte = 0;
    EXPECT_EQ(port.ReadChar(&byte), kPortNothingWaiting);
    EXPECT_EQ(fake.windows.beeps - before, beeps) << errors;
  }
  EXPECT_TRUE(fake.dialogs.shown.empty());
}

TEST_F(SerialPortTest, AFailedWriteIsTriedAgainAfterTwoSecondsThenReportedAfterOneMore) {
  ASSERT_TRUE(OpenCom1());
  // One failure: the first try fails, 2000 ms pass, and the second try delivers the byte without a
  // box.
  Com(1).failWrites = 1;
  std::int64_t start = fake.clock.now;
  port.WriteChar('a');
  EXPECT_EQ(fake.clock.now - start, 2000);
  EXPECT_EQ(Com(1).output, "a");
  EXPECT_TRUE(fake.dialogs.shown.empty());

  // Two failures use up both tries: 2000 ms before the second and 1000 ms after it make 3000. The
  // byte is then given up, so the output still ends with the first test byte.
  Com(1).failWrites = 2;
  start = fake.clock.now;
  const int beeps = fake.windows.beeps;
  port.WriteChar('b');
  EXPECT_EQ(fake.clock.now - start, 3000);
  EXPECT_EQ(Com(1).output, "a");
  ASSERT_EQ(fake.dialogs.shown.size(), 1u);
  EXPECT_EQ(fake.dialogs.shown[0].caption, "Communication error");
  EXPECT_EQ(fake.dialogs.shown[0].text, "Cannot write to output queue\r\nOutput queue full");
  EXPECT_EQ(fake.windows.beeps - beeps, 1);
}

TEST_F(SerialPortTest, BreakHangUpAndCloseWorkTheLines) {
  ASSERT_TRUE(OpenCom1());
  std::int64_t start = fake.clock.now;
  EXPECT_EQ(port.SendBreak(), kPortOk);
  EXPECT_EQ(fake.clock.now - start, 600);
  start = fake.clock.now;
  EXPECT_TRUE(port.Hangup());
  EXPECT_EQ(fake.clock.now - start, 1000);
  EXPECT_EQ(port.Close(), kPortOk);
  EXPECT_EQ(port.Mode(), ConnectionMode::Closed);
  // Hangup drops DTR and raises it again after its second, and Close drops it once more before the
  // device is closed.
  EXPECT_EQ(Com(1).log, (std::vector<std::string>{"open", "break on", "break off", "dtr off",
                                                  "dtr on", "dtr off", "close"}));
}

TEST_F(SerialPortTest, AFailedCloseKeepsTheMode) {
  ASSERT_TRUE(OpenCom1());
  Com(1).closeFails = true;
  EXPECT_EQ(port.Close(), kPortGeneralFailure);
  // A device that did not close is still in use, so the layer must not report the line as closed.
  EXPECT_EQ(port.Mode(), ConnectionMode::Serial);
}

TEST_F(SerialPortTest, AVanishedDeviceReadsNothingAndWritesReportTheFailure) {
  ASSERT_TRUE(OpenCom1());
  Arrive("z");
  Com(1).present = false;
  ReadEvent();
  EXPECT_EQ(port.Available(), 0);
  std::uint8_t byte = 0;
  EXPECT_EQ(port.ReadChar(&byte), kPortNothingWaiting);
  // Two failures cover the first try and the repeat, so the write ends in the error box.
  Com(1).failWrites = 2;
  port.WriteChar('q');
  ASSERT_EQ(fake.dialogs.shown.size(), 1u);
  EXPECT_EQ(fake.dialogs.shown[0].text, "Cannot write to output queue\r\nOutput queue full");
}

TEST_F(SerialPortTest, ApplyLineSettingsRewritesTheOpenLineWithoutReopening) {
  ASSERT_TRUE(OpenCom1());
  settings.lineSpeed = 11;
  settings.lineParity = 4;
  port.ApplyLineSettings(0);
  EXPECT_EQ(Com(1).state.bitRate, 38400u);
  EXPECT_EQ(Com(1).state.parity, SerialParity::Space);
  // The log holds neither a close nor a second open, so the new values reached the line while it
  // stayed open.
  EXPECT_EQ(Com(1).log, (std::vector<std::string>{"open"}));
  EXPECT_EQ(port.SpeedDisplay(), "38400");
}

TEST_F(SerialPortTest, ApplyLineSettingsSwitchesToAnotherWantedPort) {
  ASSERT_TRUE(OpenCom1());
  settings.currentPort = 2;
  // With 0 the wanted port comes from the settings. With kAskForLine below, the user is asked
  // although Com2 is open and wanted, and the answer is stored as the new current port.
  port.ApplyLineSettings(0);
  EXPECT_FALSE(Com(1).open);
  EXPECT_TRUE(Com(2).open);

  portDialogs.selectAnswers = {PortDialogs::kCom1Button};
  port.ApplyLineSettings(PortLayer::kAskForLine);
  EXPECT_TRUE(Com(1).open);
  EXPECT_FALSE(Com(2).open);
  EXPECT_EQ(settings.currentPort, 1);
}

TEST_F(SerialPortTest, ApplyLineSettingsEndsTheSessionWhenNoLineOpens) {
  ASSERT_TRUE(OpenCom1());
  settings.currentPort = 3;
  port.ApplyLineSettings(0);
  EXPECT_TRUE(listener.endSession);
  // No answers are queued, so each select dialog is given up; a single call shows it twice before
  // the session ends.
  EXPECT_EQ(portDialogs.selectShown, 2);
}

TEST_F(SerialPortTest, CallStringWaitsForBackslashesAndColonsAndEndsWithTheLineEnd) {
  ASSERT_TRUE(OpenCom1());
  // The doubled backslash is one character in the string. It and the colon are not sent, and
  // together they cost the 2000 ms checked below; the plain string after it goes out directly
  // behind the earlier output.
  port.callString = "AT\\DT:123";
  const std::int64_t start = fake.clock.now;
  port.SendCallString("\r");
  EXPECT_EQ(Com(1).output, "ATDT123\r");
  EXPECT_EQ(fake.clock.now - start, 2000);
  port.callString = "go";
  port.SendCallString("\r\n");
  EXPECT_EQ(Com(1).output, "ATDT123\rgo\r\n");
}

// Without a call string nothing at all is sent: a login prompt gets no empty answer.
TEST_F(SerialPortTest, NoCallStringSendsNothing) {
  ASSERT_TRUE(OpenCom1());
  port.SendCallString("\r");
  EXPECT_EQ(Com(1).output, "");
}

}  // namespace
}  // namespace zel
