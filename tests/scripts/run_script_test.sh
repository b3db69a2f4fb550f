#!/usr/bin/env bash
# Runs one script test: assembles the folder's .vasm files, runs the engine
# on them under the console debugger and compares the output and exit code,
# and the frames the folder keeps in frames/ with those the run drew.
# Sprite-source descriptions (NAME.tin.txt) are built into NAME.tin and
# tile-map descriptions (NAME.pie.txt) into NAME.pie first; piemake is
# taken from tinmake's folder.
#   run_script_test.sh VASM VORLAX FRAME_COMPARE TINMAKE SOURCE_FOLDER WORK_FOLDER
set -uo pipefail
. "$(dirname "$0")/../support/check_engine_run.sh"

vasm=$1
vorlax=$2
frame_compare=$3
tinmake=$4
piemake="$(dirname "$tinmake")/piemake"
source=$5
work=$6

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
    *.tin.txt)
      if ! "$tinmake" -o "$work/${name%.txt}" "$file"; then
        echo "tinmake failed on $name"
        exit 1
      fi
      ;;
    *.pie.txt)
      if ! "$piemake" -o "$work/${name%.txt}" "$file"; then
        echo "piemake failed on $name"
        exit 1
      fi
      ;;
    expected.txt | input.txt | exit_code | args.txt | max_frames | input.replay | frames) ;;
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

# Replayed input and kept frames need runs that are the same frame for frame.
automated=()
if [ -f "$source/input.replay" ]; then
  automated+=(VORLAX_INPUT="$source/input.replay" VORLAX_VIRTUAL_TIME=1)
fi
if [ -d "$source/frames" ]; then
  automated+=(VORLAX_FRAME_DUMP="$work/frames" VORLAX_VIRTUAL_TIME=1)
fi

cd "$work" || exit 1
env HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_DESKTOP_DIR="$work/home" TZ=UTC \
  VORLAX_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VORLAX_MAX_FRAMES="$frames" \
  "${automated[@]}" "$vorlax" -a -dc -m Main "${args[@]}" < "$input" > "$work/stdout.txt" 2> "$work/stderr.txt"
code=$?

status=0
check_engine_run "$source/expected.txt" "$work" "$code" "$expected_code" || status=1
if [ -d "$source/frames" ]; then
  for reference in "$source"/frames/*.png; do
    name=$(basename "$reference")
    if ! "$frame_compare" "$reference" "$work/frames/$name" "$work/differences"; then
      status=1
    fi
  done
fi
exit "$status"
