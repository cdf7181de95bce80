# Runs the host over wire_edm.zui in a fresh folder holding part.det, then
# checks the toolpath it kept.
# cmake -DZOR=... -DCHECKER=check_edm_toolpath -DSOURCE=folder -DDIR=... -P wire_edm_run.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${SOURCE}/part.det DESTINATION ${DIR})
execute_process(COMMAND ${ZOR} --headless --timeout 100 --script ${SOURCE}/wire_edm.zui part.det
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "zor exited with ${r}\n${out}\n${err}")
endif()
if(NOT EXISTS ${DIR}/part.1 OR NOT EXISTS ${DIR}/part.2 OR EXISTS ${DIR}/path.tmp)
  message(FATAL_ERROR "the toolpaths were not kept as part.1 and part.2\n${out}\n${err}")
endif()
execute_process(COMMAND ${CHECKER} --four-axis ${DIR}/part.1 0 0 40 30 5 5 35 25 0 20 0.325 0.225 0.125
  RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "part.1 is no three-pass taper cut between the rectangles:\n${o}${e}")
endif()
message(STATUS "${o}")
execute_process(COMMAND ${CHECKER} --two-axis ${DIR}/part.2 5 5 35 25 0.205 0.155
  RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "part.2 is no two-pass die cut of the small rectangle:\n${o}${e}")
endif()
message(STATUS "${o}")
