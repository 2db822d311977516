// The network line against real peers on loopback: the scripted test host, raw and as a
// Telnet server, and faults (close, reset, flood, endless negotiation, refusal).

#include <gtest/gtest.h>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <string>
#include <string_view>

#include "line_rig.h"
#include "support/loopback_listener.h"
#include "platform/qt/winsock_errors.h"

namespace zel {
namespace {

using test::QtPortRig;
using test::TestHost;

// Plays scripts on a loopback peer and drives the port layer against them until the expected
// bytes, notices or message boxes appear. A test with a host first checks that it got a port,
// opens the connection, waits in RunUntil for something to be received, writes its answer, and
// calls Finish with a callback that keeps cycling the rig while the script runs to its end. Both
// sides judge: the script by what it expects, whose result must be 0, and the test by what the rig
// collected. Opening port 23 gives a Telnet session, opening the host's own port a raw one.
constexpr int kHostSeconds = 20000;

// The texts of the message boxes shown, one a line.
std::string Boxes(const QtPortRig& rig) {
  std::string out;
  for (const auto& box : rig.dialogs.shown) out += box.text + "\n";
  return out;
}

// The line the terminal shows when the port layer opens a lost connection again, at once
// or after a pause of seconds.
std::string ReconnectNotice(const std::string& why, int port, int count, int pause = 0) {
  return "\r\n[Zel: " + why + "; reconnection " + std::to_string(count) + " to 127.0.0.1:" +
         std::to_string(port) + (pause > 0 ? " in " + std::to_string(pause) + " s" : "") +
         "]\r\n";
}

// A loopback port that nothing listens on.
int UnusedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves the port at 0, which makes bind pick a free one; getsockname then
  // tells which. The socket never listens, so a connection to that port is refused.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

// The bytes 0xFF and 0 are in the data because a Telnet session would treat 0xFF as a command and
// a C string would stop at 0. In a raw session both must pass untouched.
TEST(NetworkLine, RawTcpCarriesEveryByteBothWaysAndTheHostsCloseEndsTheSession) {
  TestHost host("send \"login: \\xff\\x00!\"\n"
                "expectraw \"zel\\r\\xff!\" 5000\n"
                "send \"welcome\\r\\n\"\n"
                "close\n",
                false);
  ASSERT_NE(host.port, 0);
  QtPortRig rig;
  ASSERT_TRUE(rig.OpenNetwork(host.port));
  EXPECT_EQ(rig.port.Mode(), ConnectionMode::RawTcp);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.received.size() >= 10; }));
  // The length is given because the text holds a NUL: 7 characters of "login: " and 3 more make
  // 10. The 9 of "welcome\r\n" bring the later check to 19.
  EXPECT_EQ(rig.received, std::string("login: \xff\0!", 10));
  rig.port.WriteString("zel\r\xff!");
  EXPECT_TRUE(rig.RunUntil([&] { return rig.listener.endSession; }));
  EXPECT_EQ(rig.received, std::string("login: \xff\0!welcome\r\n", 19));
  EXPECT_FALSE(rig.port.IsConnected());
  EXPECT_EQ(host.Finish(kHostSeconds, [&] { rig.Cycle(); }), 0);
  EXPECT_EQ(Boxes(rig), "");
}

// The script expects DO for options 1 and 3 and WILL for 24 and 31. The window size follows at
// once, 00 50 by 00 18, which is 80 columns by 24 rows.
TEST(NetworkLine, TelnetAcceptsTheServersOffersAndKeepsDataWhole) {
  TestHost host("expectraw \"\\xff\\xfd\\x01\" 5000\n"
                "expectraw \"\\xff\\xfd\\x03\" 5000\n"
                "expectraw \"\\xff\\xfb\\x18\" 5000\n"
                "expectraw \"\\xff\\xfb\\x1f\\xff\\xfa\\x1f\\x00\\x50\\x00\\x18\\xff\\xf0\" 5000\n"
                "send \"x\\xff\\xffy\\xff\\xfa\\x18\\x01\\xff\\xf0z\\xff\\xf1\"\n"
                "expectraw \"\\xff\\xfa\\x18\\x00VT100\\xff\\xf0\" 5000\n"
                "expectraw \"a\\xff\\xffb\" 5000\n"
                "send \"end\"\n",
                true);
  ASSERT_NE(host.port, 0);
  // The rig is given the host's real port while port 23 is opened, so the session runs as Telnet
  // although the host listens elsewhere.
  QtPortRig rig(host.port);
  ASSERT_TRUE(rig.OpenNetwork(23));
  EXPECT_EQ(rig.port.Mode(), ConnectionMode::Telnet);
  // Four data bytes are left of what the host sends: x, one 0xFF from the doubled pair, y and z.
  // The terminal type request and the final two-byte command are taken out of the stream.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Data().size() >= 4; }));
  // The literal is split because "\xffb" would be read as one hexadecimal escape. The 0xFF must
  // reach the host doubled, as the script expects.
  rig.port.WriteString("a\xff" "b");
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Data().find("end") != std::string::npos; }));
  EXPECT_EQ(rig.Data(), "x\xffyzend");
  EXPECT_EQ(host.Finish(kHostSeconds, [&] { rig.Cycle(); }), 0);
}

// The same offers are met with DONT for options 1 and 3 and WONT for 24 and 31, and no window size
// or terminal type is sent.
TEST(NetworkLine, TelnetRefuseAllRefusesTheServersOffersAndKeepsDataWhole) {
  TestHost host("expectraw \"\\xff\\xfe\\x01\" 5000\n"
                "expectraw \"\\xff\\xfe\\x03\" 5000\n"
                "expectraw \"\\xff\\xfc\\x18\" 5000\n"
                "expectraw \"\\xff\\xfc\\x1f\" 5000\n"
                "send \"x\\xff\\xffy\\xff\\xfa\\x18\\x01\\xff\\xf0z\\xff\\xf1\"\n"
                "expectraw \"a\\xff\\xffb\" 5000\n"
                "send \"end\"\n",
                true);
  ASSERT_NE(host.port, 0);
  QtPortRig rig(host.port);
  // Set before the connection opens, since the very first answers the script expects are already
  // refusals.
  rig.settings.telnetRefuseAll = true;
  ASSERT_TRUE(rig.OpenNetwork(23));
  EXPECT_EQ(rig.port.Mode(), ConnectionMode::Telnet);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Data().size() >= 5; }));
  rig.port.WriteString("a\xff" "b");
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Data().find("end") != std::string::npos; }));
  // With the option refused, the bytes 0x18 and 0x01 inside the terminal type request arrive as
  // data. Only the command pairs around them are removed, so they stand between y and z.
  EXPECT_EQ(rig.Data(), "x\xffy\x18\x01zend");
  EXPECT_EQ(host.Finish(kHostSeconds, [&] { rig.Cycle(); }), 0);
}

TEST(NetworkLine, AHostThatClosesMidStreamIsReconnectedWithoutLosingWhatWasSent) {
  TestHost host("repeat 3000 \"0123456789\"\n"
                "close\n"
                "accept\n"
                "send \"again\"\n"
                "expect \"ok\" 5000\n",
                false);
  ASSERT_NE(host.port, 0);
  QtPortRig rig;
  // With this off, a close by the host leads to a reconnection and not to the end of the session.
  rig.settings.exitWhenPortClosed = false;
  ASSERT_TRUE(rig.OpenNetwork(host.port));
  // The notice ends in "]\r\n", so this waits for the notice and, straight after it, the first
  // data of the second connection.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.received.ends_with("]\r\nagain"); }));
  std::string expected;
  for (int i = 0; i < 3000; ++i) expected += "0123456789";
  // The user is told before the new login comes.
  EXPECT_EQ(rig.received.substr(expected.size()),
            ReconnectNotice("connection closed by the host", host.port, 1) + "again");
  // All 30000 bytes sent before the close must come ahead of the notice; the close must not
  // overtake data still waiting to be read.
  EXPECT_EQ(rig.received.substr(0, expected.size()), expected);
  EXPECT_EQ(rig.port.Reconnections(), 1);
  EXPECT_FALSE(rig.listener.endSession);
  // Switched back before the last answer, because the host's script ends after "ok" and that close
  // must not start another reconnection.
  rig.settings.exitWhenPortClosed = true;
  rig.port.WriteString("ok");
  EXPECT_EQ(host.Finish(kHostSeconds, [&] { rig.Cycle(); }), 0);
  EXPECT_EQ(Boxes(rig), "");
  // A lost connection is told in the terminal only: no message box appears and the port selection
  // is not offered.
  EXPECT_EQ(rig.portDialogs.selectShown, 0);
}

// The script waits before the reset because a TCP reset can discard data the receiver has not read
// yet; "before" has to be taken in first.
TEST(NetworkLine, AResetConnectionIsReconnected) {
  TestHost host("send \"before\"\n"
                "wait 300\n"
                "reset\n"
                "accept\n"
                "send \"after\"\n"
                "expect \"ok\" 5000\n",
                false);
  ASSERT_NE(host.port, 0);
  QtPortRig rig;
  rig.settings.exitWhenPortClosed = false;
  ASSERT_TRUE(rig.OpenNetwork(host.port));
  ASSERT_TRUE(rig.RunUntil([&] { return rig.received.find("after") != std::string::npos; }));
  // The reset reaches the program as a close event or as a failed receive, as it happens.
  const std::string closed = ReconnectNotice("connection closed by the host", host.port, 1);
  const std::string failed = ReconnectNotice(
      "connection lost, WINSOCK error code 10054 (Connection reset by peer)", host.port, 1);
  EXPECT_TRUE(rig.received == "before" + closed + "after" ||
              rig.received == "before" + failed + "after")
      << rig.received;
  rig.settings.exitWhenPortClosed = true;
  rig.port.WriteString("ok");
  EXPECT_EQ(host.Finish(kHostSeconds, [&] { rig.Cycle(); }), 0);
  EXPECT_EQ(Boxes(rig), "");
}

TEST(NetworkLine, AFloodArrivesWholeAndKeystrokesStillGetThrough) {
  TestHost host("repeat 400000 \"abcdefghij\"\n"
                "send \"END\"\n"
                "expect \"key\\r\" 20000\n",
                false);
  ASSERT_NE(host.port, 0);
  QtPortRig rig;
  ASSERT_TRUE(rig.OpenNetwork(host.port));
  // The key is sent once 100000 of the 4000003 bytes are in, to show that writing does not have to
  // wait until the flood has been received.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.received.size() >= 100000; }, 20000));
  rig.port.WriteString("key\r");
  ASSERT_TRUE(rig.RunUntil([&] { return rig.received.size() >= 4000003; }, 30000));
  EXPECT_EQ(rig.received.size(), 4000003u);
  // The wait above guarantees 4000003 bytes, so position 4000000 exists; compare would throw if it
  // lay beyond the end.
  bool intact = rig.received.compare(4000000, 3, "END") == 0;
  // The byte at index i must be 'a' + i % 10, for example 'd' at 13. A lost or doubled byte shifts
  // the pattern, and the loop stops at the first mismatch.
  for (std::size_t i = 0; i < 4000000 && intact; ++i) {
    intact = rig.received[i] == static_cast<char>('a' + i % 10);
  }
  EXPECT_TRUE(intact);
  EXPECT_EQ(host.Finish(kHostSeconds, [&] { rig.Cycle(); }), 0);
}

// The host is not started as a Telnet server here; the script itself sends the 1000 pairs of DO 24
// and WILL 1. None of these bytes may show up as data, so "END" must be all there is.
TEST(NetworkLine, EndlessNegotiationIsAnsweredAndTheSessionGoesOn) {
  TestHost host("repeat 1000 \"\\xff\\xfd\\x18\\xff\\xfb\\x01\"\n"
                "send \"END\"\n"
                "expect \"done\\r\" 30000\n",
                false);
  ASSERT_NE(host.port, 0);
  QtPortRig rig(host.port);
  ASSERT_TRUE(rig.OpenNetwork(23));
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Data() == "END"; }, 30000));
  rig.port.WriteString("done\r");
  EXPECT_EQ(host.Finish(30000, [&] { rig.Cycle(); }), 0);
}

// unused
TEST(NetworkLine, ANegotiationBurstIsAnsweredWholeAndTheDataAfterItArrives) {
  // DO of an option the terminal refuses is answered anew each time.
  TestHost host("repeat 100000 \"\\xff\\xfd\\xc8\"\n"
                "send \"END\"\n"
                "expectcount 100000 \"\\xff\\xfc\\xc8\" 20000\n"
                "expect \"done\\r\" 20000\n",
                true);
  ASSERT_NE(host.port, 0);
  // The 100000 requests of 3 bytes call for 300000 bytes of answers. The script counts every WONT
  // 200, so dropping or merging answers when output piles up would fail.
  QtPortRig rig(host.port);
  ASSERT_TRUE(rig.OpenNetwork(23));
  ASSERT_TRUE(rig.RunUntil([&] { return rig.Data() == "END"; }, 20000)) << rig.Data();
  rig.port.WriteString("done\r");
  EXPECT_EQ(host.Finish(kHostSeconds, [&] { rig.Cycle(); }), 0);
}

TEST(NetworkLine, AHostThatStopsReadingGetsEveryLineWhenItReadsAgain) {
  // Lines of 80 bytes, more than the system's buffers hold while the host does not read.
  std::vector<std::string> lines;
  std::string trace = "send \"$ \"\nstopreading 3000\n";
  for (int i = 1; i <= 2000; ++i) {
    std::string line = "line " + std::to_string(i) + " ";
    line.resize(79, 'x');
    lines.push_back(line + "\r");
    trace += "expect \"" + line + "\\r\" 20000\n";
  }
  // A small receive buffer on the host's side makes the unread lines back up to the sender sooner.
  TestHost host(trace, false, {"--receive-buffer", "4096"});
  ASSERT_NE(host.port, 0);
  QtPortRig rig;
  ASSERT_TRUE(rig.OpenNetwork(host.port));
  ASSERT_TRUE(rig.RunUntil([&] { return rig.received == "$ "; }));
  // A script's lines, one a step.
  for (const std::string& line : lines) {
    rig.port.WriteString(line);
    rig.port.ServiceLine();
  }
  // The cycles run here let the port layer send what it still holds once the host reads again.
  EXPECT_EQ(host.Finish(kHostSeconds, [&] { rig.Cycle(); }), 0);
  EXPECT_EQ(Boxes(rig), "");
}

// Counted from the first close, the attempts come at about 0, 1, 3 and 7 s. The first three fall
// within the 5 s in which the host closes everything, the fourth after it, well inside the 15 s
// wait.
TEST(NetworkLine, AHostThatClosesEveryConnectionAtOnceIsTriedAgainLessAndLessOften) {
  // Reconnected at once, then after 1 s and 2 s; the next comes after 4 s, when the host
  // takes connections again.
  TestHost host("closeeach 5000 6\n"
                "accept\n"
                "send \"back\"\n"
                "expect \"ok\" 5000\n",
                false);
  ASSERT_NE(host.port, 0);
  QtPortRig rig;
  rig.settings.exitWhenPortClosed = false;
  ASSERT_TRUE(rig.OpenNetwork(host.port));
  ASSERT_TRUE(rig.RunUntil([&] { return rig.received.ends_with("back"); }, 15000))
      << rig.received;
  const std::string why = "connection closed by the host";
  EXPECT_EQ(rig.received,
            ReconnectNotice(why, host.port, 1) + ReconnectNotice(why, host.port, 2, 1) +
                ReconnectNotice(why, host.port, 3, 2) + ReconnectNotice(why, host.port, 4, 4) +
                "back");
  rig.settings.exitWhenPortClosed = true;
  rig.port.WriteString("ok");
  EXPECT_EQ(host.Finish(kHostSeconds, [&] { rig.Cycle(); }), 0);
  EXPECT_EQ(Boxes(rig), "");
}

// A failed first opening differs from a lost connection: it is told in one message box, the port
// selection is shown once, and the port stays closed.
TEST(NetworkLine, ARefusedConnectionIsReportedWithItsWinsockNumber) {
  QtPortRig rig;
  const int unused = UnusedPort();
  EXPECT_FALSE(rig.OpenNetwork(unused));
  ASSERT_EQ(rig.dialogs.shown.size(), 1u);
  EXPECT_EQ(rig.dialogs.shown[0].caption, "Communication error");
  EXPECT_EQ(rig.dialogs.shown[0].text, "Cannot connect to network port 127.0.0.1:" +
                                           std::to_string(unused) +
                                           "\r\nWINSOCK error code 10061 (Connection refused)");
  EXPECT_EQ(rig.portDialogs.selectShown, 1);
  EXPECT_EQ(rig.port.Mode(), ConnectionMode::Closed);
}

TEST(NetworkLine, AHostNameIsResolved) {
  TestHost host("send \"hi\"\n", false);
  ASSERT_NE(host.port, 0);
  QtPortRig rig;
  // The settings are filled in by hand to give a name in place of an address.
  rig.settings.currentPort = kPortNetwork;
  rig.settings.hostName = "localhost";
  rig.settings.hostPort = host.port;
  ASSERT_TRUE(rig.port.OpenWithDialogs());
  ASSERT_TRUE(rig.RunUntil([&] { return rig.received == "hi"; }));
  EXPECT_EQ(host.Finish(kHostSeconds, [&] { rig.Cycle(); }), 0);
}

TEST(NetworkLine, TheNoDelayOptionReachesTheSystemsSocket) {
  QtWindowSystem windows{true};
  QtLineDevices lines{windows};
  int error = 0;
  const std::unique_ptr<NetSocket> socket = lines.CreateSocket(&error);
  ASSERT_NE(socket, nullptr);
  // Starting from -1, the check for 0 also proves that GetOption really stored a value.
  int value = -1;
  ASSERT_TRUE(socket->GetOption(SocketOption::NoDelay, &value, &error));
  EXPECT_EQ(value, 0);
  ASSERT_TRUE(socket->SetOption(SocketOption::NoDelay, 1, &error));
  ASSERT_TRUE(socket->GetOption(SocketOption::NoDelay, &value, &error));
  // A system may report a set option as any nonzero number, so 1 is not demanded.
  EXPECT_NE(value, 0);
}

// A Telnet host's Synch: IAC DM with its IAC sent as urgent data, as a server marks an
// interrupt. The pair is a command wherever the urgent byte falls, and the data before the
// mark is kept: it is output the host sent before the interrupt, and dropping it could cut a
// control sequence in two.
TEST(NetworkLine, ATelnetSynchIsACommandAndTheDataBeforeItStays) {
  test::LoopbackListener listener;
  QtPortRig rig(listener.port);
  ASSERT_TRUE(rig.OpenNetwork(23));
  pollfd ready{listener.Fd(), POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 5000), 1);
  const int host = accept(listener.Fd(), nullptr, nullptr);
  ASSERT_GE(host, 0);
  const auto send_ = [&](std::string_view bytes, int flags) {
    ASSERT_EQ(send(host, bytes.data(), bytes.size(), flags), static_cast<ssize_t>(bytes.size()));
  };
  for (int i = 0; i < 3; ++i) {
    send_("before\x1b[1", 0);
    send_("\xff", MSG_OOB);
    send_("\xf2mafter\r\n", 0);
  }
  const std::string expected = "before\x1b[1mafter\r\nbefore\x1b[1mafter\r\nbefore\x1b[1mafter\r\n";
  EXPECT_TRUE(rig.RunUntil([&] { return rig.Data().size() >= expected.size(); }, 5000));
  EXPECT_EQ(rig.Data(), expected);
  close(host);
  rig.port.Close();
}

TEST(WinsockErrors, SystemErrorsKeepTheNumbersTheUserKnows) {
  // EPIPE shares 10054 with ECONNRESET, as both mean that the peer is gone. Zero and an error with
  // no socket meaning, such as ENOENT, give 0.
  const std::map<int, int> sockets = {
      {ECONNREFUSED, 10061}, {ECONNRESET, 10054}, {ETIMEDOUT, 10060}, {ENETUNREACH, 10051},
      {EHOSTUNREACH, 10065}, {EAGAIN, 10035},     {EINPROGRESS, 10036}, {EADDRINUSE, 10048},
      {EADDRNOTAVAIL, 10049}, {ECONNABORTED, 10053}, {ENOTCONN, 10057}, {EPIPE, 10054},
      {ENETDOWN, 10050},     {EMFILE, 10024},     {0, 0},             {ENOENT, 0}};
  for (const auto& [error, number] : sockets) {
    EXPECT_EQ(WinsockErrorOfErrno(error), number) << error;
  }
  const std::map<int, int> resolver = {{EAI_NONAME, 11001}, {EAI_AGAIN, 11002},
                                       {EAI_FAIL, 11003}, {EAI_NODATA, 11004}};
  for (const auto& [result, number] : resolver) {
    EXPECT_EQ(WinsockErrorOfResolver(result, 0), number) << result;
  }
  // The second argument counts for EAI_SYSTEM, where the resolver leaves the reason in errno:
  // ECONNREFUSED gives 10061, as it does for a socket.
  EXPECT_EQ(WinsockErrorOfResolver(EAI_SYSTEM, ECONNREFUSED), 10061);
}

}  // namespace
}  // namespace zel
