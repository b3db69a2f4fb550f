#!/usr/bin/env bash
# Plays a packed game the way a player starts it, through the link named
# after the game beside its packs, under the console debugger, and compares
# its output and exit code. The game must end by itself.
#   run_packed_game.sh GAME_LINK EXPECTED_OUTPUT WORK_FOLDER
set -uo pipefail

game=$1
expected=$2
work=$3

rm -rf "$work"
mkdir -p "$work/home"
cd "$(dirname "$game")" || exit 1
HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_DESKTOP_DIR="$work/home" \
  VORLAX_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VORLAX_MAX_FRAMES=1000 \
  "./$(basename "$game")" -dc -m < /dev/null > "$work/stdout.txt" 2> "$work/stderr.txt"
code=$?

failed=0
if ! cmp -s "$expected" "$work/stdout.txt"; then
  echo "Standard output differs from $expected:"
  diff -u "$expected" "$work/stdout.txt"
  failed=1
fi
if [ "$code" != 0 ]; then
  echo "Exit code $code, expected 0"
  failed=1
fi
if [ "$failed" != 0 ] && [ -s "$work/stderr.txt" ]; then
  echo "Standard error:"
  cat "$work/stderr.txt"
fi
exit "$failed"
