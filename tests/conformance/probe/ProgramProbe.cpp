#include "ProbeRunners.h"
namespace Probe { void RunProgramTable(const std::string&) {} }
