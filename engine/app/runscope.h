#ifndef KV_ENGINE_APP_RUNSCOPE_H
#define KV_ENGINE_APP_RUNSCOPE_H

/// One run of the engine at a time. Every export that loads, searches,
/// frees, saves, starts or cleans up the engine, or reads what a search
/// changes, holds a scope for its lifetime. While one thread holds the run,
/// a scope asked for by any export is refused (on that thread too: a host
/// callback that calls back in gets no second run): the scope writes
/// "<what> refused: a run is active." on the log, and the export answers its
/// failure value at once, having changed nothing.
///
/// A joining scope may also enter a run that its own thread holds: the
/// population view draws members from inside the view it opened.
class runscope {
public:
  enum class mode { alone, joining };
  /// Takes the run for `what` (the name the refusal gives), or is refused.
  explicit runscope(const char* what, mode how = mode::alone);
  ~runscope();
  runscope(const runscope&) = delete;
  runscope& operator=(const runscope&) = delete;

  /// The run was taken; false: refused.
  explicit operator bool() const { return held_; }

private:
  bool held_;
};

/// Whether some thread holds the run (a load, a search, a save...).
bool runactive();

#endif
