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
/// The one nested call admitted: the population view (an admitting scope)
/// draws its members from inside the view, and a joining scope enters a
/// run that its own thread holds through an admitting scope. A joining
/// scope inside any other run (a host callback during a search, a load or
/// the close's question) is refused like every other. An ending scope, the
/// clean-up of a process that ends under the engine, enters any run its own
/// thread holds: the exports under way there are never returned to.
class runscope {
public:
  enum class mode { alone, admitting, joining, ending };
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
