#include "ui/dialogs/copyrght.h"

#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "engine/api/tavumgga.h"
#include "ui/enginetext.h"
#include "ui/mainform.h"

TCopyRightForm* CopyRightForm = nullptr;

namespace {

constexpr int clientheight = 187;

} // namespace

TCopyRightForm::TCopyRightForm(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), panel_(new QWidget(this)), product_(new QLabel(panel_))
{
  setObjectName("CopyRightForm");
  setWindowTitle(TForm1::producttitle);
  setFixedWidth(400);
  auto* title = new QLabel(TForm1::producttitle, this);
  title->setObjectName("TitleLabel");
  QFont big = title->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  title->setFont(big);
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  auto* subject = new QLabel("Mixed-model assembly line balancing\nby a grouping genetic algorithm", this);
  subject->setObjectName("SubjectLabel");
  subject->setAlignment(Qt::AlignCenter);

  panel_->setObjectName("ProductPanel");
  product_->setObjectName("ProductLabel");
  product_->setAlignment(Qt::AlignCenter);
  auto* panellayout = new QVBoxLayout(panel_);
  panellayout->addWidget(product_);

  auto* layout = new QVBoxLayout(this);
  layout->addStretch();
  layout->addWidget(title);
  layout->addWidget(subject);
  layout->addStretch();
  layout->addWidget(panel_);
  CopyRightForm = this;
}

TCopyRightForm::~TCopyRightForm()
{
  // Another box may have taken over the global since; that pointer is left alone.
  if (CopyRightForm == this)
    CopyRightForm = nullptr;
}

QString TCopyRightForm::productline() const
{
  // isHidden() tells the panel's own state, even while the box itself is off screen.
  return panel_->isHidden() ? QString() : product_->text();
}

void TCopyRightForm::showEvent(QShowEvent* event)
{
  const char* software = softwarename();
  const char* release = globalreleasename();
  if (software == nullptr && release == nullptr) {
    panel_->hide();
  } else {
    QString line = EngineText(software) + "  " + EngineText(release);
    // Names "A" and "2" with build 7 give "A  2   (Build 7)".
    if (const int32_t build = buildnumber(); build != 0)
      line += "   (Build " + QString::number(build) + ")";
    product_->setText(line);
    panel_->show();
  }
  setFixedHeight(clientheight);
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    // The screen's own left and top are added because its usable area need not start at 0; 1080
    // usable rows from 0 put the top at 446.
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - clientheight) / 2);
  }
  QWidget::showEvent(event);
}

void TCopyRightForm::hideEvent(QHideEvent* event)
{
  QWidget::hideEvent(event);
  // The parameter editor's splash wait ends on this signal.
  emit hidden();
}

void TCopyRightForm::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow())
    setWindowTitle(TForm1::producttitle);
}

void TCopyRightForm::keyPressEvent(QKeyEvent* event)
{
  if (event->key() == Qt::Key_Escape) {
    const TForm1* form = Form1.load();
    // Without a main form no splash phase holds the box open. During the splash Escape is
    // swallowed and does nothing.
    if (form == nullptr || form->splashdone())
      close();
    return;
  }
  QWidget::keyPressEvent(event);
}

SplashAside::SplashAside()
{
  const TForm1* form = Form1.load();
  // Leaves hidden_ false, so the destructor will not show a box that was not hidden here.
  if (CopyRightForm == nullptr || !CopyRightForm->isVisible() || (form != nullptr && form->splashdone()))
    return;
  CopyRightForm->hide();
  hidden_ = true;
}

SplashAside::~SplashAside()
{
  const TForm1* form = Form1.load();
  if (hidden_ && CopyRightForm != nullptr && (form == nullptr || !form->splashdone()))
    CopyRightForm->show();
}
