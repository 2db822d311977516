/*
 * Checks the text routines under the script engine: cutting a command line into tokens, replacing
 * "&" references by their values, naming the parts of a date and time, and raising letters to
 * upper case. Most checks are tables run as parameterised tests, where the name of a case labels
 * it in the test list and in failure messages. The references are answered by a small map-backed
 * lookup that also counts its calls, which lets the tests for self-referring values bound the work
 * done as well as the result.
 */
#include "script/script_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "terminal/text_helpers.h"

namespace zel {
namespace {

// ---------------------------------------------------------------- NextToken

struct TokenCase {
  // Becomes part of the test name, so it must be unique in its table and hold only letters, digits
  // and underscores.
  const char* name;
  std::string line;
  std::vector<std::string> tokens;  // up to and including the first empty token
  std::string rest;                 // what a "|" handed on
  std::string left;                 // the line after the first empty token
};

// GoogleTest finds this overload through the namespace of the type; without it a failing case
// would be printed as raw bytes.
void PrintTo(const TokenCase& c, std::ostream* out) { *out << c.name; }

class NextTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(NextTokenTest, SplitsTheLine) {
  const TokenCase& c = GetParam();
  std::string line = c.line;
  std::string rest;
  std::vector<std::string> tokens;
  // NextToken eats the front of line on each call. The bound turns a splitter that never gives an
  // empty token into a failure and not an endless loop.
  for (int guard = 0; guard < 50; ++guard) {
    tokens.push_back(NextToken(line, rest));
    // The test comes after the push, so the closing empty token belongs to the expected list.
    if (tokens.back().empty()) break;
  }
  EXPECT_EQ(tokens, c.tokens);
  EXPECT_EQ(rest, c.rest);
  EXPECT_EQ(line, c.left);
}

// A bar and a section sign both end the words but treat the remainder differently. "send a|send b
// | c" gives "send" and "a", moves "send b | c" with its second bar into rest and leaves the line
// empty, while "send ab", the sign and "cd" keep "cd" in the line. Quotes shield neither sign.
// Some literals are split after \xA7 because a following c, d or b would be read as more hex
// digits.
INSTANTIATE_TEST_SUITE_P(
    Lines, NextTokenTest,
    ::testing::Values(
        TokenCase{"Words", "  send  hello\tworld ", {"send", "hello", "world", ""}, "", ""},
        TokenCase{"EmptyLine", "", {""}, "", ""},
        TokenCase{"DoubleQuotes", "wait \"no carrier\" x", {"wait", "no carrier", "x", ""}, "", ""},
        TokenCase{"Apostrophes", "wait 'say \"hi\"' x", {"wait", "say \"hi\"", "x", ""}, "", ""},
        TokenCase{"QuoteRunsToTheEnd", "send 'open end", {"send", "open end", ""}, "", ""},
        TokenCase{"EmptyQuotesEndTheWords", "move '' to a", {"move", ""}, "", " to a"},
        TokenCase{"BarHandsOnTheRest", "send a|send b | c", {"send", "a", ""}, "send b | c", ""},
        TokenCase{"BarAfterBlank", "send a |send b", {"send", "a", ""}, "send b", ""},
        TokenCase{"BarInsideQuotes", "send 'a|b'", {"send", "a", ""}, "b'", ""},
        TokenCase{"SectionEndsTheWords", "send a \xA7 ignored", {"send", "a", ""}, "", " ignored"},
        TokenCase{"SectionEndsAToken", "send ab\xA7" "cd", {"send", "ab", ""}, "", "cd"},
        TokenCase{"SectionInsideQuotes", "send 'a\xA7" "b'", {"send", "a", ""}, "", "b'"}),
    [](const auto& p) { return std::string(p.param.name); });

// The empty token at the sign is given once; the next call goes on behind it and skips the blank
// before "b".
TEST(NextTokenTest, ContinuesAfterASectionSign) {
  std::string line = "a\xA7 b";
  std::string rest;
  EXPECT_EQ(NextToken(line, rest), "a");
  EXPECT_EQ(NextToken(line, rest), "");
  EXPECT_EQ(NextToken(line, rest), "b");
}

// ---------------------------------------------------------------- SubstituteReferences

class Lookup final : public ReferenceLookup {
 public:
  explicit Lookup(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  // The name is looked up exactly as it arrives. The keys are in upper case, so "&name" is found
  // only because the substitution raises the name first.
  std::optional<std::string> ReferenceValue(std::string_view name) const override {
    ++calls;
    const auto it = values_.find(std::string(name));
    if (it == values_.end()) return std::nullopt;
    return it->second;
  }
  // Mutable because the lookup interface is const, yet each request has to be counted.
  mutable int calls = 0;

 private:
  std::map<std::string, std::string> values_;
};

struct SubstitutionCase {
  const char* name;
  std::string line;
  std::string expected;
};

void PrintTo(const SubstitutionCase& c, std::ostream* out) { *out << c.name; }

// "2" is known but empty, which must differ from an unknown name. INNER holds a further reference
// and AMP a doubled ampersand, so both show what happens to text that came out of a value.
const std::map<std::string, std::string> kValues = {
    {"1", "first"},
    {"2", ""},
    {"NAME", "value"},
    {"N_2", "n2"},
    {"V\xC4XEL", "national"},
    {"TEXT", "abcdefghij"},
    {"INNER", "in&NAME"},
    {"AMP", "a&&b"},
    {"DATE", "2024-03-05"},
};

class SubstituteTest : public ::testing::TestWithParam<SubstitutionCase> {};

TEST_P(SubstituteTest, ReplacesReferences) {
  const Lookup lookup(kValues);
  EXPECT_EQ(SubstituteReferences(GetParam().line, lookup), GetParam().expected);
}

// Indexes count from 1: "&text[3,2]" starts at the third letter of "abcdefghij" and takes two,
// giving "cd". A zero or absent index sets no limit, and a start past the end gives nothing. A
// malformed index stays as text behind the full value. "&&&1" is read from the left, a pair giving
// "&" and then "&1" giving "first". "&n_2x" asks for N_2X, not N_2, so it only loses its
// ampersand.
INSTANTIATE_TEST_SUITE_P(
    Lines, SubstituteTest,
    ::testing::Values(
        SubstitutionCase{"Digit", "send &1 &2.", "send first ."},
        SubstitutionCase{"DigitIsOneCharacter", "send &12", "send first2"},
        SubstitutionCase{"DoubleAmpersand", "send a&&1", "send a&1"},
        SubstitutionCase{"TripleAmpersand", "&&&1", "&first"},
        SubstitutionCase{"NameAnyCase", "send &name,&Name", "send value,value"},
        SubstitutionCase{"NameWithDigitAndUnderscore", "&n_2x", "n_2x"},
        SubstitutionCase{"NameEndsAtOtherCharacter", "&n_2-x", "n2-x"},
        SubstitutionCase{"NationalLetters", "&V\xC4XEL!", "national!"},
        SubstitutionCase{"UnknownNameLosesOnlyItsAmpersand", "send &nobody here", "send nobody here"},
        SubstitutionCase{"LoneAmpersand", "a & b&", "a  b"},
        SubstitutionCase{"IndexFromAndCount", "&text[3,2]", "cd"},
        SubstitutionCase{"IndexFromOnly", "&text[8]", "hij"},
        SubstitutionCase{"IndexCountOnly", "&text[,3]", "abc"},
        SubstitutionCase{"IndexZeros", "&text[0,0]", "abcdefghij"},
        SubstitutionCase{"IndexPastTheEnd", "<&text[20,2]>", "<>"},
        SubstitutionCase{"ThirdIndexIgnored", "&text[2,3,9]", "bcd"},
        SubstitutionCase{"DateYear", "&DATE[1,4]", "2024"},
        SubstitutionCase{"IndexWithoutCloseIsText", "&text[2,3", "abcdefghij[2,3"},
        SubstitutionCase{"FourIndexesAreText", "&text[1,2,3,4]", "abcdefghij[1,2,3,4]"},
        SubstitutionCase{"LongIndexIsText", "&text[11111111111111111]", "abcdefghij[11111111111111111]"},
        SubstitutionCase{"UnknownNameKeepsIndex", "&nobody[1,2]", "nobody[1,2]"},
        SubstitutionCase{"ValueSubstitutedAgain", "x&inner", "xinvalue"},
        SubstitutionCase{"AmpersandsInValue", "&amp", "a&b"}),
    [](const auto& p) { return std::string(p.param.name); });

// The name is exactly 80 characters, so it is looked up without the "BC" behind it, and those two
// letters stay as text.
TEST(SubstituteTest, NameStopsAtEightyCharacters) {
  const std::string name(80, 'A');
  const Lookup lookup(std::map<std::string, std::string>{{name, "v"}});
  EXPECT_EQ(SubstituteReferences("&" + name + "BC", lookup), "vBC");
}

// Each replacement adds one x and brings the reference back. At the bound the last one is left
// standing, in the upper case of the value and not as typed in the line.
TEST(SubstituteTest, SelfReferenceStopsAtTheBound) {
  const Lookup lookup(std::map<std::string, std::string>{{"SELF", "x&SELF"}});
  const std::string result = SubstituteReferences("send &self", lookup);
  EXPECT_EQ(result, "send " + std::string(kMaxReplacements, 'x') + "&SELF");
}

// A triples its references with each replacement and B adds ten characters each time, so one
// strains the number of replacements and the other the line length.
TEST(SubstituteTest, GrowingValueStaysWithinTheLineLength) {
  const Lookup lookup(std::map<std::string, std::string>{{"A", "&A&A&A"}, {"B", "0123456789&B"}});
  for (const char* line : {"&a", "&b &b &b"}) {
    const std::string result = SubstituteReferences(line, lookup);
    EXPECT_LE(result.size(), kMaxSubstitutedLine) << line;
    // The counter is not reset between the two lines, so on the second pass this bound covers the
    // calls of both.
    EXPECT_LE(lookup.calls, 4 * kMaxReplacements) << line;
  }
}

// ---------------------------------------------------------------- date and time

struct DateCase {
  // Serves as the input of the call as well as the label of the case.
  const char* name;
  std::optional<std::string> expected;
};

void PrintTo(const DateCase& c, std::ostream* out) {
  *out << c.name << (c.expected ? "" : "_none");
}

class DateTimePartTest : public ::testing::TestWithParam<DateCase> {};

// The single-digit fields prove the padding: 7, 8 and 9 must give "07:08.09", with a dot before
// the seconds.
TEST_P(DateTimePartTest, GivesThePart) {
  const DateTime now{2024, 3, 5, 7, 8, 9};
  EXPECT_EQ(DateTimePart(GetParam().name, now), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, DateTimePartTest,
    ::testing::Values(DateCase{"DATE", "2024-03-05"}, DateCase{"TIME", "07:08.09"},
                      DateCase{"YEAR", "2024"}, DateCase{"YYYY", "2024"}, DateCase{"YY", "24"},
                      DateCase{"MONTH", "03"}, DateCase{"MO", "03"}, DateCase{"DAY", "05"},
                      DateCase{"DD", "05"}, DateCase{"HOUR", "07"}, DateCase{"HH", "07"},
                      DateCase{"MIN", "08"}, DateCase{"MI", "08"}, DateCase{"SEC", "09"},
                      DateCase{"SS", "09"}, DateCase{"date", std::nullopt},
                      DateCase{"MINUTE", std::nullopt}),
    [](const auto& p) {
      // The suffix marks the cases where no part is expected. Lower case "date" is one, so part
      // names are matched with case.
      return std::string(p.param.name) + (p.param.expected ? "" : "_none");
    });

// National letters are single bytes here: E4 becomes C4, E5 becomes C5 and F6 becomes D6, each
// 0x20 lower.
TEST(ScreenUpperCaseTest, RaisesNationalLetters) {
  EXPECT_EQ(LettersUpperCase("v\xE4xel \xE5\xF6 x"), "V\xC4XEL \xC5\xD6 X");
}

}  // namespace
}  // namespace zel
