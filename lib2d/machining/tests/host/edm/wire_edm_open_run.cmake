# Runs the host over wire_edm_open.zui in a fresh folder holding open.det,
# then checks the stretch it cut.
# cmake -DZOR=... -DCHECKER=check_edm_toolpath -DSOURCE=folder -DDIR=... -P wire_edm_open_run.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${SOURCE}/open.det DESTINATION ${DIR})
set(ENV{ZORPARAM} ${DIR}/)
execute_process(COMMAND ${ZOR} --headless --timeout 100 --script ${SOURCE}/wire_edm_open.zui open.det
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "zor exited with ${r}\n${out}\n${err}")
endif()
if(NOT EXISTS ${DIR}/open.1 OR EXISTS ${DIR}/open.2 OR EXISTS ${DIR}/path.tmp)
  message(FATAL_ERROR "the one toolpath was not kept as open.1\n${out}\n${err}")
endif()
execute_process(COMMAND ${CHECKER} --stretch ${DIR}/open.1 14 10 32 16 0.125 4 24 10 12 30 12 30 18
  RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "open.1 is no cut along the stretch of the L:\n${o}${e}")
endif()
message(STATUS "${o}")
