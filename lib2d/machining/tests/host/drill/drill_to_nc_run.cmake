# Runs the host over drill_to_nc.zui in a fresh folder holding part.det and
# checks the toolpaths it keeps: the drilling part.1 at the ten hole
# centres, part.2 the same moved by (150,0), part.3 both joined; the
# serial marking's copy part.4 and the point engraving part.5; the
# program of part.1 through the APT file part.A01 into the NC program
# part.m01, each drilling the ten holes.
# cmake -DZOR=... -DCHECKER=check_drill_toolpaths -DSOURCE=folder -DDIR=... -P drill_to_nc_run.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${SOURCE}/part.det DESTINATION ${DIR})
file(WRITE ${DIR}/mode.stg "0 0\n1200 \n-1 -1 150 100 300\n20 5 -2 0 \n")
execute_process(COMMAND ${ZOR} --headless --timeout 100 --script ${SOURCE}/drill_to_nc.zui part.det
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "zor exited with ${r}\n${out}\n${err}")
endif()
foreach(f part.1 part.2 part.3 part.4 part.5 part.p01 part.A01 part.m01)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "${f} was not made\n${out}\n${err}")
  endif()
endforeach()
file(STRINGS ${DIR}/part.4 comment LIMIT_COUNT 1)
if(NOT comment MATCHES "^CMark 1")
  message(FATAL_ERROR "part.4 is not the serial marking's first copy: ${comment}")
endif()
execute_process(COMMAND ${CHECKER} ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "the toolpaths do not drill the holes:\n${o}${e}")
endif()
message(STATUS "${o}")
# The NC program's rapid moves against the plate, a drill D 3, the
# drilling cycles run as the machine runs them (nc_rapid_check, when
# RAPIDS is given; it prints what fails).
if(RAPIDS)
  execute_process(COMMAND ${RAPIDS} part.m01 --drawing part.det --tool 1.5 --safe 20 --top 0 --plunge 150
    --ends-at-safe --iso-frame
    WORKING_DIRECTORY ${DIR} COMMAND_ERROR_IS_FATAL ANY)
endif()
