# The main job's second run: the shipped sample model with a drawing on its
# work plane and its toolpath 1, a pocket of the drawing's 80 x 50 outline
# computed by the pass modules, in a fresh folder; the host opens, fits and
# pictures it with the toolpath shown (samples/plane_drawing.zui), and the
# picture must show the drawing and the toolpath, not a blank window.
# cmake -DZOR=... -DWRITER=... -DCHECKER=... -DSCRIPT=... -DMODEL=... -DDIR=... -P plane_drawing_run.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${MODEL} DESTINATION ${DIR})
execute_process(COMMAND ${WRITER} ${DIR}/plane_drawing.1 80 50 0 RESULT_VARIABLE r)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "the toolpath was not written")
endif()
execute_process(COMMAND ${ZOR} --headless --timeout 60 --script ${SCRIPT} plane_drawing.dsw
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "zor exited with ${r}\n${out}\n${err}")
endif()
# The drawing's outline alone covers about 2700 pixels in one colour, the
# axis symbol a few hundred in another; the toolpath adds its passes in a
# third.
execute_process(COMMAND ${CHECKER} ${DIR}/plane_drawing.png 8000 3
  RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "${out}${err}")
endif()
message(STATUS "${out}")
