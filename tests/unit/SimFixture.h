// Test fixtures: a fresh simulated machine bound to the seam for every test, and the check that
// a test leaves nothing behind (faults, open handles, memory, windows, unused answers).
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "Machine.h"
#include "TableRow.h"

class SimTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const std::string& left : machine.Leftovers()) ADD_FAILURE() << left;
    }

    Sim::Machine machine;
    Sim::ActiveMachine bind{machine};
};

// Runs the program the way WinMain does, on the test's machine.
class ProgramTest : public SimTest {
protected:
    // The exit code; a hang the machine detected fails the test.
    int RunProgram();

    // C:\sysprep\path.ini, which is also the Path.ini beside the default executable.
    void WriteJobList(const std::string& text) { machine.AddFile("C:\\sysprep\\path.ini", text); }
};

// One test per row of the array `rows`, each named after its row.
#define INSTANTIATE_TABLE(prefix, fixture, rows)                        \
    INSTANTIATE_TEST_SUITE_P(prefix, fixture, ::testing::ValuesIn(rows), \
                             [](const auto& info) { return std::string(info.param.name); })
