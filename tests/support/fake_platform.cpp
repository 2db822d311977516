#include "support/fake_platform.h"

#include <algorithm>

namespace zel::test {

void FakeSurface::SelectFont(const FontRequest& font) {
  selected = font;
  if (!metricsFollowFont) return;
  const int height = std::max(font.height, 1);
  // Height 20 with no width gives ascent 15, descent 5 and a cell 10 wide. Taking the descent as
  // the remainder keeps the two summing to the height despite integer division.
  const int ascent = height * 3 / 4;
  metrics = FontMetrics{font.width > 0 ? font.width : std::max(height / 2, 1), height, ascent,
                        height - ascent};
}

void FakeSurface::FillRect(const Rect& rect, Rgb colour) {
  fills.push_back(rect);
  fillColours.push_back(colour);
}

void FakeSurface::DrawTextRun(int x, int y, int cellWidth, const std::uint8_t* bytes, int count,
                              Rgb foreground, Rgb background) {
  DrawScaledTextRun(x, y, cellWidth, bytes, count, foreground, background, TextScale::Normal);
}

void FakeSurface::DrawScaledTextRun(int x, int y, int cellWidth, const std::uint8_t* bytes,
                                    int count, Rgb foreground, Rgb background, TextScale scale) {
  runs.push_back(TextRun{x, y, std::string(reinterpret_cast<const char*>(bytes),
                                           static_cast<std::size_t>(count)),
                         foreground, background, cellWidth, scale});
}

void FakeSurface::DrawTextOver(int x, int y, int cellWidth, const std::uint8_t* bytes, int count,
                               Rgb foreground, Rgb background) {
  DrawScaledTextRun(x, y, cellWidth, bytes, count, foreground, background, TextScale::Normal);
  runs.back().over = true;
}

void FakeSurface::ScrollArea(const Rect& area, int dx, int dy) {
  scrolls.push_back(Scroll{area, dx, dy});
}

Size FakeCanvas::TextExtent(const std::string& text, int flags) {
  int characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((flags & kMnemonic) != 0 && text[i] == '&' && i + 1 < text.size()) ++i;
    ++characters;
  }
  const int height = std::max(selected.height, 1);
  return Size{characters * std::max(height / 2, 1), height};
}

bool FakeCanvas::DrawPictureFile(const Rect& box, const std::string& fileName) {
  picturesAsked.push_back(fileName);
  if (readablePictures == nullptr || readablePictures->count(fileName) == 0) return false;
  ops.push_back(Op{OpKind::Picture, box, {}, {}, 0, fileName, 0});
  return true;
}

std::vector<std::string> FakeCanvas::Texts() const {
  std::vector<std::string> texts;
  for (const Op& op : ops) {
    if (op.kind == OpKind::Text) texts.push_back(op.text);
  }
  return texts;
}

std::vector<Rgb> FakeCanvas::Fills() const {
  std::vector<Rgb> fills;
  for (const Op& op : ops) {
    if (op.kind == OpKind::Fill) fills.push_back(op.colour);
  }
  return fills;
}

const FakeCanvas::Op* FakeCanvas::FindText(const std::string& text) const {
  for (const Op& op : ops) {
    if (op.kind == OpKind::Text && op.text == text) return &op;
  }
  return nullptr;
}

bool FakeChildControls::CreateControl(int id, const Rect& rect) {
  if (!windowExists_ || controls.count(id) != 0) return false;
  Control& control = controls[id];
  control.rect = rect;
  control.normal.readablePictures = &readablePictures;
  control.pressed.readablePictures = &readablePictures;
  return true;
}

void FakeChildControls::MoveControl(int id, const Rect& rect) {
  if (auto found = controls.find(id); found != controls.end()) found->second.rect = rect;
}

void FakeChildControls::ShowControl(int id, bool shown) {
  if (auto found = controls.find(id); found != controls.end()) found->second.shown = shown;
}

Rect FakeChildControls::ControlRect(int id) const {
  const auto found = controls.find(id);
  return found != controls.end() ? found->second.rect : Rect{};
}

void FakeChildControls::SetArrangeMode(int id, bool on) {
  if (auto found = controls.find(id); found != controls.end()) found->second.arranging = on;
}

ControlCanvas* FakeChildControls::BeginDraw(int id, ControlFace face) {
  const auto found = controls.find(id);
  if (found == controls.end()) return nullptr;
  FakeCanvas& canvas = face == ControlFace::Normal ? found->second.normal : found->second.pressed;
  if (face == ControlFace::Normal) ++found->second.drawings;
  canvas.ops.clear();
  return &canvas;
}

void FakeChildControls::Drag(int id, Point topLeft, Size size) {
  const auto found = controls.find(id);
  if (found == controls.end()) return;
  const int w = std::max(gridCell.width, 1);
  const int h = std::max(gridCell.height, 1);
  auto snap = [](int value, int origin, int step) {
    const int offset = value - origin;
    const int cells = offset >= 0 ? (offset + step / 2) / step : -((-offset + step / 2) / step);
    return origin + cells * step;
  };
  const int left = snap(topLeft.x, gridOrigin.x, w);
  const int top = snap(topLeft.y, gridOrigin.y, h);
  const int columns = std::max((size.width + w / 2) / w, 1);
  const int lines = std::max((size.height + h / 2) / h, 1);
  found->second.rect = Rect{left, top, left + columns * w - 1, top + lines * h - 1};
}

Message FakeChildControls::Click(int id, int button, KeyModifiers modifiers) {
  Message m;
  m.kind = MessageKind::Command;
  m.control = id;
  m.notify = kNotifyClicked;
  m.button = button;
  m.modifiers = modifiers;
  return m;
}

Message FakeChildControls::DoubleClick(int id) {
  Message m = Click(id);
  m.notify = kNotifyDoubleClicked;
  return m;
}

const FakeChildControls::Control* FakeChildControls::Find(int id) const {
  const auto found = controls.find(id);
  return found != controls.end() ? &found->second : nullptr;
}

void FakeDialogs::RunButtonForm(const ButtonFormRequest& request) {
  buttonFormsRun.push_back(ButtonFormRun{request, {}, false});
  if (buttonFormPresses.empty()) return;
  const std::vector<ButtonFormStep> presses = buttonFormPresses.front();
  buttonFormPresses.pop_front();
  ButtonFormFields fields = request.fields;
  for (const ButtonFormStep& step : presses) {
    if (step.fields) fields = *step.fields;
    bool closes = false;
    bool answer = true;
    using Press = ButtonFormStep::Press;
    switch (step.press) {
      case Press::Cancel: return;
      case Press::Ok: answer = closes = request.ok(fields); break;
      case Press::Colour: request.chooseColour(); break;
      case Press::Script: request.editScript(); break;
      case Press::Move: answer = request.moveToSelection(); break;
      case Press::Copy: answer = closes = request.copyToSelection(); break;
      case Press::Erase: answer = closes = request.erase(); break;
    }
    buttonFormsRun.back().answers.push_back(answer);
    if (closes) {
      buttonFormsRun.back().closedByHandler = true;
      return;
    }
  }
}

void FakeWindowSystem::ScriptAt(std::int64_t atMs, const Message& message) {
  // Messages with equal times keep the order they were scripted in, since a multimap inserts after
  // equal keys.
  scripted_.emplace(atMs, message);
}

void FakeWindowSystem::SendKeyChar(std::uint8_t ch) { Send(CharMessage(ch)); }

bool FakeWindowSystem::Create(const WindowCreateParams& params, int* error) {
  if (failCreate) {
    *error = 1400;
    return false;
  }
  created.push_back(params);
  exists_ = true;
  return true;
}

void FakeWindowSystem::ResizeClient(int width, int height) {
  ++resizes;
  ClampClient(width, height);
}

void FakeWindowSystem::ClampClient(int width, int height) {
  // A largest size of 0 is no limit.
  auto limit = [](int value, int low, int high) {
    value = std::max(value, low);
    return high > 0 ? std::min(value, std::max(high, low)) : value;
  };
  client = Size{limit(width, smallest.width, largest.width),
                limit(height, smallest.height, largest.height)};
}

void FakeWindowSystem::SetClientSizeLimits(Size small, Size large) {
  smallest = small;
  largest = large;
  ClampClient(client.width, client.height);
}

bool FakeWindowSystem::TakeDue(Message* out) {
  if (!posted_.empty()) {
    *out = posted_.front();
    posted_.pop_front();
    return true;
  }
  if (!scripted_.empty() && scripted_.begin()->first <= clock_.now) {
    *out = scripted_.begin()->second;
    scripted_.erase(scripted_.begin());
    return true;
  }
  // Sent once, and only when nothing else is due.
  if (!closeSent_ && clock_.now >= closeAfterMs) {
    closeSent_ = true;
    out->kind = MessageKind::Close;
    return true;
  }
  return false;
}

bool FakeWindowSystem::PeekMessage(Message* out) {
  ++peeks;
  return TakeDue(out);
}

bool FakeWindowSystem::WaitMessage(Message* out, int timeoutMs) {
  if (TakeDue(out)) return true;
  if (onWait) onWait(timeoutMs);
  // Computed after onWait, so a clock moved by the hook counts. From 1000 with a timeout of 500, a
  // message scripted for 1200 stops the clock at 1200; one for 1600 leaves it at 1500 and the wait
  // returns false.
  const std::int64_t deadline = clock_.now + std::max(timeoutMs, 0);
  if (!scripted_.empty() && scripted_.begin()->first <= deadline) {
    // The maximum keeps the clock from running backwards when onWait scripts a message for a past
    // time.
    clock_.now = std::max(clock_.now, scripted_.begin()->first);
    return TakeDue(out);
  }
  clock_.now = deadline;
  return TakeDue(out);
}

DialogResponse FakeDialogs::RunDialog(const DialogRequest& request) {
  dialogsRun.push_back(request);
  if (dialogAnswers.empty()) return UnattendedResponse(request);
  DialogResponse answer = dialogAnswers.front();
  dialogAnswers.pop_front();
  return answer;
}

FileDialogAnswer FakeDialogs::AskFile(const FileDialogRequest& request) {
  fileDialogs.push_back(request);
  if (fileAnswers.empty()) return FileDialogAnswer{};
  FileDialogAnswer answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

bool FakeFiles::InUse(const std::string& path) const {
  if (inUse.count(path) != 0) return true;
  return std::any_of(locks.begin(), locks.end(),
                     [&](const auto& lock) { return lock.second == path; });
}

int FakeFiles::OpenLocked(const std::string& path, int* error) {
  if (!Exists(path) || InUse(path)) {
    if (error != nullptr) *error = Exists(path) ? 11 : 2;  // EAGAIN, ENOENT
    return -1;
  }
  // The new lock makes InUse true, so a second open of the path fails until CloseLocked. Failed
  // opens use up no handle.
  locks.emplace(nextHandle, path);
  return nextHandle++;
}

Message KeyDownMessage(std::uint32_t virtualKey, KeyModifiers modifiers, std::uint32_t flags) {
  Message m;
  m.kind = MessageKind::KeyDown;
  m.key = virtualKey;
  m.modifiers = modifiers;
  m.flags = flags;
  return m;
}

Message CharMessage(std::uint8_t ch, KeyModifiers modifiers) {
  Message m;
  m.kind = MessageKind::Char;
  // The key field holds the character itself here, not a virtual key.
  m.key = ch;
  m.modifiers = modifiers;
  return m;
}

Message UserMessage(int number, std::uint32_t wparam, std::uint32_t lparam) {
  Message m;
  m.kind = MessageKind::User;
  m.code = number;
  m.wparam = wparam;
  m.lparam = lparam;
  return m;
}

namespace {

class FakeFormHandle final : public ModelessForm {
 public:
  FakeFormHandle(std::shared_ptr<FakeModelessForms::Form> form, FakeModelessForms& host)
      : form_(std::move(form)), host_(host) {}
  ~FakeFormHandle() override { form_->open = false; }
  void SetText(int control, const std::string& text) override {
    form_->texts[control] = text;
    ++form_->textChanges;
    if (host_.onSetText) host_.onSetText(*form_, control);
  }

 private:
  std::shared_ptr<FakeModelessForms::Form> form_;
  FakeModelessForms& host_;
};

}  // namespace

std::unique_ptr<ModelessForm> FakeModelessForms::OpenForm(const ModelessFormRequest& request,
                                                          ModelessFormEvents& events) {
  if (!available || request.layout == nullptr) return nullptr;
  auto form = std::make_shared<Form>();
  form->name = request.layout->name;
  form->caption = request.layout->caption;
  form->stayOnTop = request.stayOnTop;
  form->placement = request.placement;
  for (const auto& [control, text] : request.texts) form->texts[control] = text;
  form->events = &events;
  forms.push_back(form);
  return std::make_unique<FakeFormHandle>(form, *this);
}

namespace {

// The handle of a fake list window: it changes the record the test looks at.
class FakeListHandle final : public ModelessList {
 public:
  explicit FakeListHandle(std::shared_ptr<FakeModelessForms::List> list) : list_(std::move(list)) {}
  ~FakeListHandle() override {
    list_->open = false;
    list_->visible = false;
  }
  void Show(const Rect& place) override {
    if (place.Width() > 0 && place.Height() > 0) list_->place = place;
    list_->visible = true;
  }
  void Hide() override { list_->visible = false; }
  bool Visible() const override { return list_->visible; }
  Rect Place() const override { return list_->place; }
  void AppendLines(const std::vector<std::string>& lines) override {
    list_->lines.insert(list_->lines.end(), lines.begin(), lines.end());
  }
  void RemoveFirstLines(int count) override {
    const auto n = std::min(static_cast<std::size_t>(std::max(count, 0)), list_->lines.size());
    list_->lines.erase(list_->lines.begin(), list_->lines.begin() + static_cast<long>(n));
  }
  void ShowFromLine(int index) override { list_->firstShown = index; }
  void SelectLine(int index) override { list_->selected = index; }
  void EnableTrack(bool enabled) override { list_->trackEnabled = enabled; }
  void FocusTerminal() override { ++list_->terminalFocused; }

 private:
  std::shared_ptr<FakeModelessForms::List> list_;
};

}  // namespace

std::unique_ptr<ModelessList> FakeModelessForms::OpenList(const std::string& caption,
                                                          ModelessListEvents& events) {
  if (!available) return nullptr;
  auto list = std::make_shared<List>();
  list->caption = caption;
  list->events = &events;
  lists.push_back(list);
  return std::make_unique<FakeListHandle>(list);
}

}  // namespace zel::test
