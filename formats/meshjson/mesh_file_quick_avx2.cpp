// The quick reader's walk compiled for processors with AVX2 (and BMI, PCLMUL, LZCNT): simdjson
// builds its on-demand walk for the processor the unit is compiled for, so this unit is compiled
// for those and mesh_file_quick.cpp calls it only where the processor has them.
#define OSTROD_QUICK_WALK quick_avx2
#include "formats/meshjson/mesh_file_quick_walk.h"
