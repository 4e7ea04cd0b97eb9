// Test fixtures on the simulated machine.
#include "SimFixture.h"

#include "Quenmar.h"

int ProgramTest::RunProgram()
{
    try {
        return RunQuenmar();
    } catch (const Sim::Runaway& hang) {
        ADD_FAILURE() << hang.what();
        return -1;
    }
}
