#!/usr/bin/env bash
# Plays a packed game the way a player starts it, through the link named
# after the game beside its packs, under the console debugger, with input
# replayed from a file in virtual time, and compares its output and exit
# code. The replay must end the game.
#   run_packed_game.sh GAME_LINK EXPECTED_OUTPUT INPUT_REPLAY WORK_FOLDER
set -uo pipefail
. "$(dirname "$0")/../support/check_engine_run.sh"

game=$1
expected=$2
replay=$3
work=$4

rm -rf "$work"
mkdir -p "$work/home"
cd "$(dirname "$game")" || exit 1
HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_DESKTOP_DIR="$work/home" \
  VORLAX_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VORLAX_MAX_FRAMES=1000 \
  VORLAX_INPUT="$replay" VORLAX_VIRTUAL_TIME=1 \
  "./$(basename "$game")" -dc -m < /dev/null > "$work/stdout.txt" 2> "$work/stderr.txt"
code=$?

check_engine_run "$expected" "$work" "$code" 0
