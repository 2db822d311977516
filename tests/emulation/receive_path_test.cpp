#include "emulation/receive_path.h"

#include <gtest/gtest.h>

#include <string>

#include "support/emulation_fixture.h"
#include "support/fake_platform.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using test::EmulationRig;

// ---------------------------------------------------------------- idle waiting

TEST(ReceivePathTest, AnIdleSessionWaitsForMessagesInsteadOfSpinning) {
  EmulationRig rig;
  // 2000 passes at about a hundred per cycle make some 19 or 20 waits; asking for 15 leaves room
  // for the exact number of quick passes to change.
  const std::int64_t start = rig.fake.clock.now;
  for (int i = 0; i < 2000; ++i) rig.receive.ReceiveStep();
  // About a hundred quick passes, then a wait of up to a second for the next message.
  EXPECT_GE(rig.fake.clock.now - start, 15 * ReceivePath::kIdleWaitMs);
}

TEST(ReceivePathTest, AMessageEndsTheIdleWaitAtOnce) {
  EmulationRig rig;
  for (int i = 0; i < 500; ++i) rig.receive.ReceiveStep();
  // The message is due 20 ms ahead on the fake clock, far less than a full idle wait, so a wait
  // that ran to its end would break the upper limit below.
  rig.fake.windows.ScriptAt(rig.fake.clock.now + 20, test::UserMessage(kPortEventMessage, 1, 1));
  const std::int64_t before = rig.fake.clock.now;
  while (rig.window.EventsQueued() == 0 && rig.fake.clock.now - before < 5000) rig.receive.ReceiveStep();
  EXPECT_EQ(rig.window.EventsQueued(), 1);
  EXPECT_LE(rig.fake.clock.now - before, 20);
}

TEST(ReceivePathTest, APolledSerialPortGetsShortWaitsAndNeverTheLongOne) {
  EmulationRig rig;
  // Without a reader thread no message announces new bytes, so the session has to come back and
  // look for itself. The 950 passes after the fiftieth give about 190 waits of 2 ms, some 380 ms
  // in all; one long wait would already break the upper limit.
  rig.line.noReaderThread = true;
  const std::int64_t start = rig.fake.clock.now;
  for (int i = 0; i < 1000; ++i) rig.receive.ReceiveStep();
  const std::int64_t waited = rig.fake.clock.now - start;
  EXPECT_GT(waited, 0);  // 2 ms every fifth pass past the fiftieth
  EXPECT_LT(waited, ReceivePath::kIdleWaitMs);
}

TEST(ReceivePathTest, NoLongWaitWhileAScriptRuns) {
  EmulationRig rig;
  // scriptWaiting stays unset, so the script has work to do on each pass and the clock must not
  // move at all. The sleep cases further down set both flags, and then sleeping is allowed.
  rig.links.scriptRunning = true;
  const std::int64_t start = rig.fake.clock.now;
  for (int i = 0; i < 1000; ++i) rig.receive.ReceiveStep();
  EXPECT_EQ(rig.fake.clock.now, start);
}

// What the session does at the moment it goes to sleep: the first wait of an idle session,
// with the screen text and what was sent to the host just then.
struct FirstSleep {
  // Stays -1 when no wait was seen, which matches none of the expected timeouts.
  int timeoutMs = -1;
  std::int64_t at = 0;
  std::string line1;
  std::size_t flushedUpTo = 0;
};

// Steps the session until its first wait and returns what the wait hook saw. The hook runs before
// the clock moves on, so the recorded time is the moment of falling asleep. After 5000 passes
// without a wait it gives up and returns the default values.
FirstSleep RunUntilFirstSleep(EmulationRig& rig) {
  FirstSleep sleep;
  bool slept = false;
  rig.fake.windows.onWait = [&](int timeoutMs) {
    // One step could wait more than once; later waits must not overwrite the first record.
    if (slept) return;
    slept = true;
    sleep = {timeoutMs, rig.fake.clock.now, rig.Text(1), rig.line.flushedUpTo};
  };
  for (int i = 0; i < 5000 && !slept; ++i) rig.receive.ReceiveStep();
  // The hook holds references to locals of this function, so it has to be removed before they go
  // out of scope.
  rig.fake.windows.onWait = nullptr;
  return sleep;
}

TEST(ReceivePathTest, TextWithoutALineEndIsDrawnBeforeTheSessionSleeps) {
  EmulationRig rig;
  const std::int64_t start = rig.fake.clock.now;
  rig.Send("$ ");  // a shell prompt ends without a line end
  const FirstSleep sleep = RunUntilFirstSleep(rig);
  // The blank of the prompt is missing here because the rig's Text leaves out trailing blanks.
  EXPECT_EQ(sleep.line1, "$");
  EXPECT_EQ(sleep.at, start);  // not after a 50 ms check
}

TEST(ReceivePathTest, WhatWasTypedIsSentBeforeTheSessionSleeps) {
  EmulationRig rig;
  for (int i = 0; i < 1000; ++i) rig.receive.ReceiveStep();  // the session is idle
  rig.line.WriteChar('k');  // a key typed meanwhile, still in the line's send buffer
  const FirstSleep sleep = RunUntilFirstSleep(rig);
  // The count is taken inside the wait hook, so it shows that the byte had left the send buffer
  // before the wait began and not merely after it.
  EXPECT_EQ(sleep.flushedUpTo, 1u);
}

// Sending can itself bring in new events, so the event queue has to be looked at after the flush.
// A check made before it would miss the echo and sleep with an answer already there.
TEST(ReceivePathTest, AnAnswerThatCameWhileSendingIsTakenWithoutSleeping) {
  EmulationRig rig;
  for (int i = 0; i < 1000; ++i) rig.receive.ReceiveStep();
  rig.line.WriteChar('k');
  // Sending lets the window work: the host's echo is queued as a port event meanwhile.
  rig.line.onFlush = [&rig] { rig.window.QueueEvent(PortEvent{kPortEventMessage, 1, 1}); };
  bool slept = false;
  rig.fake.windows.onWait = [&slept](int) { slept = true; };
  for (int i = 0; i < 1000; ++i) rig.receive.ReceiveStep();
  EXPECT_FALSE(slept);
  // The event is still queued because receive steps leave it for the window's own event handling.
  EXPECT_EQ(rig.window.EventsQueued(), 1);
}

// How long an idle session sleeps when it goes to sleep, by what is due without a message.
struct SleepCase {
  // Also serves as the GoogleTest parameter name, so it must be unique within the suite and made
  // of letters and digits.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture; the rig and the current
  // time are handed in, and due times are set relative to that time.
  void (*setUp)(EmulationRig&, std::int64_t now);
  int expectedMs;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SleepCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const SleepCase& c, std::ostream* out) { *out << c.name; }

class IdleSleepTest : public ::testing::TestWithParam<SleepCase> {};

TEST_P(IdleSleepTest, SleepsUntilTheFirstThingDue) {
  EmulationRig rig;
  for (int i = 0; i < 1000; ++i) rig.receive.ReceiveStep();  // idle, caret shown
  // The due time is set after the session has become idle, because the first thousand passes move
  // the clock. The quick passes that follow do not, so the timeout can be compared exactly.
  GetParam().setUp(rig, rig.fake.clock.now);
  const FirstSleep sleep = RunUntilFirstSleep(rig);
  EXPECT_EQ(sleep.timeoutMs, GetParam().expectedMs);
}

// The expected times differ by one because the limits are tested differently. A script time or
// line service is due when the clock reaches it, so 50 and 400 stay as they are. The caret and the
// print job act only once the clock is past their time, so 150 becomes 151 and 300 becomes 301;
// waking at 300 would find nothing to do yet.
INSTANTIATE_TEST_SUITE_P(
    ReceivePathTest, IdleSleepTest,
    ::testing::Values(
        SleepCase{"NothingDue", [](EmulationRig&, std::int64_t) {}, ReceivePath::kIdleWaitMs},
        SleepCase{"AScriptWaitingForAString",
                  [](EmulationRig& rig, std::int64_t) {
                    rig.links.scriptRunning = true;
                    rig.links.scriptWaiting = true;
                  },
                  ReceivePath::kIdleWaitMs},
        SleepCase{"AScriptWaitingForATime",
                  [](EmulationRig& rig, std::int64_t now) {
                    rig.links.scriptRunning = true;
                    rig.links.scriptWaiting = true;
                    rig.links.scriptWaitUntil = now + 50;
                  },
                  50},
        SleepCase{"TheCaretDue",
                  [](EmulationRig& rig, std::int64_t now) {
                    rig.em.caretShowTick = now + 150;
                  },
                  151},
        SleepCase{"AReconnectionOrStalledOutputForTheLineService",
                  [](EmulationRig& rig, std::int64_t now) { rig.line.serviceDueAt = now + 400; },
                  400},
        SleepCase{"APrintJobToClose",
                  [](EmulationRig& rig, std::int64_t now) {
                    rig.links.printerOpen = true;
                    rig.links.printIdleDeadline = now + 300;
                  },
                  301}),
    [](const ::testing::TestParamInfo<SleepCase>& param) { return param.param.name; });

TEST(ReceivePathTest, ALineServiceDueNowIsNotSleptPast) {
  EmulationRig rig;
  for (int i = 0; i < 1000; ++i) rig.receive.ReceiveStep();
  // A due time equal to the clock already counts as due, so there is no time left to sleep.
  rig.line.serviceDueAt = rig.fake.clock.now;
  bool slept = false;
  rig.fake.windows.onWait = [&slept](int) { slept = true; };
  for (int i = 0; i < 1000; ++i) rig.receive.ReceiveStep();
  EXPECT_FALSE(slept);
}

TEST(ReceivePathTest, AScriptWaitingForATimeIsSteppedEveryTimeItIsDueAndSleepsBetween) {
  EmulationRig rig;
  rig.links.scriptRunning = true;
  rig.links.scriptWaiting = true;
  int steps = 0;
  const std::int64_t start = rig.fake.clock.now;
  // Some hundred quick passes after each wake-up, not a spin through ten seconds.
  while (rig.fake.clock.now - start < 10'000 && steps < 200 * 500) {
    // Rounds up to the next multiple of 50 and is always in the future: 120 gives 150, and 150
    // gives 200. Ten seconds hold 200 such times, so the loop limit allows 500 passes for each; a
    // session that spun instead of sleeping would use them up before the clock got there.
    rig.links.scriptWaitUntil = (rig.fake.clock.now / 50 + 1) * 50;  // a 50 ms time check
    rig.receive.ReceiveStep();
    ++steps;
  }
  EXPECT_GE(rig.fake.clock.now - start, 10'000);
}

// ---------------------------------------------------------------- reading bytes

TEST(ReceivePathTest, NulBytesNeverReachTheParserAndAreCounted) {
  EmulationRig rig(tt::kTty);
  rig.line.offerRuns = false;  // one byte a step
  // The length is given because a string built from the bare literal would end at the first NUL.
  // Of the four bytes the first step takes "a" and leaves 3; the second skips both NULs and goes
  // on to "b" in the same step, which leaves 0.
  rig.line.Push(std::string("a\0\0b", 4));
  rig.receive.ReceiveStep();
  EXPECT_EQ(rig.receive.receivedPending, 3);
  rig.receive.ReceiveStep();  // both NUL bytes and "b"
  EXPECT_EQ(rig.receive.receivedPending, 0);
  rig.Settle();
  EXPECT_EQ(rig.Text(1), "ab");
}

TEST(ReceivePathTest, TheReceiveTableTranslatesAndItsBlankEntriesLeaveBytesAsReceived) {
  EmulationRig rig;
  ReceiveTable table;
  table.bytes['['] = 0xC4;
  // 0x20 marks a blank entry: 'a' must come out as 'a' and not as a space.
  table.bytes['a'] = 0x20;
  rig.receive.SetReceiveTable(&table);
  rig.Feed("[a]");
  // The literal is split because the compiler would otherwise read the "a" as one more hex digit
  // of the escape. The same split appears in other strings of these tests.
  EXPECT_EQ(rig.Text(1), "\xC4" "a]");
  EXPECT_EQ(rig.em.rawByte, ']');
}

TEST(ReceivePathTest, ParsersTestControlBytesOnTheRawByte) {
  EmulationRig rig;
  ReceiveTable table;
  table.bytes['|'] = 0x01;  // shown as a control byte, written as a character
  rig.receive.SetReceiveTable(&table);
  rig.Feed("ab|c");
  // The raw byte is '|', so the parser treats it as text although the table turns it into 0x01. It
  // takes column 3, and 'c' follows in column 4.
  EXPECT_EQ(rig.screen.GetCellChar(3, 1), 0x01);
  EXPECT_EQ(rig.screen.GetCellChar(4, 1), 'c');
}

TEST(ReceivePathTest, AReadErrorIsReportedAndTheByteIsReadAgainNextStep) {
  EmulationRig rig(tt::kTty);
  rig.line.Push("x");
  // The failure concerns the read and not the byte: "x" has to stay on the line, or the screen
  // would be empty at the end.
  rig.line.failNextRead = 7;
  rig.receive.ReceiveStep();
  ASSERT_EQ(rig.line.errors.size(), 1u);
  EXPECT_EQ(rig.line.errors[0].first, " Error input q (RdChA1)");
  EXPECT_EQ(rig.line.errors[0].second, 7);
  // Adds no bytes of its own; it makes the rig take what was pushed before.
  rig.Send("");
  rig.Settle();
  EXPECT_EQ(rig.Text(1), "x");
}

TEST(ReceivePathTest, BytesOfTypesWithoutAParserAreDropped) {
  for (const int type : {tt::kNone, tt::kNoTerminal, 42}) {
    SCOPED_TRACE(type);
    EmulationRig rig(type);
    rig.Feed("abc\r\n");
    EXPECT_EQ(rig.Text(1), "");
    EXPECT_EQ(rig.line.Unread(), 0u);
  }
}

TEST(ReceivePathTest, EachByteSetsHostActivityAndRaisesTheMatchCheckUpToItsLimit) {
  EmulationRig rig;
  // Two below the limit: four more bytes would carry the counter past 10000 if it were not capped.
  rig.receive.matchCheckDue = 9998;
  rig.Send("abcd");
  EXPECT_TRUE(rig.line.hostActivity);
  EXPECT_EQ(rig.receive.matchCheckDue, 10000);
}

// ---------------------------------------------------------------- runs of bytes

// A step takes what the line offers as one run; the outcome must be the one of taking the
// same bytes one a step.
TEST(ReceivePathTest, RunsOfBytesGiveWhatSingleBytesGive) {
  struct Case {
    const char* name;
    int type;
    int columns, lines;
    std::string bytes;
  };
  std::string longText;
  // Runs through the 94 printable characters from '!' to '~' again and again. 700 of them fill
  // eight lines of 80 columns and 60 columns of a ninth, so wrapping takes part as well.
  for (int i = 0; i < 700; ++i) longText += static_cast<char>('!' + i % 94);
  const Case cases[] = {
      {"VT100 text wrapping past the margin", tt::kVt100, 80, 24, longText + "\r\n" + longText},
      {"VT52 text stopping at the last column", tt::kVt52, 80, 24, longText + "\x1bY&*xyz"},
      {"TTY text on a narrow screen", tt::kTty, 40, 3, longText + "\r\nab\bc\a\x7f"},
      {"NUL bytes inside text and sequences", tt::kVt100, 80, 24,
       std::string("ab\0c\x1b[\0" "5;7H\0xy\0", 13) + longText},
      {"addressed lines with renditions", tt::kVt100Colour, 80, 24,
       "\x1b[3;4H\x1b[1mbold\x1b[0m plain \x1b[7;31mrev\x1b[0m\x1b[K\x1b[24;1H" + longText +
           "\x1b[2J\x1b[1;1Htop"},
      {"an action marker stops the run", tt::kVt100, 80, 24,
       "before\x1b%after" + longText.substr(0, 50)},
      {"CSI ?2l switches to the VT52 mid-run and ESC < back", tt::kVt100, 80, 24,
       "ab\x1b[?2lcd\x1bY%%ef\x1b<gh\x1b[2;2Hij" + longText},
      {"pending wrap, autowrap off and on", tt::kVt100, 80, 24,
       longText.substr(0, 80) + "\x1b[?7l" + longText.substr(0, 90) + "\x1b[?7h\r\n" + longText},
      {"insert mode, ICH, DCH and ECH", tt::kVt100Colour, 80, 24,
       "\x1b[42mabcdef\x1b[1;3H\x1b[4hXY\x1b[4l\x1b[2@\x1b[3P\x1b[5X" + longText},
      {"controls inside sequences", tt::kVt100, 80, 24,
       "\x1b[2;10H\x1b[2\bC\x1b[\r3Bx\x1b\n" "D\x1b(\x0b" "0qq\x1b(B" + longText},
      {"margins and origin mode", tt::kVt100, 80, 24,
       "\x1b[5;10r\x1b[?6h\x1b[99;1Habc" + std::string(12, '\n') + "\x1bM\x1b[L\x1b[2M\x1b[6n" + longText},
      {"long parameter lists", tt::kVt100, 80, 24,
       "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20m" + std::string(40, '9') + "H" + longText},
      {"double-size lines and the alignment pattern", tt::kVt100, 80, 24,
       "\x1b#6" + longText.substr(0, 50) + "\x1b#3\x1b#4\x1b#5\x1b#8\x1b#6xy" + longText},
      {"the UK set and the G2 designation", tt::kVt100, 80, 24, "\x1b(A#\x1b*0##\x1b(B#" + longText},
      {"resets", tt::kVt100, 80, 24, "\x1b[4h\x1b[?6h\x1b[!pab\x1b" "cde\x1b[?3h\x1b" "c" + longText},
      {"132 columns mid-run", tt::kVt100, 80, 24, "ab\x1b[?3h" + longText},
      {"answers to the host", tt::kVt100, 80, 24, "x\x1b[6n\x1b[c\x1bZ" + longText},
      {"scrolling region and line feeds", tt::kVt100, 80, 24,
       "\x1b[5;10r" + std::string(30, '\n') + longText + "\x1bM\x1b" "D\x1b" "E"},
      {"tabs and graphics", tt::kVt100, 80, 24, "\x1b(0lqqk\tx\x0e\x1b)0ab\x0f" "cd" + longText},
      // Text that a control byte follows is written at once; these must still wait.
      {"text before DEL, NUL and a text-shown byte", tt::kVt100, 80, 24,
       std::string("abc\x7f" "def\0\x1b[1mghi~\x1b[0mjk\x1b", 24) + std::string("[2;3Hlm\x1bno\0", 11)},
      {"text up to and past the last column before a control", tt::kVt100, 80, 24,
       "\x1b[1;75Habcdef\x1b[K\x1b[2;75Habcdefg\x1b[K\x1b[3;80Hz\r\n" + longText.substr(0, 81) +
           "\x1b[m"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReceiveTable table;
    // '~' is the last character of each 94-character round in the long text, so translated bytes
    // turn up in the middle of runs and not just at their ends.
    table.bytes['~'] = 0xC4;
    // The outcome has to be the same whether or not drawing is already held when the first byte is
    // taken, so each case is compared both ways.
    for (const bool heldFromTheStart : {true, false}) {
      const auto [runs, single] = test::RunAndSingleByteStates(c.type, c.columns, c.lines,
                                                               c.bytes, table, heldFromTheStart);
      EXPECT_EQ(runs, single);
    }
  }
}

// ---------------------------------------------------------------- drawing held

TEST(ReceivePathTest, DrawingIsHeldWhileManyBytesWaitAndResumedWithOneRepaint) {
  EmulationRig rig;
  // Far more bytes than the rig's default threshold, so the first step already holds drawing. Once
  // the rest is taken, a step that finds nothing waiting lets it go again.
  rig.line.Push(std::string(1000, 'a'));
  rig.receive.ReceiveStep();
  EXPECT_TRUE(rig.screen.UpdatesAreHeld());
  rig.Send("");
  rig.receive.ReceiveStep();
  EXPECT_FALSE(rig.screen.UpdatesAreHeld());
}

TEST(ReceivePathTest, HoldingThresholds) {
  struct Case {
    const char* name;
    int inq, lf;
    int pending;    // bytes waiting
    int lineFeeds;  // line feeds among them
    int cursorLine;
    bool held;
  };
  // Two separate rules hold drawing. The byte rule needs more than its threshold, so 401 holds and
  // 400 does not. The line feed rule is met at its threshold, so 10 holds and 9 does not, and it
  // applies only with the cursor on the last line. A threshold of 0 switches its rule off.
  const Case cases[] = {
      {"more bytes than InqThreshold", 400, 10, 401, 0, 1, true},
      {"exactly InqThreshold", 400, 10, 400, 0, 1, false},
      {"InqThreshold 0 never", 0, 0, 1000, 0, 24, false},
      {"line feeds on the last line", 400, 10, 300, 10, 24, true},
      {"too few line feeds", 400, 10, 300, 9, 24, false},
      {"line feeds above the last line", 400, 10, 300, 30, 23, false},
      {"LfThreshold 0 never", 400, 0, 300, 30, 24, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmulationRig rig;
    rig.line.offerRuns = false;  // the decision at the first byte
    rig.receive.inqThreshold = c.inq;
    rig.receive.lfThreshold = c.lf;
    rig.screen.GotoXY(1, c.cursorLine);
    std::string bytes(static_cast<std::size_t>(c.pending), 'x');
    // Puts line feeds at 5, 14, 23 and so on. The thirtieth lands at 266, inside the 300 bytes,
    // and the first byte stays an 'x', so the cursor has not moved when the decision is made.
    for (int i = 0; i < c.lineFeeds; ++i) bytes[static_cast<std::size_t>(i * 9 + 5)] = '\n';
    rig.line.Push(bytes);
    rig.receive.ReceiveStep();
    EXPECT_EQ(rig.screen.UpdatesAreHeld(), c.held);
  }
}

TEST(ReceivePathTest, LineFeedsAreCountedOnlyWithinTheNext400Bytes) {
  EmulationRig rig;
  rig.line.offerRuns = false;
  // With the byte rule off, only line feeds could hold drawing. They sit at positions 400 to 419,
  // just beyond the part that is counted.
  rig.receive.inqThreshold = 0;
  rig.screen.GotoXY(1, 24);
  rig.line.Push(std::string(400, 'x') + std::string(20, '\n'));
  rig.receive.ReceiveStep();
  EXPECT_FALSE(rig.screen.UpdatesAreHeld());
}

// ---------------------------------------------------------------- the 50 ms check

TEST(ReceivePathTest, TextWithoutALineEndIsDrawnAtTheNext50msCheckNotEarlier) {
  EmulationRig rig(tt::kVt100);
  rig.Send("abc");
  rig.receive.ReceiveStep();
  EXPECT_EQ(rig.Text(1), "");
  // Exactly the interval is not enough; the check runs once more time than that has passed, hence
  // the extra millisecond below.
  rig.fake.clock.now += ReceivePath::kCheckIntervalMs;
  rig.receive.ReceiveStep();
  EXPECT_EQ(rig.Text(1), "");
  rig.fake.clock.now += 1;
  rig.receive.ReceiveStep();
  EXPECT_EQ(rig.Text(1), "abc");
  EXPECT_EQ(rig.em.LineLog(), "abc");  // the line is not finished yet
  EXPECT_TRUE(rig.links.scrollBack.empty());
}

TEST(ReceivePathTest, ALoneByteAfterAnIdlePauseIsDrawnAtOnce) {
  EmulationRig rig;
  for (int i = 0; i < 120; ++i) rig.receive.ReceiveStep();
  // Here the pause comes before the byte, so the check is already due and "k" appears without the
  // clock moving again. Otherwise a single echoed key would lag behind.
  rig.fake.clock.now += 100;
  rig.Send("k");
  rig.receive.ReceiveStep();
  EXPECT_EQ(rig.Text(1), "k");
}

TEST(ReceivePathTest, NoIdleCheckWhileASequenceIsIncomplete) {
  EmulationRig rig;
  rig.links.onPatterns[1] = "AB";
  rig.links.onActions[1] = "%X";
  // The count has to agree with the patterns that are set. It does not say which slots are used;
  // another test sets slot 2 alone with a count of 1.
  rig.links.onStringCount = 1;
  // "ab" would already match, but the unfinished escape sequence puts off the check, even after
  // 100 ms. The "m" completes the sequence and the action then runs once.
  rig.Send("ab\x1b[1");
  rig.Settle();
  rig.fake.clock.now += 100;
  rig.receive.ReceiveStep();
  EXPECT_TRUE(rig.links.actionLines.empty());
  rig.Feed("m");
  EXPECT_EQ(rig.links.actionLines.size(), 1u);
}

// ---------------------------------------------------------------- line consumers

TEST(ReceivePathTest, FinishedLinesGoToLogScrollBackAndCapture) {
  EmulationRig rig;
  // The last line end closes an empty line, which none of the consumers receives and which does
  // not replace "world" as the last logged line.
  rig.Feed("hello\r\nworld\r\n\r\n");
  const std::vector<std::string> expected = {"hello", "world"};
  EXPECT_EQ(rig.links.scrollBack, expected);
  EXPECT_EQ(rig.links.logged, expected);
  EXPECT_EQ(rig.links.captured, expected);
  EXPECT_EQ(rig.em.LastLogLine(), "world");
}

TEST(ReceivePathTest, ALongLineReachesTheScrollBackInPiecesOfAtMostOneLine) {
  EmulationRig rig;
  std::string text;
  for (int i = 0; i < 100; ++i) text += static_cast<char>('a' + i % 26);
  // At 80 columns the 100 characters make one piece of 80 and one of 20, split where the screen
  // wraps.
  rig.Feed(text + "\r\n");
  ASSERT_EQ(rig.links.scrollBack.size(), 2u);
  EXPECT_EQ(rig.links.scrollBack[0], text.substr(0, 80));
  EXPECT_EQ(rig.links.scrollBack[1], text.substr(80));
  EXPECT_EQ(rig.Text(1), text.substr(0, 80));
  EXPECT_EQ(rig.Text(2), text.substr(80));
}

TEST(ReceivePathTest, TextIsLoggedOnceWhenTheIdleCheckSplitsALine) {
  EmulationRig rig;
  // Feed lets the idle check draw "abc" before the rest arrives. Drawing must not finish the line,
  // or the scroll back would hold "abc" and "def" as two entries.
  rig.Feed("abc");
  rig.Feed("def\r\n");
  ASSERT_EQ(rig.links.scrollBack.size(), 1u);
  EXPECT_EQ(rig.links.scrollBack[0], "abcdef");
}

// ---------------------------------------------------------------- caret

TEST(ReceivePathTest, TheCaretIsShownWhenTheHost200msQuiet) {
  EmulationRig rig;
  rig.Send("\r\nxy\r\n");  // written at the control bytes
  // Shows are counted from here, since the rig may already have shown the caret while the text was
  // being taken.
  const int shows = rig.links.caretShows;
  rig.receive.ReceiveStep();
  EXPECT_EQ(rig.links.caretShows, shows);
  rig.fake.clock.now += Emulation::kCaretDelayMs + 1;
  rig.receive.ReceiveStep();
  EXPECT_EQ(rig.links.caretShows, shows + 1);
  // A second quiet step must not show it again; new output has to come first.
  rig.receive.ReceiveStep();
  EXPECT_EQ(rig.links.caretShows, shows + 1);
}

// ---------------------------------------------------------------- script checks

TEST(ReceivePathTest, AnOnStringFoundOnTheScreenRunsItsActionOnce) {
  EmulationRig rig;
  rig.links.onPatterns[2] = "LOGIN";
  rig.links.onActions[2] = "%SEND user";
  rig.links.onStringCount = 1;
  rig.Feed("Please login:");
  ASSERT_EQ(rig.links.actionLines.size(), 1u);
  EXPECT_EQ(rig.links.actionLines[0], "%SEND user");
  // A match uses up the entry: pattern and count are cleared, so the second "login" on the screen
  // finds nothing to run.
  EXPECT_EQ(rig.links.onStringCount, 0);
  EXPECT_EQ(rig.links.onPatterns[2], "");
  EXPECT_TRUE(rig.links.Saw("RefreshStatusLine"));
  rig.Feed("\r\nlogin again");
  EXPECT_EQ(rig.links.actionLines.size(), 1u);
}

TEST(ReceivePathTest, AWaitStringEndsTheWaitWhenTheScreenShowsIt) {
  EmulationRig rig;
  rig.links.waitStrings[1] = "NOTHERE";
  // Slot 2 is left empty between the two, and slot 3 is still tested. An empty slot 1, however,
  // stops the whole test, as the next test shows.
  rig.links.waitStrings[3] = "PASSWORD";
  rig.links.stringWaiting = true;
  rig.Feed("Password: ");
  EXPECT_FALSE(rig.links.stringWaiting);
  // The match ends the wait for all strings, so the one that was not found is cleared too.
  EXPECT_EQ(rig.links.waitStrings[1], "");
  EXPECT_EQ(rig.receive.matchCheckDue, 0);
}

TEST(ReceivePathTest, WaitStringsAreNotTestedWhenTheFirstIsEmpty) {
  EmulationRig rig;
  rig.links.waitStrings[2] = "READY";
  rig.links.stringWaiting = true;
  rig.Feed("READY");
  EXPECT_TRUE(rig.links.stringWaiting);
}

// A step's line goes on whole (the action line's own bound applies): a long SEND keeps its end.
TEST(ReceivePathTest, IdleStepsRunTheScriptStepWhole) {
  EmulationRig rig;
  rig.links.immediateQueue = {std::string(250, 'x'), "second"};
  rig.receive.ReceiveStep();
  rig.receive.ReceiveStep();
  ASSERT_EQ(rig.links.actionLines.size(), 2u);
  EXPECT_EQ(rig.links.actionLines[0], std::string(250, 'x'));
  EXPECT_EQ(rig.links.actionLines[1], "second");
}

TEST(ReceivePathTest, TheLineInputEchoesWhatArrives) {
  struct Case {
    // 0 echoes the byte itself, a blank echoes nothing, and another character is sent in place of
    // each text byte. Control bytes are not masked: with '*', "a" and 0x01 come back as "*" and
    // 0x01.
    std::uint8_t echo;
    std::string_view in;
    std::string_view sent;
  };
  const Case cases[] = {
      {'*', "ab", "**"}, {0, "ab", "ab"}, {' ', "ab", ""}, {'*', "a\x01", "*\x01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in));
    EmulationRig rig(tt::kTty);
    rig.lineInput.active = true;
    rig.lineInput.max = 255;
    rig.lineInput.echo = c.echo;
    rig.Send(c.in);
    EXPECT_EQ(rig.line.sent, c.sent);
  }
}

// The window closes while a byte's answer waits for a host slow to read: no byte after it
// (and not that byte, when the answer came first) reaches the parser.
TEST(ReceivePathTest, NoByteActsAfterAWaitInWhichTheWindowClosed) {
  struct Case {
    const char* name;
    int type;
    bool lineInput;
    std::string_view in;
    std::string_view sent;  // what went out before the close
  };
  const Case cases[] = {
      // The echo of the line input goes first; the byte whose echo waited is not parsed.
      {"LineInputEcho", tt::kTty, true, "abcdef", "ab"},
      // A VT100 answer inside a run of text and sequences.
      {"Vt100AnswerInARun", tt::kVt100, false, "\x1b[5n\x1b[5nxyz\x1b[5n", "\x1b[0n\x1b[0n"},
      // The VIP's answer inside a run.
      {"VipAnswerInARun", tt::kVip7800, false, "\x05\x05xyz\x05", "\x1b[y7800    C\x1b[y7800    C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EmulationRig rig(c.type);
    rig.lineInput.active = c.lineInput;
    rig.lineInput.max = 255;
    rig.lineInput.echo = 0;
    Message close;
    close.kind = MessageKind::Close;
    rig.fake.windows.ScriptAt(rig.fake.clock.now + c.sent.size() * 10 - 5, close);
    rig.line.onWrite = [&rig] { rig.window.PumpWait(10); };
    rig.Send(c.in);
    EXPECT_TRUE(rig.window.SessionEnding());
    EXPECT_EQ(rig.line.sent, c.sent);
    rig.em.FlushAll();
    EXPECT_EQ(rig.Text(1).find_first_of("bxyz"), std::string::npos) << rig.Text(1);
  }
}

// ---------------------------------------------------------------- action marker

// A command after ESC % arrives in pieces, as a serial line or a slow network delivers it;
// each piece is followed by the idle steps of a quiet line, and some by a pause.
struct MarkedActionCase {
  const char* name;
  int type;
  std::vector<std::string> pieces;
  int pauseMs;  // between the pieces
  // Handed to Send with each piece, and expected to come back unchanged with each command that is
  // run.
  bool fromLine;
  std::vector<std::string> run;      // commands handed over, in order
  std::vector<std::string> dropped;  // commands that never ended
  std::string screen;                // line 1 afterwards
};
void PrintTo(const MarkedActionCase& c, std::ostream* out) { *out << c.name; }

class MarkedActionTest : public ::testing::TestWithParam<MarkedActionCase> {};

TEST_P(MarkedActionTest, TheCommandIsCollectedUpToItsEndAndHandedOverWhole) {
  const MarkedActionCase& c = GetParam();
  EmulationRig rig(c.type);
  for (const std::string& piece : c.pieces) {
    rig.Send(piece, c.fromLine);
    // These steps give the idle work a chance to end or drop the command too early, before the
    // next piece arrives.
    for (int i = 0; i < 20; ++i) rig.receive.ReceiveStep();
    rig.fake.clock.now += c.pauseMs;
  }
  rig.Settle();
  std::vector<std::string> run, dropped;
  for (const auto& [text, fromHost] : rig.links.markedActions) {
    EXPECT_EQ(fromHost, c.fromLine) << text;
    run.push_back(text);
  }
  for (const auto& [text, fromHost] : rig.links.droppedActions) dropped.push_back(text);
  EXPECT_EQ(run, c.run);
  EXPECT_EQ(dropped, c.dropped);
  EXPECT_EQ(rig.Text(1), c.screen);
  EXPECT_FALSE(rig.em.actionPending);
}

// The pauses last up to 3000 ms, and a piece that follows one still joins its command, as "A kee"
// and "p" give "A keep". In the last case the empty piece adds another pause with idle steps, so
// the command is given up before "ok" arrives and "ok" is drawn as text. A command that reaches
// 255 bytes is handed over at once, and the bytes after it are text again.
INSTANTIATE_TEST_SUITE_P(
    ReceivePathTest, MarkedActionTest,
    ::testing::Values(
        MarkedActionCase{"Whole", tt::kVt100, {"a\x1b%A keep.fil\x01" "b"}, 0, true,
                         {"A keep.fil"}, {}, "ab"},
        MarkedActionCase{"SplitAcrossReads", tt::kVt100, {"a\x1b%A ke", "ep.fil\x01" "b"}, 100,
                         true, {"A keep.fil"}, {}, "ab"},
        MarkedActionCase{"SplitAfterTheMarker", tt::kVt52, {"\x1b%", "WS 5", "\x01"}, 1000,
                         true, {"WS 5"}, {}, ""},
        MarkedActionCase{"ByteByByte", tt::kVt52, {"\x1b%", "Q", "D", "\x01", "z"}, 10, true,
                         {"QD"}, {}, "z"},
        // The program's own text is whole when it is injected: its end ends the command.
        MarkedActionCase{"TheProgramsOwnTextEndsTheCommand", tt::kVt100, {"\x1b%A x"}, 0,
                         false, {"A x"}, {}, ""},
        MarkedActionCase{"TwoInOneRead", tt::kVt100, {"\x1b%A 1\x01\x1b%A 2\x01ok"}, 0, true,
                         {"A 1", "A 2"}, {}, "ok"},
        MarkedActionCase{"CutAt255Bytes", tt::kVt100, {"\x1b%" + std::string(255, 'x') + "yz"},
                         0, true, {std::string(255, 'x')}, {}, "yz"},
        MarkedActionCase{"NeverEnded", tt::kVt100, {"\x1b%A kee", "p"}, 3000, true, {},
                         {"A keep"}, ""},
        MarkedActionCase{"TextAfterADroppedCommandIsText", tt::kVt100, {"\x1b%A", "", "ok"},
                         3000, true, {}, {"A"}, "ok"}),
    [](const ::testing::TestParamInfo<MarkedActionCase>& param) { return param.param.name; });

// ---------------------------------------------------------------- printer time-out

TEST(ReceivePathTest, IdleWorkClosesThePrintJobAfterItsTimeOut) {
  EmulationRig rig;
  rig.links.printerOpen = true;
  rig.links.printIdleDeadline = rig.fake.clock.now + 10;
  // The later of the two deadlines plays no part in ordinary printing: the job ends at 11 ms, past
  // the limit of 10 but well before 100.
  rig.links.hostPrintDeadline = rig.fake.clock.now + 100;
  rig.receive.ReceiveStep();
  EXPECT_FALSE(rig.links.Saw("EndPrintJob"));
  rig.fake.clock.now += 11;
  rig.receive.ReceiveStep();
  EXPECT_TRUE(rig.links.Saw("EndPrintJob"));
}

TEST(ReceivePathTest, TransparentPrintingUsesTheHostPrintTimeOut) {
  EmulationRig rig;
  // CSI 5 i starts transparent printing, in which the host's print deadline replaces the idle one.
  // The idle deadline has already passed at 50 ms and the job stays open; at 101 ms the host
  // deadline of 100 is over and the job ends.
  rig.Send("\x1b[5i");
  rig.links.printerOpen = true;
  rig.links.printIdleDeadline = rig.fake.clock.now;
  rig.links.hostPrintDeadline = rig.fake.clock.now + 100;
  rig.fake.clock.now += 50;
  rig.receive.ReceiveStep();
  EXPECT_FALSE(rig.links.Saw("EndPrintJob"));
  rig.fake.clock.now += 51;
  rig.receive.ReceiveStep();
  EXPECT_TRUE(rig.links.Saw("EndPrintJob"));
}

// ---------------------------------------------------------------- screen search

TEST(ScreenContainsTest, ComparesWithTheUpperCaseScreenText) {
  EmulationRig rig;
  rig.screen.GotoXY(1, 24);
  rig.screen.WriteString("ready \xe4r");
  // The screen text is raised to upper case, 0xE4 to 0xC4 included, but the search text is taken
  // as it is. Callers must pass it in upper case, and an empty one matches nothing.
  EXPECT_TRUE(ScreenContains(rig.screen, "READY \xc4R"));
  EXPECT_FALSE(ScreenContains(rig.screen, "ready"));
  EXPECT_FALSE(ScreenContains(rig.screen, ""));
  // The status line lies outside the searched area, so its text must not set off a match.
  rig.screen.GotoXY(1, rig.screen.StatusLine());
  rig.screen.WriteString("STATUS");
  EXPECT_FALSE(ScreenContains(rig.screen, "STATUS"));
}

}  // namespace
}  // namespace zel
