#ifndef KV_TESTS_UI_RUNSTATE_H
#define KV_TESTS_UI_RUNSTATE_H

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/argtable.h"
#include "ui/runglobals.h"
#include "ui/uiglobals.h"

/// The flags and run state a run of the library leaves behind, put back as
/// at load.
inline void resetrunflags()
{
  for (auto* flag : {&InSyncCall, &GARunning, &GAOnHold, &ShuttingDown, &HostDialogOpen, &MsgBoxOpen, &MenuQuit,
                     &ApplicationCreated, &ExternalMode, &QuitRequested, &CloseWithoutAsking, &ThreadsHeld,
                     &CloseRefused, &QuitAfterRun, &StartOnLoad, &LoopOption, &OptimisedOnce, &EndMessageShown,
                     &SolutionAvailable})
    *flag = false;
  RunCommand = rcNone;
  InstanceHandle = 0;
  InstanceText = nullptr;
  ResultOut = nullptr;
}

/// The argument table as a host hands it over: "host" and `arguments`.
inline void storehostarguments(std::vector<std::string> arguments)
{
  arguments.insert(arguments.begin(), "host");
  std::vector<const char*> argv;
  for (const auto& a : arguments)
    argv.push_back(a.c_str());
  StoreArgs(static_cast<int32_t>(argv.size()), argv.data());
}

/// Runs the event loop until something ends it; false when that took more
/// than a minute (the loop is then ended by force).
inline bool runloop()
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

/// A test's hook for the population build, reached from inside the engine's
/// search on the run thread; `popinit` is the callback that calls it.
inline std::function<void(int32_t, int32_t)> popinithook;
inline void popinit(int32_t total, int32_t current)
{
  if (popinithook)
    popinithook(total, current);
}

#endif
