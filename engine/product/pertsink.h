#ifndef KV_ENGINE_PRODUCT_PERTSINK_H
#define KV_ENGINE_PRODUCT_PERTSINK_H

#include <atomic>
#include <cstdint>

/// Where the operator-position parsers and the station timing report. The
/// engine hands in its log and message channels; the PERT service of the
/// Java bridge hands in its own (the standard output, or nothing), so the
/// timing unit itself uses no engine global.
class pertsink {
public:
  virtual ~pertsink() = default;
  /// One piece of log text with its style word.
  virtual void log(uint32_t style, const char* text) = 0;
  /// A message for the user.
  virtual void show(const char* text) = 0;
};

/// What one timing polls and where it reports; a null pointer stands for
/// "never stops" and "reports nothing".
struct pertcontrol {
  const std::atomic<uint8_t>* stop = nullptr;
  pertsink* sink = nullptr;

  /// True when the stop flag is raised.
  bool stopped() const { return stop != nullptr && stop->load(std::memory_order_acquire) != 0; }
};

/// Formats a log text and hands it to the sink; nothing without a sink.
void pertlog(pertsink* sink, uint32_t style, const char* format, ...) __attribute__((format(printf, 3, 4)));
/// Formats a message and hands it to the sink; nothing without a sink.
void pertshow(pertsink* sink, const char* format, ...) __attribute__((format(printf, 2, 3)));

#endif
