// Lists of operation numbers.
#include "engine/linefile/precedence.h"

#include <cstring>
#include <new>
#include <utility>

precedence::~precedence() { delete[] numbers; }

// The source is left with count 0 and no numbers, so its destructor frees nothing and it can be
// filled again after a new reserve.
precedence::precedence(precedence&& other) noexcept
    : count(std::exchange(other.count, 0)), numbers(std::exchange(other.numbers, nullptr))
{
}

precedence& precedence::operator=(precedence&& other) noexcept
{
  // Without this test, assigning a list to itself would free the numbers it is about to take over.
  if (this != &other) {
    delete[] numbers;
    count = std::exchange(other.count, 0);
    numbers = std::exchange(other.numbers, nullptr);
  }
  return *this;
}

bool precedence::reserve(uint16_t n)
{
  clearlist();
  // Asking for at least one number keeps a null pointer as the sign of failed memory alone, even
  // for n = 0.
  numbers = new (std::nothrow) uint16_t[n == 0 ? 1 : n];
  return numbers != nullptr;
}

void precedence::append(uint16_t number) { numbers[count++] = number; }

bool precedence::addunique(uint16_t number)
{
  for (uint16_t i = 0; i < count; ++i)
    if (numbers[i] == number)
      return true;
  append(number);
  return false;
}

void precedence::setlist(uint16_t n, const uint16_t* source)
{
  count = n;
  // memcpy must not get null pointers even for zero bytes, and an empty list may have no numbers.
  if (n != 0)
    std::memcpy(numbers, source, n * sizeof(uint16_t));
}

void precedence::clearlist()
{
  delete[] numbers;
  numbers = nullptr;
  count = 0;
}

int compareopnumbers(const void* a, const void* b)
{
  return *static_cast<const uint16_t*>(a) > *static_cast<const uint16_t*>(b) ? 1 : -1;
}
