// What the graph windows cost a search: the line searched through the
// shipped user-interface library, as the Java front end runs it (offscreen
// unless a platform is named), counting the repaints of the main chart
// (window 0) and of the progress window (window 3) on the window thread;
// then the same search through the engine's C interface with no window.
// Both time the same span of generations, from generation G to G + N, by
// the engine's generation callback (a slot the user interface leaves to
// the engine). The engine's random generator starts from the same state in
// both, so at configuration 1 both spans do the same work.
//
// Usage: windowsbench FILE [--from G] [--generations N] [--threads T]
//                          [--nowindows]
//   G defaults to 20, N to 300. T is the thread configuration ("-t"):
//   workers x 10, plus 1 when the run thread works too; 1 (the default)
//   the run thread alone.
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

// The span timed, and what the engine's run thread reported of it.
int32_t spanfrom = 20, spanto = 320;
std::atomic<int32_t> reached{-1};
std::atomic<int64_t> spanstart{0}, spanend{0};
std::atomic<int32_t> ageatend{0};
// The paint counts, once the counter watches the windows.
std::atomic<std::atomic<long>*> countedchart{nullptr}, countedprogress{nullptr};
std::atomic<long> chartatstart{0}, progressatstart{0}, chartatend{0}, progressatend{0};

int64_t nanoseconds() { return std::chrono::steady_clock::now().time_since_epoch().count(); }

void ongeneration(uint8_t, int32_t generation, int32_t age)
{
  if (generation == spanto)
    ageatend.store(age);
  if (generation == spanfrom || generation == spanto) {
    const bool start = generation == spanfrom;
    (start ? spanstart : spanend).store(nanoseconds());
    std::atomic<long>* chart = countedchart.load();
    std::atomic<long>* progress = countedprogress.load();
    if (chart != nullptr && progress != nullptr) {
      (start ? chartatstart : chartatend).store(chart->load());
      (start ? progressatstart : progressatend).store(progress->load());
    }
  }
  reached.store(generation);
}

double spanseconds() { return static_cast<double>(spanend.load() - spanstart.load()) * 1e-9; }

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

bool waituntil(const std::function<bool()>& done, int seconds = 120)
{
  const auto end = clock_type::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (clock_type::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void report(const char* mode, int threads)
{
  const double seconds = spanseconds();
  const int32_t generations = spanto - spanfrom;
  std::printf("%s, configuration %d: generations %d to %d in %.2f s, %.1f per second (age %d at the end)\n", mode,
              threads, spanfrom, spanto, seconds, generations / seconds, ageatend.load());
}

bool spanover()
{
  return waituntil([] { return spanend.load() != 0; }, 3600);
}

int withwindows(std::string text, int threads, const std::string& script)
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
  // The counter lives on the window thread, whose events it watches.
  paintcounter* counter = onwindow<paintcounter*>([] {
    auto* made = new paintcounter;
    QCoreApplication::instance()->installEventFilter(made);
    return made;
  });
  countedchart = &counter->chart;
  countedprogress = &counter->progress;
  if (reached.load() >= spanfrom) {
    std::fprintf(stderr, "windowsbench: generation %d passed before the windows were watched\n", spanfrom);
    std::_Exit(1);
  }
  if (!spanover()) {
    std::fprintf(stderr, "windowsbench: generation %d was not reached\n", spanto);
    std::_Exit(1);
  }
  click("GrStopButt");
  waituntil([] { return !buttonenabled("GrPauseButt"); });
  countedchart = nullptr;
  countedprogress = nullptr;
  onwindow<bool>([counter] {
    delete counter;
    return true;
  });
  click("GrEndButt");
  host.join();
  const double elapsed = spanseconds();
  std::printf("windows, configuration %d: window 0 %.1f frames per second, window 3 %.1f\n", threads,
              static_cast<double>(chartatend - chartatstart) / elapsed,
              static_cast<double>(progressatend - progressatstart) / elapsed);
  report("windows", threads);
  std::free(result);
  dlclose(engine);
  dlclose(ui);
  std::remove(script.c_str());
  return 0;
}

int withoutwindows(std::string text, int threads)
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
  if (!spanover()) {
    std::fprintf(stderr, "windowsbench: generation %d was not reached\n", spanto);
    std::_Exit(1);
  }
  stop();
  run.join();
  report("no windows", threads);
  std::free(result);
  dlclose(engine);
  return 0;
}

} // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: windowsbench FILE [--from G] [--generations N] [--threads T] [--nowindows]\n");
    return 2;
  }
  int threads = 1, generations = 300;
  bool windows = true;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc)
      spanfrom = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--generations") == 0 && i + 1 < argc)
      generations = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc)
      threads = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--nowindows") == 0)
      windows = false;
  }
  if (spanfrom < 1 || generations < 1) {
    std::fprintf(stderr, "windowsbench: the span starts at generation 1 or later and holds one or more\n");
    return 2;
  }
  spanto = spanfrom + generations;
  const std::string text = readall(argv[1]);
  if (text.empty()) {
    std::fprintf(stderr, "windowsbench: cannot read %s\n", argv[1]);
    return 1;
  }
  const std::string script = "/tmp/windowsbench-" + std::to_string(getpid()) + ".script";
  return windows ? withwindows(text, threads, script) : withoutwindows(text, threads);
}
