# A bounded libFuzzer run: copies the seed corpus to WORK, fuzzes for SECONDS and fails on any
# crash, hang or failed check, leaving the input that did it in WORK/artifacts.
foreach(variable FUZZER CORPUS DICTIONARY WORK SECONDS)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "RunSmoke.cmake needs -D${variable}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/artifacts)
file(GLOB seeds ${CORPUS}/*)
file(COPY ${seeds} DESTINATION ${WORK}/corpus)

execute_process(
  COMMAND ${FUZZER}
          -max_total_time=${SECONDS} -timeout=60 -rss_limit_mb=2048
          -dict=${DICTIONARY} -print_final_stats=1
          -artifact_prefix=${WORK}/artifacts/
          ${WORK}/corpus
  RESULT_VARIABLE result)

if(NOT result EQUAL 0)
  message(FATAL_ERROR "the fuzzer stopped with ${result}: see the report above and the input in ${WORK}/artifacts")
endif()
