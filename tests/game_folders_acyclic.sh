#!/usr/bin/env bash
# Fails when the folders of game/ include each other in a loop, and prints every loop it meets with
# the files that close it. A loop means no folder in it can be built, read or tested without the
# others; what both sides need goes into a folder below them.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: game_folders_acyclic.sh <game dir>"; exit 2; }
cd "$1"

# One "from to file" line per include of another game folder.
includes=$(grep -rHo --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"game/[^/"]*/[^"]*' -- * |
             sed -E 's#^(([^/]*)/[^:]*):.*"(game/([^/"]*)/.*)#\2 \4 \1 \3#' | awk '$1 != $2' || true)
[ -n "$includes" ] || { echo "game_folders_acyclic: no includes between game folders found in $1"; exit 2; }

declare -A state
path=()
loops=0
visit() {
  local node=$1 next i j
  state[$node]=open
  path+=("$node")
  for next in $(awk -v n="$node" '$1 == n { print $2 }' <<<"$includes" | sort -u); do
    if [ "${state[$next]:-}" = open ]; then
      for i in "${!path[@]}"; do [ "${path[$i]}" != "$next" ] || break; done
      local loop=("${path[@]:$i}" "$next")
      echo "game folders include each other in a loop: $(IFS='>'; echo "${loop[*]}" | sed 's/>/ -> /g')"
      for ((j = 0; j + 1 < ${#loop[@]}; j++)); do
        awk -v a="${loop[$j]}" -v b="${loop[$j + 1]}" '$1 == a && $2 == b { print "  " $3 " includes " $4 }' <<<"$includes"
      done
      loops=$((loops + 1))
    elif [ -z "${state[$next]:-}" ]; then
      visit "$next"
    fi
  done
  state[$node]=done
  unset 'path[-1]'
}

for folder in */; do
  folder=${folder%/}
  [ -n "${state[$folder]:-}" ] || visit "$folder"
done
[ "$loops" -eq 0 ]
