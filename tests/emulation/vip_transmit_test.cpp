// The VIP's block transmit: which fields of the screen go to the host, how they are
// separated and ended, in every block state and for every range of the field cursor.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "emulation/vip_parser.h"
#include "print/translation_tables.h"
#include "support/emulation_fixture.h"
#include "support/vip_forms.h"

namespace zel {
namespace {

namespace tt = terminal_types;
using test::EmulationRig;
using test::vip::At;
using test::vip::Field;
using test::vip::kBlockState;
using test::vip::kCharState;
using test::vip::kFormState;
using test::vip::kTextState;
using test::vip::kTransmit;
using test::vip::Readable;
using test::vip::Text;

// One row of a transmit table. The initialisers name their members, so they have to keep this
// order. The sent text covers the whole input: a case with two transmits lists both blocks one
// after the other, as in "AB\rCD\r".
struct TransmitCase {
  std::string name;
  std::string in;  // host bytes, the transmit request among them
  std::string sent;
  int type = tt::kVip7800;
  // Left empty, the field cursor after the transmit is not checked. A position gives the column
  // first, then the line.
  std::optional<CellPosition> fieldCursor = std::nullopt;
};

// Runs the rows one by one and names the failing one in the trace. Both sides of the comparison go
// through Readable, so that a wrong separator such as HT for US can be told apart in the failure
// text.
void RunTransmitCases(const std::vector<TransmitCase>& cases) {
  for (const TransmitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new rig for each row: the field cursor and the block state outlive a transmit, and the
    // next row would start from them.
    EmulationRig rig(c.type);
    rig.Feed(c.in);
    EXPECT_EQ(Readable(rig.line.sent), Readable(c.sent));
    if (c.fieldCursor) {
      EXPECT_EQ(rig.receive.families().Vip().fieldCursor, *c.fieldCursor);
    }
  }
}

// Two fields of four cells on lines 3 and 5, with the texts given.
std::string TwoFields(std::string_view first, std::string_view second) {
  // The fields are laid out before the texts are written into them. They cover columns 10 to 13.
  // The labels start in column 2 and end by column 7, outside both fields, so a label turning up
  // in the sent bytes means that unprotected and protected cells were mixed up.
  return Field(10, 3, 4) + Field(10, 5, 4) + Text(2, 3, "first") + Text(2, 5, "second") +
         Text(10, 3, first) + Text(10, 5, second);
}
const std::string kForm = std::string(kFormState);
const std::string kChar = std::string(kCharState);

// A field that ends in blanks loses them and is followed by HT, one filled to its last cell by US,
// and the last one by EOT. With four cells, "AB" then "CD" gives AB HT CD EOT, while "ABCD" then
// "CD" gives ABCD US CD EOT. A dim field keeps its width instead: "12" goes out as two blanks and
// 12.
TEST(VipTransmitTest, FieldsOfAForm) {
  // Some literals are split, as in "\x1f" "CD", because a hex escape takes in all hex digits after
  // it, and C and D are such digits. "\x1fQ" needs no split. A field of six cells from column 75
  // ends exactly in column 80, which the cases at the line's end rely on.
  RunTransmitCases({
      {.name = "AB and two blanks, then CD: A B HT C D EOT",
       .in = kForm + TwoFields("AB", "CD") + std::string(kTransmit), .sent = "AB\tCD\x04"},
      {.name = "a field filled to its end is followed by US",
       .in = kForm + TwoFields("ABCD", "CD") + std::string(kTransmit), .sent = "ABCD\x1f" "CD\x04"},
      {.name = "the last field's trailing blanks are not sent",
       .in = kForm + TwoFields("ABCD", "C") + std::string(kTransmit), .sent = "ABCD\x1f" "C\x04"},
      {.name = "an empty field is an empty text between separators",
       .in = kForm + Field(10, 3, 4) + Field(10, 4, 4) + Field(10, 5, 4) + Text(10, 3, "AB") +
             Text(10, 5, "EF") + std::string(kTransmit),
       .sent = "AB\t\tEF\x04"},
      {.name = "a dim field sends its trailing blanks first",
       .in = kForm + Field(10, 3, 4, "UJ") + Text(10, 3, "12") + std::string(kTransmit),
       .sent = "  12\x04"},
      {.name = "an empty dim field sends its blanks",
       .in = kForm + Field(10, 3, 4, "UJ") + std::string(kTransmit), .sent = "    \x04"},
      {.name = "a plain and a dim field side by side are two fields",
       .in = kForm + Field(10, 3, 3) + Field(13, 3, 3, "UJ") + Text(10, 3, "AB") +
             Text(13, 3, "7") + std::string(kTransmit),
       .sent = "AB\t  7\x04"},
      {.name = "display attributes do not matter",
       .in = kForm + Field(10, 3, 4, "UDHIL") + Text(10, 3, "pw") + std::string(kTransmit),
       .sent = "pw\x04"},
      {.name = "a field running to the last column ends there before a protected cell",
       .in = kForm + Field(75, 3, 6) + Field(10, 5, 2) + Text(75, 3, "WXYZ") + Text(10, 5, "Q") +
             std::string(kTransmit),
       .sent = "WXYZ\tQ\x04"},
      {.name = "a field filled to the last column",
       .in = kForm + Field(75, 3, 6) + Field(10, 5, 2) + Text(75, 3, "UVWXYZ") + Text(10, 5, "Q") +
             std::string(kTransmit),
       .sent = "UVWXYZ\x1fQ\x04"},
      {.name = "a field that runs past the last column goes on at column 1 of the next line",
       .in = kForm + Field(75, 3, 6) + Field(1, 4, 4) + Text(75, 3, "ABCDEF") + Text(1, 4, "GH") +
             std::string(kTransmit),
       .sent = "ABCDEFGH\x04"},
      {.name = "a field at the end of the last line",
       .in = kForm + Field(75, 24, 6) + Text(75, 24, "ABCDE") + std::string(kTransmit),
       .sent = "ABCDE\x04"},
      {.name = "no field: EOT alone", .in = kForm + Text(1, 1, "text") + std::string(kTransmit),
       .sent = "\x04"},
      {.name = "the field cursor does not bound a transmit in FORM state",
       .in = kForm + TwoFields("AB", "CD") + At(40, 20) + "\x1b[W" + At(1, 1) +
             std::string(kTransmit),
       .sent = "AB\tCD\x04"},
      {.name = "a VIP7200 in FORM state sends the whole screen too",
       .in = kForm + TwoFields("AB", "CD") + At(1, 1) + std::string(kTransmit), .sent = "AB\tCD\x04",
       .type = tt::kVip7200},
  });
}

// The screen holds no field here, so the byte that ends the block is all that is sent. The first
// case sets no state and so relies on the terminal starting in CHAR.
TEST(VipTransmitTest, EndOfTheBlockByState) {
  RunTransmitCases({
      {.name = "CHAR without a field: CR alone", .in = std::string(kTransmit), .sent = "\r"},
      {.name = "BLCK ends with EOT", .in = std::string(kBlockState) + std::string(kTransmit),
       .sent = "\x04"},
      {.name = "TEXT ends with EOT", .in = std::string(kTextState) + std::string(kTransmit),
       .sent = "\x04"},
      {.name = "FORM ends with EOT", .in = kForm + std::string(kTransmit), .sent = "\x04"},
  });
}

TEST(VipTransmitTest, FieldCursorRangesOutsideFormState) {
  // ESC [ W puts the field cursor at the cursor. Set at column 12 of a field in columns 10 to 13
  // that holds ABCD, it leaves CD to send, and as the field is filled to its end, US follows.
  RunTransmitCases({
      {.name = "from the field cursor at home to the cursor after both fields",
       .in = TwoFields("AB", "CD") + At(1, 10) + std::string(kTransmit), .sent = "AB\tCD\r"},
      {.name = "the range ends at the cursor, within a field",
       .in = TwoFields("AB", "CD") + At(12, 3) + std::string(kTransmit), .sent = "AB\r"},
      {.name = "a field the range ends in is sent whole",
       .in = TwoFields("AB", "CD") + At(10, 5) + std::string(kTransmit), .sent = "AB\tCD\r"},
      {.name = "a range that starts within a field sends it from there",
       .in = TwoFields("ABCD", "EF") + kForm + At(12, 3) + "\x1b[W" + kChar + At(1, 10) +
             std::string(kTransmit),
       .sent = "CD\x1f" "EF\r"},
      {.name = "a field cursor after the cursor: the range runs from the cursor",
       .in = kForm + At(1, 10) + "\x1b[W" + kChar + TwoFields("AB", "CD") + At(1, 4) +
             std::string(kTransmit),
       .sent = "CD\r", .fieldCursor = CellPosition{1, 4}},
      {.name = "the range starts at the field cursor",
       .in = kForm + At(1, 4) + "\x1b[W" + std::string(kBlockState) + TwoFields("AB", "CD") +
             At(1, 10) + std::string(kTransmit),
       .sent = "CD\x04"},
      {.name = "the transmit keeps the cursor as the field cursor",
       .in = TwoFields("AB", "CD") + At(1, 4) + std::string(kTransmit), .sent = "AB\r",
       .fieldCursor = CellPosition{1, 4}},
      {.name = "a second transmit starts where the first ended",
       .in = TwoFields("AB", "CD") + At(1, 4) + std::string(kTransmit) + At(1, 10) +
             std::string(kTransmit),
       .sent = "AB\rCD\r", .fieldCursor = CellPosition{1, 10}},
      {.name = "a range without a field: CR alone",
       .in = TwoFields("AB", "CD") + At(20, 3) + "\x1b[h" + At(20, 3) + "\x1b[W\x1b[E" + At(30, 4) +
             std::string(kTransmit),
       .sent = "\r"},
  });
}

TEST(VipTransmitTest, CharactersGoThroughTheSendTable) {
  EmulationRig rig(tt::kVip7800);
  SendTable table;
  // Only A is given another byte. B has to come through as itself, and the blank typed after it is
  // still dropped as a trailing one. The cast keeps the index from being negative where char is
  // signed.
  table.bytes[static_cast<std::uint8_t>('A')] = '[';
  rig.receive.families().Vip().parser().SetSendTable(&table);
  rig.Feed(kForm + Field(10, 3, 4) + Text(10, 3, "AB ") + std::string(kTransmit));
  EXPECT_EQ(rig.line.sent, "[B\x04");
}

}  // namespace
}  // namespace zel
