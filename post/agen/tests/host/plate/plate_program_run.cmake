# Runs plate_program.zui over plate.det with the pocketing command POCKET
# (40228 or 40229) in a fresh folder with the technology of the plate
# (heights safe 20, begin 5, work -5; plunge feed 150, working feed 300),
# then checks the program of the pocket and the outline: the APT file and
# the NC program cut both toolpaths' moves in order (check_nc_program), and
# the NC program's rapid moves stay clear of the part and the uncut stock,
# every plunge at the plunge feed, none idle, the program framed and ending
# at the safe height (nc_rapid_check).
# cmake -DZOR=... -DCHECKER=check_nc_program -DRAPIDS=nc_rapid_check -DPOCKET=40228
#       -DSOURCE=folder -DDIR=... -P plate_program_run.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${SOURCE}/plate.det DESTINATION ${DIR})
# Spindle speed, feedrates (first, safe, plunge, reduced, working), heights
# (safe, begin, working, slice).
file(WRITE ${DIR}/mode.stg "0 0\n1200 \n-1 -1 150 100 300\n20 5 -5 0 \n")
file(READ ${SOURCE}/plate_program.zui script)
string(REPLACE "command POCKET" "command ${POCKET}" script "${script}")
file(WRITE ${DIR}/run.zui "${script}")
execute_process(COMMAND ${ZOR} --headless --timeout 100 --script run.zui plate.det
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "zor exited with ${r}\n${out}\n${err}")
endif()
foreach(f plate.1 plate.2 plate.p01 plate.A01 plate.m01)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "${f} was not made\n${out}\n${err}")
  endif()
endforeach()
# The pocket carries the heights it was made with (record 1003), so a
# program made from it alone cuts at them.
foreach(f plate.1)
  file(READ ${DIR}/${f} text)
  string(FIND "${text}" "1003   2.0000000e+01   5.0000000e+00  -5.0000000e+00" at)
  if(at LESS 0)
    message(FATAL_ERROR "${f} does not carry the heights of its technology:\n${text}")
  endif()
endforeach()
# The outline is cut outside the plate: its cutter's axis 3 off the sides.
file(READ ${DIR}/plate.m01 nc)
foreach(s "X123. " "Y83. " "Y-3. ")
  string(FIND "${nc}" "${s}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the outline is not cut outside the plate (no ${s}):\n${nc}")
  endif()
endforeach()
execute_process(COMMAND ${CHECKER} plate.1,plate.2 plate.A01 plate.m01 20 5 -5 150 300
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "the program does not cut the toolpaths:\n${o}${e}")
endif()
message(STATUS "${o}")
# The stock: the plate's blank, 10 larger all round.
execute_process(COMMAND ${RAPIDS} plate.m01 --drawing plate.det --tool 3 --safe 20 --top 0 --stock -10 -10 130 90
  --plunge 150 --ends-at-safe --no-idle-plunge --iso-frame WORKING_DIRECTORY ${DIR} COMMAND_ERROR_IS_FATAL ANY)
