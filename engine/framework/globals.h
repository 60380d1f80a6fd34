#ifndef KV_ENGINE_FRAMEWORK_GLOBALS_H
#define KV_ENGINE_FRAMEWORK_GLOBALS_H

#include <atomic>
#include <cstdint>

class FITTYPE;
class groupinfo;
class individual;
class instance;
class population;

/// The engine's working objects, made by the start-up and freed by the
/// clean-up. They are set and cleared on the run thread or the window
/// thread while no search runs; a search only reads them.
extern instance* curinstance;     ///< the current problem instance
extern individual* templateindi;  ///< receives graph events; the population's best copy
extern population* gapopulation;  ///< the population
extern FITTYPE* fittemplate;      ///< every score is made from it
extern groupinfo* infotemplate;   ///< every group's information is made from it

/// Start-up settings.
extern uint8_t statuseverygen;  ///< a status line after every generation
extern uint32_t tracememory;    ///< megabytes for the table of evaluated genotypes
extern float crossoverrate;     ///< bounds the crossover pairs and partner ranks
extern uint8_t reinsertgroups;  ///< group injection reinserts whole donor groups
extern uint32_t statusstep;     ///< generations between two status lines

/// Population settings kept before the population exists.
extern uint32_t presetpopsize;  ///< population size, 0 = the default
extern uint32_t threadconfig;   ///< worker threads x 10, last digit not 0: the master works too
extern uint8_t threadconfigset;
extern std::atomic<uint32_t> popsavestep; ///< generations between two population-file rotations, 0 never (set while a search runs)

/// Counters of the genotype comparisons, read by the termination report:
/// comparisons decided by differing hashes, all comparisons, hash
/// computations. Workers count too.
extern std::atomic<unsigned long>& hashmismatches;
extern std::atomic<unsigned long>& genotypecomparisons;
extern std::atomic<unsigned long>& hashcomputations;

#endif
