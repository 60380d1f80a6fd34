#include "engine/framework/globals.h"

instance* curinstance = nullptr;
individual* templateindi = nullptr;
population* gapopulation = nullptr;
FITTYPE* fittemplate = nullptr;
groupinfo* infotemplate = nullptr;

uint8_t statuseverygen = 0;
uint32_t tracememory = 0;
float crossoverrate = 1.0f;
uint8_t reinsertgroups = 1;
uint32_t statusstep = 10;

uint32_t presetpopsize = 0;
uint32_t threadconfig = 0;
uint8_t threadconfigset = 0;
uint32_t popsavestep = 0;

std::atomic<unsigned long> hashmismatches{0};
std::atomic<unsigned long> genotypecomparisons{0};
std::atomic<unsigned long> hashcomputations{0};
