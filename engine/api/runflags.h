#ifndef KV_ENGINE_API_RUNFLAGS_H
#define KV_ENGINE_API_RUNFLAGS_H

#include <atomic>
#include <cstdint>

/// Run-control flags, written by the stop requests on the window thread and
/// polled by the run thread and the workers.
extern std::atomic<uint8_t> abortflag;     ///< stop request; heavy operations return at once
extern std::atomic<uint8_t> abortpending;  ///< stop request not yet acted on by the dispatcher
extern std::atomic<uint8_t> fastabortflag; ///< stop for good; the log goes silent
extern std::atomic<uint8_t> instanceready; ///< a loaded instance is in place (gates graph events)

/// The poll of every heavy operation: a hold point for a suspended thread,
/// then true when `abortflag` or `fastabortflag` is set.
bool abortpoll();

/// A stop for good, or a stop request the dispatcher has not acted on yet:
/// the long searches of a job wind down at once.
inline bool stopasked() { return fastabortflag.load() != 0 || abortpending.load() != 0; }

/// The same, or a stop request under way: a job's result would be thrown
/// away.
inline bool abortraised() { return abortflag.load() != 0 || stopasked(); }

/// A stop request: raises `abortflag` and `abortpending` as one step, so that
/// a search ending at that moment sees both or neither.
void raisestoprequest();

/// The end of a search, or a new line: the stop request it answered is
/// cleared whole, so that none of it carries into the next search.
void clearstoprequest();

/// The end of a search: clears the stop request as `clearstoprequest` does
/// and answers whether one was raised. A request raised after the search's
/// last poll is seen here, so that the search answers it instead of losing
/// it.
bool takestoprequest();

/// Clears all four flags (start of a process or a test).
void clearrunflags();

#endif
