#!/bin/bash
# Lists the writable state of the core's layers from their objects in a
# build folder: one line per variable, "namespace" (namespace scope),
# "local" (a function-local static) or "thread" (thread-local), the layer
# and source, the demangled name. Read-only data (.rodata, .data.rel.ro),
# guard variables and the compiler's own symbols are left out.
#   bash scripts/module_state.sh [BUILD] LAYER...   (e.g. build model shell)
# The last line of each layer counts its namespace and local lines.
build=${1:-build}
shift
for layer in "$@"; do
  objects=$(find "$build/core/$layer/CMakeFiles" -path '*/zor3d_*.dir/*' -name '*.o' | sort)
  for o in $objects; do
    src=$(basename "$o" .cpp.o)
    # objdump -t: address, seven flag columns, section, tab, size, name.
    objdump -t "$o" | perl -ne 'print "$2 $3\n" if /^\S+ (.{7}) (\.(?:bss|data|tbss|tdata)\S*)\t\S+ (\S+)$/ && $1 !~ /d/ && $2 !~ /^\.data\.rel\.ro/' |
      grep -v ' _ZGV\| _ZTV\| _ZTI\| _ZTS\| DW\.ref\| _ZStL8__ioinit\| __' |
      while read -r section name; do
        kind=namespace
        [[ $name == _ZZ* ]] && kind=local
        [[ $section == .tbss* || $section == .tdata* ]] && kind=thread
        printf '%s\t%s/%s\t%s\n' "$kind" "$layer" "$src" "$(c++filt "$name")"
      done
  done
done
