#include "ProbeRunners.h"
namespace Probe { void RunFileTables() {} }
