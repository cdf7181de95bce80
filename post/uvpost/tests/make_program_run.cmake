# Runs the host over samples/make_program.zui in a fresh folder holding the
# toolpath part.7 of part.dsw (a pocket with an island computed and written
# by the pass modules), then checks the files it leaves: the APT file's
# statements, and the APT file and the NC program read back with the APT
# and NC readers against the toolpath, every move and arc.
# With -DSETTINGS=text the folder's settings file holds that text and the
# script's technology is refused (damaged settings, or a value the user
# types): the script expects the refusal, and no APT or NC file may be
# left.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
# -DEMPTY_TOOLPATH=1 leaves the toolpath file empty (the script expects its
# refusal).
if(EMPTY_TOOLPATH)
  file(WRITE ${DIR}/part.7 "")
else()
  execute_process(COMMAND ${WRITER} ${DIR}/part.7 RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "the toolpath was not written")
  endif()
endif()
# The folder's technology settings: spindle speed, feedrates (first, safe,
# plunge, reduced, working), heights (safe, begin, working, slice).
if(DEFINED SETTINGS)
  file(WRITE ${DIR}/mode.stg "${SETTINGS}")
else()
  file(WRITE ${DIR}/mode.stg "0 0\n1200 \n-1 -1 150 100 300\n20 5 -2 0 \n")
endif()
execute_process(COMMAND ${ZOR} --headless --timeout 60 --script ${SCRIPT} part.dsw
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "zor exited with ${r}\n${out}\n${err}")
endif()
if(DEFINED SETTINGS OR EMPTY_TOOLPATH)
  foreach(f part.A01 part.m01)
    if(EXISTS ${DIR}/${f})
      message(FATAL_ERROR "${f} was made from refused input\n${out}\n${err}")
    endif()
  endforeach()
  return()
endif()
foreach(f part.p01 part.A01 part.m01)
  if(NOT EXISTS ${DIR}/${f})
    message(FATAL_ERROR "${f} was not made\n${out}\n${err}")
  endif()
endforeach()
file(READ ${DIR}/part.A01 apt)
foreach(s "PARTNO/ part.p01\n" "SPINDL/ 1200, CLW\n" "FEDRAT/ 150\n" "FEDRAT/ 300\n" "RAPID\nGOTO/ " "ARCSLP/XY,CLW, "
          "ARCSLP/XY,CCLW, " ", -2\n" "FINI\n")
  string(FIND "${apt}" "${s}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the APT file lacks ${s}:\n${apt}")
  endif()
endforeach()
file(READ ${DIR}/part.m01 nc)
foreach(s "\nN10" "\nN15" "\nN20" "G00 " "G01 " "G02 " "G03 " " F150." " F300." "M30")
  string(FIND "${nc}" "${s}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the NC file lacks ${s}:\n${nc}")
  endif()
endforeach()
# file(READ) drops carriage returns: the line ends are counted in hex.
file(READ ${DIR}/part.m01 hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" ",\\1" pairs "${hex}")
string(REGEX MATCHALL ",0a" lf "${pairs}")
string(REGEX MATCHALL ",0d,0a" crlf "${pairs}")
list(LENGTH lf lf_count)
list(LENGTH crlf crlf_count)
if(NOT lf_count EQUAL crlf_count OR lf_count LESS 10)
  message(FATAL_ERROR "the NC file has ${lf_count} line ends, ${crlf_count} of them CR LF:\n${nc}")
endif()
# The APT file and the NC program against the toolpath with the heights
# and feedrates of mode.stg, which the operation took when it was added.
execute_process(COMMAND ${CHECKER} ${DIR}/part.7 ${DIR}/part.A01 ${DIR}/part.m01 20 5 -2 150 300
  RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "the NC program does not cut the toolpath:\n${out}${err}")
endif()
message(STATUS "${out}")
# The NC program's rapid moves against the stock of the pocket, a block
# 20 larger all round than its rectangle: the toolpath comes with no
# drawing (nc_rapid_check, when RAPIDS is given; it prints what fails).
if(RAPIDS)
  execute_process(COMMAND ${RAPIDS} part.m01 --tool 3 --safe 20 --top 0 --stock -20 -20 120 70 --plunge 150
    --ends-at-safe --no-idle-plunge --iso-frame
    WORKING_DIRECTORY ${DIR} COMMAND_ERROR_IS_FATAL ANY)
endif()
