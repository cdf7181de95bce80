# The curve strategies' host run over the hemisphere model:
# cmake -DZOR=... -DCHECKER=... -DSCRIPT=... -DPROGRAM_SCRIPT=... -DDATA=...
#       -DDIR=... -P curve_strategies_run.cmake
# 1. zor runs SCRIPT over hemisphere.dsw in a fresh folder: every command
#    accepted, the toolpaths hemisphere.2 to .9 equal to the expected ones.
# 2. CHECKER checks every position against the model's triangles: the
#    curve on the surface and the path on it against the hemisphere it
#    follows (the path 1 deeper, at the old toolpath's depth), the
#    re-computation exactly 1 below the hemisphere, the contours and the
#    milling between boundaries against the whole model; each within the
#    run's accuracy (0.1, the contours 0.05; the allowance is 0).
# 3. The program job of PROGRAM_SCRIPT (the sample) over the 3D contour,
#    as the toolpath part.7 of part.dsw: APT and NC equal to the expected
#    files, and each move of both on the toolpath's positions.
include(${CMAKE_CURRENT_LIST_DIR}/strategy_run_steps.cmake)
strategy_fresh_folder(hemisphere.dsw hemisphere.1 hemisphere_curve.2 hemisphere_path.3 hemisphere_recalc.4
  hemisphere_contour.5 hemisphere_contour_path.6 hemisphere_across.7 hemisphere_along.8 hemisphere_spiral.9)
strategy_run_zor(90 hemisphere.dsw)
strategy_check(${DIR} "a toolpath cuts into the model" hemisphere.dsw
  cut:2:0.1:hemisphere.2 deep:2:0.1:hemisphere.3 under:2:0.02:hemisphere.4
  cut:0:0.05:hemisphere.5 cut:0:0.05:hemisphere.6
  cut:0:0.1:hemisphere.7 cut:0:0.1:hemisphere.8 cut:0:0.1:hemisphere.9)
strategy_program_job(hemisphere.dsw hemisphere.5 hemisphere_contour "the program does not cut the 3D contour")
