#!/usr/bin/env bash
# Builds the engine, the tools and the sample game (not the tests) and plays
# the game from its packs, started the way a player starts it: through the
# link named after the game beside its packs in build/games/sample/.
#
# With a display the game opens its window (arrows, Space, a click, Esc to
# quit). Without one it runs headless for 300 frames in virtual time with
# the input of games/sample/demo.replay, shows its text output here and
# leaves its frames as PNG pictures in build/games/sample/frames/ and what it
# played as build/games/sample/sound.wav. VORLAX_MAX_FRAMES, when set, ends
# either run after that many frame steps.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh normal vorlax vasm tbpack tinmake piemake sample_game
cd build/games/sample
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${VORLAX_HEADLESS:-0}" != 1 ]; then
  exec ./Sample -m
fi
echo "play: no display here; running the sample headless (frames in build/games/sample/frames/, sound in build/games/sample/sound.wav)"
rm -rf frames
VORLAX_HEADLESS=1 VORLAX_VIRTUAL_TIME=1 VORLAX_MAX_FRAMES="${VORLAX_MAX_FRAMES:-300}" \
  VORLAX_INPUT=../../../games/sample/demo.replay VORLAX_FRAME_DUMP=frames VORLAX_AUDIO_DUMP=sound.wav \
  ./Sample -dc -m < /dev/null
