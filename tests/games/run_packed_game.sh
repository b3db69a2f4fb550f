#!/usr/bin/env bash
# Plays a packed game the way a player starts it, through the link named
# after the game beside its packs, under the console debugger, with input
# replayed from a file in virtual time, and compares its output and exit
# code. The replay must end the game. With a frames folder and the frame
# comparer, the run also dumps its frames and each reference frame-NNNNNN.png
# in that folder must match the run's frame of that name pixel for pixel
# (differences are left in WORK_FOLDER/differences).
#   run_packed_game.sh GAME_LINK EXPECTED_OUTPUT INPUT_REPLAY WORK_FOLDER [FRAMES_FOLDER FRAME_COMPARE]
set -uo pipefail
. "$(dirname "$0")/../support/check_engine_run.sh"

game=$1
expected=$2
replay=$3
work=$4
frames=${5:-}
frame_compare=${6:-}

rm -rf "$work"
mkdir -p "$work/home"
dump=()
[ -n "$frames" ] && dump=(VORLAX_FRAME_DUMP="$work/frames")
cd "$(dirname "$game")" || exit 1
env HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_DESKTOP_DIR="$work/home" \
  VORLAX_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VORLAX_MAX_FRAMES=1000 \
  VORLAX_INPUT="$replay" VORLAX_VIRTUAL_TIME=1 "${dump[@]}" \
  "./$(basename "$game")" -dc -m < /dev/null > "$work/stdout.txt" 2> "$work/stderr.txt"
code=$?

status=0
check_engine_run "$expected" "$work" "$code" 0 || status=1
if [ -n "$frames" ]; then
  for reference in "$frames"/*.png; do
    if ! "$frame_compare" "$reference" "$work/frames/$(basename "$reference")" "$work/differences"; then
      status=1
    fi
  done
fi
exit "$status"
