#!/bin/sh
# Compiler launcher of the include check (cmake/KalmorIncludeCheck.cmake): runs the compile
# command it is given, which has -fsyntax-only and so writes no object, then leaves the object
# named by -o empty for the build to see the source done.
out=
prev=
for arg in "$@"; do
  [ "$prev" = "-o" ] && out=$arg
  prev=$arg
done
"$@" || exit
: > "$out"
