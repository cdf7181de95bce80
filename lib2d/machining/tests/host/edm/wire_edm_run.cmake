# Runs the host over wire_edm.zui in a fresh folder holding part.det, then
# checks the toolpaths it kept and the parameter file its dialogs stored
# there (ZORPARAM names the folder); a second run in the subfolder
# "stored", whose dialogs are taken as they open, must cut the same from
# that file.
# cmake -DZOR=... -DCHECKER=check_edm_toolpath -DSOURCE=folder -DDIR=... -P wire_edm_run.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR}/stored)
file(COPY ${SOURCE}/part.det DESTINATION ${DIR})
file(COPY ${SOURCE}/part.det DESTINATION ${DIR}/stored)
set(ENV{ZORPARAM} ${DIR}/)

function(run_zor folder script)
  execute_process(COMMAND ${ZOR} --headless --timeout 100 --script ${SOURCE}/${script} part.det
    WORKING_DIRECTORY ${folder} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "zor exited with ${r} over ${script}\n${out}\n${err}")
  endif()
  if(NOT EXISTS ${folder}/part.1 OR NOT EXISTS ${folder}/part.2 OR EXISTS ${folder}/path.tmp)
    message(FATAL_ERROR "${script}: the toolpaths were not kept as part.1 and part.2\n${out}\n${err}")
  endif()
endfunction()

function(check_cuts folder)
  execute_process(COMMAND ${CHECKER} --four-axis ${folder}/part.1 0 0 40 30 5 5 35 25 0 20 0.325 0.225 0.125
    RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "part.1 is no three-pass taper cut between the rectangles:\n${o}${e}")
  endif()
  message(STATUS "${o}")
  execute_process(COMMAND ${CHECKER} --two-axis ${folder}/part.2 5 5 35 25 0.205 0.155
    RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "part.2 is no two-pass die cut of the small rectangle:\n${o}${e}")
  endif()
  message(STATUS "${o}")
endfunction()

run_zor(${DIR} wire_edm.zui)
check_cuts(${DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/zorparam.ini ${SOURCE}/wire_edm_params.ini
  RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "the stored parameter file differs from wire_edm_params.ini")
endif()
run_zor(${DIR}/stored wire_edm_stored.zui)
check_cuts(${DIR}/stored)
