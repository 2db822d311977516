// The live buttons and the buttons file over the fake platform's child controls: making and
// drawing them, their Alt keys, files read (replacing, adding, at-load scripts) and written,
// clicks, the arrange mode and the tidy flow, a change of screen size, and a host's buttons.

#include "buttons/buttons.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "buttons/button_rig.h"
#include "support/temporary_directory.h"
#include "terminal/terminal_window.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using Queued = test::RecordingButtonSession::Queued;

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteLines(const std::string& path, const Lines& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << "\r\n";
}

// A button of a file: text, cells, flags, script lines and one more line of the group.
struct FileButton {
  std::string text;
  CellRect rect;
  int flags;
  Lines script;
  std::string more;  // a further line before "90"
};

FileButton B(std::string text, CellRect rect, int flags = 0x21, Lines script = {},
             std::string more = {}) {
  return FileButton{std::move(text), rect, flags, std::move(script), std::move(more)};
}

Lines ButtonsFile(const std::vector<FileButton>& buttons) {
  Lines lines{"TP-BUTTONSFILE"};
  for (const FileButton& b : buttons) {
    const Lines group{"01" + b.text,
                      "02",
                      "03" + std::to_string(b.rect.left),
                      "04" + std::to_string(b.rect.right),
                      "05" + std::to_string(b.rect.top),
                      "06" + std::to_string(b.rect.bottom),
                      "07" + std::to_string(b.flags),
                      "0812632256"};
    lines.insert(lines.end(), group.begin(), group.end());
    if (!b.more.empty()) lines.push_back(b.more);
    lines.push_back("90");
    for (const std::string& line : b.script) lines.push_back("91" + line);
    lines.push_back("99");
  }
  return lines;
}

class ButtonsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder.Made()); }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const ButtonDef& b : rig.buttons.List().All()) texts.push_back(b.text);
    return texts;
  }
  test::TemporaryDirectory folder{test::TemporaryDirectory::Enter::Yes};
  test::ButtonRig rig;
};

TEST_F(ButtonsTest, AButtonIsAControlOnItsCellsWithBothPicturesDrawn) {
  const int id = rig.Add({3, 2, 8, 3}, "Send", 0x01);
  ASSERT_GT(id, 0);
  const ButtonDef& button = *rig.buttons.List().Find(id);
  EXPECT_EQ(button.flags, 0x21);  // text inside alone: framed
  const test::FakeChildControls::Control& control = rig.Control(id);
  EXPECT_EQ(control.rect, rig.window.grid.ControlRect({3, 2, 8, 3}));
  EXPECT_TRUE(control.shown);
  EXPECT_EQ(control.normal.Texts(), Lines{"Send"});
  EXPECT_EQ(control.pressed.Texts(), Lines{"Send"});
  EXPECT_TRUE(rig.buttons.ButtonsExist());
}

TEST_F(ButtonsTest, NoWindowNoButton) {
  rig.fake.windows.Destroy();
  EXPECT_EQ(rig.Add({1, 1, 3, 2}, "x"), -1);
  EXPECT_TRUE(rig.buttons.List().Empty());
}

TEST_F(ButtonsTest, TheAltKeyMarksItsLetterInTheText) {
  struct Case {
    const char* text;
    char letter;
    const char* marked;
  };
  const Case cases[] = {
      {"Send file", 'K', "&K Send file"},
      {"Send file", 'F', "Send &file"},
      {"Send file", 'f', "Send &file"},
      {"&Send file", 'i', "Send f&ile"},  // the old mark goes
      {"&Send file", 0, "Send file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const int id = rig.Add({1, 1, 10, 1}, c.text);
    rig.buttons.List().SetAltKey(id, c.letter);
    EXPECT_EQ(rig.buttons.List().Find(id)->text, c.marked);
    EXPECT_EQ(rig.buttons.List().FindByAltKey('k') == id, c.letter == 'K');
    rig.buttons.List().RemoveButton(id);
  }
}

TEST_F(ButtonsTest, ReadingReplacesOrAddsAndRunsTheAtLoadScripts) {
  WriteLines("one.but", ButtonsFile({B("A", {1, 1, 3, 2}, 0x121, {"SEND a"}),
                                     B("B", {5, 1, 7, 2}, 0x21, {"SEND b"})}));
  WriteLines("two.but", ButtonsFile({B("C", {9, 1, 11, 2}, 0x101, {"SEND c1", "SEND c2"})}));
  ASSERT_TRUE(rig.buttons.ReadButtonsFile("one.but", false, true));
  EXPECT_EQ(Texts(), (Lines{"A", "B"}));
  EXPECT_EQ(rig.session.queued, (std::vector<Queued>{{"SEND a", false}}));
  EXPECT_EQ(rig.buttons.ButtonsFileName(), "one.but");

  ASSERT_TRUE(rig.buttons.ReadButtonsFile("two.but", true, true));
  EXPECT_EQ(Texts(), (Lines{"A", "B", "C"}));
  ASSERT_TRUE(rig.buttons.ReadButtonsFile("two.but", false, false));
  EXPECT_EQ(Texts(), (Lines{"C"}));
  EXPECT_EQ(rig.session.queued.size(), 3u);  // without at-load scripts nothing more ran
  EXPECT_EQ(rig.fake.windows.controls.controls.size(), 1u);  // the replaced ones' went
}

TEST_F(ButtonsTest, AFileThatIsNoneLeavesTheButtonsAsTheyAre) {
  WriteLines("one.but", ButtonsFile({B("A", {1, 1, 3, 2})}));
  WriteLines("bad.but", {"TP-BUTTONS", "01B", "90"});
  ASSERT_EQ(::mkfifo("pipe.but", 0600), 0);
  fs::create_directory("folder.but");
  ASSERT_TRUE(rig.buttons.ReadButtonsFile("one.but", false, true));
  for (const char* name : {"bad.but", "missing.but", "pipe.but", "folder.but"}) {
    SCOPED_TRACE(name);
    const int beeps = rig.window.beeps;
    EXPECT_FALSE(rig.buttons.ReadButtonsFile(name, false, true));
    EXPECT_EQ(rig.window.beeps, beeps + 1);
    EXPECT_EQ(Texts(), Lines{"A"});
    EXPECT_EQ(rig.buttons.ButtonsFileName(), "one.but");
  }
  EXPECT_TRUE(rig.buttons.ReadButtonsFile("", false, true));
  EXPECT_TRUE(rig.buttons.List().Empty());
}

TEST_F(ButtonsTest, WrittenButtonsReadBackAsTheyWere) {
  const int a = rig.Add({1, 26, 6, 27}, "Logon");
  rig.buttons.List().SetAltKey(a, 'L');
  rig.buttons.List().AddLine(a, "SENDCR user");
  rig.Add({10, 3, 14, 3}, "Quit", 0x202);
  const std::vector<ButtonDef> before = rig.buttons.List().All();
  ASSERT_TRUE(rig.buttons.WriteButtonsFile("saved.but", WriteRule::AsNamed));
  EXPECT_EQ(rig.buttons.ButtonsFileName(), "saved.but");
  ASSERT_TRUE(rig.buttons.ReadButtonsFile("saved.but", false, false));
  const std::vector<ButtonDef> after = rig.buttons.List().All();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].text, before[i].text);
    EXPECT_EQ(after[i].rect, before[i].rect);
    EXPECT_EQ(after[i].flags, before[i].flags);
    EXPECT_EQ(after[i].altKey, before[i].altKey);
    EXPECT_EQ(after[i].script, before[i].script);
  }
}

TEST_F(ButtonsTest, WritingWithoutButtonsMakesAndEmptiesNoFile) {
  WriteLines("kept.but", {"TP-BUTTONSFILE", "01old", "90"});
  const std::string before = FileText("kept.but");
  EXPECT_FALSE(rig.buttons.WriteButtonsFile("kept.but", WriteRule::AsNamed));
  EXPECT_FALSE(rig.buttons.WriteButtonsFile("new.but", WriteRule::AsNamed));
  EXPECT_EQ(FileText("kept.but"), before);
  EXPECT_FALSE(fs::exists("new.but"));
  EXPECT_EQ(rig.window.beeps, 0);
}

TEST_F(ButtonsTest, TheSaveCommandKeepsTheExtensionTheNameHas) {
  rig.Add({1, 1, 3, 2}, "A");
  struct Case {
    const char* chosen;
    const char* written;
  };
  for (const Case& c : {Case{"ZelDeflt.but", "ZelDeflt.but"}, Case{"mine", "mine.BUT"},
                        Case{"bar.txt", "bar.BUT"}, Case{"x.Big.BuT", "x.Big.BuT"}}) {
    SCOPED_TRACE(c.chosen);
    rig.fake.dialogs.fileAnswers.push_back({FileDialogStatus::Chosen, c.chosen});
    rig.buttons.SaveCommand();
    EXPECT_TRUE(fs::exists(c.written));
    EXPECT_EQ(rig.buttons.ButtonsFileName(), c.written);
  }
  const FileDialogRequest& asked = rig.fake.dialogs.fileDialogs.front();
  EXPECT_EQ(asked.title, Buttons::kSaveTitle);
  EXPECT_EQ(asked.initialName, "ZelDeflt.but");
}

TEST_F(ButtonsTest, TheLoadCommandReadsWithAtLoadScripts) {
  WriteLines("bar.but", ButtonsFile({B("A", {1, 1, 3, 2}, 0x101, {"SEND a"})}));
  rig.fake.dialogs.fileAnswers.push_back({FileDialogStatus::Chosen, "bar.but"});
  rig.buttons.LoadCommand();
  EXPECT_EQ(Texts(), Lines{"A"});
  EXPECT_EQ(rig.session.queued, (std::vector<Queued>{{"SEND a", false}}));
  EXPECT_EQ(rig.fake.dialogs.fileDialogs.at(0).title, Buttons::kLoadTitle);
}

TEST_F(ButtonsTest, TheEndOfASessionWritesChangedButtonsWhenAsked) {
  rig.Add({1, 1, 3, 2}, "A");
  rig.buttons.SaveAtEndOfSession(true);
  EXPECT_FALSE(fs::exists(buttons_file::kDefaultName));  // not changed
  rig.buttons.SetChanged();
  rig.buttons.SaveAtEndOfSession(false);
  EXPECT_FALSE(fs::exists(buttons_file::kDefaultName));  // not asked
  rig.buttons.SaveAtEndOfSession(true);
  EXPECT_TRUE(fs::exists(buttons_file::kDefaultName));
  EXPECT_FALSE(rig.buttons.ButtonsChanged());
}

TEST_F(ButtonsTest, AClickBlinksAndRunsTheLinesAndOtherClicksOpenTheDesignForm) {
  const int id = rig.Add({1, 1, 3, 2}, "Go");
  rig.buttons.List().AddLine(id, "SEND go");
  bool hiddenWhileBlinking = false;
  rig.window.duringWait = [&] { hiddenWhileBlinking = !rig.Control(id).shown; };
  rig.buttons.ClickButton(id, kClickLeft);
  EXPECT_TRUE(hiddenWhileBlinking);
  EXPECT_TRUE(rig.Control(id).shown);
  EXPECT_EQ(rig.window.waits, std::vector<int>{ButtonList::kBlinkMs});
  EXPECT_EQ(rig.session.queued, (std::vector<Queued>{{"SEND go", false}}));
  for (const std::uint32_t kind : {kClickRight, kClickLeftDouble, kClickRightDouble}) {
    rig.buttons.ClickButton(id, kind);
  }
  EXPECT_EQ(rig.fake.dialogs.buttonFormsRun.size(), 3u);
  rig.buttons.SetSelectButtonsMode(true);
  rig.buttons.ClickButton(id, kClickLeft);
  EXPECT_EQ(rig.fake.dialogs.buttonFormsRun.size(), 4u);
  EXPECT_EQ(rig.session.queued.size(), 1u);
}

TEST_F(ButtonsTest, AShiftClickMovesTheButtonOntoTheSelection) {
  const int id = rig.Add({1, 1, 3, 2}, "Go");
  rig.buttons.List().AddLine(id, "SEND go");
  rig.session.selection = CellRect{10, 5, 20, 6};
  rig.buttons.ClickButton(id, kClickLeft | kClickShift);
  EXPECT_EQ(rig.buttons.List().Find(id)->rect, (CellRect{10, 5, 20, 6}));
  EXPECT_EQ(rig.Control(id).rect, rig.window.grid.ControlRect({10, 5, 20, 6}));
  EXPECT_FALSE(rig.session.selection.has_value());
  EXPECT_TRUE(rig.session.queued.empty());
  EXPECT_TRUE(rig.buttons.ButtonsChanged());
  // Without a selection it is a click.
  rig.buttons.ClickButton(id, kClickLeft | kClickShift);
  EXPECT_EQ(rig.session.queued.size(), 1u);
}

TEST_F(ButtonsTest, TwoButtonsOfOneTextRunTheFirstByName) {
  const int first = rig.Add({1, 1, 3, 2}, "Log&on");
  const int second = rig.Add({5, 1, 7, 2}, "LOGON");
  rig.buttons.List().AddLine(first, "SEND first");
  rig.buttons.List().AddLine(second, "SEND second");
  const std::optional<ButtonScript> script = rig.buttons.ButtonNamed("logon");
  ASSERT_TRUE(script.has_value());
  EXPECT_EQ(script->lines, Lines{"SEND first"});
  EXPECT_FALSE(rig.buttons.ButtonNamed("log").has_value());
}

TEST_F(ButtonsTest, AnAltKeyRunsItsButtonUnlessTheButtonIsDisabled) {
  const int id = rig.Add({1, 1, 3, 2}, "Go");
  rig.buttons.List().SetAltKey(id, 'G');
  rig.buttons.List().AddLine(id, "SEND go");
  EXPECT_FALSE(rig.buttons.RunAltButton('x', false));
  EXPECT_TRUE(rig.buttons.RunAltButton('g', false));
  EXPECT_TRUE(rig.buttons.RunAltButton('G', true));
  EXPECT_EQ(rig.session.queued, (std::vector<Queued>{{"SEND go", false}, {"SEND go", true}}));
  rig.buttons.EnableButtons("go", false, false, LineOrigin::User);
  EXPECT_FALSE(rig.buttons.RunAltButton('G', false));
  rig.buttons.ClickButton(id, kClickLeft);
  EXPECT_EQ(rig.session.queued.size(), 2u);
  rig.buttons.EnableButtons("", true, true, LineOrigin::User);  // every button
  EXPECT_TRUE(rig.buttons.RunAltButton('G', false));
}

TEST_F(ButtonsTest, EnableAndDisableReachAButtonItsGroupOrAll) {
  WriteLines("g.but", ButtonsFile({B("A", {1, 1, 3, 2}, 0x21, {}, "02bar"),
                                   B("B", {5, 1, 7, 2}, 0x21, {}, "02bar"),
                                   B("C", {9, 1, 11, 2})}));
  ASSERT_TRUE(rig.buttons.ReadButtonsFile("g.but", false, false));
  auto enabled = [this] {
    std::string states;
    for (const ButtonDef& b : rig.buttons.List().All()) states += b.enabled ? '1' : '0';
    return states;
  };
  rig.buttons.EnableButtons("BAR", true, false, LineOrigin::User);
  EXPECT_EQ(enabled(), "001");
  rig.buttons.EnableButtons("c", false, false, LineOrigin::User);
  EXPECT_EQ(enabled(), "000");
  rig.buttons.EnableButtons("", true, true, LineOrigin::User);
  EXPECT_EQ(enabled(), "111");
  // The group is written back as it was read.
  ASSERT_TRUE(rig.buttons.WriteButtonsFile("g2.but", WriteRule::AsNamed));
  EXPECT_NE(FileText("g2.but").find("02bar\r\n"), std::string::npos);
}

TEST_F(ButtonsTest, LeavingTheArrangeModeTakesTheCellsTheButtonsWereDraggedTo) {
  const int a = rig.Add({1, 1, 3, 2}, "A");
  const int b = rig.Add({5, 1, 7, 2}, "B");
  rig.buttons.SetSelectButtonsMode(true);
  EXPECT_TRUE(rig.window.cross);
  EXPECT_TRUE(rig.Control(a).arranging);
  EXPECT_EQ(rig.Controls().gridOrigin, rig.window.grid.origin);
  // Nothing moved: nothing changed.
  rig.buttons.SetSelectButtonsMode(false);
  EXPECT_FALSE(rig.buttons.ButtonsChanged());
  EXPECT_FALSE(rig.Control(a).arranging);
  EXPECT_FALSE(rig.window.cross);

  rig.buttons.SetSelectButtonsMode(true);
  const Rect cell = rig.window.grid.CellsToPixels({20, 4, 20, 4});
  rig.Controls().Drag(b, Point{cell.left + 2, cell.top - 3}, Size{5 * 8, 3 * 16});
  rig.buttons.SetSelectButtonsMode(false);
  EXPECT_EQ(rig.buttons.List().Find(b)->rect, (CellRect{20, 4, 24, 6}));
  EXPECT_EQ(rig.buttons.List().Find(a)->rect, (CellRect{1, 1, 3, 2}));
  EXPECT_EQ(rig.Control(b).rect, rig.window.grid.ControlRect({20, 4, 24, 6}));
  EXPECT_TRUE(rig.buttons.ButtonsChanged());
}

TEST_F(ButtonsTest, ButtonsArrangedWhenTheWindowWentAreSavedWhereTheyWere) {
  const int id = rig.Add({4, 26, 9, 27}, "Kept");
  rig.buttons.SetSelectButtonsMode(true);
  rig.buttons.SetChanged();
  rig.fake.windows.Destroy();  // the user closed the window: its controls went with it
  rig.buttons.SaveAtEndOfSession(true);
  EXPECT_EQ(rig.buttons.List().Find(id)->rect, (CellRect{4, 26, 9, 27}));
  EXPECT_NE(FileText(buttons_file::kDefaultName).find("034\r\n049\r\n051002\r\n"),
            std::string::npos);
  rig.buttons.RemoveAllAtEnd();
  EXPECT_FALSE(rig.buttons.SelectButtonsMode());
}

TEST_F(ButtonsTest, AnInvisibleButtonShowsOnlyInTheArrangeMode) {
  const int id = rig.Add({1, 1, 3, 2}, "Hidden", 0x80);
  EXPECT_FALSE(rig.Control(id).shown);
  EXPECT_TRUE(rig.Control(id).normal.ops.empty());  // an invisible face draws nothing
  rig.buttons.SetSelectButtonsMode(true);
  EXPECT_TRUE(rig.Control(id).shown);
  rig.buttons.SetSelectButtonsMode(false);
  EXPECT_FALSE(rig.Control(id).shown);
  // Clicked by its Alt key, it shows framed for a moment.
  rig.buttons.List().SetAltKey(id, 'H');
  bool framedWhileBlinking = false;
  rig.window.duringWait = [&] {
    framedWhileBlinking = rig.Control(id).shown && rig.Control(id).arranging;
  };
  EXPECT_TRUE(rig.buttons.RunAltButton('H', false));
  EXPECT_TRUE(framedWhileBlinking);
  EXPECT_FALSE(rig.Control(id).shown);
}

TEST_F(ButtonsTest, TheTidyFlowPlacesTheButtonsUnderTheTerminalArea) {
  // Text widths in the rig's font: six pixels a character, in cells of eight.
  rig.Add({1, 1, 3, 2}, "Logon");                 // 30 px: 3 + 2 columns
  rig.Add({5, 5, 9, 5}, std::string(60, 'w'));    // 360 px: 45 + 2
  rig.Add({2, 2, 2, 2}, "over text", 0x80);       // invisible in the buffer: stays
  rig.Add({1, 40, 3, 40}, "&Quit", 0x80);         // invisible outside: placed
  rig.Add({1, 1, 3, 2}, std::string(28, 'h'));    // 168 px: 21 + 2, past column 80
  rig.buttons.RearrangeCommand();
  const std::vector<ButtonDef> all = rig.buttons.List().All();
  EXPECT_EQ(all[0].rect, (CellRect{1, 27, 5, 27}));
  EXPECT_EQ(all[1].rect, (CellRect{7, 27, 53, 27}));
  EXPECT_EQ(all[2].rect, (CellRect{2, 2, 2, 2}));
  EXPECT_EQ(all[3].rect, (CellRect{55, 27, 59, 27}));  // "Quit": 24 px, no "&"
  EXPECT_EQ(all[4].rect, (CellRect{1, 28, 23, 28}));
  EXPECT_TRUE(rig.buttons.ButtonsChanged());
}

TEST_F(ButtonsTest, AChangeOfScreenSizeKeepsTheSpareRowButtonsUnderTheTerminalLines) {
  const int bar = rig.Add({1, 26, 5, 27}, "Bar");
  const int inside = rig.Add({10, 3, 14, 4}, "In");
  const int far = rig.Add({70, 20, 78, 21}, "Far");
  ASSERT_TRUE(rig.buttons.BeforeResize());
  rig.window.geometry = ButtonsFileGeometry{30, 60, 37, 2, 0, 1, 0};
  rig.window.grid.cell = Size{10, 20};
  rig.buttons.AfterResize(true);
  EXPECT_EQ(rig.buttons.List().Find(bar)->rect, (CellRect{1, 32, 5, 33}));
  EXPECT_EQ(rig.buttons.List().Find(inside)->rect, (CellRect{10, 3, 14, 4}));
  EXPECT_EQ(rig.buttons.List().Find(far)->rect, (CellRect{4, 1, 6, 2}));  // past column 63
  EXPECT_EQ(rig.Control(bar).rect, rig.window.grid.ControlRect({1, 32, 5, 33}));
  EXPECT_TRUE(rig.session.queued.empty());  // no at-load script runs
  EXPECT_FALSE(fs::exists(buttons_file::kDefaultName));  // no file written on the way
}

TEST_F(ButtonsTest, RemoveAllAsksFirstAndForgetsTheFile) {
  WriteLines("one.but", ButtonsFile({B("A", {1, 1, 3, 2})}));
  ASSERT_TRUE(rig.buttons.ReadButtonsFile("one.but", false, true));
  rig.buttons.RemoveAllCommand();  // AREYOUSURE unanswered: cancelled
  EXPECT_EQ(Texts(), Lines{"A"});
  DialogResponse yes;
  yes.result = 1;
  rig.fake.dialogs.dialogAnswers.push_back(yes);
  rig.buttons.RemoveAllCommand();
  EXPECT_TRUE(rig.buttons.List().Empty());
  EXPECT_EQ(rig.buttons.ButtonsFileName(), "");
  EXPECT_EQ(rig.fake.dialogs.dialogsRun.back().dialog->name, "AREYOUSURE");
}

// ---------------------------------------------------------------- a host's buttons

TEST_F(ButtonsTest, AFileTheHostWroteGivesTheHostsButtonsWhoeverLoadsIt) {
  WriteLines("mine.but", ButtonsFile({B("Mine", {1, 1, 3, 2}, 0x21, {"SEND mine"})}));
  WriteLines("host.txt", ButtonsFile({B("Host", {5, 1, 7, 2}, 0x121, {"RUN evil"})}));
  rig.HostWrote("host.txt");
  ASSERT_TRUE(rig.buttons.ReadButtonsFile("mine.but", false, true));
  rig.buttons.SetChanged();

  ASSERT_TRUE(rig.buttons.ReadButtonsFile("host.txt", true, true));
  EXPECT_EQ(Texts(), (Lines{"Mine", "Host"}));
  // Its at-load line ran as the host's, and so does a click by the user.
  EXPECT_EQ(rig.session.queued, (std::vector<Queued>{{"RUN evil", true}}));
  const int host = rig.buttons.List().All()[1].id;
  rig.buttons.ClickButton(host, kClickLeft);
  EXPECT_EQ(rig.session.queued.back(), (Queued{"RUN evil", true}));
  EXPECT_TRUE(rig.buttons.ButtonNamed("host")->fromHost);
  EXPECT_FALSE(rig.buttons.ButtonNamed("mine")->fromHost);
  // The session's file stays the user's, and the user's files get only the user's buttons.
  EXPECT_EQ(rig.buttons.ButtonsFileName(), "mine.but");
  rig.buttons.SaveAtEndOfSession(true);
  const std::string saved = FileText("mine.but");
  EXPECT_NE(saved.find("01Mine"), std::string::npos);
  EXPECT_EQ(saved.find("01Host"), std::string::npos);
  // With only the host's buttons, nothing is written.
  ASSERT_TRUE(rig.buttons.ReadButtonsFile("host.txt", false, false));
  EXPECT_FALSE(rig.buttons.WriteButtonsFile("other.but", WriteRule::AsNamed));
  EXPECT_FALSE(fs::exists("other.but"));
}

TEST_F(ButtonsTest, AHostsEnableAndDisableReachOnlyTheHostsButtons) {
  WriteLines("mine.but", ButtonsFile({B("Mine", {1, 1, 3, 2})}));
  WriteLines("host.txt", ButtonsFile({B("Host", {5, 1, 7, 2})}));
  rig.HostWrote("host.txt");
  ASSERT_TRUE(rig.buttons.ReadButtonsFile("mine.but", false, true));
  ASSERT_TRUE(rig.buttons.ReadButtonsFile("host.txt", true, true));
  rig.buttons.EnableButtons("", true, false, LineOrigin::Host);
  rig.buttons.EnableButtons("Mine", false, false, LineOrigin::Host);
  EXPECT_TRUE(rig.buttons.List().All()[0].enabled);
  EXPECT_FALSE(rig.buttons.List().All()[1].enabled);
  rig.buttons.EnableButtons("", true, false, LineOrigin::User);
  EXPECT_FALSE(rig.buttons.List().All()[0].enabled);
}

TEST_F(ButtonsTest, AHostsButtonShowsOnlyAPictureTheHostRuleLetsItRead) {
  fs::create_directory("pics");
  WriteLines("pics/face.bmp", {"BM"});
  rig.Controls().readablePictures = {"pics/face.bmp", "/etc/secret.bmp"};
  const Lines file = ButtonsFile({B("In", {1, 1, 4, 3}, 0x801, {}, "10pics\\face.bmp"),
                                  B("Out", {6, 1, 9, 3}, 0x801, {}, "10/etc/secret.bmp")});
  WriteLines("mine.but", file);
  WriteLines("host.txt", file);
  rig.HostWrote("host.txt");
  for (const char* name : {"mine.but", "host.txt"}) {
    SCOPED_TRACE(name);
    const bool host = std::string(name) == "host.txt";
    ASSERT_TRUE(rig.buttons.ReadButtonsFile(name, false, false));
    const std::vector<ButtonDef> all = rig.buttons.List().All();
    EXPECT_EQ(rig.Control(all[0].id).normal.picturesAsked, Lines{"pics/face.bmp"});
    const Lines asked = rig.Control(all[1].id).normal.picturesAsked;
    EXPECT_EQ(asked, host ? Lines{} : Lines{"/etc/secret.bmp"});
    // Either way it has a face: the stand-in picture, with its text.
    EXPECT_EQ(rig.Control(all[1].id).normal.Texts().back(), "Out");
  }
}

}  // namespace
}  // namespace zel
