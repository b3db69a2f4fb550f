// Composing a 640×480 RGB565 frame of 2,000 sprites of 64×64 through the
// engine (Sprite objects in a DrawableList, DrawAll into a Surface) against
// SDL2's own software renderer drawing the same pictures at the same places
// in the same depth order, measured in the same run.
//
// Half the pictures are opaque (packed in the opaque encoding), half are
// discs with an anti-aliased rim two and a half pixels wide on a
// transparent ground (the alpha encoding). Positions (partly off the frame
// edges) and depths are random from a fixed seed. The sources are made the
// engine's way: each picture is written as PNG bytes and read back with
// SpriteSourceFromPng, which decodes and packs it.
//
// SDL draws into a 16-bit RGB565 SDL_Surface through SDL_CreateSoftwareRenderer
// (no window, dummy video driver): one ARGB8888 SDL_Texture per picture,
// blend mode BLEND for the discs and NONE for the opaque pictures,
// SDL_RenderCopy per sprite, then SDL_RenderFlush. A second SDL figure gives
// it its best case: the opaque pictures as RGB565 textures, so that they
// are plain copies for SDL too.
//
// Printed at the end: SDL time / our time (target at least 1.0, aim 2.0),
// how closely the two frames agree, and the largest number of such sprites
// DrawAll draws within 16.7 ms on this machine (doubling, then bisecting;
// the median of five passes at each count). Every figure is given by the
// wall clock and in processor time (see pass_clock.h). Restoring the
// background before each pass is not timed on either side.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include "pass_clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/drawable_list.h"
#include "graphics/image_write.h"
#include "graphics/picture.h"
#include "graphics/sprite.h"
#include "graphics/sprite_source.h"
#include "graphics/surface.h"
#include "platform/console.h"
#include "text/format.h"

namespace {

using vorlax::Rgb565;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSide = 64;
constexpr int kSprites = 2000;
constexpr int kPicturesOfEachKind = 8;
constexpr int kPictures = 2 * kPicturesOfEachKind;
constexpr double kFrameSeconds = 0.0167;

enum Case { kOurs, kSdl, kSdlOpaque565, kCaseCount };

vorlax::bench::TimedPasses& Measured(Case c) {
  static vorlax::bench::TimedPasses passes[kCaseCount];
  return passes[c];
}

void Say(const std::string& text) { vorlax::WriteStdout(text); }

// Pictures 0..7 are opaque, 8..15 discs.
bool IsOpaque(int picture) { return picture < kPicturesOfEachKind; }

vorlax::Picture32 MakePicture(int picture) {
  vorlax::Picture32 out;
  out.width = kSide;
  out.height = kSide;
  out.pixels.resize(size_t{kSide} * kSide);
  const double centre = (kSide - 1) / 2.0;
  const double radius = kSide / 2.0 - 1.0;
  constexpr double kRim = 2.5;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      // A colour pattern that differs per picture.
      const uint32_t r = static_cast<uint32_t>((x * 4 + picture * 29) & 0xFF);
      const uint32_t g = static_cast<uint32_t>((y * 4 + picture * 53) & 0xFF);
      const uint32_t b = static_cast<uint32_t>(((x ^ y) * 4 + picture * 97) & 0xFF);
      uint32_t alpha = 255;
      if (!IsOpaque(picture)) {
        const double distance = std::hypot(x - centre, y - centre);
        const double coverage = std::clamp((radius - distance) / kRim, 0.0, 1.0);
        alpha = static_cast<uint32_t>(std::lround(coverage * 255.0));
      }
      out.pixels[size_t(y) * kSide + size_t(x)] = (alpha << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return out;
}

struct Placement {
  int left, top;  // the picture's top-left corner in the frame
  int32_t depth;
  int picture;
};

// The first `count` placements of the fixed sequence: any count is a
// prefix of a larger one.
std::vector<Placement> Placements(int count) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> left(-kSide / 2 - 8, kWidth - kSide / 2 + 8);
  std::uniform_int_distribution<int> top(-kSide / 2 - 8, kHeight - kSide / 2 + 8);
  std::uniform_int_distribution<int32_t> depth(0, 999);
  std::vector<Placement> placements;
  for (int i = 0; i < count; ++i) {
    Placement p;
    p.left = left(random);
    p.top = top(random);
    p.depth = depth(random);
    p.picture = i % kPictures;
    placements.push_back(p);
  }
  return placements;
}

std::vector<Rgb565> Background() {
  std::vector<Rgb565> pixels(size_t{kWidth} * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) pixels[size_t(y) * kWidth + size_t(x)] = static_cast<Rgb565>(x * 3 + y * 67);
  }
  return pixels;
}

// The engine's side: sources, sprites, the list and the frame.
struct OurScene {
  std::vector<std::unique_ptr<vorlax::SpriteSource>> sources;
  std::vector<std::unique_ptr<vorlax::Sprite>> sprites;
  std::unique_ptr<vorlax::DrawableList> list = std::make_unique<vorlax::DrawableList>();
  std::vector<Rgb565> pixels = std::vector<Rgb565>(size_t{kWidth} * kHeight);
  vorlax::Surface frame;

  OurScene() {
    frame.pixels = reinterpret_cast<uint8_t*>(pixels.data());
    frame.width = kWidth;
    frame.height = kHeight;
    frame.pitch = kWidth * 2;
    frame.storage = vorlax::SurfaceStorage::kBorrowed;
  }

  // True when every picture decoded and packed in the expected encoding.
  bool MakeSources(std::string& why) {
    for (int picture = 0; picture < kPictures; ++picture) {
      const std::vector<uint8_t> png = vorlax::EncodePng(MakePicture(picture));
      std::unique_ptr<vorlax::SpriteSource> source = vorlax::SpriteSourceFromPng(png, &why);
      if (!source) return false;
      const vorlax::Surface& packed = source->images[0]->picture;
      uint32_t magic = 0;
      std::memcpy(&magic, packed.pixels, sizeof magic);
      if (magic != (IsOpaque(picture) ? vorlax::kOpaquePackedMagic : vorlax::kAlphaPackedMagic)) {
        why = "picture " + std::to_string(picture) + " was not packed in the expected encoding";
        return false;
      }
      sources.push_back(std::move(source));
    }
    return true;
  }

  // The list holds exactly the first `count` sprites of the placements.
  void Show(const std::vector<Placement>& placements, size_t count) {
    list = std::make_unique<vorlax::DrawableList>();
    while (sprites.size() < count) {
      const Placement& p = placements[sprites.size()];
      auto sprite = std::make_unique<vorlax::Sprite>();
      const vorlax::SpriteSource* source = sources[size_t(p.picture)].get();
      sprite->SetSource(source);
      sprite->PlayAnimation(1, -1);
      // The one frame is centred on the sprite position.
      const vorlax::SpriteFrame& f = source->animations[0].parts[0].frames[0];
      sprite->x = static_cast<float>(p.left + f.origin_x);
      sprite->y = static_cast<float>(p.top + f.origin_y);
      sprites.push_back(std::move(sprite));
    }
    for (size_t i = 0; i < count; ++i) list->Add(sprites[i].get(), placements[i].depth);
  }
};

// SDL's side.
struct SdlScene {
  SDL_Surface* frame = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::vector<SDL_Texture*> textures;  // ARGB8888 per picture
  std::vector<SDL_Texture*> opaque565;  // the opaque pictures as RGB565
  // Indexes into the placements in drawing order: by depth, equal depths
  // in the order the engine's list keeps them (the order of adding).
  std::vector<size_t> order;

  bool Make(const std::vector<Placement>& placements, std::string& why) {
    frame = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 16, SDL_PIXELFORMAT_RGB565);
    if (!frame) return Failed(why);
    renderer = SDL_CreateSoftwareRenderer(frame);
    if (!renderer) return Failed(why);
    for (int picture = 0; picture < kPictures; ++picture) {
      const vorlax::Picture32 pixels = MakePicture(picture);
      SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                               kSide, kSide);
      if (!texture || SDL_UpdateTexture(texture, nullptr, pixels.pixels.data(), kSide * 4) != 0) return Failed(why);
      SDL_SetTextureBlendMode(texture, IsOpaque(picture) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      textures.push_back(texture);
      if (!IsOpaque(picture)) {
        opaque565.push_back(texture);
        continue;
      }
      // The same picture converted once to the frame's format.
      SDL_Surface* wide = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels.pixels.data()), kSide,
                                                             kSide, 32, kSide * 4, SDL_PIXELFORMAT_ARGB8888);
      SDL_Surface* narrow = wide ? SDL_ConvertSurfaceFormat(wide, SDL_PIXELFORMAT_RGB565, 0) : nullptr;
      SDL_Texture* plain = narrow ? SDL_CreateTextureFromSurface(renderer, narrow) : nullptr;
      SDL_FreeSurface(narrow);
      SDL_FreeSurface(wide);
      if (!plain) return Failed(why);
      SDL_SetTextureBlendMode(plain, SDL_BLENDMODE_NONE);
      opaque565.push_back(plain);
    }
    order.resize(placements.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return placements[a].depth < placements[b].depth; });
    return true;
  }

  void Draw(const std::vector<Placement>& placements, const std::vector<SDL_Texture*>& shown) {
    for (size_t i : order) {
      const Placement& p = placements[i];
      const SDL_Rect where{p.left, p.top, kSide, kSide};
      SDL_RenderCopy(renderer, shown[size_t(p.picture)], nullptr, &where);
    }
    SDL_RenderFlush(renderer);
  }

  static bool Failed(std::string& why) {
    why = SDL_GetError();
    return false;
  }
};

struct Bench {
  std::vector<Placement> placements = Placements(kSprites);
  std::vector<Rgb565> background = Background();
  OurScene ours;
  SdlScene sdl;
  std::string error;
  bool ready = false;

  Bench() {
    ready = ours.MakeSources(error) && sdl.Make(placements, error);
    if (ready) ours.Show(placements, placements.size());
  }

  void RestoreOurs() { std::memcpy(ours.pixels.data(), background.data(), background.size() * 2); }
  void RestoreSdl() {
    for (int y = 0; y < kHeight; ++y) {
      std::memcpy(static_cast<uint8_t*>(sdl.frame->pixels) + ptrdiff_t{y} * sdl.frame->pitch,
                  background.data() + size_t(y) * kWidth, kWidth * 2);
    }
  }
};

Bench& TheBench() {
  static Bench bench;
  return bench;
}

void Run(benchmark::State& state, Case c) {
  Bench& bench = TheBench();
  if (!bench.ready) {
    state.SkipWithError(bench.error.c_str());
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    if (c == kOurs) {
      bench.RestoreOurs();
    } else {
      bench.RestoreSdl();
    }
    state.ResumeTiming();
    const vorlax::bench::PassClock clock;
    switch (c) {
      case kOurs:
        bench.ours.list->DrawAll(bench.ours.frame);
        break;
      case kSdl:
        bench.sdl.Draw(bench.placements, bench.sdl.textures);
        break;
      case kSdlOpaque565:
        bench.sdl.Draw(bench.placements, bench.sdl.opaque565);
        break;
      case kCaseCount:
        break;
    }
    benchmark::ClobberMemory();
    clock.Stop(Measured(c));
  }
}

constexpr int kRounds = 3;

void RegisterRounds() {
  const std::pair<const char*, Case> cases[] = {
      {"BM_OurCompositor", kOurs},
      {"BM_SdlSoftwareRenderer", kSdl},
      {"BM_SdlSoftwareRendererOpaqueAs565", kSdlOpaque565},
  };
  for (int round = 1; round <= kRounds; ++round) {
    for (auto [name, c] : cases) {
      benchmark::RegisterBenchmark((std::string(name) + "/round:" + std::to_string(round)).c_str(),
                                   [c = c](benchmark::State& state) { Run(state, c); })
          ->Unit(benchmark::kMillisecond)
          ->MinTime(0.3);
    }
  }
}

// Channels of an RGB565 pixel on a common 0..63 scale.
int ChannelGap(Rgb565 a, Rgb565 b) {
  const int red = std::abs(((a >> 11) & 31) - ((b >> 11) & 31)) * 2;
  const int green = std::abs(((a >> 5) & 63) - ((b >> 5) & 63));
  const int blue = std::abs((a & 31) - (b & 31)) * 2;
  return std::max({red, green, blue});
}

// Both sides drew the same scene: the share of pixels equal, and within a
// few steps (the engine rounds colours to 16 bits and blends in 32 alpha
// levels; SDL truncates and blends in 256).
void CompareFrames(Bench& bench) {
  bench.RestoreOurs();
  bench.ours.list->DrawAll(bench.ours.frame);
  bench.RestoreSdl();
  bench.sdl.Draw(bench.placements, bench.sdl.textures);
  size_t equal = 0, close = 0;
  for (int y = 0; y < kHeight; ++y) {
    const Rgb565* theirs =
        reinterpret_cast<const Rgb565*>(static_cast<const uint8_t*>(bench.sdl.frame->pixels) + ptrdiff_t{y} * bench.sdl.frame->pitch);
    for (int x = 0; x < kWidth; ++x) {
      const int gap = ChannelGap(bench.ours.pixels[size_t(y) * kWidth + size_t(x)], theirs[x]);
      equal += gap == 0;
      close += gap <= 8;
    }
  }
  const double all = double{kWidth} * kHeight;
  Say(vorlax::FormatText("frames agree: %.1f%% of pixels equal, %.1f%% within 8 steps of 64 per channel\n",
                         100.0 * double(equal) / all, 100.0 * double(close) / all));
}

// Median seconds of DrawAll for the first `count` sprites, by the wall
// clock or in processor time.
double DrawSeconds(Bench& bench, const std::vector<Placement>& placements, int count, bool processor) {
  bench.ours.Show(placements, size_t(count));
  vorlax::bench::TimedPasses times;
  for (int pass = 0; pass < 6; ++pass) {
    bench.RestoreOurs();
    const vorlax::bench::PassClock clock;
    bench.ours.list->DrawAll(bench.ours.frame);
    vorlax::bench::TimedPasses discarded;
    clock.Stop(pass > 0 ? times : discarded);  // the first pass warms the caches
  }
  return processor ? times.processor.Median() : times.wall.Median();
}

// Doubling from 2,000 while a frame fits, then bisecting to within 0.5%.
void FindFrameCapacity(Bench& bench, bool processor) {
  int within = 0;
  int beyond = kSprites;
  double within_seconds = 0;
  std::vector<Placement> placements = Placements(beyond);
  while (true) {
    const double seconds = DrawSeconds(bench, placements, beyond, processor);
    if (seconds > kFrameSeconds) break;
    within = beyond;
    within_seconds = seconds;
    beyond *= 2;
    placements = Placements(beyond);
  }
  while (beyond - within > std::max(20, within / 200)) {
    const int middle = within + (beyond - within) / 2;
    const double seconds = DrawSeconds(bench, placements, middle, processor);
    if (seconds <= kFrameSeconds) {
      within = middle;
      within_seconds = seconds;
    } else {
      beyond = middle;
    }
  }
  Say(vorlax::FormatText("sprites DrawAll draws within 16.7 ms (%s): %d (%.2f ms for them; %.2f us a sprite)\n",
                         processor ? "processor time" : "wall clock", within, within_seconds * 1e3,
                         within > 0 ? within_seconds * 1e6 / within : 0.0));
  bench.ours.Show(bench.placements, bench.placements.size());
}

}  // namespace

int main(int argc, char** argv) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterRounds();
  Bench& bench = TheBench();  // built before timing starts
  if (!bench.ready) {
    Say("sprite_compose_bench: could not set up: " + bench.error + "\n");
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();

  const double inf = std::numeric_limits<double>::infinity();
  CompareFrames(bench);
  if (Measured(kOurs).wall.Median() != inf) {
    const std::pair<const char*, Case> references[] = {
        {"SDL software renderer, ARGB8888 textures (target 1.0, aim 2.0)", kSdl},
        {"SDL software renderer, opaque textures as RGB565", kSdlOpaque565},
    };
    for (auto [name, c] : references) {
      if (Measured(c).wall.Median() == inf) continue;
      Say(vorlax::FormatText("SDL / ours, %d sprites of 64x64 on 640x480, %s:\n", kSprites, name));
      for (bool processor : {false, true}) {
        const double theirs = processor ? Measured(c).processor.Median() : Measured(c).wall.Median();
        const double ours = processor ? Measured(kOurs).processor.Median() : Measured(kOurs).wall.Median();
        Say(vorlax::FormatText("  %-14s %.2f (%.3f ms against %.3f ms)\n", processor ? "processor time" : "wall clock",
                               theirs / ours, theirs * 1e3, ours * 1e3));
      }
    }
    FindFrameCapacity(bench, false);
    FindFrameCapacity(bench, true);
  }
  benchmark::Shutdown();
  return 0;
}
