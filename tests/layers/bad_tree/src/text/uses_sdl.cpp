// Fixture for the layer check: portable code including SDL.
#include <SDL.h>
