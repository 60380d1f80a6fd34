/*
 * Lets the user change the maximum age, the generation step and the process priority. Each show
 * event reloads the widgets from the globals and the engine, so edits left by an earlier cancel
 * are dropped. Ok reads the texts back through `readnumber` and writes each value to the engine as
 * it goes.
 */
#include "ui/dialogs/runprefs.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <optional>

#include "ui/dialogs/dialogengine.h"
#include "ui/dialogs/okcancel.h"
#include "ui/hostcallbacks.h"
#include "ui/runglobals.h"

TRunPrefsForm* RunPrefsForm = nullptr;

namespace {

// The number in `edit`, or none after the box that names the text.
std::optional<int32_t> readnumber(const QLineEdit& edit)
{
  // `toInt` reads decimal and also fails on an empty text or one out of range, such as 3000000000.
  // Blanks around the number are trimmed first, but the box quotes the text as typed.
  bool ok = false;
  const int32_t n = edit.text().trimmed().toInt(&ok);
  if (ok)
    return n;
  ShowBox(BoxKind::error, "'" + edit.text() + "' is not a valid integer value", ButtonOk);
  return std::nullopt;
}

} // namespace

TRunPrefsForm::TRunPrefsForm(QWidget* parent)
    : QDialog(parent), maxage_(new QLineEdit(this)), genstep_(new QLineEdit(this)),
      priority_(new QSlider(Qt::Horizontal, this))
{
  setObjectName("RunPrefsForm");
  setWindowTitle("Run preferences");
  maxage_->setObjectName("MaxAgeEdit");
  genstep_->setObjectName("GenStepEdit");
  priority_->setObjectName("PriorityBar");
  priority_->setRange(-2, 1);
  priority_->setPageStep(1);
  priority_->setTickPosition(QSlider::TicksBelow);
  priority_->setTickInterval(1);

  // The marks under the bar: -2, -1, (0), +1.
  auto* bar = new QWidget(this);
  auto* grid = new QGridLayout(bar);
  grid->setContentsMargins(0, 0, 0, 0);
  // The slider spans four columns, one for each value from -2 to 1, so mark k stands for the value
  // k - 2.
  grid->addWidget(priority_, 0, 0, 1, 4);
  const char* marks[] = {"-2", "-1", "", "+1"};
  for (int k = 0; k < 4; ++k) {
    auto* mark = new QLabel(marks[k], bar);
    // The outer marks align to the edges, where the slider's end positions are.
    mark->setAlignment(k == 0 ? Qt::AlignLeft : k == 3 ? Qt::AlignRight : Qt::AlignCenter);
    grid->addWidget(mark, 1, k);
  }

  auto* form = new QFormLayout;
  form->addRow("Max Age:", maxage_);
  form->addRow("Generation step:", genstep_);
  form->addRow("Process priority:", bar);

  const OkCancelRow buttons = okcancelrow(this);
  connect(buttons.ok, &QPushButton::clicked, this, &TRunPrefsForm::OkBtnClick);
  connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons.row);
  RunPrefsForm = this;
}

TRunPrefsForm::~TRunPrefsForm()
{
  if (RunPrefsForm == this)
    RunPrefsForm = nullptr;
}

void TRunPrefsForm::showEvent(QShowEvent* event)
{
  maxage_->setText(QString::number(InitialMaxAge.load()));
  genstep_->setText(QString::number(dialogengine().getgenstep()));
  priority_->setValue(GAPriority.load());
  QDialog::showEvent(event);
}

void TRunPrefsForm::OkBtnClick()
{
  const auto age = readnumber(*maxage_);
  if (!age)
    return;
  dialogengine().setmaxage(*age);
  InitialMaxAge = *age;
  // Read only after the age is applied: with age "50" and step "x", the age becomes 50 while the
  // step and the priority stay as they were.
  const auto step = readnumber(*genstep_);
  if (!step)
    return;
  dialogengine().setstep(*step);
  GAPriority = priority_->value();
  dialogengine().setpriority(priority_->value());
  accept();
}
