# The steps the strategies' host runs share. A run script includes this file
# and is started with -DZOR=... -DCHECKER=... -DSCRIPT=... -DPROGRAM_SCRIPT=...
# -DDATA=... -DDIR=...

# Empties DIR and copies the named files of DATA into it.
function(strategy_fresh_folder)
  file(REMOVE_RECURSE ${DIR})
  file(MAKE_DIRECTORY ${DIR})
  foreach(f ${ARGN})
    file(COPY ${DATA}/${f} DESTINATION ${DIR})
  endforeach()
endfunction()

# Runs SCRIPT over MODEL in DIR; any further arguments come before zor
# (a command that sets its environment).
function(strategy_run_zor timeout model)
  execute_process(COMMAND ${ARGN} ${ZOR} --headless --timeout ${timeout} --script ${SCRIPT} ${model}
    WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "zor ended with ${r}\n${out}\n${err}")
  endif()
endfunction()

# Runs SCRIPT over MODEL in DIR with a temporary folder of its own, which
# must be empty afterwards: the run leaves no work file behind.
function(strategy_run_zor_clean timeout model)
  file(MAKE_DIRECTORY ${DIR}/tmp)
  strategy_run_zor(${timeout} ${model} ${CMAKE_COMMAND} -E env TMPDIR=${DIR}/tmp)
  file(GLOB left ${DIR}/tmp/*)
  if(left)
    message(FATAL_ERROR "temporary files left: ${left}")
  endif()
endfunction()

# The further arguments come in twos: a file of FOLDER, then the file of
# DATA it must equal.
function(strategy_compare folder)
  set(files ${ARGN})
  while(files)
    list(POP_FRONT files made expected)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${folder}/${made} ${DATA}/${expected} RESULT_VARIABLE r)
    if(NOT r EQUAL 0)
      message(FATAL_ERROR "${made} differs from ${expected}")
    endif()
  endwhile()
endfunction()

# Runs CHECKER in FOLDER with the further arguments; fails with FAILURE and
# the checker's output.
function(strategy_check folder failure)
  execute_process(COMMAND ${CHECKER} ${ARGN}
    WORKING_DIRECTORY ${folder} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message(STATUS "${out}")
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "${failure}:\n${out}${err}")
  endif()
endfunction()

# The program job of PROGRAM_SCRIPT over the toolpath file TOOLPATH of DIR,
# as the toolpath part.7 of part.dsw: APT and NC equal to EXPECTED.A01 and
# EXPECTED.m01 of DATA, and each move of both on the toolpath's positions
# in MODEL.
function(strategy_program_job model toolpath expected failure)
  set(prog ${DIR}/program)
  file(MAKE_DIRECTORY ${prog})
  file(COPY_FILE ${DIR}/${toolpath} ${prog}/part.7)
  # The folder's technology settings: spindle speed, feedrates (first, safe,
  # plunge, reduced, working), heights (safe, begin, working, slice).
  file(WRITE ${prog}/mode.stg "0 0\n1200 \n-1 -1 150 100 300\n20 5 -2 0 \n")
  execute_process(COMMAND ${ZOR} --headless --timeout 60 --script ${PROGRAM_SCRIPT} part.dsw
    WORKING_DIRECTORY ${prog} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "the program job ended with ${r}\n${out}\n${err}")
  endif()
  strategy_compare(${prog} part.A01 ${expected}.A01 part.m01 ${expected}.m01)
  strategy_check(${prog} "${failure}" ${DIR}/${model} apt:0:0:part.A01,part.7 nc:0:0:part.m01,part.7)
endfunction()
