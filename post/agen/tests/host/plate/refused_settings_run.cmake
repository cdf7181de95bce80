# Runs refused_settings.zui over plate.det once for each settings file a
# program may not be made from, each in a fresh folder; every run must
# refuse the program (error 943 naming what is wrong) and leave no APT file
# and no NC program; the settings file keeps what was refused in it.
# cmake -DZOR=... -DSOURCE=folder -DDIR=... -P refused_settings_run.cmake
cmake_policy(SET CMP0007 NEW)
# A case: its name, the settings file's text, the texts the run must show,
# and a word the settings file must still hold afterwards ("" none).
set(cases
  "spindle speed no number|0 0\n nan \n-1 -1 150 100 300\n20 5 -5 0 \n|скорость шпинделя,не прочитан|nan"
  "begin height infinite|0 0\n1200 \n-1 -1 150 100 300\n20 inf -5 0 \n|высота начала,не прочитан|inf"
  "an empty file||все параметры,не прочитан|"
  "a feed that is garbage|0 0\n1200 \n-1 -1 abc 100 300\n20 5 -5 0 \n|подача врезания,не прочитан|abc"
  "no heights line|0 0\n1200 \n-1 -1 150 100 300\n|безопасная высота,не прочитан|"
  "begin height below the work height|0 0\n1200 \n-1 -1 150 100 300\n20 -5 -2 0 \n|высота начала (HBEG) -5 ниже рабочей высоты (HWRK) -2|")
file(READ ${SOURCE}/refused_settings.zui body)
set(n 0)
foreach(c ${cases})
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(GET parts 1 settings)
  list(GET parts 2 shown)
  list(GET parts 3 kept)
  math(EXPR n "${n} + 1")
  set(dir ${DIR}/${n})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir})
  file(COPY ${SOURCE}/plate.det DESTINATION ${dir})
  file(WRITE ${dir}/mode.stg "${settings}")
  set(script "${body}")
  string(REPLACE "," ";" shown "${shown}")
  foreach(s ${shown})
    string(APPEND script "expect \"${s}\"\n")
  endforeach()
  file(WRITE ${dir}/run.zui "${script}")
  execute_process(COMMAND ${ZOR} --headless --timeout 100 --script run.zui plate.det
    WORKING_DIRECTORY ${dir} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "${name}: zor exited with ${r}\n${out}\n${err}")
  endif()
  foreach(f plate.A01 plate.m01)
    if(EXISTS ${dir}/${f})
      message(FATAL_ERROR "${name}: ${f} was made from settings that were refused\n${out}\n${err}")
    endif()
  endforeach()
  if(NOT EXISTS ${dir}/plate.1)
    message(FATAL_ERROR "${name}: the pocket was not made\n${out}\n${err}")
  endif()
  if(kept)
    file(READ ${dir}/mode.stg after)
    string(FIND "${after}" "${kept}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${name}: mode.stg lost the refused «${kept}»:\n${after}")
    endif()
  endif()
  message(STATUS "${name}: refused, no program")
endforeach()
