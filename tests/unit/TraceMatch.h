// Comparing the simulated machine's trace with an expected list, printing both when they differ.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Success when the lines are equal, one by one; otherwise a message with both lists and the first
// line that differs marked.
::testing::AssertionResult TraceIs(const std::vector<std::string>& actual, const std::vector<std::string>& expected);

// How many lines are exactly `line`.
std::size_t CountOf(const std::vector<std::string>& lines, const std::string& line);
