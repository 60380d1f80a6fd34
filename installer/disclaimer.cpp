/*
 * Builds the disclaimer form and decides what follows it. Agree hides the form and shows the
 * wizard given to `setwizard`; Quit and the window's own close button both arrive in `closeEvent`,
 * which quits the application. The wizard has to be set before the user agrees, or nothing appears
 * in this form's place.
 */
#include "installer/disclaimer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TDisclaim::TDisclaim()
{
  setObjectName("TDisclaim");
  setWindowTitle("Disclaimer");
  MemoDisc = new QPlainTextEdit(this);
  MemoDisc->setObjectName("MemoDisc");
  MemoDisc->setReadOnly(true);
  MemoDisc->setPlainText(
      "THIS SOFTWARE IS PROVIDED AS IS, WITHOUT ANY PROMISE OR WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, "
      "INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND "
      "NONINFRINGEMENT. IN NO EVENT SHALL THE MAKER BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, "
      "WHETHER DIRECT, INDIRECT, INCIDENTAL OR CONSEQUENTIAL, ARISING FROM, OUT OF OR IN CONNECTION WITH THE "
      "SOFTWARE OR THE USE OF OR OTHER DEALINGS IN THE SOFTWARE, EVEN IF ADVISED OF THE POSSIBILITY OF SUCH "
      "DAMAGES.");
  ButtonQuit = new QPushButton("Quit", this);
  ButtonQuit->setObjectName("ButtonQuit");
  ButtonAgree = new QPushButton("Agree", this);
  ButtonAgree->setObjectName("ButtonAgree");
  connect(ButtonQuit, &QPushButton::clicked, this, &QWidget::close);
  connect(ButtonAgree, &QPushButton::clicked, this, [this] {
    // The form is hidden and not closed, because `close` would run `closeEvent` and end the
    // program instead of going on to the wizard.
    hide();
    if (wizard_)
      wizard_->show();
  });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MemoDisc);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ButtonQuit);
  buttons->addWidget(ButtonAgree);
  layout->addLayout(buttons);
  resize(480, 300);
}

void TDisclaim::closeEvent(QCloseEvent* event)
{
  event->accept();
  QApplication::quit();
}
