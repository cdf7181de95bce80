# The curve strategies' host run over the hemisphere model:
# cmake -DZOR=... -DCHECKER=... -DSCRIPT=... -DPROGRAM_SCRIPT=... -DDATA=...
#       -DDIR=... -P curve_strategies_run.cmake
# 1. zor runs SCRIPT over hemisphere.dsw in a fresh folder: every command
#    accepted, the toolpaths hemisphere.2 to .9 equal to the expected ones;
#    then every command but the re-computation with a flat cutter and a
#    bull-nose cutter (.10 to .23).
# 2. CHECKER checks every position against the model's triangles: the
#    curve on the surface and the path on it against the hemisphere it
#    follows (the path 1 deeper, at the old toolpath's depth), the
#    re-computation exactly 1 below the hemisphere, the contours and the
#    milling between boundaries against the whole model; each within the
#    run's accuracy (0.1, the contours 0.05; the allowance is 0). With all
#    three cutters, the moves between the positions too, within the same
#    accuracy and the 0.01 the checker's triangles may lie off the
#    surfaces: the curve on the hemisphere, the path on it (1 deeper;
#    where the old passes run off the hemisphere the cut ends and the tool
#    leaves up to the safe height, never straight across to the next
#    point that projects), the contours and the milling between
#    boundaries.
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
  cut:0:0.1:hemisphere.7 cut:0:0.1:hemisphere.8 cut:0:0.1:hemisphere.9
  cut:2:0.1:hemisphere.10 cut:2:0.1:hemisphere.11 deep:2:0.1:hemisphere.12 deep:2:0.1:hemisphere.13
  cut:0:0.05:hemisphere.14 cut:0:0.05:hemisphere.15 cut:0:0.05:hemisphere.16 cut:0:0.05:hemisphere.17
  cut:0:0.1:hemisphere.18 cut:0:0.1:hemisphere.19 cut:0:0.1:hemisphere.20 cut:0:0.1:hemisphere.21
  cut:0:0.1:hemisphere.22 cut:0:0.1:hemisphere.23)
strategy_check(${DIR} "a move between the positions cuts into the model" hemisphere.dsw
  moves:2:0.11:hemisphere.2 moves:2:0.11:hemisphere.10 moves:2:0.11:hemisphere.11
  deepmoves:2:0.11:hemisphere.3 deepmoves:2:0.11:hemisphere.12 deepmoves:2:0.11:hemisphere.13
  moves:0:0.06:hemisphere.5 moves:0:0.06:hemisphere.14 moves:0:0.06:hemisphere.15
  moves:0:0.06:hemisphere.6 moves:0:0.06:hemisphere.16 moves:0:0.06:hemisphere.17
  moves:0:0.11:hemisphere.7 moves:0:0.11:hemisphere.18 moves:0:0.11:hemisphere.19
  moves:0:0.11:hemisphere.8 moves:0:0.11:hemisphere.20 moves:0:0.11:hemisphere.21
  moves:0:0.11:hemisphere.9 moves:0:0.11:hemisphere.22 moves:0:0.11:hemisphere.23)
strategy_program_job(hemisphere.dsw hemisphere.5 hemisphere_contour "the program does not cut the 3D contour")
