#!/usr/bin/env bash
# Runs one script test: assembles the folder's .vasm files, runs the engine
# on them under the console debugger and compares the output and exit code.
#   run_script_test.sh VASM VORLAX SOURCE_FOLDER WORK_FOLDER
set -uo pipefail
. "$(dirname "$0")/../support/check_engine_run.sh"

vasm=$1
vorlax=$2
source=$3
work=$4

rm -rf "$work"
mkdir -p "$work/home"

for file in "$source"/*; do
  name=$(basename "$file")
  case "$name" in
    *.vasm)
      if ! "$vasm" -o "$work/${name%.vasm}.zcl" "$file"; then
        echo "vasm failed on $name"
        exit 1
      fi
      ;;
    expected.txt | input.txt | exit_code | args.txt | max_frames) ;;
    *) cp -R "$file" "$work/" ;;
  esac
done

input=/dev/null
[ -f "$source/input.txt" ] && input="$source/input.txt"
expected_code=0
[ -f "$source/exit_code" ] && expected_code=$(tr -d ' \n\r' < "$source/exit_code")
frames=600
[ -f "$source/max_frames" ] && frames=$(tr -d ' \n\r' < "$source/max_frames")
args=()
[ -f "$source/args.txt" ] && read -r -a args < "$source/args.txt"

cd "$work" || exit 1
HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_DESKTOP_DIR="$work/home" \
  VORLAX_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VORLAX_MAX_FRAMES="$frames" \
  "$vorlax" -a -dc -m Main "${args[@]}" < "$input" > "$work/stdout.txt" 2> "$work/stderr.txt"
code=$?

check_engine_run "$source/expected.txt" "$work" "$code" "$expected_code"
