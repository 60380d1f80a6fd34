#ifndef KV_ENGINE_LAYERS_BINPACKING_BPGLOBALS_H
#define KV_ENGINE_LAYERS_BINPACKING_BPGLOBALS_H

#include <cstdint>

/// The data of the loaded bin-packing instance, shared by the bin-packing
/// layer and the layers built on it (in the line problems an object is an
/// operation, its size its time, `binsize` the cycle time). Written only
/// while an instance is loaded, on the run thread with the workers
/// suspended; read-only during a search.
///
/// Inside the classes of the layers, whose bases have a member of the same
/// name, the size table is reached as `::objsize`.

/// Slots of the object tables.
inline constexpr uint32_t bpmaxobjects = 5000;
/// Longest unit name.
inline constexpr uint32_t sizeunitmax = 30;

extern uint32_t objsize[bpmaxobjects]; ///< object sizes in scaled units
extern char* objname[bpmaxobjects];    ///< object names (heap copies, null when unnamed)
extern uint32_t binsize;               ///< capacity of every group, scaled
extern char sizeunit[sizeunitmax + 1]; ///< unit name shown after sizes
extern int32_t sizedecimals;           ///< decimals when sizes are printed
extern uint32_t sizescale;             ///< 10 to the power `sizedecimals`
extern uint32_t optimumbins;           ///< reference number of groups
extern uint16_t minbins;               ///< total size / `binsize`, rounded up
extern uint32_t hardbinsize;           ///< capacity of generated triplet instances

/// A scaled size as the number the user wrote (`sizescale` units per unit).
inline double unscaled(uint64_t size) { return static_cast<double>(size) / sizescale; }

/// Frees every object name and clears its slot.
void clearobjnames();

/// Replaces object i's name by a copy of `name`.
/// @return false when memory runs out (the slot is then empty).
bool setobjname(uint32_t i, const char* name);

#endif
