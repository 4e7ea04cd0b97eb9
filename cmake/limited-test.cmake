# quenmar_limited_test(): a CTest test run under tests/run-limited.py, which ends its whole process tree at its limit.
#
#   quenmar_limited_test(NAME name LIMIT seconds [IDLE seconds] [GRACE seconds] COMMAND command...)
#
# LIMIT is the most the test may take; IDLE ends it earlier when nothing it started has used CPU
# time or waited on the disk for that long (a hang, where a slow disk only makes it slower). The
# command may lower its own limit by writing seconds to the file named in RUN_LIMITED_FILE (the
# end-to-end cases do, scaled by how fast the machine is at the time). CTest's own TIMEOUT stays
# above all this: CTest before 3.27 ends a test with KILL, and only the process it started.
include_guard(GLOBAL)

function(quenmar_limited_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;LIMIT;IDLE;GRACE" "COMMAND")
  # The runner is Python. scripts/ensure-deps.sh installs it; a test never does, it only says so.
  # (No semicolon in the shell text: CMake would split the command there.)
  set(run_limited sh -c
    "if command -v python3 >/dev/null 2>&1\nthen exec python3 \"$@\"\nfi\necho 'python3 not found: run scripts/ensure-deps.sh' >&2\nexit 1"
    sh "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../tests/run-limited.py")
  if(NOT arg_GRACE)
    set(arg_GRACE 15)
  endif()
  set(options --limit ${arg_LIMIT} --grace ${arg_GRACE})
  if(arg_IDLE)
    list(APPEND options --idle ${arg_IDLE})
  endif()
  # The tree's TERM, its grace, the KILL of what is left, and a margin, before CTest's KILL.
  math(EXPR ctest_timeout "${arg_LIMIT} + ${arg_GRACE} + 15")
  add_test(NAME ${arg_NAME} COMMAND ${run_limited} ${options} -- ${arg_COMMAND})
  set_tests_properties(${arg_NAME} PROPERTIES
    TIMEOUT ${ctest_timeout} TIMEOUT_SIGNAL_NAME SIGTERM TIMEOUT_SIGNAL_GRACE_PERIOD ${arg_GRACE})
endfunction()
