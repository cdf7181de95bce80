# Runs a host script in a fresh folder: cmake -DZOR=... -DDIR=... -DSCRIPT=...
# -DFILES="a;b" -DARGS="x;y" -P RunHostTest.cmake. The files are copied
# into the folder first, so that every run starts from the same state;
# fails unless zor exits with 0.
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
