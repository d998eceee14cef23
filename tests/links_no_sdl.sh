#!/usr/bin/env bash
# Fails when any binary given links SDL: the headless binaries run with no display and no sound card.
set -euo pipefail
[ $# -gt 0 ] || { echo "links_no_sdl: no binaries given"; exit 2; }
status=0
for binary in "$@"; do
  libs=$(ldd "$binary")
  if grep -i 'libSDL' <<<"$libs"; then
    echo "$binary links SDL"
    status=1
  fi
done
exit $status
