#ifndef KV_TESTS_SUPPORT_RECORDINGHOST_H
#define KV_TESTS_SUPPORT_RECORDINGHOST_H

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

/// A host for the engine's callbacks that records what it receives and
/// answers questions, text prompts and menus from a script. Only one exists
/// at a time; it registers itself on construction and puts every default
/// back on destruction. Questions without a scripted answer fail the test.
class recordinghost {
public:
  struct logline {
    uint32_t style;
    std::string text;
  };

  recordinghost();
  ~recordinghost();
  recordinghost(const recordinghost&) = delete;
  recordinghost& operator=(const recordinghost&) = delete;

  /// Answers for the next questions (yes = true), in order.
  void answer(std::initializer_list<bool> answers);
  /// Answers for the next text prompts (null-free texts; a leading '!'
  /// makes the prompt answer "cancelled").
  void answertext(std::initializer_list<std::string> answers);
  /// Answers for the next menus (the chosen item, -1 cancelled); a menu
  /// without a scripted answer fails the test.
  void answermenu(std::initializer_list<int32_t> answers);
  /// Something to do after each log text is recorded (on the writing
  /// thread, outside the lock); null does nothing.
  void aftertext(std::function<void(const std::string&)> action);

  std::vector<logline> log() const;
  /// All log texts run together.
  std::string logtext() const;
  std::vector<std::string> questions() const;
  std::vector<std::string> messages() const;
  std::vector<std::string> prompts() const;
  /// Every menu shown: its title, message and items, in order.
  std::vector<std::vector<std::string>> menus() const;
  std::vector<std::string> worktexts() const;
  std::vector<std::string> statuses() const;
  int closehelpcalls() const;
  std::vector<std::pair<int32_t, int32_t>> popinitcalls() const;
  int graphrequests() const;
  void clear();

private:
  static uint8_t onyn(const char* text, int32_t, int32_t);
  static void onmsg(const char* text, int32_t, int32_t);
  static void ontxt(uint32_t style, const char* text);
  static void onwork(const char* text);
  static uint8_t ongettext(const char* prompt, char* buffer);
  static void onstatus(const char* text);
  static void onclosehelp();
  static void onpopinit(int32_t total, int32_t current);
  static int32_t ongraphrequest(void*, int32_t, int32_t);
  static int32_t onmenu(char** menu);

  mutable std::mutex mutex_;
  std::deque<bool> answers_;
  std::deque<std::string> textanswers_;
  std::deque<int32_t> menuanswers_;
  std::vector<std::vector<std::string>> menus_;
  std::vector<logline> log_;
  std::vector<std::string> questions_, messages_, prompts_, work_, status_;
  std::vector<std::pair<int32_t, int32_t>> popinit_;
  int closehelp_ = 0;
  int graphrequests_ = 0;
  std::function<void(const std::string&)> textaction_;
};

#endif
