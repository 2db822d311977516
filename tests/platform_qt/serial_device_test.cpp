// The serial line over a real pseudo-terminal pair: COM1 is the slave end, the test plays the
// device on the master end. A pty keeps the bit rate, stop bits and the odd/mark flags that
// are set, but its driver forces 8 data bits and no parity enable, and it has no modem lines:
// those parts are checked through the flags and the ioctl results a pty gives.

#include <gtest/gtest.h>

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "line_rig.h"
#include "platform/qt/serial_termios.h"
#include "pty_pair.h"

namespace zel {
namespace {

using test::Pty;
using test::QtPortRig;


class SerialPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(pty.path.empty());
    rig.port.serialPaths.settings[0] = pty.path;
    rig.settings.currentPort = 1;
  }
  Pty pty;
  QtPortRig rig;
};

TEST_F(SerialPtyTest, BytesGoBothWaysAndArrivalIsAnnouncedByAnEvent) {
  ASSERT_TRUE(rig.port.OpenWithDialogs());
  EXPECT_EQ(rig.port.Mode(), ConnectionMode::Serial);
  EXPECT_FALSE(rig.port.NoReaderThread());
  const std::string hello = std::string("hello\r\n\x00\x1b\x13\x11\xff", 12);
  ASSERT_EQ(write(pty.master, hello.data(), hello.size()), 12);
  // The notifier's event, before any poll of the driver.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (rig.window.EventsQueued() == 0 && std::chrono::steady_clock::now() < until) {
    rig.window.WaitForMessage(50);
  }
  ASSERT_EQ(rig.window.EventsQueued(), 1);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.received.size() >= hello.size(); }, 3000));
  EXPECT_EQ(rig.received, hello);  // raw: no CR/LF mapping, XON/XOFF are data
  rig.port.WriteString(std::string("world\r\n\x13\x11", 9));
  EXPECT_EQ(pty.ReadMaster(9), std::string("world\r\n\x13\x11", 9));
  EXPECT_EQ(rig.port.Close(), kPortOk);
}

TEST_F(SerialPtyTest, TheLineSettingsReachTheTerminalsState) {
  ASSERT_TRUE(rig.port.OpenWithDialogs());
  struct SpeedCase {
    std::uint32_t lineSpeed;
    std::uint32_t rate;
  };
  std::vector<SpeedCase> speeds;
  for (std::uint32_t i = 0; i < kSpeedListSize; ++i) speeds.push_back({i, kSpeedList[i]});
  speeds.push_back({57600, 57600});
  speeds.push_back({115200, 19200});
  for (const SpeedCase& c : speeds) {
    rig.settings.lineSpeed = c.lineSpeed;
    rig.port.ApplyLineSettings(0);
    EXPECT_EQ(pty.BitRate(), c.rate) << c.lineSpeed;
  }
  // Parity: odd sets PARODD, space CMSPAR without it, even neither (PARENB is the pty's).
  struct ParityCase {
    int code;
    bool odd;
    bool stick;
  };
  for (const ParityCase& c : std::vector<ParityCase>{{1, true, false}, {3, true, false},
                                                     {4, false, true}, {2, false, false},
                                                     {0, false, false}}) {
    rig.settings.lineParity = c.code;
    rig.port.ApplyLineSettings(0);
    const termios t = pty.Termios();
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd) << c.code;
    EXPECT_EQ((t.c_cflag & CMSPAR) != 0, c.stick) << c.code;
  }
  rig.settings.lineStopBits = 1;
  rig.settings.lineXon = 1;
  rig.port.ApplyLineSettings(0);
  const termios t = pty.Termios();
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);  // XON is never the driver's
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  rig.settings.lineStopBits = 0;
  rig.port.ApplyLineSettings(0);
  EXPECT_EQ(pty.Termios().c_cflag & CSTOPB, 0u);
}

TEST_F(SerialPtyTest, OpeningWithoutInitPortReadsTheTerminalsSettings) {
  // Another program left the terminal at 14400 bit/s with two stop bits.
  ASSERT_TRUE(WriteSerialLineState(pty.slaveFd, SerialLineState{14400, SerialParity::None, 8, 2}));
  rig.port.initPort = false;
  rig.settings.lineSpeed = 7;
  rig.settings.lineStopBits = 0;
  ASSERT_TRUE(rig.port.OpenWithDialogs());
  EXPECT_EQ(rig.settings.lineSpeed, 9u);
  EXPECT_EQ(rig.settings.lineStopBits, 1);
  EXPECT_EQ(rig.port.SpeedDisplay(), "14400");
}

TEST_F(SerialPtyTest, TheDeviceIsHeldExclusively) {
  ASSERT_TRUE(rig.port.OpenWithDialogs());
  auto second = rig.lines.CreateSerialDevice();
  int error = 0;
  EXPECT_FALSE(second->Open(pty.path, &error));
  EXPECT_EQ(error, EBUSY);
  rig.port.Close();
  EXPECT_TRUE(second->Open(pty.path, &error));
}

TEST_F(SerialPtyTest, BreakIsSetAndClearedAndDtrChangesGiveThePtysAnswer) {
  auto device = rig.lines.CreateSerialDevice();
  int error = 0;
  ASSERT_TRUE(device->Open(pty.path, &error));
  EXPECT_TRUE(device->SetBreak(true));
  EXPECT_TRUE(device->SetBreak(false));
  // A pty has no modem lines: the DTR request is refused, as it is for any device without
  // them; hang-up and close go on regardless.
  EXPECT_FALSE(device->SetDtr(false));
  EXPECT_EQ(errno, ENOTTY);
  EXPECT_EQ(device->TakeLineErrors(), 0u);
  EXPECT_TRUE(device->Close());

  ASSERT_TRUE(rig.port.OpenWithDialogs());
  EXPECT_TRUE(rig.port.Hangup());
  EXPECT_EQ(rig.port.SendBreak(), kPortOk);
}

TEST_F(SerialPtyTest, AMissingDeviceFailsToOpenAndTheUserIsAsked) {
  rig.port.serialPaths.settings[2] = "/dev/zel-no-such-device";
  rig.settings.currentPort = 3;
  EXPECT_EQ(rig.port.Open(3, 30000, 30000), kPortOpenFailed);
  rig.portDialogs.selectAnswers = {PortDialogs::kCom1Button};
  ASSERT_TRUE(rig.port.OpenWithDialogs());
  EXPECT_EQ(rig.settings.currentPort, 1);
  rig.port.serialPaths.settings[3] = "/etc/hostname";  // not a terminal
  EXPECT_EQ(rig.port.Open(4, 30000, 30000), kPortOpenFailed);
}

TEST_F(SerialPtyTest, AVanishedDeviceNeitherSpinsNorCrashesAndWritesAreReported) {
  ASSERT_TRUE(rig.port.OpenWithDialogs());
  close(pty.master);
  pty.master = -1;
  close(pty.slaveFd);
  pty.slaveFd = -1;
  // The hang-up is noticed once; afterwards the line is quiet, not busy.
  int events = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < until) {
    rig.window.WaitForMessage(20);
    while (rig.window.TakeEvent().message != 0) ++events;
    EXPECT_EQ(rig.port.Available(), 0);
  }
  EXPECT_LE(events, 1);
  std::uint8_t byte = 0;
  EXPECT_EQ(rig.port.ReadChar(&byte), kPortNothingWaiting);
  rig.port.WriteChar('x');
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].text, "Cannot write to output queue\r\nOutput queue full");
  EXPECT_EQ(rig.port.Close(), kPortOk);
}

TEST(SerialTermios, LineStatesMapToControlFlagsAndBack) {
  struct Case {
    SerialLineState state;
    tcflag_t flags;
  };
  const std::vector<Case> cases = {
      {{9600, SerialParity::None, 8, 1}, CS8},
      {{9600, SerialParity::Odd, 7, 1}, CS7 | PARENB | PARODD},
      {{9600, SerialParity::Even, 7, 2}, CS7 | PARENB | CSTOPB},
      {{9600, SerialParity::Mark, 6, 1}, CS6 | PARENB | PARODD | CMSPAR},
      {{9600, SerialParity::Space, 5, 2}, CS5 | PARENB | CMSPAR | CSTOPB},
  };
  const tcflag_t kept = CREAD | CLOCAL | CRTSCTS;
  for (const Case& c : cases) {
    const std::uint32_t flags = ControlFlagsFor(c.state, kept | PARENB | PARODD | CMSPAR | CS8 |
                                                             CSTOPB);
    EXPECT_EQ(flags, c.flags | kept);
    EXPECT_EQ(LineStateOf(flags, 9600), c.state);
  }
}

}  // namespace
}  // namespace zel
