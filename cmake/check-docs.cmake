# Writes OUTPUT, a C++ source holding the text of CHECKS (docs/checks.md) as the array
# Check::CheckDocs, from which quenmar-check takes each check's help for SARIF.
# cmake -DCHECKS=docs/checks.md -DOUTPUT=CheckDocs.cpp -P check-docs.cmake
cmake_policy(VERSION 3.25)

file(READ "${CHECKS}" docs)
set(delimiter "quenmar_docs")
string(FIND "${docs}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${CHECKS} holds the end of the raw string it is put in: )${delimiter}\"")
endif()
file(WRITE "${OUTPUT}.new"
  "// Generated from docs/checks.md by cmake/check-docs.cmake; do not edit.\n"
  "namespace Check {\n"
  "extern const char CheckDocs[];\n"
  "const char CheckDocs[] = R\"${delimiter}(${docs})${delimiter}\";\n"
  "}  // namespace Check\n")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
