// The window with the keyboard and the sound the user has: keys typed through XTEST under
// German and French layouts reach the name prompt as their characters in the PC's code page,
// the beep is the PC speaker's tone through SDL's audio (its disk driver, measured from the
// samples) or, without a sound device, the X bell; the desktop knows the window as kelto.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "tests/x_session.h"

namespace kelto::testing {
namespace {

using std::chrono::milliseconds;

// The names are code page 437 bytes, none of them UTF-8: a "?" each in the title.
constexpr char kPageOneTitle[] = "kelto \u2013 zy?? \u2013 page 1 \u2013 bytes 0\u2013571 of 600 B";

// The samples of SDL's disk driver: 16-bit mono at 48 kHz, as the window asks.
constexpr int kSampleRate = 48000;

struct Tone {
  size_t tones = 0;   // runs of sound apart by silence
  size_t length = 0;  // samples of the first
  double hertz = 0;   // from its rising edges, first to last
  std::set<int16_t> levels;
};

Tone Measure(const std::string& bytes) {
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  Tone tone;
  size_t first = 0, last = 0, first_rise = 0, last_rise = 0, rises = 0;
  bool in_tone = false;
  size_t silent = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    tone.levels.insert(samples[i]);
    if (samples[i] == 0) {
      // A square wave has no zero inside: a run of them is silence.
      if (in_tone && ++silent > 100) in_tone = false;
      continue;
    }
    silent = 0;
    if (!in_tone) {
      in_tone = true;
      ++tone.tones;
      if (tone.tones == 1) first = i;
    }
    if (tone.tones != 1) continue;
    last = i;
    if (samples[i] > 0 && i > 0 && samples[i - 1] <= 0) {
      if (rises++ == 0) first_rise = i;
      last_rise = i;
    }
  }
  if (tone.tones == 0) return tone;
  tone.length = last - first + 1;
  if (rises > 1) {
    tone.hertz =
        static_cast<double>(rises - 1) * kSampleRate / static_cast<double>(last_rise - first_rise);
  }
  return tone;
}

class WindowKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.started()) GTEST_SKIP() << "Xvfb cannot start here";
    folder_.Write("standard.nam", "");
  }
  void TearDown() override {
    if (server_.started()) server_.Tool({"setxkbmap", "us"});
  }

  std::unique_ptr<WindowedProgram> Start(const std::vector<std::string>& environment) {
    auto program = std::make_unique<WindowedProgram>(
        server_, folder_.path(),
        WindowedProgram::Options{.output_to_null = true, .environment = environment});
    EXPECT_NE(program->AwaitWindow(), "");
    return program;
  }
  std::vector<std::string> DiskAudio() const {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (folder_.path() / "beep.raw").string()};
  }
  std::set<std::string> Files() const { return Names(folder_.path()); }
  void Close(WindowedProgram& program) {
    server_.Tool({"xdotool", "windowclose", program.window()});
    const auto result = program.Wait();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exit_code, 0) << result->errors;
    errors_ = result->errors;
  }

  XServer server_;
  TemporaryDirectory folder_;
  std::string errors_;
};

TEST_F(WindowKeysTest, TheLayoutsCharactersAreTypedInTheCodePageAndOpenTheFileOfThatName) {
  // Keys by their X keycodes, the physical places: 29 and 52 are the US Y and Z, 25 the US W,
  // 11 the US 2, 21 the US =, 34 the US [, 26 E; 108 is the right Alt (AltGr).
  const struct {
    const char* layout;
    std::vector<std::string> keys;
    std::string name;  // in code page 437
  } cases[] = {
      // z, y, dead acute and e (é), ü, and AltGr+E (€, which the PC lacks: refused, a beep).
      {"de", {"29", "52", "21", "26", "34", "108+26"}, "zy\x82\x81"},
      // z, y, é by its own key, dead circumflex and e (ê), AltGr+E (€).
      {"fr", {"25", "29", "11", "34", "26", "108+26"}, "zy\x82\x88"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    int status = -1;
    server_.Tool({"setxkbmap", c.layout}, &status);
    ASSERT_EQ(status, 0) << "setxkbmap " << c.layout;
    ASSERT_EQ(server_.Tool({"setxkbmap", "-query"}).find(std::string("layout:     ") + c.layout) !=
                  std::string::npos,
              true);
    std::filesystem::remove(folder_.path() / "beep.raw");
    folder_.Write(c.name, std::string(600, '\xFF'));
    const std::set<std::string> before = Files();
    auto program = Start(DiskAudio());
    program->Keys(c.keys);
    program->Keys({"Return"});
    ASSERT_TRUE(AwaitTrue([&] { return program->Title() == kPageOneTitle; })) << program->Title();
    // The first page shows the file of that name: its bytes are all ones, so the cells black.
    const ScreenImage shown = CaptureScreen(server_, program->window());
    EXPECT_EQ(shown.At(10 + 1, 1 + 2), (Rgb{0, 0, 0}));
    Close(*program);
    // Nothing was made of another name, and the refused € beeped.
    std::set<std::string> after = Files();
    after.erase("beep.raw");
    EXPECT_EQ(after, before);
    EXPECT_EQ(Measure(folder_.Read("beep.raw")).tones, 1u);
    std::filesystem::remove(folder_.path() / c.name);
  }
}

TEST_F(WindowKeysTest, ABeepIsThePcSpeakersBellThroughTheSoundDeviceAndBeepsDoNotStack) {
  auto program = Start(DiskAudio());
  // Three refused keys at once make one bell; the fourth, once it has ended, a second.
  program->Keys({"Up", "Down", "Prior"}, 20);
  std::this_thread::sleep_for(milliseconds(900));
  program->Keys({"Up"});
  std::this_thread::sleep_for(milliseconds(900));
  Close(*program);
  const Tone tone = Measure(folder_.Read("beep.raw"));
  EXPECT_EQ(tone.tones, 2u);
  // 31/64 s at 48 kHz, 23,250 samples; 1,193,182 Hz / 1331, 896.5 Hz.
  EXPECT_EQ(tone.length, 23250u);
  EXPECT_NEAR(tone.hertz, 896.5, 1.0);
  EXPECT_EQ(tone.levels, (std::set<int16_t>{-6000, 0, 6000}));
  std::printf("the beep: %zu samples at %d Hz (%.1f ms), %.2f Hz\n", tone.length, kSampleRate,
              1000.0 * static_cast<double>(tone.length) / kSampleRate, tone.hertz);
}

TEST_F(WindowKeysTest, WithoutASoundDeviceTheBeepIsTheXBellAndThatIsSaidOnce) {
  auto program = Start({"SDL_AUDIODRIVER=none-here"});
  // The watcher hears the bell as the desktop would; refused keys ring it until it has heard
  // one, however long it takes to start listening.
  auto heard = std::async(std::launch::async, [&] {
    return server_.Tool({KELTO_BELL_WATCH, "20"});
  });
  for (int i = 0; i < 25; ++i) {
    program->Keys({i % 2 == 0 ? "Up" : "Down"});
    if (heard.wait_for(milliseconds(800)) == std::future_status::ready) break;
  }
  const std::string watched = heard.get();
  EXPECT_NE(watched.find("bell"), std::string::npos) << watched;
  Close(*program);
  EXPECT_EQ(errors_,
            "kelto: no sound device (Audio target 'none-here' not available): a beep is the X "
            "bell\n");
}

TEST_F(WindowKeysTest, TheDesktopKnowsTheWindowAndTheProcessAsKeltoAndItKeepsItsSmallestSize) {
  auto program = Start({});
  EXPECT_EQ(server_.Tool({"xprop", "-id", program->window(), "WM_CLASS"}),
            "WM_CLASS(STRING) = \"kelto\", \"kelto\"\n");
  const std::string icon = server_.Tool({"xprop", "-id", program->window(), "_NET_WM_ICON"});
  EXPECT_EQ(icon.rfind("_NET_WM_ICON(CARDINAL) = \tIcon (64 x 64):", 0), 0u) << icon.substr(0, 80);
  // Made smaller than every bit cell allows, without a window manager, it takes its minimum.
  server_.Tool({"xdotool", "windowsize", program->window(), "100", "80"});
  EXPECT_TRUE(AwaitTrue([&] {
    return server_.Tool({"xdotool", "getwindowgeometry", program->window()})
               .find("Geometry: 213x160") != std::string::npos;
  })) << server_.Tool({"xdotool", "getwindowgeometry", program->window()});
  std::ifstream comm("/proc/" + std::to_string(program->pid()) + "/comm");
  std::string name;
  std::getline(comm, name);
  EXPECT_EQ(name, "kelto");
  Close(*program);
}

}  // namespace
}  // namespace kelto::testing
