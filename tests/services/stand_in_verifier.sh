#!/bin/sh
# Stands in for the game's replay verifier in the service tests. A test's "replay" is two lines: the
# exit code and seconds to sleep first, then the one line to print (the game's answer).
# STAND_IN_PAUSE, when set, replaces the sleep: a verifier slow enough to be caught mid-queue.
case "$1" in
  --build-id) echo "stand-in-build"; exit 0 ;;
  --verify-replay) ;;
  *) exit 64 ;;
esac
{ read -r code pause; read -r line; } < "$2"
sleep "${STAND_IN_PAUSE:-$pause}"
printf '%s\n' "$line"
exit "$code"
