/*
 * Checks the table of script variables: the operations that create and change them, the lengths at
 * which names and values are cut, the order of the rows and what a full table does. The operations
 * are wrapped as function objects with one shared signature, so a case can list a sequence of them
 * and a loop can run it against the fixture's table. Refusals are counted through the beeps of the
 * fake window system, which the variables object receives when it is built.
 */
#include "script/script_variables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/fake_platform.h"

namespace zel {
namespace {

// GoogleTest builds a new fixture for each test, so table and beep count start afresh every time.
class ScriptVariablesTest : public testing::Test {
 protected:
  // Must stand before variables, which is constructed with a reference to its windows.
  test::FakePlatform fake;
  ScriptVariables variables{fake.windows};

  // The numbered names are distinct, so each call takes a new row. AddVariable gives an optional
  // index, which is why row 0 passes as true as well.
  void FillTable() {
    for (std::size_t i = 0; i < ScriptVariables::kMaxVariables; ++i) {
      ASSERT_TRUE(variables.AddVariable("V" + std::to_string(i), "x"));
    }
  }
};

using Operation = std::function<bool(ScriptVariables&)>;

// Takes the value first, in the order of a script's "move value to name", and swaps the two for
// the call. The closure keeps the pointers and not the text, so the arguments must outlive it, as
// literals do.
Operation Move(const char* value, const char* name) {
  return [=](ScriptVariables& v) { return v.Assign(name, value); };
}
Operation Concat(const char* value, const char* name) {
  return [=](ScriptVariables& v) { return v.ConcatVariable(name, value); };
}
Operation Add(const char* value, const char* name) {
  return [=](ScriptVariables& v) { return v.AddToVariable(name, value); };
}
Operation Subtract(const char* value, const char* name) {
  return [=](ScriptVariables& v) { return v.SubtractFromVariable(name, value); };
}
// With all set, every occurrence is removed; otherwise only the first one goes.
Operation Strip(const char* value, const char* name, bool all) {
  return [=](ScriptVariables& v) { return v.StripFromVariable(name, value, all); };
}

TEST_F(ScriptVariablesTest, OperationsGiveTheirValues) {
  struct Case {
    const char* what;
    std::vector<Operation> operations;
    const char* name;
    const char* value;
  };
  // An operation on an absent name stores its text unchanged, so subtracting 10 gives "10" and not
  // "-10". Text that is no number counts as 0, so 6 plus "x1" stays 6. Results stop at the 32-bit
  // limits and do not wrap. Stripping all looks again after each removal: "aabb" without "ab"
  // leaves "ab", which goes too.
  const std::vector<Case> cases = {
      {"concat appends", {Move("abc", "X"), Concat("def", "X")}, "X", "abcdef"},
      {"concat creates", {Concat("def", "X")}, "X", "def"},
      {"add creates with the text", {Add("5", "N")}, "N", "5"},
      {"add then adds", {Add("5", "N"), Add("2", "N")}, "N", "7"},
      {"subtract below zero", {Add("5", "N"), Add("2", "N"), Subtract("10", "N")}, "N", "-3"},
      {"subtract creates with the text", {Subtract("10", "N")}, "N", "10"},
      {"text that is no number counts 0", {Move("abc", "N"), Add("4", "N")}, "N", "4"},
      {"adding text that is no number", {Move("6", "N"), Add("x1", "N")}, "N", "6"},
      {"a zero result is written", {Move("3", "N"), Subtract("3", "N")}, "N", "0"},
      {"leading blanks and sign", {Move(" -4", "N"), Add("+1", "N")}, "N", "-3"},
      {"the 32-bit limit holds", {Move("2147483647", "N"), Add("1", "N")}, "N", "2147483647"},
      {"and below", {Move("-2147483648", "N"), Subtract("1", "N")}, "N", "-2147483648"},
      {"strip all", {Move("ababc", "X"), Strip("ab", "X", true)}, "X", "c"},
      {"strip the first", {Move("ababc", "X"), Strip("ab", "X", false)}, "X", "abc"},
      {"strip all again after joining", {Move("aabb", "X"), Strip("ab", "X", true)}, "X", ""},
      {"strip what is absent", {Move("abc", "X"), Strip("z", "X", true)}, "X", "abc"},
      {"strip nothing", {Move("abc", "X"), Strip("", "X", true)}, "X", "abc"},
      {"strip creates with the text", {Strip("ab", "X", true)}, "X", "ab"},
      {"move replaces", {Move("a", "X"), Move("b", "X")}, "X", "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the variables of the previous case would remain and the row count below would
    // be wrong.
    variables.Clear();
    for (const Operation& operation : c.operations) EXPECT_TRUE(operation(variables));
    EXPECT_EQ(variables.Value(c.name), std::optional<std::string>(c.value));
    // Each case uses one name, so repeated operations must have changed the same row.
    EXPECT_EQ(variables.All().size(), 1u);
  }
  EXPECT_EQ(fake.windows.beeps, 0);
}

// The name is cut both when stored and when searched. The 20 letters are kept as A to P, so a
// search with XYZ behind them finds row 0, while 15 letters or lower case find nothing.
TEST_F(ScriptVariablesTest, NamesAreCutTo16AndComparedExactly) {
  ASSERT_EQ(variables.AddVariable("ABCDEFGHIJKLMNOPQRST", "1"), 0u);
  EXPECT_EQ(variables.All()[0].name, "ABCDEFGHIJKLMNOP");
  EXPECT_EQ(variables.FindVariable("ABCDEFGHIJKLMNOP"), 0u);
  EXPECT_EQ(variables.FindVariable("ABCDEFGHIJKLMNOPXYZ"), 0u);  // the same first 16
  EXPECT_EQ(variables.FindVariable("abcdefghijklmnop"), std::nullopt);
  EXPECT_EQ(variables.FindVariable("ABCDEFGHIJKLMNO"), std::nullopt);
  EXPECT_EQ(variables.Value("NONE"), std::nullopt);
}

TEST_F(ScriptVariablesTest, ValuesKeep255AndReadBack80) {
  const std::string long300(300, 'v');
  ASSERT_TRUE(variables.Assign("X", std::string(200, 'a')));
  ASSERT_TRUE(variables.ConcatVariable("X", std::string(100, 'b')));
  // Refers into the table itself, so it is read before SetVariable changes that row.
  const std::string& stored = variables.All()[0].value;
  EXPECT_EQ(stored.size(), ScriptVariables::kValueLength);
  // 200 a's and 100 b's make 300 characters; the cut at 255 leaves 55 b's.
  EXPECT_EQ(stored.substr(200), std::string(55, 'b'));
  // Value hands out only the first 80 characters, so none of the b's show.
  EXPECT_EQ(variables.Value("X"), std::string(80, 'a'));

  variables.SetVariable(0, long300);
  EXPECT_EQ(variables.All()[0].value.size(), 255u);
  variables.SetInformation(0, long300);
  EXPECT_EQ(variables.All()[0].information.size(), 80u);
  // An index past the table changes nothing.
  variables.SetVariable(5, "x");
  variables.SetInformation(5, "x");
  EXPECT_EQ(variables.All().size(), 1u);
}

TEST_F(ScriptVariablesTest, KeepsTheOrderOfCreation) {
  for (const char* name : {"ZED", "ALPHA", "MID"}) ASSERT_TRUE(variables.Assign(name, name));
  // Assigning to an existing name changes its row in place and does not move it to the end.
  ASSERT_TRUE(variables.Assign("ALPHA", "again"));
  std::vector<std::string> names;
  for (const ScriptVariables::Variable& v : variables.All()) names.push_back(v.name);
  EXPECT_EQ(names, (std::vector<std::string>{"ZED", "ALPHA", "MID"}));
}

TEST_F(ScriptVariablesTest, AFullTableBeepsForEachNewNameAndKeepsTheOld) {
  FillTable();
  const std::vector<Operation> creating = {Move("1", "NEW"), Concat("1", "NEW"), Add("1", "NEW"),
                                           Subtract("1", "NEW"), Strip("1", "NEW", false)};
  for (const Operation& operation : creating) EXPECT_FALSE(operation(variables));
  EXPECT_FALSE(variables.AddVariable("NEW", "1"));
  // The five operations and the direct AddVariable call were each refused with one beep.
  EXPECT_EQ(fake.windows.beeps, 6);
  EXPECT_EQ(variables.All().size(), ScriptVariables::kMaxVariables);
  EXPECT_EQ(variables.FindVariable("NEW"), std::nullopt);

  // Existing names still change.
  EXPECT_TRUE(variables.Assign("V3", "7"));
  // A full table blocks only new rows: V3 goes from 7 to 8 and the beep count stays at 6.
  EXPECT_TRUE(variables.AddToVariable("V3", "1"));
  EXPECT_EQ(variables.Value("V3"), "8");
  EXPECT_EQ(fake.windows.beeps, 6);
}

}  // namespace
}  // namespace zel
