#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextLayout>
#include <QTimer>

#include <string>
#include <vector>

#include "bridge/launcher/launcherprompts.h"

namespace {

// The lines of the box's text as its label lays it out: each line's text.
std::vector<QString> labellines(const QLabel& label)
{
  QTextLayout layout(label.text(), label.font());
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  std::vector<QString> lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(label.contentsRect().width());
    lines.push_back(label.text().mid(line.textStart(), line.textLength()));
    EXPECT_LE(line.naturalTextWidth(), label.contentsRect().width() + 1) << lines.back().toStdString();
  }
  layout.endLayout();
  return lines;
}

// A path longer than the box is wide wraps after a '/', never inside a name
// (at its hyphens, say).
TEST(LauncherBox, ALongPathBreaksAtASlash)
{
  static int argc = 1;
  static char name[] = "launcher_tests";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  std::string folder;
  for (int level = 0; level < 12; ++level)
    folder += "/kv-ordner-" + std::to_string(2026 + level);
  const QString text =
      QString::fromStdString("Can't find the archive Kestrava.jar to start in the folder " + folder + ".");
  std::vector<QString> lines;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
    ASSERT_NE(label, nullptr);
    lines = labellines(*label);
    box->accept();
  });
  QTimer::singleShot(10000, [] {
    if (auto* box = QApplication::activeModalWidget())
      box->close();
  });
  LauncherPrompts prompts;
  prompts.message(BoxKind::warning, text, ButtonOk);
  ASSERT_GT(lines.size(), 2u);
  QString joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    joined += lines[i];
    if (i + 1 == lines.size())
      break;
    // A line ends at a blank before the path or just after a '/'.
    const QString end = lines[i].trimmed().remove(QChar(0x200b)).remove(QChar(0x2060));
    EXPECT_TRUE(lines[i].endsWith(' ') || end.endsWith('/')) << lines[i].toStdString();
  }
  EXPECT_EQ(joined.remove(QChar(0x200b)).remove(QChar(0x2060)), text);
}

} // namespace
