# Runs the host on a model with a trimmed NURBS surface (outer loop and a
# hole) stored without display points and checks the saved wireframe: one
# line of constant v cut in two by the hole, three lines of constant u (the
# middle one cut in two) and the two loop outlines make 8 polylines.
file(REMOVE_RECURSE "${WORKDIR}")
file(MAKE_DIRECTORY "${WORKDIR}")
file(COPY "${MODEL}" DESTINATION "${WORKDIR}")
execute_process(
  COMMAND "${ZOR}" --headless --timeout 60 --script "${SCRIPT}" trimmed_sheet.dsw
  WORKING_DIRECTORY "${WORKDIR}"
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zor ended with ${rc}")
endif()
if(NOT EXISTS "${WORKDIR}/trimmed_saved.dsw")
  message(FATAL_ERROR "the model was not saved")
endif()
file(STRINGS "${WORKDIR}/trimmed_saved.dsw" lines)
list(FIND lines "    3    5   32   32    8" at)
if(at LESS 0)
  message(FATAL_ERROR "the trimmed surface was saved without its 8 wireframe polylines")
endif()
math(EXPR first "${at} + 1")
math(EXPR last "${at} + 9")
set(previous -1)
foreach(i RANGE ${first} ${last})
  list(GET lines ${i} start)
  string(STRIP "${start}" start)
  if(NOT start MATCHES "^[0-9]+$" OR start LESS_EQUAL previous)
    message(FATAL_ERROR "polyline start ${i} is not rising: '${start}'")
  endif()
  set(previous ${start})
endforeach()
math(EXPR points_end "${last} + ${previous}")
list(GET lines ${points_end} point)
if(NOT point MATCHES "^ *[-0-9.e+]+ +[-0-9.e+]+ +[-0-9.e+]+ *$")
  message(FATAL_ERROR "fewer display points saved than the starts say: '${point}'")
endif()
