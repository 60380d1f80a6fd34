/*
 * Implements the scores the framework compares, copies and averages. The base class ends the
 * process in its copy, compare and average operations, prints nothing and reports false for binary
 * input and output; the derived class supplies these operations over one double. It reads the
 * other operand through an unchecked cast, so both scores must be of the same class.
 */
#include "engine/framework/fitness.h"


#include "engine/api/channels.h"
#include "engine/api/fatal.h"
#include "engine/framework/binaryio.h"

namespace {

[[noreturn]] void abstractfitness(const char* what)
{
  txtwrite(0, "\n");
  txtwrite(0x2000000, "*** FITTYPE %s. ***.\n", what);
  fatalexit(-1);
}

} // namespace

FITTYPE::FITTYPE() : objsize(sizeof(FITTYPE)) {}

FITTYPE* FITTYPE::create() { return new FITTYPE; }

void FITTYPE::destroy() { delete this; }

FITTYPE* FITTYPE::assign(FITTYPE*) { abstractfitness("assign"); }

bool FITTYPE::isworse(FITTYPE*) { abstractfitness("compare"); }

bool FITTYPE::isbetter(FITTYPE*) { abstractfitness("compare"); }

bool FITTYPE::isequal(FITTYPE*) { abstractfitness("compare"); }

void FITTYPE::print() {}

void FITTYPE::fprint(std::FILE*) {}

FITTYPE* FITTYPE::setaverage(FITTYPE*, uint32_t) { abstractfitness("setaverage"); }

bool FITTYPE::writebinary(int) { return false; }

bool FITTYPE::readbinary(int) { return false; }

// Runs after the base constructor, so the derived size replaces the base one.
Dfitness::Dfitness() { objsize = sizeof(Dfitness); }

FITTYPE* Dfitness::create() { return new Dfitness; }

void Dfitness::destroy() { delete this; }

FITTYPE* Dfitness::assign(FITTYPE* other)
{
  value = dvalue(other);
  return other;
}

bool Dfitness::isworse(FITTYPE* other) { return value < dvalue(other); }

bool Dfitness::isbetter(FITTYPE* other) { return value > dvalue(other); }

bool Dfitness::isequal(FITTYPE* other) { return value == dvalue(other); }

void Dfitness::print() { txtwrite(0, "%lf", value); }

void Dfitness::fprint(std::FILE* file) { std::fprintf(file, "%lf", value); }

FITTYPE* Dfitness::setaverage(FITTYPE* other, uint32_t k)
{
  long double n = static_cast<long double>(k);
  // The receiver counts as k scores: value 4, k = 3 and other 8 give (12 + 8) / 4 = 5.
  value = static_cast<double>((n * value + dvalue(other)) / (n + 1.0L));
  return this;
}

bool Dfitness::writebinary(int handle) { return writeexact(handle, &value, sizeof value); }

bool Dfitness::readbinary(int handle) { return readexact(handle, &value, sizeof value); }
