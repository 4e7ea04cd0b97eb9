// quenmar-check's entry: the tool on the process's own arguments and standard streams.
#include <iostream>

#include "Tool.h"

int main(int argc, char** argv) { return Check::RunTool(argc, argv, std::cout, std::cerr); }
