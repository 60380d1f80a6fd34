#ifndef KV_ENGINE_APP_RUNSCOPE_H
#define KV_ENGINE_APP_RUNSCOPE_H

#include <atomic>
#include <cstdint>

/// Exports that run engine work on the run thread (loads and searches) at
/// the moment; the clean-up refuses to free the objects they use.
extern std::atomic<uint32_t> activeruns;

/// Counts one export's work in `activeruns` for its lifetime.
class runscope {
public:
  runscope() { activeruns.fetch_add(1); }
  ~runscope() { activeruns.fetch_sub(1); }
  runscope(const runscope&) = delete;
  runscope& operator=(const runscope&) = delete;
};

#endif
