// The SSH line's destination: what it is read as, and what it is never allowed to become
// (an option of ssh, a word a shell acts on).

#include "comm/ssh_destination.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace zel {
namespace {

struct DestinationCase {
  const char* name;
  std::string text;
  bool accepted;
  SshDestination expected;  // when accepted
  const char* problem;      // when refused
};
void PrintTo(const DestinationCase& c, std::ostream* out) { *out << c.name; }

class SshDestinationTest : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(SshDestinationTest, IsReadOrRefusedWithItsReason) {
  const DestinationCase& c = GetParam();
  std::string problem;
  const std::optional<SshDestination> read = ParseSshDestination(c.text, &problem);
  ASSERT_EQ(read.has_value(), c.accepted) << problem;
  if (c.accepted) {
    EXPECT_EQ(read->user, c.expected.user);
    EXPECT_EQ(read->host, c.expected.host);
    EXPECT_EQ(read->port, c.expected.port);
  } else {
    EXPECT_EQ(problem, c.problem);
  }
}

INSTANTIATE_TEST_SUITE_P(
    SshDestinations, SshDestinationTest,
    ::testing::Values(
        DestinationCase{"Host", "gcos-gw", true, {"", "gcos-gw", 0}, ""},
        DestinationCase{"UserAndHost", "alice@gw.example.com", true,
                        {"alice", "gw.example.com", 0}, ""},
        DestinationCase{"UserHostPort", "alice@10.0.0.7:2222", true, {"alice", "10.0.0.7", 2222},
                        ""},
        DestinationCase{"DomainUserTakesTheLastAt", "bob@corp@gw", true, {"bob@corp", "gw", 0},
                        ""},
        DestinationCase{"Ipv6InBrackets", "root@[::1]:22", true, {"root", "::1", 22}, ""},
        DestinationCase{"BareIpv6", "fe80::1%eth0", true, {"", "fe80::1%eth0", 0}, ""},
        DestinationCase{"Empty", "", false, {}, "no host given"},
        DestinationCase{"AnOption", "-oProxyCommand=sh", false, {}, "it starts with \"-\""},
        DestinationCase{"AnOptionAfterTheUser", "alice@-oProxyCommand=sh", false, {},
                        "the host starts with \"-\""},
        DestinationCase{"AnOptionInBrackets", "[-oX]", false, {},
                        "the host starts with \"-\""},
        DestinationCase{"NoIpv6InBrackets", "[%..]", false, {}, "not an address in brackets"},
        DestinationCase{"NoUserBeforeTheAt", "@gw", false, {}, "no user name before \"@\""},
        DestinationCase{"AShellWordInTheUser", "$(reboot)@gw", false, {},
                        "the user name holds a character ssh is not given"},
        DestinationCase{"ABlank", "gw -v", false, {},
                        "the host name holds a character ssh is not given"},
        DestinationCase{"AControlByte", "gw\n", false, {},
                        "the host name holds a character ssh is not given"},
        DestinationCase{"AShellWordInTheHost", "gw;reboot", false, {},
                        "the host name holds a character ssh is not given"},
        DestinationCase{"NoHostBeforeThePort", "alice@:22", false, {}, "no host given"},
        DestinationCase{"PortZero", "gw:0", false, {}, "the port is not a number 1 to 65535"},
        DestinationCase{"PortTooLarge", "gw:65536", false, {},
                        "the port is not a number 1 to 65535"},
        DestinationCase{"PortNotANumber", "gw:ssh", false, {},
                        "the port is not a number 1 to 65535"},
        DestinationCase{"NoClosingBracket", "[::1:22", false, {}, "no \"]\" after the address"},
        DestinationCase{"TooLong", std::string(256, 'a'), false, {},
                        "longer than 255 characters"}),
    [](const ::testing::TestParamInfo<DestinationCase>& param) { return param.param.name; });

TEST(SshArguments, TheDestinationComesAfterDoubleDashAndBatchModeOnlyUnattended) {
  const SshDestination destination{"alice", "::1", 2222};
  EXPECT_EQ(SshArguments(destination, false),
            (std::vector<std::string>{"ssh", "-p", "2222", "--", "alice@::1"}));
  EXPECT_EQ(SshArguments({"", "gw", 0}, true),
            (std::vector<std::string>{"ssh", "-o", "BatchMode=yes", "-o",
                                      "StrictHostKeyChecking=yes", "--", "gw"}));
}

}  // namespace
}  // namespace zel
