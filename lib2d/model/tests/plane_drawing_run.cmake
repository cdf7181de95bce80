# The main job's second run: the shipped sample model with a drawing on its
# work plane, the outline (0,0)-(80,50), in a fresh folder; the host
# (samples/plane_drawing.zui) makes the outline's contour and pockets it
# with the 2D mode's offset pocketing as the model's toolpath 1, then fits
# and pictures the model with the toolpath shown, saves it, opens the save
# and saves it again, the two the same. The toolpath must clear the pocket with
# its 10 mm cutter and keep off the walls, and the picture must show the
# drawing and the toolpath, not a blank window.
# cmake -DZOR=... -DPOCKET=... -DCHECKER=... -DSCRIPT=... -DMODEL=... -DDIR=... -P plane_drawing_run.cmake
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
file(COPY ${MODEL} DESTINATION ${DIR})
execute_process(COMMAND ${ZOR} --headless --timeout 60 --script ${SCRIPT} plane_drawing.dsw
  WORKING_DIRECTORY ${DIR} RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "zor exited with ${r}\n${out}\n${err}")
endif()
# The pocket has no island: the island the checker takes lies far outside.
execute_process(COMMAND ${POCKET} ${DIR}/plane_drawing.1 80 50 -1000 -1000 0 5
  RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "${out}${err}")
endif()
message(STATUS "${out}")
# The drawing's outline alone covers about 2700 pixels in one colour, the
# axis symbol a few hundred in another; the toolpath adds its passes in a
# third.
execute_process(COMMAND ${CHECKER} ${DIR}/plane_drawing.png 8000 3
  RESULT_VARIABLE r OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT r EQUAL 0)
  message(FATAL_ERROR "${out}${err}")
endif()
message(STATUS "${out}")
