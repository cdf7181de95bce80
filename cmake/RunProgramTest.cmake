# Runs one of the system's programs in a fresh folder:
# cmake -DPROGRAM=... -DDIR=... -DFILES="a;b" -DARGS="x;y" -DEXPECT_STATUS=n
# -DOUTPUT=regex [-DBEFORE="command;args"] [-DINPUT=file] -P RunProgramTest.cmake. The files
# are copied into the folder first, then BEFORE is run there; fails unless the program exits with EXPECT_STATUS and its
# output (stdout and stderr) matches OUTPUT when one is given.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
foreach(_file ${FILES})
  file(COPY ${_file} DESTINATION ${DIR})
endforeach()
if(BEFORE)
  execute_process(COMMAND ${BEFORE} WORKING_DIRECTORY ${DIR} RESULT_VARIABLE _before)
  if(NOT _before EQUAL 0)
    message(FATAL_ERROR "${BEFORE} ended with ${_before}")
  endif()
endif()
execute_process(
  COMMAND ${PROGRAM} ${ARGS}
  WORKING_DIRECTORY ${DIR}
  INPUT_FILE ${INPUT}
  RESULT_VARIABLE _status
  OUTPUT_VARIABLE _out
  ERROR_VARIABLE _out)
message("${_out}")
if(NOT "${_status}" STREQUAL "${EXPECT_STATUS}")
  message(FATAL_ERROR "${PROGRAM} ended with ${_status}, not ${EXPECT_STATUS}")
endif()
if(OUTPUT AND NOT _out MATCHES "${OUTPUT}")
  message(FATAL_ERROR "the output does not match: ${OUTPUT}")
endif()
