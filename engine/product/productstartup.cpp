// The engine started with the product's classes.
#include "engine/product/productstartup.h"

#include "engine/product/tavufitness.h"
#include "engine/product/tavuindi.h"
#include "engine/product/tavuinfo.h"
#include "engine/product/tavuinstance.h"

// Supplies `layerstartup` with one `makeobject` instantiation per product class; the braces fill
// `layerclasses` by position, so their order must follow its members.
layerclasses productclasses()
{
  return {makeobject<tavuinfo, groupinfo>, makeobject<tavufitness, FITTYPE>, makeobject<tavuindi, individual>,
          makeobject<tavuinstance, groupinstance>};
}

bool productstartup(uint32_t popsize) { return layerstartup(productclasses(), popsize); }
