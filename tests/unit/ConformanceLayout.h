// The files of the shared command-line and file tables, laid out on a simulated machine the way
// the probe lays them out for real.
#pragma once

#include "Machine.h"

// The program runs as %A\ConformanceProbe.exe with %C as its current folder and %P as its PATH.
void LayOutConformanceFiles(Sim::Machine& machine);
