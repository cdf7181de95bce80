# nc_rapid_check over small NC programs of the plate (DRAWING: the plate
# 120 x 80 with its pocket from (25, 20) to (95, 60) and the island r 6 at
# (60, 40)), cutter r 3, safe height 20, the stock's top at 0: each case
# must pass, or fail with the words given.
# cmake -DCHECK=nc_rapid_check -DDRAWING=plate.det -DDIR=... -P nc_rapid_check_run.cmake
cmake_policy(SET CMP0007 NEW)
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(frame "%\nN1G17G21G40G80G90\n")
set(down "N2G00 X40. Y40. Z20.\nN3G00 X40. Y40. Z5.\nN4G01 X40. Y40. Z-5. F150.\nN5G01 X50. Y40. Z-5. F300.\n")
set(end "N8M5\nN9M9\nN10M30\n%\n")
# A case: name | program | the words of the failure ("" it passes).
set(cases
  "cut and back up|${frame}${down}N6G00 X50. Y40. Z20.\n${end}|"
  "rapid back along the cut at the depth|${frame}${down}N6G00 X40. Y40. Z-5.\nN7G00 X40. Y40. Z20.\n${end}|"
  "rapid into material not cut|${frame}${down}N6G00 X50. Y30. Z-5.\nN7G00 X50. Y30. Z20.\n${end}|not cut at its depth"
  "rapid through the pocket's wall|${frame}${down}N6G01 X50. Y23. Z-5.\nN7G00 X50. Y5. Z20.\n${end}|crosses a wall"
  "plunge at the working feed|${frame}N2G00 X40. Y40. Z20.\nN3G01 X40. Y40. Z-5. F300.\nN4G00 X40. Y40. Z20.\n${end}|plunge feed"
  "a plunge that cuts nothing|${frame}${down}N6G00 X50. Y40. Z5.\nN7G01 X50. Y40. Z-5. F150.\nN8G00 X50. Y40. Z20.\n${end}|cuts nothing"
  "no known state at the start|%\n${down}N6G00 X50. Y40. Z20.\n${end}|G17 is not set"
  "spindle left on|${frame}${down}N6G00 X50. Y40. Z20.\nN9M9\nN10M30\n%\n|M5 does not come"
  "ends at the depth|${frame}${down}${end}|below the safe height"
  "drilling cycle back to its start level|${frame}N2G00 X40. Y40. Z20.\nN3G98G81 X40. Y40. Z-5. R5. F150.\nN4G98G81 X50. Y40. Z-5. R5. F150.\nN5G80\n${end}|"
  "drilling cycle back to R below the top|${frame}N2G00 X40. Y40. Z20.\nN3G99G81 X40. Y40. Z-5. R-2. F150.\nN4G99G81 X50. Y40. Z-5. R-2. F150.\nN5G80\nN6G00 X50. Y40. Z20.\n${end}|not cut at its depth")
set(n 0)
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 program)
  list(GET parts 2 failure)
  math(EXPR n "${n} + 1")
  file(WRITE ${DIR}/${n}.nc "${program}")
  execute_process(COMMAND ${CHECK} ${n}.nc --drawing ${DRAWING} --tool 3 --safe 20 --top 0 --stock -10 -10 130 90
    --plunge 150 --ends-at-safe --no-idle-plunge --iso-frame
    WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE o ERROR_VARIABLE e)
  if(failure STREQUAL "")
    if(NOT r EQUAL 0)
      message(FATAL_ERROR "${name}: failed where it should pass:\n${o}${e}")
    endif()
  else()
    string(FIND "${o}" "${failure}" at)
    if(NOT r EQUAL 1 OR at LESS 0)
      message(FATAL_ERROR "${name}: status ${r}, not the failure \"${failure}\":\n${o}${e}")
    endif()
  endif()
  message(STATUS "${name}: ${o}")
endforeach()
