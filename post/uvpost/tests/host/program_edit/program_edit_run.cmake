# Runs the host over program_edit.zui in a fresh folder holding part.det,
# the pocket toolpath part.1, the square toolpath part.2 (tool 2, a
# 10 x 10 square from the origin) and the macro cycle part.3, then checks the program file and the
# APT file it leaves.
# cmake -DZOR=... -DWRITER=write_pocket_toolpath -DCHECKER=check_program_edit
#   -DSOURCE=folder -DDET=part.det -DDIR=... -P program_edit_run.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${DET} DESTINATION ${DIR})
execute_process(COMMAND ${WRITER} ${DIR}/part.1 RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "the pocket toolpath was not written")
endif()
file(WRITE ${DIR}/part.2 "Csquare\n6 0 40 2 0 0 0\n0\n0 0 1000 2\n0\n0 0 0 0\n0\n10 0 0 1\n0\n10 10 0 1\n0\n0 10 0 1\n0\n0 0 0 1\n0\n0 0 1000 2\n999\n")
# An APT macro cycle that runs no macro and sets the retract height.
file(WRITE ${DIR}/part.3 "REMARK/ cycle\nMACRO/ X\nRETRACT/UP, 15\n")
file(WRITE ${DIR}/mode.stg "0 0\n1200 \n-1 -1 150 100 300\n20 5 -2 0 \n")
execute_process(COMMAND ${ZOR} --headless --timeout 100 --script ${SOURCE}/program_edit.zui part.det
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "zor exited with ${r}\n${out}\n${err}")
endif()
foreach(f part.p01 part.A01 part.T01 part_1_Card.html part_1_Scetch.html)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "${f} was not made\n${out}\n${err}")
  endif()
endforeach()
execute_process(COMMAND ${CHECKER} ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
if(NOT r EQUAL 0)
  file(READ ${DIR}/part.A01 apt)
  message(FATAL_ERROR "the edited program is not as picked and edited:\n${o}${e}\n${apt}")
endif()
message(STATUS "${o}")
# The text card, byte for byte (Windows-1251).
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/part.T01 ${SOURCE}/expected_part.T01 RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  file(READ ${DIR}/part.T01 card)
  message(FATAL_ERROR "part.T01 is not the expected card:\n${card}")
endif()
