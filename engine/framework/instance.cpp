/*
 * Gives a problem instance neutral defaults, so that a derived class overrides just what it needs.
 * Steps such as initstep and canoptimize let the run go on, while randominstance, readinstancefile
 * and saveinstance report themselves as not defined and return 0. Real work is done for the thread
 * records, made by newthreaddata and freed by freethreaddata, and for the result text handed over
 * by storeresult.
 */
#include "engine/framework/instance.h"

#include <cstdlib>
#include <new>

#include "engine/api/channels.h"
#include "engine/api/runflags.h"
#include "engine/framework/globals.h"
#include "engine/framework/threaddata.h"

// statusstep is shared and not a member, so building any instance sets it back to 10.
instance::instance() : objsize(sizeof(instance)) { statusstep = 10; }

instance::~instance()
{
  instanceready = 0;
  // Another instance may be the current one by now, and its pointer must survive this destruction.
  if (curinstance == this)
    curinstance = nullptr;
}

instance* instance::create() { return new instance; }

void instance::destroy() { delete this; }

bool instance::MMIreset(int32_t, population*) { return true; }

bool instance::usetrace() { return true; }

int32_t instance::randominstance(int32_t, population*)
{
  reportnotdefined();
  return 0;
}

int32_t instance::readinstancefile(const char*, int32_t, population*, int32_t)
{
  reportnotdefined();
  return 0;
}

const char* instance::getdatafromclipboard() { return nullptr; }

int32_t instance::putresultinclipboard(population*) { return 0; }

void instance::beforeload(int32_t) {}

int32_t instance::paramentrytype(int32_t, char**, char**) { return 0; }

const char* instance::paramentryinput(int32_t, const char*, uint8_t) { return nullptr; }

const char* instance::paramfullcheck(int32_t) { return nullptr; }

int32_t instance::runtool(int32_t) { return 0; }

int32_t instance::runhelp(int32_t) { return 0; }

bool instance::attachpopulation(population*) { return true; }

bool instance::initstep(int32_t) { return true; }

void instance::prepareinstance(population*, int32_t) {}

void instance::preparererun(population*) {}

int32_t instance::updateinstance(population*) { return 0; }

int32_t instance::aftergeneration(population*) { return -1; }

bool instance::canoptimize(population*) { return true; }

void instance::loadfailed(population*) { showmsg(-1, "Cannot load the instance. "); }

int32_t instance::canclose(population*) { return -1; }

// Needs a non-null resultpointer and a new block each time, as the block stored before may be
// freed here.
void instance::storeresult(char* text)
{
  // After A, storing B through the same pointer frees A. If the receiver has cleared or replaced
  // the pointer in between, A is its own to free and is left alone.
  if (storedresult_ != nullptr && storedthrough_ == resultpointer && *resultpointer == storedresult_)
    std::free(storedresult_);
  *resultpointer = text;
  storedresult_ = text;
  storedthrough_ = resultpointer;
}

void instance::clearinstance() {}

void instance::instanceupdated() {}

int32_t instance::saveinstance(const char*, population*)
{
  reportnotdefined();
  return 0;
}

void instance::generationend(population*) {}

intptr_t instance::randinstance4ext() { return 0; }

intptr_t instance::readinstance4ext(const char*) { return 0; }

// Parses nothing: the answer is the text's own address, hence non-zero for a non-null text.
intptr_t instance::setinstancememio(char* text, char**) { return reinterpret_cast<intptr_t>(text); }

int32_t instance::freedata4ext(intptr_t) { return 0; }

bool instance::loadinstance(intptr_t) { return true; }

bool instance::newthreaddata(threaddatatype** record)
{
  *record = new (std::nothrow) threaddatatype;
  // The nothrow form gives null when memory runs out, so the caller sees false instead of an
  // exception.
  return *record != nullptr;
}

// The record made by newthreaddata is freed here, so that a problem without
// work arrays of its own does not lose one record per thread and run.
void instance::freethreaddata(threaddatatype* record) { delete record; }

bool instance::allocthreadarrays(threaddatatype*) { return true; }

void instance::freethreadarrays(threaddatatype*) {}

const char* instance::runtitle() { return nullptr; }
