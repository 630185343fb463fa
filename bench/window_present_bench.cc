// What the window does to show one changed screen: the screen into its ARGB texture, then the
// texture scaled onto a window's surface of two whole steps (1280 × 960), by SDL's own drawing,
// as the window presents it (the final copy to the X server is not in it).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "host/window/screen_pixels.h"
#include "host/window/shown_area.h"

namespace kelto {
namespace {

void Present(benchmark::State& bench, const DisplayState& screen) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 2 * kStepWidth, 2 * kStepHeight, 32,
                                                        SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  SDL_Texture* texture = SDL_CreateTexture(
      renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kCanvasWidth, kCanvasHeight);
  const ShownArea area = ShownAreaIn(surface->w, surface->h);
  const SDL_Rect shown{area.x, area.y, area.width, area.height};
  for (auto _ : bench) {
    void* pixels = nullptr;
    int pitch = 0;
    SDL_LockTexture(texture, nullptr, &pixels, &pitch);
    DrawScreen(screen, true, static_cast<uint32_t*>(pixels), pitch / 4);
    SDL_UnlockTexture(texture);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &shown);
    SDL_RenderPresent(renderer);
    benchmark::ClobberMemory();
  }
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

void BM_PresentPage(benchmark::State& bench) {
  auto screen = std::make_unique<DisplayState>();
  screen->mode = kGraphicsMode;
  for (int y = 0; y < kCanvasHeight; ++y) {
    for (int x = 0; x < kCanvasWidth; ++x) screen->canvas.Set(x, y, (x / 3 + y / 4) & 1);
  }
  Present(bench, *screen);
}
BENCHMARK(BM_PresentPage)->Unit(benchmark::kMillisecond);

void BM_PresentTextScreen(benchmark::State& bench) {
  auto screen = std::make_unique<DisplayState>();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      screen->text.Set(row, column, {static_cast<uint8_t>(32 + (row * 80 + column) % 95), 7});
    }
  }
  screen->cursor_visible = true;
  Present(bench, *screen);
}
BENCHMARK(BM_PresentTextScreen)->Unit(benchmark::kMillisecond);

// The screen alone into the texture's pixels, without the scaling.
void BM_DrawPage(benchmark::State& bench) {
  auto screen = std::make_unique<DisplayState>();
  screen->mode = kGraphicsMode;
  std::vector<uint32_t> pixels(kCanvasWidth * kCanvasHeight);
  for (auto _ : bench) {
    DrawScreen(*screen, false, pixels.data(), kCanvasWidth);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawPage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelto

BENCHMARK_MAIN();
