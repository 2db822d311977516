// The settings table, row by row: every keyword is read and written through its row, and
// every row with an owner gives the owner the value and takes it back unchanged.

#include "settings/settings_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_object.h"
#include "app/settings_binding.h"
#include "emulation/family_registry.h"
#include "settings/settings_file.h"
#include "support/fake_platform.h"
#include "support/settings_records.h"

namespace zel {
namespace {

// Every value away from a fresh program's, with the first keyword of each pair chosen: the
// settings file's full record, with values its owners hold as they are and the items that
// are no keyword's.
SettingsRecord FirstOfPairs(const SettingsRecord& fresh) {
  SettingsRecord r = test::FullRecord();
  r.colours = fresh.colours;
  r.netProtocol = kNetTelnet;
  r.serialDevices = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/pts/7", "/dev/ttyACM0"};
  r.md = 2000;
  r.terminalSubtype = 0;
  r.screenTableNumber = 104;
  r.printerTableNumber = 152;
  r.printerCopies = 3;
  r.localEcho = true;
  r.localCommand = "tmux new -A -s work";
  r.sshDestination = "alice@gw.example:2222";
  return r;
}

// The second keyword of each pair, the tables by name.
SettingsRecord SecondOfPairs(const SettingsRecord& fresh) {
  SettingsRecord r = test::AlternativeRecord();
  SettingsRecord first = FirstOfPairs(fresh);
  r.colours = first.colours;
  r.serialDevices = first.serialDevices;
  r.md = first.md;
  r.printerCopies = first.printerCopies;
  r.netProtocol = kNetRaw;
  r.screenTableName = "German.nat";
  r.printerTableName = "Danish.pna";
  r.terminalType = 6;
  r.terminalSubtype = 1;
  return r;
}

// Keywords the reader takes that the writer never writes: COM1 and COM2 by their old names.
const std::set<std::string_view> kReadOnly = {"PORTA", "PORTB"};
// Owners that take a value for the start of the session and give back what they then hold:
// the arguments file is read at the start, and its editor's name is the one in force; the
// cursor's place is only read; the scroll-back window shows at the next start when it is
// shown at the end of this session.
const std::set<std::string_view> kNotGivenBack = {"ARGSFILE", "XPOS", "SCROLLBACKSHOW"};

std::string Words(std::string_view list) { return std::string(list); }

TEST(SettingsTableTest, EveryKeywordIsReadWrittenAndBoundThroughItsRow) {
  test::FakePlatform fake;
  Program fresh(fake.platform, {});
  fresh.parts.SetSessionDefaults();
  SettingsRecord freshRecord;
  GatherSettings(fresh, freshRecord);
  std::vector<SettingsRecord> variants = {FirstOfPairs(freshRecord), SecondOfPairs(freshRecord)};
  // The other ports and menu styles, so that every keyword is written once.
  for (const int port : {1, 2, 4, 5, 6}) {
    variants.push_back(variants[0]);
    variants.back().currentPort = port;
    variants.back().menuStyle = kMenuStyleNoAlt;
  }
  for (SettingsRecord& record : variants) {
    // The colours as a program lists them: its slots in use, the roles' among them.
    record.colours.push_back(0x123456);
    test::FakePlatform platform;
    Program program(platform.platform, {});
    ApplySettings(program, record);
    SettingsRecord settled = record;
    GatherSettings(program, settled);
    record.colours = settled.colours;
  }

  std::set<std::string> written;
  for (const SettingRow& row : SettingsTable()) {
    SCOPED_TRACE(row.keywords.empty() ? "(not in the file)" : Words(row.keywords));
    for (const SettingsRecord& record : variants) {
      const std::string text = RowText(row, record);
      // Read back through the table into a record that had other values.
      SettingsRecord back;
      ParseSettingsText(FormatSettingsText(record), back);
      EXPECT_EQ(RowText(row, back), text);
      for (int i = 0; !ListWord(row.keywords, i).empty(); ++i) {
        const std::string keyword(ListWord(row.keywords, i));
        if (("\r\n" + FormatSettingsText(record)).find("\r\n" + keyword + "\r\n") !=
            std::string::npos) {
          written.insert(keyword);
        }
      }
      if (row.gather == nullptr || row.apply == nullptr || kNotGivenBack.count(row.keywords)) {
        continue;
      }
      // Bound: the owner takes the value and gives it back.
      test::FakePlatform platform;
      Program program(platform.platform, {});
      program.parts.SetSessionDefaults();
      ApplySettings(program, record);
      SettingsRecord gathered = freshRecord;
      GatherSettings(program, gathered);
      EXPECT_EQ(RowText(row, gathered), RowText(row, record));
      for (const SettingControl& control : row.controls) {
        if (control.field) {
          EXPECT_EQ(control.field.get(gathered), control.field.get(record)) << control.objectName;
        }
      }
    }
    for (int i = 0; !ListWord(row.keywords, i).empty(); ++i) {
      const std::string keyword(ListWord(row.keywords, i));
      EXPECT_TRUE(kReadOnly.count(keyword) != 0 || written.count(keyword) != 0) << keyword;
      int which = -1;
      EXPECT_EQ(FindSettingsKeyword(keyword, &which), &row);
      EXPECT_EQ(which, i);
    }
  }
}

TEST(SettingsTableTest, EveryControlAndMenuItemIsOnlyOnce) {
  std::set<int> ids;
  std::set<std::string_view> names;
  std::set<int> commands;
  for (const SettingRow& row : SettingsTable()) {
    for (const SettingControl& control : row.controls) {
      EXPECT_TRUE(ids.insert(control.id).second) << control.id;
      EXPECT_TRUE(names.insert(control.objectName).second) << control.objectName;
      EXPECT_TRUE(control.field || control.text || control.list != ListKind::None)
          << control.objectName;
    }
    for (const int command : {row.menu.toggle, row.menu.on, row.menu.off}) {
      if (command == 0) continue;
      EXPECT_TRUE(commands.insert(command).second) << command;
      EXPECT_TRUE(row.field) << command;
      EXPECT_EQ(FindSettingsMenuCommand(command), &row);
    }
  }
}

// SET's words for the terminal types (the "TERM" row's) are the SET keywords of the types'
// profiles, each for its own type: the two lists may not drift apart.
TEST(SettingsTableTest, TheTerminalTypeWordsAreTheProfilesKeywords) {
  test::FakePlatform fake;
  const Program program{fake.platform, {}};
  const FamilyRegistry& types = program.receive.emulation().Families();
  std::set<std::string_view> tableWords;
  for (const SettingRow& row : SettingsTable()) {
    if (row.keywords != "TERM") continue;
    for (const SetWord& word : row.setWords) {
      for (std::size_t from = 0; from < word.words.size();) {
        const std::size_t bar = std::min(word.words.find('|', from), word.words.size());
        const std::string_view keyword = word.words.substr(from, bar - from);
        tableWords.insert(keyword);
        const TerminalProfile* profile = types.ProfileForKeyword(keyword);
        ASSERT_NE(profile, nullptr) << keyword;
        EXPECT_EQ(profile->type, word.value) << keyword;
        from = bar + 1;
      }
    }
  }
  std::set<std::string_view> profileWords;
  for (const TerminalFamily* family : types.All()) {
    for (const TerminalProfile& profile : family->Profiles()) {
      for (const std::string_view keyword : profile.keywords) {
        if (!keyword.empty()) profileWords.insert(keyword);
      }
    }
  }
  EXPECT_EQ(tableWords, profileWords);
}

}  // namespace
}  // namespace zel
