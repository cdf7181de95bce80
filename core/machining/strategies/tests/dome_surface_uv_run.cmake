# The surface-UV host run over dome.dsw:
# cmake -DZOR=... -DCHECKER=... -DSCRIPT=... -DPROGRAM_SCRIPT=... -DDATA=...
#       -DDIR=... -P dome_surface_uv_run.cmake
# 1. zor runs SCRIPT in a fresh folder with its own temporary folder: the
#    toolpaths and the saved model equal to the expected ones, and no
#    temporary file ("mshell" or any other) left behind; then, under the
#    model's new name, the dome with a flat cutter (surface_uv_model.1)
#    and a bull-nose cutter (.2).
# 2. CHECKER checks the dome's toolpath against the dome's triangles by
#    brute force: no position cuts into them (the ball and its shank)
#    deeper than the accuracy 0.01 plus the allowance 0, and the material
#    left between the passes is at most the scallop 0.05 plus the accuracy
#    0.01; each with the 0.01 the checker's triangles may lie off the
#    surface. Every position near the dome touches it within 0.02. The
#    shell's toolpath, run again over the whole model, does not cut into
#    the model beyond the same 0.02. With all three cutters: no move of
#    the dome's toolpath, sampled between its positions, reaches into the
#    dome deeper than that either, and the highest scallop lies within 10
#    per cent of the 0.05 asked (0.045 to 0.055).
# 3. The program job of PROGRAM_SCRIPT (the sample) over the dome's
#    toolpath: APT and NC equal to the expected files, each move on the
#    toolpath's positions.
include(${CMAKE_CURRENT_LIST_DIR}/strategy_run_steps.cmake)
strategy_fresh_folder(dome.dsw dome_surface_uv.1 dome_shell_uv.2 dome_surface_uv.dsw)
strategy_run_zor_clean(300 dome.dsw)
strategy_check(${DIR} "a toolpath leaves its surfaces, cuts into the model or leaves too much" dome.dsw
  touch:1:0.02:dome.1 gouge:1:0.02:dome.1 gouge:0:0.02:dome.2
  cut:1:0.02:surface_uv_model.1 cut:1:0.02:surface_uv_model.2)
strategy_check(${DIR} "a move between the positions cuts into the dome" dome.dsw
  moves:1:0.02:dome.1 moves:1:0.02:surface_uv_model.1 moves:1:0.02:surface_uv_model.2)
strategy_check(${DIR} "the step does not meet the scallop asked" dome.dsw
  scallop:1:0.045/0.055:dome.1 scallop:1:0.045/0.055:surface_uv_model.1 scallop:1:0.045/0.055:surface_uv_model.2)
strategy_program_job(dome.dsw dome.1 dome_surface_uv "the program does not follow the toolpath")
