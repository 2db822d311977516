#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "buttons/button_def.h"
#include "buttons/button_layout.h"
#include "buttons/button_links.h"

namespace zel {

class ChildControls;

// The live on-screen buttons in creation order, each with its child control of the terminal
// area: made, moved, shown, hidden and drawn (both pictures, normal and pressed, drawn again
// whenever the button's look or the grid changes), placed by the tidy flow or dragged in the
// arrange mode, found by number, Alt letter or cell.
class ButtonList {
 public:
  static constexpr int kMaxId = 255;  // control numbers 1..255 are buttons
  static constexpr int kBlinkMs = 150;

  // Whether a button's picture file may be read (a host's button names its file under the
  // host rule); empty: every one may.
  using PictureCheck = std::function<bool(const ButtonDef&)>;

  ButtonList(ChildControls& controls, ButtonWindow& window, PictureCheck pictureCheck = {});
  ButtonList(const ButtonList&) = delete;
  ButtonList& operator=(const ButtonList&) = delete;

  // A new button from the fields (its id and Alt key are given here); its number, or -1
  // when its control cannot be made (no window, or all 255 numbers live). Flags of one
  // text place alone get the frame.
  int CreateButton(const ButtonDef& fields);
  // Replaces rectangle, colour, flags, text and picture; the Alt key is cleared.
  bool UpdateButton(int id, const ButtonDef& fields);
  // A new button with the same properties and script lines at rect; its number or -1.
  int DuplicateButton(int id, const CellRect& rect);
  bool RemoveButton(int id);
  void RemoveAllButtons();

  int Count() const { return static_cast<int>(buttons_.size()); }
  bool Empty() const { return buttons_.empty(); }
  // The button with this number; nullptr when none lives.
  const ButtonDef* Find(int id) const;
  // Every button, in list order.
  std::vector<ButtonDef> All() const;
  // The topmost button on a cell (the last made of those there), shown or hidden; 0 for none.
  int ButtonAtCell(int column, int line) const;

  // The button with this Alt letter (either case); 0 for none.
  int FindByAltKey(char letter) const;
  // The letter upper-cased becomes its Alt key; the "&" goes in front of the letter's first
  // place in the text, or "&", the letter and a blank go in front of the text; 0 removes it.
  void SetAltKey(int id, char letter);

  void AddLine(int id, const std::string& line);
  void ClearLines(int id);
  void SetFromHost(int id, bool fromHost);
  void SetEnabled(int id, bool enabled);

  // Stored style applied: shown, except an invisible button outside the arrange mode.
  void Show(int id);
  void ShowAll();
  void Hide(int id);
  void Redraw(int id);
  void RedrawAll();
  // A visible button hidden for a moment and shown again; an invisible one shown framed for
  // a moment and hidden again.
  void Blink(int id);
  void MoveTo(int id, const CellRect& rect);

  // The arrange mode: every button framed and shown, to be dragged and sized.
  void EnterArrangeMode();
  // The cells each button was dragged to taken and snapped to; the number of buttons moved.
  int LeaveArrangeMode();
  bool ArrangeMode() const { return arranging_; }
  // One button framed as in the arrange mode (the design form's "continue selecting").
  void FrameForArranging(int id);
  // In the arrange mode: the cells the buttons were dragged to, taken now; how many moved.
  int TakeArrangedCells();

  // The tidy flow from column 1 of firstLine (see FlowLayout); the buttons placed are those
  // for which `place` is true.
  void Rearrange(int firstLine, int lastColumn, const std::function<bool(const ButtonDef&)>& place);
  // The grid changed (another font size, the view scrolled): the controls follow.
  void FollowGrid();

 private:
  struct Live {
    ButtonDef def;
    bool pictureReadable = true;
  };

  Live* FindLive(int id);
  const Live* FindLive(int id) const;
  int NextFreeId() const;
  void Place(const Live& button);
  void DrawPictures(const Live& button);
  bool Invisible(const Live& button) const;
  int TakeArrangedCells(const CellGrid& grid);

  ChildControls& controls_;
  ButtonWindow& window_;
  PictureCheck pictureCheck_;
  std::vector<Live> buttons_;
  int lastId_ = 0;
  bool arranging_ = false;
  int arrangedMoves_ = 0;  // drags taken while the grid changed in the arrange mode
  CellGrid grid_;
};

}  // namespace zel
