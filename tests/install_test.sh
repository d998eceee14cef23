#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks it as a Linux desktop would: the desktop
# entry, the AppStream metainfo and the man page pass their validators, every icon is where the
# hicolor theme looks, and the installed binary plays from another directory on its installed data,
# headless and with the window of its installed desktop module, and asks for the date through its
# installed HTTP helper.
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DATA_DIR
set -euo pipefail
cmake="$1" build="$2" source_data="$3"
id=org.example.hallpass
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix" share="$tmp/prefix/share"
fail() { echo "install test: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

desktop-file-validate "$share/applications/$id.desktop"
appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml" >/dev/null ||
  { appstreamcli validate --no-net "$share/metainfo/$id.metainfo.xml"; fail "the metainfo does not validate"; }
MANWIDTH=80 man -l --warnings "$share/man/man6/hallpass.6" >"$tmp/man.txt" 2>"$tmp/man.err"
[ ! -s "$tmp/man.err" ] || fail "the man page has warnings: $(cat "$tmp/man.err")"
grep -q -- '--data-root' "$tmp/man.txt" || fail "the man page renders without its options"

# The man page and the metainfo's newest release name the binary's version.
version="$("$prefix/bin/hallpass" --version | cut -d' ' -f2)"
grep -q "^\.TH HALLPASS 6 .* \"hallpass $version\"" "$share/man/man6/hallpass.6" || fail "the man page is not of $version"
grep -q "<release version=\"$version\"" "$share/metainfo/$id.metainfo.xml" || fail "the metainfo has no release $version"

icon="$(sed -n 's/^Icon=//p' "$share/applications/$id.desktop")"
[ -f "$share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon named $icon"
for size in 16 24 32 48 64 128 256 512; do
  png="$share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  # A PNG's width and height are the big-endian words at bytes 16 and 20.
  read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
  [ "$w x $h" = "$size x $size" ] || fail "the ${size}x${size} icon is ${w}x${h}"
done

# The installed binary, started elsewhere, with no hint where its data is.
mkdir "$tmp/elsewhere"
cd "$tmp/elsewhere"
run() { env -u HP_DATA_ROOT "$prefix/bin/hallpass" --headless --frames 60 --data-dir "$tmp/user" \
          --date-url http://127.0.0.1:9/ --log-level "${level:-error}" "$@"; }
run || fail "the installed binary did not run"
[ -f "$tmp/user/settings.db" ] || fail "the installed binary kept no settings in --data-dir"
# Its date request is made by the installed HTTP helper: it fails only because nothing listens there.
level=warning run 2>"$tmp/err.txt" || fail "the installed binary did not run"
grep -q "network date unavailable: GET http://127.0.0.1:9/: .*onnect" "$tmp/err.txt" ||
  fail "the installed binary's date request did not reach the network: $(cat "$tmp/err.txt")"
# Its window comes from the installed desktop module (a window that cannot open runs headless instead).
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy DISPLAY= run 2>"$tmp/err.txt" ||
  fail "the installed binary did not run where a window is wanted: $(cat "$tmp/err.txt")"
# It read the installed data: without one of its files it stops, naming it; --data-root still wins.
mv "$share/hallpass/data/tuning.toml" "$tmp/tuning.toml"
if run 2>"$tmp/err.txt"; then fail "the installed binary ran without its installed data"; fi
grep -q "$share/hallpass/data/tuning.toml" "$tmp/err.txt" || fail "unexpected error: $(cat "$tmp/err.txt")"
run --data-root "$source_data" || fail "--data-root did not win over the installed data"
echo "install test: passed"
