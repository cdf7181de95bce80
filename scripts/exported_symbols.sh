#!/usr/bin/env bash
# What a shared library exports, against the list of what it should export.
#   exported_symbols.sh LIBRARY LIST          fails on a symbol not in LIST
#                                             (or in LIST and gone)
#   exported_symbols.sh --write LIBRARY LIST  writes LIST from LIBRARY
# The symbols are the library's defined dynamic symbols, demangled, one a
# line, sorted. Left out: the C++ runtime's own templates instantiated in the
# library (std::, __gnu_cxx::, their const- and ref-qualified members too),
# the typeinfo of bare function types (clang's -fsanitize=function emits one
# for each function type called through a pointer; it names no function of
# the library), the linker's section markers, and the weak and unique
# definitions of inline functions and variables other than vtables and
# typeinfo: every caller compiles its own copy of those, and whether the
# library holds one at all is the compiler's inlining choice, which gcc and
# clang make apart.
set -euo pipefail
write=0
if [[ ${1:-} == --write ]]; then
  write=1
  shift
fi
if [[ $# -ne 2 ]]; then
  echo "usage: exported_symbols.sh [--write] LIBRARY LIST" >&2
  exit 2
fi
library=$1
list=$2
runtime='^_Z(T[VIST]|GV|TH|TW)?Z?N?[rVK]*[RO]?(St|Sa|Sb|Ss|Si|So|Sd|9__gnu_cxx)'
function_types='^_ZT[IS]F'
markers='^(_init|_fini|_edata|_end|__bss_start)$'
# A library that exports nothing of its own leaves grep nothing to print,
# which is no error.
current=$(nm -D --defined-only "$library" |
  awk '!($2 ~ /^[WVu]$/ && $NF !~ /^_ZT[VIS]/) {print $NF}' | sed 's/@.*//' |
  { grep -Ev "$runtime|$function_types|$markers" || true; } | c++filt | LC_ALL=C sort -u)
# The symbols one a line (none for none).
symbols() { if [[ -n $current ]]; then printf '%s\n' "$current"; fi; }
if [[ $write -eq 1 ]]; then
  symbols >"$list"
  echo "$list: $(wc -l <"$list") symbols"
  exit 0
fi
if [[ ! -f $list ]]; then
  echo "no list $list (write it with --write)" >&2
  exit 1
fi
unexpected=$(LC_ALL=C comm -23 <(symbols) <(LC_ALL=C sort -u "$list"))
gone=$(LC_ALL=C comm -13 <(symbols) <(LC_ALL=C sort -u "$list"))
status=0
if [[ -n $unexpected ]]; then
  echo "$(basename "$library") exports symbols that are not in $list:"
  printf "%s\n" "$unexpected" | sed "s/^/  /"
  echo "Give a function the library's export macro only when another library, a program"
  echo "or the host calls it; then add it to the list."
  status=1
fi
if [[ -n $gone ]]; then
  echo "$(basename "$library") no longer exports symbols listed in $list:"
  printf '%s\n' "$gone" | sed 's/^/  /'
  status=1
fi
[[ $status -eq 0 ]] && echo "$(basename "$library"): $(symbols | wc -l) exported symbols, as listed"
exit $status
