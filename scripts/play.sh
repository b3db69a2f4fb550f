#!/usr/bin/env bash
# Builds the engine and plays the sample game from games/sample/ with the
# console debugger, so its start-up and output show in this terminal.
# VORLAX_MAX_FRAMES (default 120, about two seconds) ends the run; set it to
# 0 to play until the game quits.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh
frames=${VORLAX_MAX_FRAMES:-120}
cd games/sample
if [ "$frames" = "0" ]; then
  exec ../../build/bin/vorlax -a -dc -m Sample
fi
VORLAX_MAX_FRAMES=$frames exec ../../build/bin/vorlax -a -dc -m Sample
