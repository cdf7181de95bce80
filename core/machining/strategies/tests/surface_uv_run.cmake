# The surface-UV host run over projection.dsw:
# cmake -DZOR=... -DCHECKER=... -DSCRIPT=... -DPROGRAM_SCRIPT=... -DMODEL=...
#       -DDATA=... -DDIR=... -P surface_uv_run.cmake
# 1. zor runs SCRIPT in a fresh folder with its own temporary folder: the
#    toolpaths and the saved model equal to the expected ones, and no
#    temporary file ("mshell" or any other) left behind; then, under the
#    model's new name, the sheet with a flat cutter (surface_uv_model.1)
#    and a bull-nose cutter (.2).
# 2. CHECKER checks the sheet's toolpath against the sheet's triangles:
#    every position near the sheet touches it within 0.02 (the positions
#    lie at the cutter contact of surface points; the triangles are within
#    0.01 of the sheet) and none cuts into it beyond the accuracy 0.1;
#    positions over the hole would not touch it. The material left on the
#    sheet is at most the scallop 0.1 plus the accuracy 0.1 plus the 0.01.
#    The shell's toolpath, run again over the whole model, is checked for
#    gouges by the cutter's depth in the triangles (ball and shank): at
#    most the accuracy 0.1 plus the allowance 0 plus the 0.01 the checker's
#    triangles may lie off the surfaces. The model is triangulated with an
#    offset of the allowance less the accuracy, so the positions reach the
#    accuracy deep by design; a height measure would not do here, as the
#    ball passing the edge of the slanted plane overhead with its side
#    lies far below the height a ball dropped on that edge would rest at.
#    With all three cutters the sheet's toolpath is checked between its
#    positions too: no move reaches into the sheet deeper than the
#    accuracy plus the 0.01 (the flat and bull-nose positions as well).
# 3. The program job of PROGRAM_SCRIPT (the sample) over the sheet's
#    toolpath: APT and NC equal to the expected files, each move on the
#    toolpath's positions.
include(${CMAKE_CURRENT_LIST_DIR}/strategy_run_steps.cmake)
strategy_fresh_folder(sheet_surface_uv.1 shell_surface_uv.2 projection_surface_uv.dsw)
file(COPY ${MODEL} DESTINATION ${DIR})
strategy_run_zor_clean(120 projection.dsw)
strategy_check(${DIR} "a toolpath leaves its surfaces, cuts into the model or leaves too much" projection.dsw
  touch:1:0.02:projection.1 cut:1:0.1:projection.1 gouge:0:0.11:projection.1 gouge:0:0.11:projection.2
  scallop:1:0.21:projection.1 cut:1:0.1:surface_uv_model.1 cut:1:0.1:surface_uv_model.2)
strategy_check(${DIR} "a move between the positions cuts into the sheet" projection.dsw
  moves:1:0.11:projection.1 moves:1:0.11:surface_uv_model.1 moves:1:0.11:surface_uv_model.2)
strategy_program_job(projection.dsw projection.1 sheet_surface_uv "the program does not follow the toolpath")
