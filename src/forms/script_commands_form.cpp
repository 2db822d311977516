/*
 * Shows a script as editable text, one command per line, beside the names of the script variables.
 * ShowLines puts a list of lines into the memo and MemoLines reads them back. undoCopy_ holds the
 * lines the form was opened with, so Undo can restore them at any time, until OK replaces it with
 * the edited text. The controls are placed by hand in LayOut, which runs at construction and on
 * each resize.
 */
#include "forms/script_commands_form.h"

#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextCursor>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "forms/form_helpers.h"
#include "platform/windows1252.h"

namespace zel {
namespace {

constexpr int kMargin = 8;  // the memo's left offset, and its border on the other sides
constexpr int kSpacing = 6;
constexpr int kListCharacters = 18;  // the drop-down list is wide enough for a name

}  // namespace

ScriptCommandsForm::ScriptCommandsForm(ScriptFormRequest request, QWidget* parent)
    : QDialog(parent), request_(std::move(request)), undoCopy_(request_.lines) {
  setObjectName(QStringLiteral("TFormScript"));
  setWindowTitle(QString::fromLatin1(kCaption));
  setModal(true);
  BuildControls();
  ShowLines(undoCopy_);
  for (const std::string& name : request_.variableNames) variableList_->addItem(ToQt(name));
  if (variableList_->count() > 0) variableList_->setCurrentIndex(0);

  connect(ok_, &QPushButton::clicked, this, &ScriptCommandsForm::Ok);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(clear_, &QPushButton::clicked, this, &ScriptCommandsForm::Clear);
  // Undo goes back to the opening text in one step, whatever was typed or cleared since.
  connect(undo_, &QPushButton::clicked, this, [this] { ShowLines(undoCopy_); });
  connect(arguments_, &QPushButton::clicked, this, &ScriptCommandsForm::EditArguments);

  const QFontMetrics metrics(memo_->font());
  // Opens at about 72 characters by 20 lines of the memo's font, bottom row and borders included.
  resize(metrics.horizontalAdvance(QLatin1Char('x')) * 72, metrics.height() * 20);
  // The width may not shrink below what the bottom row needs, or its last controls would be cut
  // off.
  setMinimumSize(ControlsWidth(), metrics.height() * 8);
  // A hidden window gets its resize event only when it is shown, so the controls are placed now.
  LayOut();
}

void ScriptCommandsForm::BuildControls() {
  caption_ = new QLabel(QStringLiteral("Script commands below, one per line"), this);
  caption_->setObjectName(QStringLiteral("Label1"));

  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName(QStringLiteral("Memo1"));
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  memo_->setFont(font);
  // A long command stays on one visible line and cannot be mistaken for two.
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  // Tab types a tab character into the script instead of moving to the next control.
  memo_->setTabChangesFocus(false);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  ok_ = MakeButton("BOk", "&OK", this);
  ok_->setDefault(true);
  cancel_ = MakeButton("BCancel", "&Cancel", this);
  clear_ = MakeButton("BClear", "Cl&ear", this);
  undo_ = MakeButton("BUndo", "&Undo", this);
  arguments_ = MakeButton("BArguments", "&Arguments...", this);

  variableList_ = new QComboBox(this);
  variableList_->setObjectName(QStringLiteral("CArgs"));
  variableList_->setEditable(false);
  variableList_->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('X')) *
                                 kListCharacters);
}

// The order is the order on screen from left to right; the width sum and the layout both use it,
// so a new control added here is counted and placed by both.
std::vector<QWidget*> ScriptCommandsForm::BottomRow() const {
  return {ok_, cancel_, clear_, undo_, arguments_, variableList_};
}

// The larger of the two is needed because the variable list sets a minimum width that can exceed
// its size hint.
int ScriptCommandsForm::ControlWidth(const QWidget* control) {
  return std::max(control->sizeHint().width(), control->minimumWidth());
}

int ScriptCommandsForm::ControlsWidth() const {
  int total = kMargin;
  for (const QWidget* control : BottomRow()) total += ControlWidth(control) + kSpacing;
  // The loop adds a spacing after the last control too, which is taken off again. Six controls of
  // 80 pixels give 8 + 6 * 86 - 6 + 8 = 526.
  return total - kSpacing + kMargin;
}

// The memo fills the window inside a border as wide as its left offset; the buttons and the
// list stand kButtonGap pixels above the bottom edge.
void ScriptCommandsForm::LayOut() {
  const QSize captionSize = caption_->sizeHint();
  caption_->setGeometry(kMargin, kMargin / 2, captionSize.width(), captionSize.height());
  const int memoTop = kMargin / 2 + captionSize.height() + kSpacing / 2;

  int rowHeight = 0;
  for (const QWidget* control : BottomRow()) {
    // All controls of the row get the height of the tallest, so their edges line up.
    rowHeight = std::max(rowHeight, control->sizeHint().height());
  }
  const int rowTop = height() - kButtonGap - rowHeight;
  int left = kMargin;
  for (QWidget* control : BottomRow()) {
    const int controlWidth = ControlWidth(control);
    control->setGeometry(left, rowTop, controlWidth, rowHeight);
    left += controlWidth + kSpacing;
  }
  // The memo ends kMargin above the row: with memoTop 23 and rowTop 300 it is 269 high and ends at
  // 292. The lower bound of 0 keeps a very small window from giving a negative size.
  memo_->setGeometry(kMargin, memoTop, std::max(0, width() - 2 * kMargin),
                     std::max(0, rowTop - kMargin - memoTop));
}

void ScriptCommandsForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut();
}

void ScriptCommandsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  memo_->setFocus();
}

// Returns the text as lines in the core's encoding; an empty memo gives none. One final line break
// does not count as a further line: "a", "b" and a closing break give two lines. Just one empty
// part is dropped, so blank lines before it are kept.
std::vector<std::string> ScriptCommandsForm::MemoLines() const {
  const QString text = memo_->toPlainText();
  if (text.isEmpty()) return {};
  QStringList parts = text.split(QLatin1Char('\n'));
  if (parts.back().isEmpty()) parts.removeLast();
  std::vector<std::string> lines;
  for (const QString& part : parts) lines.push_back(FromQt(part));
  return lines;
}

void ScriptCommandsForm::ShowLines(const std::vector<std::string>& lines) {
  QStringList parts;
  for (const std::string& line : lines) parts.append(ToQt(line));
  memo_->setPlainText(parts.join(QLatin1Char('\n')));
  // A script longer than the window is then shown from its first line.
  memo_->moveCursor(QTextCursor::Start);
}

// The edited lines and the accepted flag are stored before accept() ends the dialog. Cancel does
// not come through here, so undoCopy_ then still holds the opening lines.
void ScriptCommandsForm::Ok() {
  undoCopy_ = MemoLines();
  accepted_ = true;
  accept();
}

// Empties the memo but leaves undoCopy_ alone, so Undo can bring the script back.
void ScriptCommandsForm::Clear() {
  memo_->clear();
  memo_->setFocus();
}

void ScriptCommandsForm::EditArguments() {
  // The callback is optional; without it the button just returns the focus to the memo.
  if (request_.editArguments) request_.editArguments();
  memo_->setFocus();
}

}  // namespace zel
