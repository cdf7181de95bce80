#!/usr/bin/env bash
# Installs every Debian package the build and the tests need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  clang libclang-rt-dev  # the sanitizer suite is built with clang
  libgtest-dev libgmock-dev libbenchmark-dev
  liblapack-dev libblas-dev
  libpcre2-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  hershey-fonts-data  # the strokes of the shipped stroke fonts STANDART.zkf and ROMAN.zkf
  libpng-dev
  libcairo2-dev  # cairo: a print to a file named .pdf is written as one PDF page
  libdxflib-dev  # dxflib: only the DXF import's tests and benchmark read DXF with it
  libosmesa6-dev libglu1-mesa-dev mesa-common-dev
  libsdl2-dev  # the screen: windows shown and used with mouse and keyboard
  xvfb xauth xdotool x11-apps  # the screen tests: a virtual X server, its input and screenshots
  libpolyclipping-dev  # Clipper 6.4: only the side-by-side contour benchmark uses it
  lua5.4 liblua5.4-dev  # Lua 5.4: only the side-by-side macro language benchmark uses it
  # OpenCASCADE: the independent reference of geometry tests and benchmarks
  libocct-foundation-dev libocct-modeling-data-dev libocct-modeling-algorithms-dev
  libocct-data-exchange-dev  # IGES and STEP: the exchange tests' reference reader, the IGES translator's reader
  libdxflib-dev  # dxflib: the DXF tests' reference reader and the DXF benchmarks' anchor
  libboost-dev  # Boost (header-only): Geometry's R-tree and Polygon's segment Voronoi diagram, benchmark anchors only
  libcgal-dev  # CGAL (header-only): the plane-section tests' and benchmark's reference slicer
  clang libclang-rt-14-dev  # the fuzz targets: clang with libFuzzer and the sanitizers (scripts/fuzz.sh)
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
