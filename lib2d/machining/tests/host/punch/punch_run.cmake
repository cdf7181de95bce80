# Runs the host over punch_run.zui in a fresh folder holding part.det,
# then compares each toolpath it kept with the expected one.
# cmake -DZOR=... -DCOMPARE=compare_toolpaths -DSOURCE=folder -DDIR=... -P punch_run.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${SOURCE}/part.det DESTINATION ${DIR})
execute_process(COMMAND ${ZOR} --headless --timeout 100 --script ${SOURCE}/punch_run.zui part.det
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "zor exited with ${r}\n${out}\n${err}")
endif()
if(EXISTS ${DIR}/path.tmp)
  message(FATAL_ERROR "a work file was left behind\n${out}\n${err}")
endif()
# The refused nibbling kept nothing.
if(EXISTS ${DIR}/part.10)
  message(FATAL_ERROR "a toolpath was kept from a refused step\n${out}\n${err}")
endif()
foreach(n 1 2 3 4 5 6 7 8 9)
  if(NOT EXISTS ${DIR}/part.${n})
    message(FATAL_ERROR "toolpath ${n} was not kept\n${out}\n${err}")
  endif()
  execute_process(COMMAND ${COMPARE} ${DIR}/part.${n} ${SOURCE}/expected.${n} RESULT_VARIABLE r
    OUTPUT_VARIABLE o ERROR_VARIABLE e)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "toolpath ${n} differs from the expected one:\n${o}${e}")
  endif()
endforeach()
