// The product solution saved as its solution output.
#include "engine/product/solutionoutput.h"
#include "engine/product/tavuindi.h"

const char* tavuindi::getsavefilefilter() { return solutionfilefilter(); }

bool tavuindi::savesolution(std::FILE* file) { return savesolutiontext(this, file); }
