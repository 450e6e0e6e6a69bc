#!/usr/bin/env bash
# Lists every picture that differs between two folders made by run.sh, or that only one has.
#
#   tools/screens/compare.sh DIR_A DIR_B
#
# Exits 0 when both hold the same pictures with the same pixels, 1 otherwise.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[ $# -eq 2 ] || { echo "usage: compare.sh DIR_A DIR_B" >&2; exit 2; }
a=$1 b=$2
for d in "$a" "$b"; do [ -d "$d" ] || { echo "compare.sh: no folder $d" >&2; exit 2; }; done

total=0 bad=0
while IFS= read -r name; do
    total=$((total + 1))
    if [ ! -f "$a/$name" ]; then
        echo "$name: only in $b"
    elif [ ! -f "$b/$name" ]; then
        echo "$name: only in $a"
    elif cmp -s "$a/$name" "$b/$name"; then
        continue
    elif verdict=$(python3 "$here/pngdiff.py" "$a/$name" "$b/$name"); then
        continue  # other bytes, same pixels
    else
        echo "$name: $verdict"
    fi
    bad=$((bad + 1))
done < <(find "$a" "$b" -maxdepth 1 -name '*.png' -printf '%f\n' | sort -u)

echo "compare.sh: $bad of $total pictures differ"
[ "$bad" -eq 0 ]
