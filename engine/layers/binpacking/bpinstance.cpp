// The bin-packing instance: file reader, triplet generator, shuffle.
#include "engine/layers/binpacking/bpinstance.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/api/channels.h"
#include "engine/framework/population.h"
#include "engine/framework/randomstate.h"
#include "engine/layers/binpacking/bpfile.h"
#include "engine/layers/binpacking/bpglobals.h"

namespace {

// A ratio in [0, 1): the smaller of two draws divided by the larger.
double drawratio()
{
  uint32_t a = randdraw(randseed);
  uint32_t b = randdraw(randseed);
  // Equal draws would give exactly 1, or 0/0 when both are 0. Adding 1 to the divisor keeps the
  // ratio below 1 and defined.
  if (a == b)
    return static_cast<double>(a) / (static_cast<double>(b) + 1.0);
  return static_cast<double>(std::min(a, b)) / static_cast<double>(std::max(a, b));
}

const char* fillverdict(uint64_t total)
{
  return total > binsize ? "Over" : total < binsize ? "Under" : "O.k.";
}

// The next-fit listing of a generated instance.
void listnextfit(uint32_t count)
{
  txtwrite(0, "Objects:\n");
  uint64_t running = 0;
  for (uint32_t i = 0; i < count; ++i) {
    // An object that would overfill the row closes it first. The test on `i` keeps an oversized
    // first object from printing an empty row.
    if (i > 0 && running + objsize[i] > binsize) {
      txtwrite(0, "% 8.4f %s\n", unscaled(running), fillverdict(running));
      running = 0;
    }
    txtwrite(0, " %7.4f", unscaled(objsize[i]));
    running += objsize[i];
  }
  txtwrite(0, " %8.4f %s\n", unscaled(running), fillverdict(running));
}

} // namespace

bpinstance::bpinstance()
{
  objsize = sizeof(bpinstance);
  NBROBJ = 0;
  // From here until an instance is prepared `objectmap` is null, which `preparererun` takes as
  // nothing to undo.
  delete[] objectmap;
  delete[] uniquemarks;
  objectmap = nullptr;
  uniquemarks = nullptr;
  clearobjnames();
}

bpinstance::~bpinstance() { clearobjnames(); }

instance* bpinstance::create() { return new bpinstance; }

void bpinstance::destroy() { delete this; }

int32_t bpinstance::randominstance(int32_t quiet, population* pop)
{
  // The seed and the size.
  if (quiet != 0 && pop != nullptr && pop->runseed != 0)
    randseed = pop->runseed;
  uint32_t n = NBROBJ != 0 ? NBROBJ : 21;
  if (!askyn(-1, "Use %u items (%u otherwise)? ", n, 120u))
    n = 120;
  if (n < 2) {
    txtwrite(0, "NBROBJ is %u, need at least 2.\n", n);
    return 0;
  }

  // Capacity and name.
  binsize = hardbinsize;
  std::snprintf(name, sizeof name, "FFDHARD %u", n);
  if (n % 3 != 0) {
    showmsg(-1, "NBROBJ not 3multiple - can't create. ");
    return 0;
  }
  if (binsize == 0) {
    txtwrite(stylered, "The capacity of generated instances is 0.\n");
    return 0;
  }
  // Written after the last refusal, so a refused call keeps the earlier object count.
  NBROBJ = static_cast<uint16_t>(n);
  // Each triplet sums to exactly one capacity, so the total size is n / 3 full bins and no packing
  // can use fewer: 120 objects need 40 bins.
  optimumbins = n / 3;
  sizeunit[0] = '\0';
  sizedecimals = 1;
  sizescale = 10;
  if (quiet == 0)
    txtwrite(0, "Binsize is %lu.\n", static_cast<unsigned long>(binsize));

  // The triplets: two random members, the third fills the bin.
  for (uint32_t i = 0; i + 2 < n; i += 3) {
    // The first member takes from 0.35 up to about half of the capacity.
    float g = 0.35f + 0.15f * static_cast<float>(drawratio());
    uint32_t first = static_cast<uint32_t>(g * static_cast<double>(binsize));
    double r = drawratio();
    // The second member takes less than half of what the first leaves, so the unsigned subtraction
    // for the third cannot wrap. The third also absorbs both truncations: with capacity 1000, g =
    // 0.375 and r = 0.5 the sizes are 375, 156 and 469.
    uint32_t second = static_cast<uint32_t>((r * (1.0 - g) / 2.0 - 0.25 + 0.25) * binsize);
    ::objsize[i] = first;
    ::objsize[i + 1] = second;
    ::objsize[i + 2] = binsize - first - second;
  }
  clearobjnames();
  for (uint32_t i = 0; i < n; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "Op%03u", i);
    setobjname(i, text);
    if (quiet == 0)
      txtwrite(0, " %lu", static_cast<unsigned long>(::objsize[i]));
  }
  if (quiet == 0)
    listnextfit(n);

  // The seed is kept for the run, and the lower bound on the bins worked out.
  if (pop != nullptr)
    pop->runseed = randseed;
  // Needs the sizes filled in above. `bpindi::stopcondition` ends the search once the groups in
  // use are down to this number.
  minbins = theoreticalminimum(n);
  if (quiet == 0)
    showmsg(-1, "N is %u(%u). ExecExecSeed is %ld. ", optimumbins, minbins, static_cast<long>(randseed));
  return 1;
}

int32_t bpinstance::readinstancefile(const char* path, int32_t quiet, population* pop, int32_t)
{
  bpfilereader reader(path);
  if (!reader.isopen()) {
    showmsg(-1, "Can't open '%s'. ", path);
    return 0;
  }
  // Line 1.
  bpheader header;
  if (!readbpheader(reader, path, "BinSize", header))
    return 0;
  // A 0 here means the header gave no optimum; once the objects are read, the count from
  // `nextfitgroups` takes its place as the reference.
  optimumbins = header.optimum;
  if (optimumbins != 0 && quiet == 0)
    txtwrite(0, "Optimum specified as %u.\n", optimumbins);

  // Unit line and objects; the instance is named after the file.
  bool atend = false;
  if (!readbpobjects(reader, path, header, "Op%03u", atend))
    return 0;
  // Set only after all objects were read, because `nextfitgroups` and `theoreticalminimum` below
  // work on this count.
  NBROBJ = static_cast<uint16_t>(header.count);
  std::snprintf(name, sizeof name, "%s", path);

  // Reference and theoretical minimum.
  if (optimumbins == 0)
    optimumbins = nextfitgroups(NBROBJ, quiet == 0);
  minbins = theoreticalminimum(NBROBJ);
  if (quiet == 0) {
    txtwrite(0, " %.*f\n", sizedecimals, unscaled(binsize));
    txtwrite(0, "Theoretical minimum is %u bins.\n", minbins);
  }

  // The seed taken, and what was read reported.
  takeseed(pop, header.seed, quiet == 0, quiet != 0);
  if (quiet == 0)
    showmsg(-1, "Read %c%u objects.%c N is %u. ExecSeed is %ld. ", emphasis, NBROBJ, emphasis, optimumbins,
            static_cast<long>(pop != nullptr ? pop->runseed : randseed));
  return 1;
}

void bpinstance::prepareinstance(population* pop, int32_t mode)
{
  // Must come first: it can set `setupfailed`, and `objectmap` has to hold `NBROBJ` entries before
  // the loops below write to it.
  groupinstance::prepareinstance(pop, mode);
  if (setupfailed != 0)
    return;
  uint32_t n = NBROBJ;
  for (uint32_t i = 0; i < n; ++i)
    objectmap[i] = static_cast<uint16_t>(i);
  // Each position swaps with a strictly later one, so with two or more objects none stays in its
  // file position. Stopping at the last but one keeps the divisor n - i - 1 at 1 or more.
  for (uint32_t i = 0; i + 1 < n; ++i) {
    uint32_t j = i + 1 + randdraw(randseed) % (n - i - 1);
    swapobjects(static_cast<uint16_t>(i), static_cast<uint16_t>(j));
    // Swapped together with the object, so `objectmap[i]` stays the file position of the object
    // now at i. For objects A B C, swapping 0 with 2 and then 1 with 2 gives C A B and the map 2 0
    // 1.
    std::swap(objectmap[i], objectmap[j]);
  }
}

void bpinstance::preparererun(population*)
{
  if (objectmap == nullptr)
    return;
  uint32_t n = NBROBJ;
  // Works from copies, since writing in place would overwrite entries that have not been moved
  // yet. With the map 2 0 1, the size at 0 returns to position 2.
  std::vector<uint32_t> sizes(::objsize, ::objsize + n);
  std::vector<char*> names(objname, objname + n);
  for (uint32_t i = 0; i < n; ++i) {
    ::objsize[objectmap[i]] = sizes[i];
    // Only the pointers move. The map is a permutation, so each name ends up in exactly one slot
    // and keeps a single owner.
    objname[objectmap[i]] = names[i];
  }
  // With the map back to the identity, a second call changes nothing.
  for (uint32_t i = 0; i < n; ++i)
    objectmap[i] = static_cast<uint16_t>(i);
}

int32_t bpinstance::saveinstance(const char*, population*) { return 0; }

void bpinstance::generationend(population*) {}

// Leaves `objectmap` alone, so a caller that needs the way back to file order must swap its
// entries too, as `prepareinstance` does.
int32_t bpinstance::swapobjects(uint16_t a, uint16_t b)
{
  std::swap(::objsize[a], ::objsize[b]);
  std::swap(objname[a], objname[b]);
  return 1;
}
