#ifndef KV_ENGINE_API_CHANNELS_H
#define KV_ENGINE_API_CHANNELS_H

#include <atomic>
#include <cstdint>

/// The byte that marks emphasis around a word in message texts (Latin-1 'æ').
inline constexpr char emphasis = '\xE6';

/// Log style words: a colour 0x00BBGGRR in the low 24 bits, a high byte of 1
/// for bold and 2 for plain text.
inline constexpr uint32_t stylebold = 0x1000000;
inline constexpr uint32_t stylered = 0xFF;
inline constexpr uint32_t styleboldred = 0x10000FF;

extern std::atomic<uint8_t> dialogactive;     ///< a question, message or menu is shown
extern std::atomic<uint8_t> monitoravailable; ///< the host's progress window is shown

/// Creates the log and work semaphores (count 1, maximum 1). Before this the
/// log and work channels deliver without waiting.
void createchannelsemaphores();

/// Yes/no question; every emphasis byte is removed before the host sees the
/// text. Callers pass -1 as the first argument. Answers true for yes.
bool askyn(int ignored, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// Message box; emphasis bytes removed as for questions.
void showmsg(int ignored, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// One line, or piece of a line, of log text with a style word. Silent while
/// `fastabortflag` is set. A text that starts with "\r" replaces the host's
/// last log line.
void txtwrite(uint32_t style, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// The progress window's work text; sent only while `monitoravailable` is set.
void worktext(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// The message of an operation that the receiver's class does not supply:
/// "Procedure " + emphasis + "not defined." + emphasis + " ".
void reportnotdefined();

/// Removes every emphasis byte from `text` in place.
void stripemphasis(char* text);

#endif
