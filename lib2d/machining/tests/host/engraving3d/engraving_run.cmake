# Runs the host over engraving.zui in a fresh folder holding part.det and
# the parameter file with the tapered cutters, then checks the three
# toolpaths it kept against the region they were cut from.
# cmake -DZOR=... -DCHECKER=check_engraving_toolpath -DSOURCE=folder -DDIR=... -P engraving_run.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${SOURCE}/part.det ${SOURCE}/zorparam.ini DESTINATION ${DIR})
set(ENV{ZORPARAM} ${DIR}/)
execute_process(COMMAND ${ZOR} --headless --timeout 100 --script ${SOURCE}/engraving.zui part.det
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "zor exited with ${r}\n${out}\n${err}")
endif()
if(EXISTS ${DIR}/path.tmp)
  message(FATAL_ERROR "a work file was left behind\n${out}\n${err}")
endif()
function(check n)
  if(NOT EXISTS ${DIR}/part.${n})
    message(FATAL_ERROR "toolpath ${n} was not kept\n${out}\n${err}")
  endif()
  execute_process(COMMAND ${CHECKER} ${DIR}/part.${n} ${ARGN} RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "toolpath ${n}:\n${o}${e}")
  endif()
  message(STATUS "${o}")
endfunction()
# The 3D engraving: the V cutter never nearer the walls than its radius at
# its height; the tool name, the kind and the allowance in the header.
check(1 1 --vee 0.3 30 --records default 2 0)
# The cone engraving: the ball of radius 3 never cuts into the walls and no
# deeper than the groove's depth.
check(2 0.1 --ball 3)
# The spider: two layers.
check(3 0.5 --vee 0.8 30 --layers -0.25 -0.5)
