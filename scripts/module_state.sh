#!/bin/bash
# Lists the writable state of the product's layers from their objects in a
# build folder: one line per variable, "namespace" (namespace scope),
# "local" (a function-local static) or "thread" (thread-local), the folder
# and source, the demangled name. Read-only data (.rodata, .data.rel.ro),
# guard variables, the compiler's own symbols and test programs are left out.
#   bash scripts/module_state.sh [BUILD] FOLDER...
#   e.g. bash scripts/module_state.sh build core/model core/shell lib2d
# Count a folder's lines with `| cut -f1 | sort | uniq -c`.
build=${1:-build}
shift
for folder in "$@"; do
  objects=$(find "$build/$folder" -path '*/CMakeFiles/*' -name '*.o' -not -path '*/tests/*' \
    -not -path '*test*.dir/*' -not -path '*bench*' -not -path '*fuzz*' | sort)
  for o in $objects; do
    src=${o#"$build/"}
    src=${src%.cpp.o}
    src=${src/\/CMakeFiles\/*.dir\//\/}
    # objdump -t: address, seven flag columns, section, tab, size, name.
    objdump -t "$o" | perl -ne 'print "$2 $3\n" if /^\S+ (.{7}) (\.(?:bss|data|tbss|tdata)\S*)\t\S+ (?:\.hidden )?(\S+)$/ && $1 !~ /d/ && $2 !~ /^\.data\.rel\.ro/' |
      grep -v ' _ZGV\| _ZTV\| _ZTI\| _ZTS\| DW\.ref\| _ZStL8__ioinit\| __' |
      while read -r section name; do
        kind=namespace
        [[ $name == _ZZ* ]] && kind=local
        [[ $section == .tbss* || $section == .tdata* ]] && kind=thread
        printf '%s\t%s\t%s\n' "$kind" "$src" "$(c++filt "$name")"
      done
  done
done
