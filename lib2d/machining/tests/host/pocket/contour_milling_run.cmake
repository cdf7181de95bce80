# Runs the host over a milling or marking script (SCRIPT) in a fresh
# folder holding part.det (a copy of DET when given) and checks the
# toolpath it keeps with the pocket checker's arguments CHECK (a list).
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
if(NOT DET)
  set(DET part.det)
endif()
file(COPY_FILE ${SOURCE}/${DET} ${DIR}/part.det)
execute_process(COMMAND ${ZOR} --headless --timeout 100 --script ${SOURCE}/${SCRIPT} part.det
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "zor exited with ${r}\n${out}\n${err}")
endif()
if(NOT EXISTS ${DIR}/part.1 OR EXISTS ${DIR}/path.tmp)
  message(FATAL_ERROR "the toolpath was not kept as part.1\n${out}\n${err}")
endif()
execute_process(COMMAND ${POCKET} ${MODE} ${DIR}/part.1 ${CHECK} RESULT_VARIABLE r OUTPUT_VARIABLE o
                ERROR_VARIABLE e)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "part.1 does not mill the outline:\n${o}${e}")
endif()
message(STATUS "${o}")
