#!/usr/bin/env bash
# Builds the engine, the tools and the sample game (not the tests) and plays
# the game from its packs, started the way a player starts it: through the
# link named after the game beside its packs in build/games/sample/. The console debugger (-dc) shows the game's
# output in this terminal; the game quits by itself after a few seconds.
# VORLAX_MAX_FRAMES, when set, ends the run after that many frame steps.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh normal vorlax vasm tbpack sample_game
cd build/games/sample
exec ./Sample -dc -m
