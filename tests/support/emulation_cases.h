#pragma once

// Case tables for the emulations, in the manner of libvterm's test scripts: host bytes in,
// then the expected screen lines, cell attributes and colours, cursor and bytes sent back.
// Each case runs on a fresh EmulationRig; only the fields a case sets are checked.

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/emulation_fixture.h"

namespace zel::test {

struct AttrAt {
  int column;
  int line;
  std::uint8_t attr;
};

struct ColourAt {
  int column;
  int line;
  Rgb fore;
  Rgb back;
};

struct EmulationCase {
  std::string_view name;
  std::string_view in;  // host bytes (the text still held back is drawn afterwards)
  int type = terminal_types::kVt100;
  std::vector<std::pair<int, std::string_view>> lines = {};  // line number, text (trimmed)
  std::optional<CellPosition> cursor = std::nullopt;
  std::optional<std::string_view> sent = std::nullopt;  // every byte sent back
  std::vector<AttrAt> attrs = {};
  std::vector<ColourAt> colours = {};
  int columns = 80;
  int rows = 24;
};

inline void CheckCase(const EmulationCase& c, const EmulationRig& rig) {
  for (const auto& [number, text] : c.lines) {
    EXPECT_EQ(rig.Text(number), text) << "line " << number;
  }
  if (c.cursor) {
    EXPECT_EQ(rig.Cursor().column, c.cursor->column) << "cursor column";
    EXPECT_EQ(rig.Cursor().line, c.cursor->line) << "cursor line";
  }
  if (c.sent) {
    EXPECT_EQ(rig.line.sent, *c.sent) << "sent back";
  }
  for (const AttrAt& a : c.attrs) {
    EXPECT_EQ(int{rig.Attr(a.column, a.line)}, int{a.attr}) << "attr at " << a.column << "," << a.line;
  }
  for (const ColourAt& k : c.colours) {
    const auto [fore, back] = rig.CellRgb(k.column, k.line);
    EXPECT_EQ(fore, k.fore) << "foreground at " << k.column << "," << k.line;
    EXPECT_EQ(back, k.back) << "background at " << k.column << "," << k.line;
  }
}

inline void RunCases(std::span<const EmulationCase> cases) {
  for (const EmulationCase& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    EmulationRig rig(c.type, c.columns, c.rows);
    rig.Feed(c.in);
    CheckCase(c, rig);
  }
}

}  // namespace zel::test
