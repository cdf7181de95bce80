# Runs a host script in a fresh folder: cmake -DZOR=... -DDIR=... -DSCRIPT=...
# -DFILES="a;b" -DARGS="x;y" [-DABSENT="c;d"] -P RunHostTest.cmake. The
# files are copied into the folder first, so that every run starts from
# the same state; fails unless zor exits with 0 and leaves none of the
# ABSENT files in the folder.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
foreach(_file ${FILES})
  file(COPY ${_file} DESTINATION ${DIR})
endforeach()
execute_process(
  COMMAND ${ZOR} --headless --timeout 60 --script ${SCRIPT} ${ARGS}
  WORKING_DIRECTORY ${DIR}
  RESULT_VARIABLE _status)
if(NOT _status EQUAL 0)
  message(FATAL_ERROR "zor ended with ${_status}")
endif()
foreach(_file ${ABSENT})
  if(EXISTS ${DIR}/${_file})
    message(FATAL_ERROR "${_file} was left in the folder")
  endif()
endforeach()
