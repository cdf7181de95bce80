#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz and runs each for SECONDS.
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   SECONDS  fuzzing time of each target (default 60)
#   TARGET   names of targets to run (default all: the folders of fuzz/corpus)
# ZOR_JOBS (default: every core) builds; ZOR_FUZZ_JOBS (default ZOR_JOBS)
# targets run at once. Each target's corpus grows in build-fuzz/corpus/NAME
# (kept from run to run, the committed seeds read beside it). A finding -
# a crash, a sanitizer report, a failed check of the target, a leak, an
# input taking over 10 s or an allocation of 512 MB or more - is kept in
# build-fuzz/findings/NAME/ and fails the run; run the target on the file
# to see it again: build-fuzz/fuzz/fuzz_NAME FILE.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ((seconds < 1)); then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi
targets=("$@")
if ((${#targets[@]} == 0)); then
  for d in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$d")"); done
fi
jobs="${ZOR_JOBS:-$(nproc)}"
fuzz_jobs="${ZOR_FUZZ_JOBS:-$jobs}"
build="$root/build-fuzz"

bash "$root/scripts/setup.sh"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/zorva-ccache}"
export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZOR_BUILD_FUZZ=ON -DZOR_BUILD_TESTS=OFF -DZOR_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_targets

# The files a target writes go to memory where the machine has it (a
# reader's file is replaced with syncs that a disk makes thirty times slower).
if [[ -d /dev/shm && -w /dev/shm ]]; then
  scratch_root="$(mktemp -d /dev/shm/zor-fuzz.XXXXXX)"
else
  scratch_root="$(mktemp -d "$build/tmp.XXXXXX")"
fi
trap 'rm -rf "$scratch_root"' EXIT

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The sanitizer suite's leak suppressions: outside libraries' own bookkeeping.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan.supp:print_suppressions=0}"
export ZOR_REGISTRY=":memory:"
mkdir -p "$build/logs"

run_target() {
  local name="$1"
  local program="$build/fuzz/fuzz_$name" seeds="$root/fuzz/corpus/$name"
  local corpus="$build/corpus/$name" findings="$build/findings/$name" scratch="$scratch_root/$name"
  if [[ ! -x "$program" || ! -d "$seeds" ]]; then
    echo "fuzz: no target $name" >"$build/logs/$name.log"
    return 1
  fi
  rm -rf "$scratch"
  mkdir -p "$corpus" "$findings" "$scratch"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -malloc_limit_mb=512
                 -print_final_stats=1 -artifact_prefix="$findings/")
  [[ -f "$root/fuzz/dict/$name.dict" ]] && options+=(-dict="$root/fuzz/dict/$name.dict")
  # A script may ask for what a script needs: arrays of up to 2^26 values.
  [[ "$name" == zsl_script ]] && options+=(-malloc_limit_mb=2048)
  TMPDIR="$scratch" "$program" "${options[@]}" "$corpus" "$seeds" >"$build/logs/$name.log" 2>&1
}

# The last status line of a log: executions, coverage and speed.
summary() {
  local log="$build/logs/$1.log" line execs rate
  line="$(grep -E '^#[0-9]+.*(DONE|pulse|NEW|REDUCE|INITED)' "$log" | tail -1 || true)"
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  printf '%-20s %10s execs %8s/s  cov %6s  ft %6s  corpus %s\n' "$1" "${execs:-?}" "${rate:-?}" \
    "$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line")" "$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")" \
    "$(sed -n 's/.* corp: \([^ ]*\).*/\1/p' <<<"$line")"
}

failed=()
declare -A running=()
finish_one() {
  local pid name
  wait -n -p pid "${!running[@]}" && status=0 || status=$?
  name="${running[$pid]}"
  unset "running[$pid]"
  summary "$name"
  if ((status != 0)); then
    failed+=("$name")
    echo "fuzz: $name FAILED (log build-fuzz/logs/$name.log):"
    grep -E '^(==[0-9]+==|==fuzz==|SUMMARY|.*runtime error|artifact_prefix|Test unit written)' \
      "$build/logs/$name.log" | head -20 || true
  fi
}

echo "fuzz: ${#targets[@]} targets, $seconds s each, $fuzz_jobs at once"
for name in "${targets[@]}"; do
  while ((${#running[@]} >= fuzz_jobs)); do finish_one; done
  run_target "$name" &
  running[$!]="$name"
done
while ((${#running[@]} > 0)); do finish_one; done

if ((${#failed[@]} > 0)); then
  echo "fuzz: findings in ${failed[*]}: inputs kept in build-fuzz/findings/" >&2
  exit 1
fi
echo "fuzz: no findings"
