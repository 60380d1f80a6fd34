#ifndef KV_ENGINE_API_FATAL_H
#define KV_ENGINE_API_FATAL_H

/// Ends the process with `code` after a fatal state was reported: flushes
/// the standard streams and leaves through _Exit, so no destructor or exit
/// handler of the host runs on a half-broken engine.
[[noreturn]] void fatalexit(int code);

#endif
