# Runs the host over pocket_to_nc.zui in a fresh folder holding part.det
# and the technology settings, then checks what it leaves: the two pockets
# part.1 and part.2 against the walls and the area they must clear, the
# cut part.3, the APT file and NC program of the pocket part.1 and the cut
# part.3 read back against the toolpaths, and the NC program's rapid moves
# against the drawing and the stock (nc_rapid_check, when RAPIDS is given).
# cmake -DZOR=... -DPOCKET=check_pocket_toolpath -DCHECKER=check_nc_program
#       [-DRAPIDS=nc_rapid_check] -DSOURCE=folder -DDIR=... -P pocket_to_nc_run.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${SOURCE}/part.det DESTINATION ${DIR})
# Spindle speed, feedrates (first, safe, plunge, reduced, working), heights
# (safe, begin, working, slice).
file(WRITE ${DIR}/mode.stg "0 0\n1200 \n-1 -1 150 100 300\n20 5 -2 0 \n")
execute_process(COMMAND ${ZOR} --headless --timeout 100 --script ${SOURCE}/pocket_to_nc.zui part.det
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "zor exited with ${r}\n${out}\n${err}")
endif()
foreach(f part.1 part.2 part.3 part.p01 part.A01 part.m01)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "${f} was not made\n${out}\n${err}")
  endif()
endforeach()
foreach(f part.1 part.2)
  execute_process(COMMAND ${POCKET} ${DIR}/${f} 200 120 100 60 20 5 RESULT_VARIABLE r OUTPUT_VARIABLE o
                  ERROR_VARIABLE e)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "${f} is no pocket of the part:\n${o}${e}")
  endif()
  message(STATUS "${o}")
endforeach()
execute_process(COMMAND ${POCKET} --kerf ${DIR}/part.3 200 120 5 RESULT_VARIABLE r OUTPUT_VARIABLE o
                ERROR_VARIABLE e)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "part.3 is no cut of the outline:\n${o}${e}")
endif()
message(STATUS "${o}")
execute_process(COMMAND ${CHECKER} ${DIR}/part.1,${DIR}/part.3 ${DIR}/part.A01 ${DIR}/part.m01 20 5 -2 150 300
  RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "the program does not cut part.1 and part.3:\n${o}${e}")
endif()
message(STATUS "${o}")
# The stock: a sheet 20 larger all round than the part the cut frees.
if(RAPIDS)
  execute_process(COMMAND ${RAPIDS} ${DIR}/part.m01 --drawing ${DIR}/part.det --tool 5 --safe 20 --top 0
    --stock -20 -20 220 140 --plunge 150 --ends-at-safe --no-idle-plunge --iso-frame COMMAND_ERROR_IS_FATAL ANY)
endif()
