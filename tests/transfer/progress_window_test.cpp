// The progress window "File transfer in progress": a modeless form that shows the transfer
// as it goes, at most every 400 ms, and whose Cancel (or close box) stops it midway.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "transfer/progress_window.h"
#include "transfer_rig.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using transfer::TransferEnd;
using transfer::TransferProgress;

struct RateCase {
  const char* name;
  std::int64_t done;
  std::int64_t total;
  std::int64_t elapsedMs;
  const char* rate;
  const char* left;
};

void PrintTo(const RateCase& c, std::ostream* out) { *out << c.name; }

const RateCase kRateCases[] = {
    {"NothingYet", 0, 1000, 0, "0", "?"},
    {"HalfwayInTwoSeconds", 500, 1000, 2000, "250", "0:02"},
    {"AMomentToGoIsNotZero", 999, 1000, 1000, "999", "0:01"},
    {"MinutesAndSeconds", 1000, 100000, 1000, "1000", "1:39"},
    {"Hours", 1, 10000, 1000, "1", "2:46:39"},
    {"Done", 1000, 1000, 1000, "1000", "0:00"},
};

class RateAndTimeLeft : public testing::TestWithParam<RateCase> {};

TEST_P(RateAndTimeLeft, AsTheWindowShowsThem) {
  const RateCase& c = GetParam();
  EXPECT_EQ(transfer::RateText(c.done, c.elapsedMs), c.rate);
  EXPECT_EQ(transfer::TimeLeftText(c.done, c.total, c.elapsedMs), c.left);
}

INSTANTIATE_TEST_SUITE_P(Transfer, RateAndTimeLeft, testing::ValuesIn(kRateCases),
                         [](const testing::TestParamInfo<RateCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(ProgressWindow, IsAModelessFormOnTopCentredWithTheTransfersFields) {
  test::TransferRig rig;
  test::WriteFile("x.txt", "one\ntwo\n");
  rig.Run("RA x.txt");  // no host: the first answer times out
  ASSERT_EQ(rig.fake.forms.forms.size(), 1u);
  const test::FakeModelessForms::Form& form = *rig.fake.forms.forms[0];
  EXPECT_EQ(form.caption, "File transfer in progress");
  EXPECT_TRUE(form.stayOnTop);
  EXPECT_EQ(form.placement, kPlaceCentred);
  EXPECT_EQ(form.texts.at(TransferProgress::kFileName), "x.txt");
  EXPECT_EQ(form.texts.at(TransferProgress::kToTransfer), "8");
  EXPECT_EQ(form.texts.at(TransferProgress::kOptions), "Ack ");
  EXPECT_FALSE(form.open) << "closed at the end";
  EXPECT_TRUE(rig.fake.dialogs.dialogsRun.empty()) << "no modal dialog ran for it";
}

TEST(ProgressWindow, TheCountersAreShownAtMostEvery400Ms) {
  test::TransferRig rig;
  std::string file;
  for (int i = 0; i < 20; ++i) file += "record\n";
  test::WriteFile("x.txt", file);
  std::vector<std::int64_t> shownAt;
  rig.fake.forms.onSetText = [&](test::FakeModelessForms::Form&, int control) {
    if (control == TransferProgress::kRecords) shownAt.push_back(rig.fake.clock.now);
  };
  rig.Run("R x.txt");  // 300 ms after each record
  ASSERT_GE(shownAt.size(), 2u);
  for (std::size_t i = 1; i + 1 < shownAt.size(); ++i) {
    EXPECT_GE(shownAt[i] - shownAt[i - 1], TransferProgress::kUpdateMs);
  }
  const test::FakeModelessForms::Form& form = *rig.fake.forms.forms[0];
  EXPECT_EQ(form.texts.at(TransferProgress::kRecords), "20") << "the last figures shown";
  EXPECT_EQ(form.texts.at(TransferProgress::kCharacters), "120");
  EXPECT_FALSE(form.texts.at(TransferProgress::kRate).empty());
  EXPECT_EQ(form.texts.at(TransferProgress::kTimeLeft), "0:00");
}

// Cancel in the middle of a download: the host is told, "Receive aborted" is shown, the old
// file stays as it was, and what came is kept under the partial name.
TEST(ProgressWindow, CancelStopsADownloadAndKeepsTheOldFile) {
  test::TransferRig rig;
  test::WriteFile("x.txt", "old\n");
  for (int i = 0; i < 100; ++i) rig.line.HostSends("line " + std::to_string(i) + "\r");
  rig.line.HostSends("!F\r");
  rig.fake.forms.onSetText = [&](test::FakeModelessForms::Form& form, int control) {
    if (control == TransferProgress::kRecords) form.Press(TransferProgress::kCancel);
  };
  rig.fake.clock.now += 1;
  rig.Run("SF x.txt");
  EXPECT_EQ(rig.session.errors, std::vector<std::string>{"Receive aborted"});
  EXPECT_EQ(rig.line.sent, "\r!!\r");
  EXPECT_EQ(rig.transfer.LastEnd(), TransferEnd::Failed);
  EXPECT_EQ(test::FileText("x.txt"), "old\n");
  EXPECT_EQ(test::FileText("x.txt.partial"), "line 0\n");
  EXPECT_GT(rig.line.Waiting(), 0u) << "the rest was never read";
}

TEST(ProgressWindow, CancelStopsAnUploadAfterTheRecordThenTheEndRecord) {
  test::TransferRig rig;
  test::WriteFile("x.txt", "a\nb\nc\nd\n");
  rig.fake.forms.onSetText = [&](test::FakeModelessForms::Form& form, int control) {
    if (control == TransferProgress::kOptions) form.Press(TransferProgress::kCancel);
  };
  rig.Run("RF x.txt");
  EXPECT_EQ(rig.session.errors, std::vector<std::string>{"Send aborted"});
  EXPECT_EQ(rig.line.sent, "a\r\r!!\r!F\r");
}

TEST(ProgressWindow, TheCloseBoxCancelsToo) {
  test::TransferRig rig;
  rig.line.HostSends("one\rtwo\r!F\r");
  rig.fake.forms.onSetText = [&](test::FakeModelessForms::Form& form, int control) {
    if (control == TransferProgress::kOptions) form.CloseBox();
  };
  rig.Run("SF x.txt");
  EXPECT_EQ(rig.session.errors, std::vector<std::string>{"Receive aborted"});
  EXPECT_FALSE(fs::exists("x.txt"));
}

// The end of the session ends a transfer at once, with nothing shown.
TEST(ProgressWindow, TheSessionsEndStopsTheTransfer) {
  test::TransferRig rig;
  rig.line.HostSends("one\rtwo\r!F\r");
  rig.window.SetSessionEnding(true);
  rig.Run("SF x.txt");
  EXPECT_TRUE(rig.session.errors.empty());
  EXPECT_EQ(rig.transfer.LastEnd(), TransferEnd::Failed);
  EXPECT_FALSE(fs::exists("x.txt"));
}

TEST(ProgressWindow, WithoutAFormHostTheTransferGoesOn) {
  test::TransferRig rig;
  rig.fake.forms.available = false;
  rig.line.HostSends("one\r!F\r");
  rig.Run("SF x.txt");
  EXPECT_EQ(test::FileText("x.txt"), "one\n");
}

}  // namespace
}  // namespace zel
