// The data of the loaded bin-packing instance.
#include "engine/layers/binpacking/bpglobals.h"

#include <cstdlib>
#include <cstring>

uint32_t objsize[bpmaxobjects] = {};
char* objname[bpmaxobjects] = {};
uint32_t binsize = 0;
char sizeunit[sizeunitmax + 1] = "";
int32_t sizedecimals = 1;
uint32_t sizescale = 10;
uint32_t optimumbins = 0;
uint16_t minbins = 0;
// Generated triplet instances get this capacity unless a host sets another:
// the capacity of the public triplet sets in tenths (100.0).
uint32_t hardbinsize = 1000;

void clearobjnames()
{
  for (char*& name : objname) {
    std::free(name);
    name = nullptr;
  }
}

bool setobjname(uint32_t i, const char* name)
{
  std::free(objname[i]);
  objname[i] = strdup(name);
  return objname[i] != nullptr;
}
