// What the graph windows cost a search: the line searched for S seconds
// through the shipped user-interface library, as the Java front end runs
// it (offscreen unless a platform is named), counting the repaints of the
// main chart (window 0) and of the progress window (window 3) on the window
// thread; then the same search through the engine's C interface with no
// window. Both print the generations the search made meanwhile (reported by
// the engine's generation callback, a slot the user interface leaves to the
// engine) and what they make per second: each generation builds and
// evaluates the same number of children, so the rates compare the search's
// evaluations.
//
// Usage: windowsbench FILE [--seconds S] [--threads T] [--nowindows]
//   T is the thread configuration ("-t"): workers x 10, plus 1 when the run
//   thread works too; 1 (the default) the run thread alone.
#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPushButton>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "engine/api/tavumgga.h"

namespace {

using clock_type = std::chrono::steady_clock;

std::string readall(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The generation the engine reported last, on its run thread.
std::atomic<int32_t> reached{-1};
void ongeneration(uint8_t, int32_t generation, int32_t) { reached.store(generation); }

template <class F>
F find(void* library, const char* name)
{
  F f = reinterpret_cast<F>(dlsym(library, name));
  if (f == nullptr) {
    std::fprintf(stderr, "windowsbench: no export %s\n", name);
    std::exit(1);
  }
  return f;
}

// Runs `work` on the library's window thread and waits for its answer.
template <class T>
T onwindow(const std::function<T()>& work)
{
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr)
    return T{};
  auto answer = std::make_shared<std::promise<T>>();
  QMetaObject::invokeMethod(app, [answer, work] { answer->set_value(work()); }, Qt::QueuedConnection);
  return answer->get_future().get();
}

QWidget* graphwindow(int n)
{
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QString("GrWin%1").arg(n))
      return widget;
  return nullptr;
}

bool buttonenabled(const char* name)
{
  return onwindow<bool>([name] {
    QWidget* control = graphwindow(3);
    QPushButton* button = control != nullptr ? control->findChild<QPushButton*>(name) : nullptr;
    return button != nullptr && button->isEnabled();
  });
}

void click(const char* name)
{
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [name] {
        if (QWidget* control = graphwindow(3))
          if (auto* button = control->findChild<QPushButton*>(name))
            button->click();
      },
      Qt::QueuedConnection);
}

// Counts the paints of the client areas of windows 0 and 3.
class paintcounter : public QObject {
public:
  std::atomic<long> chart{0}, progress{0};

protected:
  bool eventFilter(QObject* object, QEvent* event) override
  {
    if (event->type() == QEvent::Paint && object->objectName() == "GrImage") {
      const QWidget* window = static_cast<QWidget*>(object)->window();
      if (window->objectName() == "GrWin0")
        ++chart;
      else if (window->objectName() == "GrWin3")
        ++progress;
    }
    return false;
  }
};

bool waituntil(const std::function<bool()>& done)
{
  const auto end = clock_type::now() + std::chrono::seconds(120);
  while (!done()) {
    if (clock_type::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void report(const char* mode, int threads, double seconds, int32_t generations)
{
  std::printf("%s, configuration %d: %d generations in %.1f s, %.1f per second\n", mode, threads, generations,
              seconds, generations / seconds);
}

int withwindows(std::string text, int seconds, int threads, const std::string& script)
{
  // The prompt script answers the results question of "End".
  if (std::getenv("QT_QPA_PLATFORM") == nullptr)
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::ofstream(script) << "confirmation | yes | End the optimization and\\nreturn the results?\n";
  setenv("KV_PROMPT_SCRIPT", script.c_str(), 1);
  void* ui = dlopen(KV_UI_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  void* engine = ui != nullptr ? dlopen(KV_ENGINE_LIBRARY, RTLD_NOW | RTLD_NOLOAD) : nullptr;
  if (engine == nullptr) {
    std::fprintf(stderr, "windowsbench: %s\n", dlerror());
    return 1;
  }
  auto jlibsetup = find<uint8_t (*)(int32_t, const char* const*)>(ui, "jlibsetup");
  auto jlibmain = find<void (*)(char*, char**)>(ui, "jlibmain");
  auto releasename = find<const char* (*)()>(ui, "GAreleasename");
  auto callback = find<void (*)(void (*)(uint8_t, int32_t, int32_t))>(engine, "setcallbackfunc");
  callback(ongeneration);
  releasename();
  const std::string config = "-t" + std::to_string(threads);
  const char* argv[] = {"Java class", "-i", "-p32", "-l", "-r", "-a1000000", config.c_str()};
  jlibsetup(7, argv);
  text += '\r';
  char* result = nullptr;
  std::thread host([&] { jlibmain(text.data(), &result); });

  if (!waituntil([] { return reached.load() >= 0 && buttonenabled("GrEndButt"); })) {
    std::fprintf(stderr, "windowsbench: the run did not start\n");
    std::_Exit(1);
  }
  const int32_t first = reached.load();
  // The counter lives on the window thread, whose events it watches.
  paintcounter* counter = onwindow<paintcounter*>([] {
    auto* made = new paintcounter;
    QCoreApplication::instance()->installEventFilter(made);
    return made;
  });
  const auto start = clock_type::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const long chart = counter->chart, progress = counter->progress;
  const int32_t last = reached.load();
  const double elapsed = std::chrono::duration<double>(clock_type::now() - start).count();
  click("GrStopButt");
  waituntil([] { return !buttonenabled("GrPauseButt"); });
  onwindow<bool>([counter] {
    delete counter;
    return true;
  });
  click("GrEndButt");
  host.join();
  std::printf("windows, configuration %d: window 0 %.1f frames per second, window 3 %.1f\n", threads,
              chart / elapsed, progress / elapsed);
  report("windows", threads, elapsed, last - first);
  std::free(result);
  dlclose(engine);
  dlclose(ui);
  std::remove(script.c_str());
  return 0;
}

int withoutwindows(std::string text, int seconds, int threads)
{
  void* engine = dlopen(KV_ENGINE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (engine == nullptr) {
    std::fprintf(stderr, "windowsbench: %s\n", dlerror());
    return 1;
  }
  auto create = find<uint8_t (*)(const char*)>(engine, "createapplication");
  auto config = find<void (*)(int32_t)>(engine, "setthreadconfig");
  auto popsize = find<void (*)(int32_t)>(engine, "setpopulationsize");
  auto startup = find<void (*)()>(engine, "ga_startup");
  auto memio = find<intptr_t (*)(char*, char**)>(engine, "setinstancememio");
  auto maxage = find<void (*)(int32_t)>(engine, "setmaxage");
  auto optimize = find<int32_t (*)(intptr_t, intptr_t)>(engine, "Optimize");
  auto stop = find<uint8_t (*)()>(engine, "abortrequest");
  auto callback = find<void (*)(void (*)(uint8_t, int32_t, int32_t))>(engine, "setcallbackfunc");
  auto freedata = find<int32_t (*)(intptr_t)>(engine, "freedata4ext");
  auto cleanup = find<void (*)()>(engine, "ga_cleanup");
  auto remove = find<void (*)()>(engine, "deleteapplication");
  create("/usr/local/bin/windowsbench");
  callback(ongeneration);
  config(threads);
  popsize(32);
  char* result = nullptr;
  std::thread run([&] {
    startup();
    const intptr_t handle = memio(text.data(), &result);
    maxage(1000000);
    int32_t reason = optimize(handle, 0);
    while (reason == TAVU_STOP_MAXAGE || reason == TAVU_STOP_CONDITION)
      reason = optimize(0, 0);
    freedata(handle);
    cleanup();
    remove();
  });
  if (!waituntil([] { return reached.load() >= 0; })) {
    std::fprintf(stderr, "windowsbench: the search did not start\n");
    std::_Exit(1);
  }
  const int32_t first = reached.load();
  const auto start = clock_type::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const int32_t last = reached.load();
  const double elapsed = std::chrono::duration<double>(clock_type::now() - start).count();
  stop();
  run.join();
  report("no windows", threads, elapsed, last - first);
  std::free(result);
  dlclose(engine);
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: windowsbench FILE [--seconds S] [--threads T] [--nowindows]\n");
    return 2;
  }
  int seconds = 10, threads = 1;
  bool windows = true;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc)
      seconds = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
      threads = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--nowindows") == 0)
      windows = false;
  }
  const std::string text = readall(argv[1]);
  if (text.empty()) {
    std::fprintf(stderr, "windowsbench: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string script = "/tmp/windowsbench-" + std::to_string(getpid()) + ".script";
  return windows ? withwindows(text, seconds, threads, script) : withoutwindows(text, seconds, threads);
}
