# Runs PROGRAM with ARGS (through RUNNER when given, a command with its
# arguments) and passes when it exits with status STATUS (default 1) and
# its error output contains EXPECT.
if(NOT DEFINED STATUS)
  set(STATUS 1)
endif()
execute_process(COMMAND ${RUNNER} ${PROGRAM} ${ARGS} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\n${err}")
endif()
string(FIND "${err}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "error output lacks \"${EXPECT}\":\n${err}")
endif()
