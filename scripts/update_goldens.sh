#!/usr/bin/env bash
# Writes every golden picture of the screen afresh, after a deliberate
# change of what the screen shows (a text, an icon, a layout): the pictures
# of the controls, dialogs and menus (platform/tests/data/screen), the
# person's session (platform/host/tests/data/screen_session.png) and the
# main windows, menus, side panel, pocketing dialog and 2D journey taken on
# a virtual X server (platform/host/tests/data/golden). It builds what the
# tests need, runs them with ZOR_UPDATE_GOLDEN set, and lists the pictures
# that changed: look at each before committing it.
# Usage: scripts/update_goldens.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"

source "$root/scripts/plain_build.sh"
# zor depends on every library it loads, so this builds the whole run too.
cmake --build "$build" -j "${ZOR_JOBS:-$(nproc)}" --target zor platform_screen_tests host_screen_tests
cd "$build"
# One test at a time: the X runs start servers of their own.
ZOR_UPDATE_GOLDEN=1 ctest -j1 --output-on-failure --timeout 600 \
  -R '^(ScreenPicture|ScreenRun|XScreenRun|ScreenGoldens)\.'
cd "$root"
git status --short -- '*.png'
