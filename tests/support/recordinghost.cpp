/*
 * Static callbacks reach the live host through `current` and record what the engine passes under
 * the host's mutex; questions, prompts and menus also take the next answer from a queue. A test
 * queues its answers, runs the engine and then reads copies of the records. When a queue is empty
 * the test is marked failed, but the engine still gets a "no" or "cancelled" and can go on.
 */
#include "tests/support/recordinghost.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/api/callbacks.h"
#include "engine/api/tavumgga.h"

namespace {
// The callbacks use this without a null check. It is therefore set before the first one is
// registered and nulled only after they have been reset.
recordinghost* current = nullptr;
}

recordinghost::recordinghost()
{
  current = this;
  setynfunc(&onyn);
  setmsgfunc(&onmsg);
  settxtwritefunc(&ontxt);
  setworkwritefunc(&onwork);
  setgettextfunc(&ongettext);
  setgrstatusfunc(&onstatus);
  setclosehelpfunc(&onclosehelp);
  setpopinitcallback(&onpopinit);
  setgraphrequestfunc(&ongraphrequest);
  setmenufunc(&onmenu);
}

recordinghost::~recordinghost()
{
  resethostcallbacks();
  current = nullptr;
}

void recordinghost::answer(std::initializer_list<bool> answers)
{
  std::lock_guard lock(mutex_);
  // Answers are added at the end: `answer({true})` followed by `answer({false})` replies yes, then
  // no.
  answers_.insert(answers_.end(), answers);
}

void recordinghost::answertext(std::initializer_list<std::string> answers)
{
  std::lock_guard lock(mutex_);
  textanswers_.insert(textanswers_.end(), answers);
}

void recordinghost::answermenu(std::initializer_list<int32_t> answers)
{
  std::lock_guard lock(mutex_);
  menuanswers_.insert(menuanswers_.end(), answers);
}

std::vector<std::vector<std::string>> recordinghost::menus() const
{
  std::lock_guard lock(mutex_);
  return menus_;
}

std::vector<recordinghost::logline> recordinghost::log() const
{
  std::lock_guard lock(mutex_);
  // The copy is made while the lock is held, so the caller can walk it while other threads go on
  // logging. The other readers of lists work the same way.
  return log_;
}

std::string recordinghost::logtext() const
{
  std::lock_guard lock(mutex_);
  std::string all;
  for (const logline& line : log_)
    all += line.text;
  return all;
}

std::vector<std::string> recordinghost::questions() const
{
  std::lock_guard lock(mutex_);
  return questions_;
}

std::vector<std::string> recordinghost::messages() const
{
  std::lock_guard lock(mutex_);
  return messages_;
}

std::vector<std::string> recordinghost::prompts() const
{
  std::lock_guard lock(mutex_);
  return prompts_;
}

std::vector<std::string> recordinghost::worktexts() const
{
  std::lock_guard lock(mutex_);
  return work_;
}

std::vector<std::string> recordinghost::statuses() const
{
  std::lock_guard lock(mutex_);
  return status_;
}

int recordinghost::closehelpcalls() const
{
  std::lock_guard lock(mutex_);
  return closehelp_;
}

std::vector<std::pair<int32_t, int32_t>> recordinghost::popinitcalls() const
{
  std::lock_guard lock(mutex_);
  return popinit_;
}

int recordinghost::graphrequests() const
{
  std::lock_guard lock(mutex_);
  return graphrequests_;
}

void recordinghost::clear()
{
  std::lock_guard lock(mutex_);
  // Only what was recorded is dropped. Answers still queued and the action set by `aftertext`
  // remain in force.
  log_.clear();
  questions_.clear();
  messages_.clear();
  prompts_.clear();
  work_.clear();
  status_.clear();
  popinit_.clear();
  menus_.clear();
  closehelp_ = 0;
  graphrequests_ = 0;
}

uint8_t recordinghost::onyn(const char* text, int32_t, int32_t)
{
  std::lock_guard lock(current->mutex_);
  // Recorded before the queue is looked at, so an unexpected question also shows up in
  // `questions()`.
  current->questions_.emplace_back(text);
  if (current->answers_.empty()) {
    ADD_FAILURE() << "unexpected question: " << text;
    return 0;
  }
  bool yes = current->answers_.front();
  current->answers_.pop_front();
  return yes ? 1 : 0;
}

void recordinghost::onmsg(const char* text, int32_t, int32_t)
{
  std::lock_guard lock(current->mutex_);
  current->messages_.emplace_back(text);
}

void recordinghost::aftertext(std::function<void(const std::string&)> action)
{
  std::lock_guard lock(mutex_);
  textaction_ = std::move(action);
}

void recordinghost::ontxt(uint32_t style, const char* text)
{
  // The action is copied under the lock but run after its release. The mutex is not recursive, so
  // an action that called `logtext()` or `answer()` with the lock held would deadlock. The copy
  // also stays valid if `aftertext` replaces the action meanwhile.
  std::function<void(const std::string&)> action;
  {
    std::lock_guard lock(current->mutex_);
    current->log_.push_back({style, text});
    action = current->textaction_;
  }
  if (action)
    action(text);
}

void recordinghost::onwork(const char* text)
{
  std::lock_guard lock(current->mutex_);
  current->work_.emplace_back(text);
}

uint8_t recordinghost::ongettext(const char* prompt, char* buffer)
{
  std::lock_guard lock(current->mutex_);
  current->prompts_.emplace_back(prompt);
  if (current->textanswers_.empty()) {
    ADD_FAILURE() << "unexpected prompt: " << prompt;
    return 0;
  }
  std::string reply = current->textanswers_.front();
  current->textanswers_.pop_front();
  // The reply has already left the queue, so a cancelled prompt uses up one answer; the buffer is
  // left untouched. An empty reply is not a cancel: it is handed over as an empty text.
  if (!reply.empty() && reply[0] == '!')
    return 0;
  // The caller's buffer must hold 256 bytes, because strncpy fills a short reply up with zeros to
  // 255. It does not terminate a longer one, so the next line does: a reply of 300 bytes arrives
  // as its first 255.
  std::strncpy(buffer, reply.c_str(), 255);
  buffer[255] = '\0';
  return 1;
}

void recordinghost::onstatus(const char* text)
{
  std::lock_guard lock(current->mutex_);
  current->status_.emplace_back(text);
}

void recordinghost::onclosehelp()
{
  std::lock_guard lock(current->mutex_);
  ++current->closehelp_;
}

void recordinghost::onpopinit(int32_t total, int32_t done)
{
  std::lock_guard lock(current->mutex_);
  current->popinit_.emplace_back(total, done);
}

int32_t recordinghost::ongraphrequest(void*, int32_t, int32_t)
{
  std::lock_guard lock(current->mutex_);
  // The request is counted and answered with 0; nothing is drawn.
  ++current->graphrequests_;
  return 0;
}

int32_t recordinghost::onmenu(char** menu)
{
  std::lock_guard lock(current->mutex_);
  std::vector<std::string> texts;
  // The list ends at a null pointer or after 35 entries, whichever comes first. A null `menu` is
  // recorded as an empty list.
  for (int i = 0; i < 35 && menu != nullptr && menu[i] != nullptr; ++i)
    texts.emplace_back(menu[i]);
  current->menus_.push_back(texts);
  if (current->menuanswers_.empty()) {
    ADD_FAILURE() << "unexpected menu: " << (texts.empty() ? "" : texts[0]);
    return -1;
  }
  int32_t chosen = current->menuanswers_.front();
  current->menuanswers_.pop_front();
  return chosen;
}
