# Writes the man page of quenmar-check: TEMPLATE with @VERSION@ and, for @CHECKS@, one entry for
# each check heading of CHECKS ("### QC101 (error): a title fragment holds a capital letter"),
# in the order of that file. Then OUTPUT.gz beside it, compressed as Debian keeps man pages.
# cmake -DTEMPLATE=... -DCHECKS=docs/checks.md -DVERSION=1.0.0 -DOUTPUT=quenmar-check.1 -P man-page.cmake
cmake_policy(VERSION 3.25)

# Text of markdown made roff: backslashes escaped, `code` in bold.
function(roff_text text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "`([^`]*)`" "\\\\fB\\1\\\\fR" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(STRINGS "${CHECKS}" headings REGEX "^### QC[0-9]+ \\([a-z]+\\): ")
if(NOT headings)
  message(FATAL_ERROR "${CHECKS} holds no check heading")
endif()
set(checks "")
foreach(heading IN LISTS headings)
  string(REGEX REPLACE "^### (QC[0-9]+) \\(([a-z]+)\\): (.*)$" "\\1;\\2;\\3" parts "${heading}")
  list(GET parts 0 code)
  list(GET parts 1 severity)
  list(GET parts 2 title)
  roff_text("${title}" title)
  string(APPEND checks ".TP\n.BR ${code} \" (${severity})\"\n${title}\n")
endforeach()
string(REGEX REPLACE "\n$" "" checks "${checks}")

file(READ "${TEMPLATE}" page)
string(REPLACE "@VERSION@" "${VERSION}" page "${page}")
string(REPLACE "@CHECKS@" "${checks}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
execute_process(COMMAND gzip -9 -n -f -k "${OUTPUT}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip of ${OUTPUT} failed")
endif()
