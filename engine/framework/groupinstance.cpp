/*
 * Sets up the object tables of a grouping problem and manages the scratch records that grouping
 * individuals work in. Preparation sizes both tables from the object count, so that count must be
 * set first. A record is made empty, gets its arrays in a separate step and can lose them again
 * without being freed itself; its scratch size is non-zero only while the full set of arrays
 * exists. Destroying an instance also destroys the global group-information template.
 */
#include "engine/framework/groupinstance.h"

#include <new>

#include "engine/api/channels.h"
#include "engine/framework/globals.h"
#include "engine/framework/groupinfo.h"
#include "engine/framework/groups.h"
#include "engine/framework/threaddata.h"

groupinstance::groupinstance() { objsize = sizeof(groupinstance); }

groupinstance::~groupinstance()
{
  delete[] objectmap;
  delete[] uniquemarks;
  if (infotemplate != nullptr) {
    infotemplate->destroy();
    // Nulled so that later code neither uses nor destroys the template again.
    infotemplate = nullptr;
  }
}

instance* groupinstance::create() { return new groupinstance; }

void groupinstance::destroy() { delete this; }

void groupinstance::prepareinstance(population*, int32_t)
{
  codesize = 2u * NBROBJ + 4u;
  // Freed first, so that preparing again does not leak the old tables.
  delete[] objectmap;
  delete[] uniquemarks;
  objectmap = new (std::nothrow) uint16_t[NBROBJ];
  uniquemarks = new (std::nothrow) uint8_t[NBROBJ];
  if (objectmap == nullptr || uniquemarks == nullptr) {
    txtwrite(stylered, "Can't allocate the object tables of %u objects.\n", NBROBJ);
    // A table that was obtained stays with the instance and is freed by the next preparation or
    // the destructor.
    setupfailed = 1;
    return;
  }
  // Every object is its own representative, hence unique.
  for (uint32_t o = 0; o < NBROBJ; ++o) {
    objectmap[o] = static_cast<uint16_t>(o);
    uniquemarks[o] = 1;
  }
  txtwrite(stylebold, "All %u objects are unique.\n", NBROBJ);
  objectsunique = 1;
}

bool groupinstance::newthreaddata(threaddatatype** record)
{
  *record = new (std::nothrow) grpthdatatype;
  return *record != nullptr;
}

void groupinstance::freethreaddata(threaddatatype* record)
{
  if (record == nullptr)
    return;
  freethreadarrays(record);
  delete static_cast<grpthdatatype*>(record);
}

bool groupinstance::allocthreadarrays(threaddatatype* record)
{
  // Besides freeing old arrays this sets the scratch size to 0, so an early return below leaves
  // the record marked as having no usable scratch, while its partial arrays stay reachable for
  // freeing.
  freethreadarrays(record);
  grpthdatatype& r = *static_cast<grpthdatatype*>(record);
  uint32_t size = NBROBJ + 1u;
  for (uint16_t** words : {&r.candidates, &r.objectbuffer, &r.groupmap, &r.sortbuffer}) {
    *words = new (std::nothrow) uint16_t[size];
    if (*words == nullptr)
      return false;
  }
  for (groupcontents** entry : {&r.entrybuffer1, &r.entrybuffer2}) {
    *entry = new (std::nothrow) groupcontents;
    if (*entry == nullptr)
      return false;
  }
  for (uint8_t** bytes : {&r.marks1, &r.marks2, &r.marks3}) {
    *bytes = new (std::nothrow) uint8_t[size];
    if (*bytes == nullptr)
      return false;
  }
  r.scratchsize = size;
  return true;
}

void groupinstance::freethreadarrays(threaddatatype* record)
{
  grpthdatatype& r = *static_cast<grpthdatatype*>(record);
  r.scratchsize = 0;
  for (uint16_t** words : {&r.candidates, &r.objectbuffer, &r.groupmap, &r.sortbuffer}) {
    delete[] *words;
    *words = nullptr;
  }
  for (groupcontents** entry : {&r.entrybuffer1, &r.entrybuffer2}) {
    delete *entry;
    *entry = nullptr;
  }
  for (uint8_t** bytes : {&r.marks1, &r.marks2, &r.marks3}) {
    delete[] *bytes;
    *bytes = nullptr;
  }
}

uint32_t groupinstance::groupestimate() { return 0; }

uint32_t groupinstance::grouplimit() { return 0; }

uint16_t groupinstance::originalobjnbr(uint16_t object) { return object; }

int32_t groupinstance::swapobjects(uint16_t, uint16_t) { return 0; }
