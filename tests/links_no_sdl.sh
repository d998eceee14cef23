#!/usr/bin/env bash
# Fails when any binary given links SDL, GL or libcurl: the headless binaries run with no display and
# no sound card, and open libcurl only when they go online.
set -euo pipefail
[ $# -gt 0 ] || { echo "links_no_sdl: no binaries given"; exit 2; }
status=0
for binary in "$@"; do
  libs=$(ldd "$binary")
  if grep -iE 'libSDL|libGL|libcurl' <<<"$libs"; then
    echo "$binary links SDL, GL or libcurl"
    status=1
  fi
done
exit $status
