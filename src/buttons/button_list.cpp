#include "buttons/button_list.h"

#include <algorithm>
#include <array>

#include "buttons/button_face.h"
#include "platform/child_controls.h"
#include "terminal/text_helpers.h"

namespace zel {
namespace {

constexpr std::array<ControlFace, 2> kFaces = {ControlFace::Normal, ControlFace::Pressed};

char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The text with its "&" marks taken out and, for a letter, put in front of the letter's first
// place (the text compared in upper case), or "&", the letter and a blank put in front.
std::string TextWithAltKey(std::string text, char upper) {
  text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
  if (upper == 0) return text;
  const std::size_t at = UpperCase(text).find(upper);
  if (at == std::string::npos) {
    return Clipped(std::string("&") + upper + " " + text, ButtonDef::kMaxText);
  }
  text.insert(at, 1, '&');
  return text;
}

}  // namespace

ButtonList::ButtonList(ChildControls& controls, ButtonWindow& window, PictureCheck pictureCheck)
    : controls_(controls), window_(window), pictureCheck_(std::move(pictureCheck)) {}

ButtonList::Live* ButtonList::FindLive(int id) {
  for (Live& button : buttons_) {
    if (button.def.id == id) return &button;
  }
  return nullptr;
}

const ButtonList::Live* ButtonList::FindLive(int id) const {
  for (const Live& button : buttons_) {
    if (button.def.id == id) return &button;
  }
  return nullptr;
}

const ButtonDef* ButtonList::Find(int id) const {
  const Live* button = FindLive(id);
  return button != nullptr ? &button->def : nullptr;
}

std::vector<ButtonDef> ButtonList::All() const {
  std::vector<ButtonDef> all;
  all.reserve(buttons_.size());
  for (const Live& button : buttons_) all.push_back(button.def);
  return all;
}

int ButtonList::NextFreeId() const {
  // The number after the last one given, taking the numbers of removed buttons again once
  // 255 is passed.
  for (int step = 1; step <= kMaxId; ++step) {
    const int id = (lastId_ + step - 1) % kMaxId + 1;
    if (FindLive(id) == nullptr) return id;
  }
  return 0;
}

bool ButtonList::Invisible(const Live& button) const {
  return (button.def.flags & button_flags::kInvisible) != 0;
}

int ButtonList::CreateButton(const ButtonDef& fields) {
  FollowGrid();
  const int id = NextFreeId();
  if (id == 0 || !controls_.CreateControl(id, grid_.ControlRect(fields.rect))) return -1;
  lastId_ = id;
  Live button;
  button.def = fields;
  button.def.id = id;
  button.def.flags = CreationFlags(fields.flags);
  button.def.altKey = UpperLetter(fields.altKey);
  button.def.text = Clipped(fields.text, ButtonDef::kMaxText);
  if (button.def.altKey != 0) button.def.text = TextWithAltKey(button.def.text, button.def.altKey);
  button.pictureReadable = !pictureCheck_ || pictureCheck_(button.def);
  buttons_.push_back(std::move(button));
  if (arranging_) controls_.SetArrangeMode(id, true);
  Redraw(id);
  Show(id);
  return id;
}

bool ButtonList::UpdateButton(int id, const ButtonDef& fields) {
  Live* button = FindLive(id);
  if (button == nullptr) return false;
  ButtonDef& def = button->def;
  const bool moved = def.rect != fields.rect;
  const bool newPicture = def.pictureName != fields.pictureName || def.flags != fields.flags;
  def.rect = fields.rect;
  def.colour = fields.colour;
  def.flags = fields.flags;
  def.text = Clipped(fields.text, ButtonDef::kMaxText);
  def.pictureName = fields.pictureName;
  def.altKey = 0;
  if (newPicture) button->pictureReadable = !pictureCheck_ || pictureCheck_(def);
  if (moved) controls_.MoveControl(id, grid_.ControlRect(def.rect));
  Redraw(id);
  Show(id);
  return true;
}

int ButtonList::DuplicateButton(int id, const CellRect& rect) {
  const Live* button = FindLive(id);
  if (button == nullptr) return -1;
  ButtonDef copy = button->def;
  copy.rect = rect;
  return CreateButton(copy);
}

bool ButtonList::RemoveButton(int id) {
  const auto found = std::find_if(buttons_.begin(), buttons_.end(),
                                  [id](const Live& button) { return button.def.id == id; });
  if (found == buttons_.end()) return false;
  controls_.DestroyControl(id);
  buttons_.erase(found);
  return true;
}

void ButtonList::RemoveAllButtons() {
  for (const Live& button : buttons_) controls_.DestroyControl(button.def.id);
  buttons_.clear();
}

int ButtonList::ButtonAtCell(int column, int line) const {
  std::vector<CellRect> cells;
  cells.reserve(buttons_.size());
  for (const Live& button : buttons_) cells.push_back(button.def.rect);
  const std::optional<std::size_t> index = zel::ButtonAtCell(cells, column, line);
  return index ? buttons_[*index].def.id : 0;
}

int ButtonList::FindByAltKey(char letter) const {
  const char upper = UpperLetter(letter);
  if (upper == 0) return 0;
  for (const Live& button : buttons_) {
    if (button.def.altKey == upper) return button.def.id;
  }
  return 0;
}

void ButtonList::SetAltKey(int id, char letter) {
  Live* button = FindLive(id);
  if (button == nullptr) return;
  ButtonDef& def = button->def;
  const std::string before = def.text;
  def.altKey = UpperLetter(letter);
  def.text = TextWithAltKey(def.text, def.altKey);
  if (def.text != before) Redraw(id);
}

void ButtonList::AddLine(int id, const std::string& line) {
  if (Live* button = FindLive(id)) button->def.script.push_back(Clipped(line, ButtonDef::kMaxLine));
}

void ButtonList::ClearLines(int id) {
  if (Live* button = FindLive(id)) button->def.script.clear();
}

void ButtonList::SetFromHost(int id, bool fromHost) {
  if (Live* button = FindLive(id)) button->def.fromHost = fromHost;
}

void ButtonList::SetEnabled(int id, bool enabled) {
  Live* button = FindLive(id);
  if (button == nullptr || button->def.enabled == enabled) return;
  button->def.enabled = enabled;
  Redraw(id);
}

void ButtonList::Show(int id) {
  if (const Live* button = FindLive(id)) {
    controls_.ShowControl(id, arranging_ || !Invisible(*button));
  }
}

void ButtonList::ShowAll() {
  for (const Live& button : buttons_) Show(button.def.id);
}

void ButtonList::Hide(int id) {
  if (FindLive(id) != nullptr) controls_.ShowControl(id, false);
}

void ButtonList::DrawPictures(const Live& button) {
  const int id = button.def.id;
  for (const ControlFace face : kFaces) {
    ControlCanvas* canvas = controls_.BeginDraw(id, face);
    if (canvas == nullptr) continue;
    ButtonLook look = window_.Look(button.def.colour);
    look.pictureReadable = button.pictureReadable;
    DrawButtonFace(*canvas, button.def, grid_.cell, look, face);
    controls_.EndDraw(id);
  }
}

void ButtonList::Redraw(int id) {
  if (const Live* button = FindLive(id)) DrawPictures(*button);
}

void ButtonList::RedrawAll() {
  for (const Live& button : buttons_) DrawPictures(button);
}

void ButtonList::Blink(int id) {
  const Live* button = FindLive(id);
  if (button == nullptr) return;
  if (Invisible(*button) && !arranging_) {
    controls_.SetArrangeMode(id, true);
    controls_.ShowControl(id, true);
    window_.PumpWait(kBlinkMs);
    if (FindLive(id) == nullptr) return;
    controls_.SetArrangeMode(id, false);
  } else {
    controls_.ShowControl(id, false);
    window_.PumpWait(kBlinkMs);
  }
  Show(id);
}

void ButtonList::Place(const Live& button) {
  controls_.MoveControl(button.def.id, grid_.ControlRect(button.def.rect));
}

void ButtonList::MoveTo(int id, const CellRect& rect) {
  Live* button = FindLive(id);
  if (button == nullptr) return;
  const bool sized = button->def.rect.Columns() != rect.Columns() ||
                     button->def.rect.Lines() != rect.Lines();
  button->def.rect = rect;
  Place(*button);
  if (sized) DrawPictures(*button);
}

void ButtonList::EnterArrangeMode() {
  FollowGrid();
  arranging_ = true;
  arrangedMoves_ = 0;
  controls_.SetArrangeGrid(grid_.origin, grid_.cell);
  for (const Live& button : buttons_) {
    controls_.SetArrangeMode(button.def.id, true);
    Show(button.def.id);
  }
}

int ButtonList::TakeArrangedCells(const CellGrid& grid) {
  int moved = 0;
  for (Live& button : buttons_) {
    // A control gone with its window has no place to take.
    const Rect placed = controls_.ControlRect(button.def.id);
    if (placed.Empty()) continue;
    const CellRect cells = grid.CellsIn(placed);
    if (cells == button.def.rect) continue;
    const bool sized = cells.Columns() != button.def.rect.Columns() ||
                       cells.Lines() != button.def.rect.Lines();
    button.def.rect = cells;
    controls_.MoveControl(button.def.id, grid.ControlRect(cells));
    if (sized) DrawPictures(button);
    ++moved;
  }
  return moved;
}

int ButtonList::TakeArrangedCells() {
  if (!arranging_) return 0;
  const int moved = TakeArrangedCells(grid_);
  arrangedMoves_ += moved;
  return moved;
}

int ButtonList::LeaveArrangeMode() {
  if (!arranging_) return 0;
  FollowGrid();
  const int moved = TakeArrangedCells(grid_) + arrangedMoves_;
  arranging_ = false;
  arrangedMoves_ = 0;
  for (const Live& button : buttons_) {
    controls_.SetArrangeMode(button.def.id, false);
    Show(button.def.id);
  }
  return moved;
}

void ButtonList::FrameForArranging(int id) {
  if (FindLive(id) == nullptr) return;
  controls_.SetArrangeGrid(grid_.origin, grid_.cell);
  controls_.SetArrangeMode(id, true);
  controls_.ShowControl(id, true);
}

void ButtonList::Rearrange(int firstLine, int lastColumn,
                           const std::function<bool(const ButtonDef&)>& place) {
  FollowGrid();
  std::vector<Live*> placed;
  std::vector<Size> extents;
  for (Live& button : buttons_) {
    if (!place(button.def)) continue;
    ControlCanvas* canvas = controls_.BeginDraw(button.def.id, ControlFace::Normal);
    if (canvas == nullptr) continue;
    canvas->SelectFont(window_.Look(button.def.colour).font);
    extents.push_back(canvas->TextExtent(button.def.text, ControlCanvas::kMnemonic));
    controls_.EndDraw(button.def.id);
    placed.push_back(&button);
  }
  const std::vector<CellRect> cells = FlowLayout(extents, grid_.cell, firstLine, lastColumn);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    Live& button = *placed[i];
    controls_.ShowControl(button.def.id, false);
    button.def.rect = cells[i];
    Place(button);
    DrawPictures(button);
    Show(button.def.id);
  }
}

void ButtonList::FollowGrid() {
  const CellGrid grid = window_.Grid();
  if (grid == grid_) return;
  // Drags not yet taken are taken on the grid they were made on.
  if (arranging_) arrangedMoves_ += TakeArrangedCells(grid_);
  const bool newCell = grid.cell != grid_.cell;
  grid_ = grid;
  if (arranging_) controls_.SetArrangeGrid(grid_.origin, grid_.cell);
  for (const Live& button : buttons_) {
    Place(button);
    if (newCell) DrawPictures(button);
  }
}

}  // namespace zel
