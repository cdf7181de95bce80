# Runs the host over lathe_to_nc.zui in a fresh folder holding part.det
# and the technology settings, then checks the turning toolpaths it keeps
# (binary, of their kinds) and the APT file and NC program of part.2 read
# back against its move chain.
# cmake -DZOR=... -DCHECKER=check_lathe_program -DSOURCE=folder -DDIR=... -P lathe_to_nc_run.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${SOURCE}/part.det DESTINATION ${DIR})
# Spindle speed, feedrates (first, safe, plunge, reduced, working), heights
# (safe, begin, working, slice).
file(WRITE ${DIR}/mode.stg "0 0\n1200 \n-1 -1 150 100 300\n20 5 -2 0 \n")
execute_process(COMMAND ${ZOR} --headless --timeout 100 --script ${SOURCE}/lathe_to_nc.zui part.det
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "zor exited with ${r}\n${out}\n${err}")
endif()
foreach(f part.1 part.2 part.p01 part.A01 part.m01)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "${f} was not made\n${out}\n${err}")
  endif()
endforeach()
if(EXISTS ${DIR}/part.3 OR EXISTS ${DIR}/path.tmp)
  message(FATAL_ERROR "the cancelled run left a toolpath\n${out}\n${err}")
endif()
execute_process(COMMAND ${CHECKER} 300 ${DIR}/part.A01 ${DIR}/part.m01 ${DIR}/part.2:16 ${DIR}/part.1:17
  RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "the program does not cut part.2:\n${o}${e}")
endif()
message(STATUS "${o}")
# The NC program's rapid moves against the stock and the shaft of the
# drawing, in its plane (nc_rapid_check, when RAPIDS is given; it prints
# what fails).
if(RAPIDS)
  execute_process(COMMAND ${RAPIDS} part.m01 --plane --drawing part.det --tool 0 --iso-frame
    WORKING_DIRECTORY ${DIR} COMMAND_ERROR_IS_FATAL ANY)
endif()
