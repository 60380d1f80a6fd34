#ifndef KV_PLATFORM_SPAWN_H
#define KV_PLATFORM_SPAWN_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace kvp {

/// A program to start: never a command line for an interpreter, so no text
/// in an argument can add arguments or commands.
struct SpawnRequest {
  /// The program and its arguments; argv[0] is the program's path, or with
  /// `searchpath` a bare name looked up on PATH.
  std::vector<std::string> argv;
  /// The child's working folder; empty: the caller's.
  std::string folder;
  bool searchpath = false;
  /// In a session of its own, so that it outlives the caller's terminal
  /// and its signals.
  bool detached = false;
  /// A descriptor of the caller that the child receives as descriptor 3;
  /// -1: none. Every other descriptor from 3 up is closed in the child.
  int passfd = -1;
  /// "NAME=value" entries set in the child's environment on top of the
  /// caller's.
  std::vector<std::string> environment;
  /// The child's standard input, output and error are /dev/null, so that
  /// what it says never reaches the caller's terminal or log.
  bool silent = false;
  /// A descriptor of the caller that receives the child's standard output;
  /// -1: none (the caller's, or /dev/null when `silent`).
  int outputfd = -1;
};

/// What a start answers: the child's process id, or -1 and the error
/// (an errno value) when it could not be started.
struct Spawned {
  pid_t pid = -1;
  int error = 0;
};

/// Starts the program. The child gets an empty signal mask and the default
/// action for every signal: a child of a process that blocks or ignores
/// some (the Java virtual machine does) would otherwise inherit them.
Spawned spawnprocess(const SpawnRequest& request);

/// Waits for a started child and answers its exit code: its status, or
/// 128 + n when signal n ended it.
int waitexit(pid_t pid);

/// Starts the program and waits for it: its exit code, 127 when the
/// program was not found and 126 when it could not be started otherwise.
int runprocess(const SpawnRequest& request);

} // namespace kvp

#endif
