# The layer strategies' host run over the hemisphere model:
# cmake -DZOR=... -DCHECKER=... -DSCRIPT=... -DPROGRAM_SCRIPT=... -DDATA=...
#       -DDIR=... -P layer_hemisphere_run.cmake
# 1. zor runs SCRIPT over hemisphere.dsw in a fresh folder: every command
#    accepted, the toolpaths hemisphere.2 (Z-level in zigzag layers), .3
#    (hatch), .4 (equidistant), .5 (Z-level in contour passes) and .6
#    (Z-level of the plate with the hemisphere as the stock model) equal to
#    the expected ones, headers included; the last run, which leaves nothing
#    to machine, writes no toolpath.
# 2. CHECKER checks every position against the model's triangles: the
#    Z-level layers and contours never below the surfaces by more than the run's
#    accuracy (0.1); the hatch and equidistant passes, run at accuracy
#    0.05 on the strategies' own triangles (themselves within the accuracy
#    of the surfaces), never reach into the surfaces deeper than that
#    accuracy along the normal (gouge). Measured upright (cut) the same
#    depth grows where the ball meets the hemisphere's steep foot: there they
#    may lie up to twice the accuracy below the drop of the ball. The
#    stock model's layers cut through the hemisphere (it is the stock) but
#    never into the plate (surface 1).
#    Between the positions: every move of every toolpath sampled densely
#    with the cutter of its header never reaches into the model deeper
#    than the run's accuracy (0.1 for the Z-level runs, 0.05 for the hatch
#    and equidistant ones), each with the 0.01 the checker's triangles
#    may lie off the surfaces; no rapid move reaches into the model.
# 3. The same run on one thread (ZOR_THREADS=1) in a folder of its own
#    gives the same toolpaths byte for byte: the Z-level grid, its sections
#    and the hatch and equidistant passes, which ran on every core above.
# 4. The program job of PROGRAM_SCRIPT (the sample) over the Z-level path,
#    as the toolpath part.7 of part.dsw: APT and NC equal to the expected
#    files, and each move of both on the toolpath's positions.
include(${CMAKE_CURRENT_LIST_DIR}/strategy_run_steps.cmake)
strategy_fresh_folder(hemisphere.dsw hemisphere.1)
strategy_run_zor(150 hemisphere.dsw)
strategy_compare(${DIR} hemisphere.2 hemisphere_zlevel.2 hemisphere.3 hemisphere_hatch.3
  hemisphere.4 hemisphere_equidistant.4 hemisphere.5 hemisphere_zlevel_contour.5
  hemisphere.6 hemisphere_zlevel_stock.6)
if(EXISTS ${DIR}/hemisphere.15 OR NOT EXISTS ${DIR}/hemisphere.14)
  message(FATAL_ERROR "a Z-level run with nothing to machine wrote a toolpath")
endif()
strategy_check(${DIR} "a toolpath cuts into the model" hemisphere.dsw
  cut:0:0.1:hemisphere.2 cut:0:0.1:hemisphere.3 cut:0:0.1:hemisphere.4 cut:0:0.1:hemisphere.5
  gouge:0:0.05:hemisphere.3 gouge:0:0.05:hemisphere.4 cut:1:0.1:hemisphere.6 gouge:1:0.1:hemisphere.6
  cut:0:0.1:hemisphere.7 cut:0:0.1:hemisphere.8 cut:0:0.1:hemisphere.9 cut:0:0.1:hemisphere.10
  cut:0:0.1:hemisphere.11 cut:0:0.1:hemisphere.12 cut:0:0.1:hemisphere.13 cut:0:0.1:hemisphere.14)
strategy_check(${DIR} "a move between the positions cuts into the model" hemisphere.dsw
  moves:0:0.11:hemisphere.2 moves:0:0.06:hemisphere.3 moves:0:0.06:hemisphere.4 moves:0:0.11:hemisphere.5
  moves:1:0.11:hemisphere.6 moves:0:0.11:hemisphere.7 moves:0:0.06:hemisphere.8 moves:0:0.06:hemisphere.9
  moves:0:0.11:hemisphere.10 moves:0:0.11:hemisphere.11 moves:0:0.06:hemisphere.12 moves:0:0.06:hemisphere.13
  moves:0:0.11:hemisphere.14)
set(_many ${DIR})
set(DIR ${_many}_one_thread)
strategy_fresh_folder(hemisphere.dsw hemisphere.1)
strategy_run_zor(150 hemisphere.dsw ${CMAKE_COMMAND} -E env ZOR_THREADS=1)
foreach(_path hemisphere.2 hemisphere.3 hemisphere.4 hemisphere.5 hemisphere.6 hemisphere.7 hemisphere.8
               hemisphere.9 hemisphere.10 hemisphere.11 hemisphere.12 hemisphere.13 hemisphere.14)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${DIR}/${_path} ${_many}/${_path} RESULT_VARIABLE r)
  if(NOT r EQUAL 0)
    message(FATAL_ERROR "${_path} made on one thread differs from the one made on every core")
  endif()
endforeach()
file(REMOVE_RECURSE ${DIR})
set(DIR ${_many})
strategy_program_job(hemisphere.dsw hemisphere.2 hemisphere_zlevel "the program does not follow the Z-level path")
