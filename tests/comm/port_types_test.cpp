#include "comm/port_types.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zel {
namespace {

TEST(PortNames, EachKindHasItsNameAndAnyOtherIsUnknown) {
  const std::map<PortKind, std::string> expected = {
      {0, "NET "}, {1, "Com1"}, {2, "Com2"}, {3, "Com3"}, {4, "Com4"},
      {5, "PTY "}, {6, "SSH "}, {7, "????"}, {-1, "????"}};
  for (const auto& [kind, name] : expected) EXPECT_EQ(PortName(kind), name) << kind;
}

TEST(PortErrorTexts, CodesOneToTenHaveTheirTextsOthersTheirNumber) {
  const std::map<int, std::string> expected = {
      {1, "RFU"},       {2, "Inv COM port"}, {3, "COM not open"},        {4, "Inv param"},
      {5, "RFU"},       {6, "No serial port found"}, {7, "Output queue full"}, {8, "RFU"},
      {9, "COM port open"}, {10, "In q empty"}, {0, "error 0"},           {99, "error 99"}};
  for (const auto& [code, text] : expected) EXPECT_EQ(PortErrorText(code), text) << code;
}

TEST(SpeedDisplay, IndexesShowTheListAndLargerValuesTheRateClippedToEightCharacters) {
  // Index 14 is the last one looked up; 15 is already shown as a rate. 123456789 has nine
  // characters and loses the last.
  const std::map<std::uint32_t, std::string> expected = {
      {0, "110"},   {7, "9600"},  {8, "19200"},       {9, "14400"},     {14, "256000"},
      {15, "15"},   {57600, "57600"}, {115200, "115200"}, {123456789, "12345678"}};
  for (const auto& [speed, text] : expected) EXPECT_EQ(SpeedText(speed), text) << speed;
}

TEST(SerialDevicePaths, CommandLineBeatsEnvironmentBeatsSettingsBeatsTheSystemDevice) {
  SerialDevicePaths paths;
  EXPECT_EQ(paths.PathOf(1), "/dev/ttyS0");
  EXPECT_EQ(paths.PathOf(4), "/dev/ttyS3");
  EXPECT_EQ(paths.PathOf(0), "");

  // The arrays count from 0 and PathOf from 1, so entry 1 belongs to port 2.
  paths.settings[1] = "/dev/ttyUSB0";
  EXPECT_EQ(paths.PathOf(2), "/dev/ttyUSB0");
  const std::map<std::string, std::string> environment = {{"ZEL_COM2", "/dev/ttyACM0"},
                                                          {"ZEL_COM3", "/dev/pts/7"}};
  // Null stands for an unset variable, so port 1 keeps the system device.
  paths.ReadEnvironment([&](const char* name) -> const char* {
    auto it = environment.find(name);
    return it == environment.end() ? nullptr : it->second.c_str();
  });
  EXPECT_EQ(paths.PathOf(2), "/dev/ttyACM0");
  EXPECT_EQ(paths.PathOf(3), "/dev/pts/7");
  EXPECT_EQ(paths.PathOf(1), "/dev/ttyS0");
  paths.commandLine[1] = "/dev/ttyS9";
  EXPECT_EQ(paths.PathOf(2), "/dev/ttyS9");
}

}  // namespace
}  // namespace zel
