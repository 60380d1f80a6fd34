#include "engine/framework/tracetouches.h"

#include <algorithm>

tracetouches::tracetouches(uint32_t workers) : threads_(workers + 1) {}

void tracetouches::beginjob(int32_t thread, uint16_t job)
{
  if (thread >= 0 && static_cast<size_t>(thread) < threads_.size())
    threads_[static_cast<size_t>(thread)].job = job;
}

bool tracetouches::note(int32_t thread, uint16_t entry)
{
  if (thread < 0 || static_cast<size_t>(thread) >= threads_.size())
    return false;
  threadnotes& notes = threads_[static_cast<size_t>(thread)];
  notes.moves.push_back(notes.job << 16 | entry);
  return true;
}

void tracetouches::gather()
{
  for (threadnotes& notes : threads_) {
    merged_.insert(merged_.end(), notes.moves.begin(), notes.moves.end());
    notes.moves.clear();
  }
  // A job runs on one thread, so its moves are together and in order;
  // the stable sort by job keeps that order.
  std::stable_sort(merged_.begin(), merged_.end(), [](uint32_t a, uint32_t b) { return a >> 16 < b >> 16; });
}
