// The writers of the solution output the product instance hands over.
#include "engine/product/solutionwriters.h"

solutionwriters productwriters;
