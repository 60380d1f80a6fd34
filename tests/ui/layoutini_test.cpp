#include "ui/layoutini.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/tavumgga.h"
#include "platform/prompts/scriptedprompts.h"
#include "tests/ui/qtapp.h"
#include "tests/ui/scriptedtest.h"
#include "ui/argtable.h"
#include "ui/graphs/grcallbacks.h"
#include "ui/graphs/grwin.h"
#include "ui/graphs/grwins.h"
#include "ui/mainform.h"
#include "ui/recentfiles.h"
#include "ui/runglobals.h"
#include "ui/startup.h"
#include "ui/synccall.h"
#include "ui/txtlogform.h"
#include "ui/uiglobals.h"

namespace {

std::string readbytes(const QString& path)
{
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return "<no file>";
  return file.readAll().toStdString();
}

void writebytes(const QString& path, const std::string& bytes)
{
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

std::string fixture(const char* name)
{
  return readbytes(QString(KV_SOURCE_DIR "/tests/fixtures/layout/") + name);
}

// The lines of a layout text from its header `section` on, `count` of them.
std::vector<std::string> sectionlines(const std::string& text, const std::string& section, size_t count)
{
  std::vector<std::string> lines;
  size_t at = text.find(section + "\n");
  if (at == std::string::npos || (at != 0 && text[at - 1] != '\n'))
    return lines;
  at += section.size() + 1;
  while (lines.size() < count && at < text.size()) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

// The layout globals and the recent files as at load.
void resetlayout()
{
  SavedMainGrWin = {};
  SavedGrWins.fill({});
  SavedMonitorWin = {};
  SavedUsrMenuTop = SavedUsrMenuLeft = 0;
  WebBrowserPath.clear();
  WizardPanelShown = ExplainPanelShown = true;
  GrWinState = std::string(31, '0');
  ReopenSecWins = false;
  SecWinsShown = true;
  PixelDepth = 32;
  RecentFiles.clear();
}

// The windows of one run of the library on a configuration folder of the
// test's own: the main form, the text log, the main graph window and, with
// `startup`, the start-up sequence, as jlibmain makes them. The layout file
// lives in `folder` (the "Kestrava" folder of XDG_CONFIG_HOME), or in the
// current folder with "-w".
class Layout : public ScriptedTest {
protected:
  void SetUp() override
  {
    testapp();
    resetlayout();
    for (auto* flag : {&ApplicationCreated, &EngineStarted, &StartupComplete, &ExternalMode, &ThreadsHeld,
                       &ShuttingDown, &QuitRequested, &CloseWithoutAsking, &GARunning, &GAOnHold, &StartOnLoad,
                       &LoopOption, &QuitAfterRun, &GrShownOnce})
      *flag = false;
    RunCommand = rcNone;
    InstanceText = nullptr;
    ResultOut = nullptr;
    config_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(config_->isValid());
    useconfig(config_->path());
  }

  void TearDown() override
  {
    end();
    qputenv("XDG_CONFIG_HOME", savedconfig_);
    ScriptedTest::TearDown();
    resetlayout();
  }

  // XDG_CONFIG_HOME := `home`; the layout file's folder is "Kestrava" in it.
  void useconfig(const QString& home)
  {
    savedconfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home));
    folder = home + "/Kestrava/";
    path = folder + layoutfilename;
  }

  // A layout file of `bytes` in the folder.
  void place(const std::string& bytes)
  {
    ASSERT_TRUE(QDir().mkpath(folder));
    writebytes(path, bytes);
  }

  void start(std::vector<std::string> arguments, bool startup)
  {
    arguments.insert(arguments.begin(), "host");
    std::vector<const char*> argv;
    for (const auto& a : arguments)
      argv.push_back(a.c_str());
    StoreArgs(static_cast<int32_t>(argv.size()), argv.data());
    pump_ = std::make_unique<SyncCallPump>();
    form = new TForm1;
    txtlog = new TTxtLogForm;
    MainGrWin = new Tgraphwin(0);
    if (startup)
      startup_ = new TStartupFormMustBeLast;
  }

  void end()
  {
    if (form != nullptr)
      ShutDownMainWindow(form, {txtlog, MainGrWin, startup_});
    form = nullptr;
    txtlog = nullptr;
    startup_ = nullptr;
    pump_.reset();
  }

  // Runs the event loop until the main window ends it; false when that
  // took more than a minute.
  bool runloop()
  {
    bool ended = true;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      ended = false;
      QCoreApplication::quit();
    });
    guard.start(60000);
    QCoreApplication::exec();
    return ended;
  }

  QString folder, path;
  TForm1* form = nullptr;
  TTxtLogForm* txtlog = nullptr;

private:
  std::unique_ptr<QTemporaryDir> config_;
  QByteArray savedconfig_;
  std::unique_ptr<SyncCallPump> pump_;
  TStartupFormMustBeLast* startup_ = nullptr;
};

TEST_F(Layout, AStartAndANormalCloseWriteTheFileBackByteForByte)
{
  const std::string saved = fixture("KValgo.ini");
  place(saved);
  start({}, true);
  ASSERT_TRUE(StartupComplete.load());
  // No line, no question: the engine lets the window close.
  EXPECT_TRUE(form->close());
  EXPECT_EQ(readbytes(path), saved);
}

} // namespace
