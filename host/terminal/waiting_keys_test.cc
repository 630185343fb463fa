#include "host/terminal/waiting_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "host/kit/pc_key.h"
#include "services/keyboard/bios_keyboard.h"
#include "services/keyboard/keyboard_hook.h"
#include "services/keyboard/keyboard_state.h"
#include "services/keyboard/scan_code.h"

namespace kelto {
namespace {

// The program's side as the presenter meets it: the keyboard device, the hook installed.
class Link final : public PresenterLink {
 public:
  explicit Link(KeyboardState& state) : device_(state) {}
  void StrikeKey(uint8_t scancode) override { device_.Strike(scancode); }
  void StrikeKeys(std::span<const uint8_t> scancodes) override { device_.StrikeAll(scancodes); }
  int KeyRoom() override { return device_.Room(); }
  uint32_t TypeAheadFlushes() override { return device_.state().type_ahead_flushes.load(); }
  void EndAtOnce(int) override {}

 private:
  KeyboardDevice device_;
};

class WaitingKeysTest : public ::testing::Test {
 protected:
  WaitingKeysTest() {
    state_.hook_installed.store(true);
    state_.room_bell = [this] { ++rings_; };
  }

  void Type(const std::string& text) {
    for (const char c : text) {
      const std::vector<uint8_t> stroke =
          scan::Tap(static_cast<ScanCode>(static_cast<uint8_t>(pc_key::kA.code + (c - 'a'))));
      waiting_.Stroke(stroke);
    }
  }

  // The program takes a key, as its keyboard read does.
  char Take() {
    const std::optional<Key> key = TakeBiosKey(state_.buffer, KeyboardFunctions::kEnhanced);
    state_.RoomMade();
    return key ? static_cast<char>(key->character) : '\0';
  }

  KeyboardState state_;
  Link link_{state_};
  WaitingKeys waiting_{link_};
  int rings_ = 0;
};

TEST_F(WaitingKeysTest, KeysWaitForRoomAndGoInOrder) {
  // The home row's nine letter keys, one after the other, as the codes from 1Eh.
  std::string typed;
  for (int i = 0; i < 40; ++i) typed += static_cast<char>('a' + i % 9);
  Type(typed);
  waiting_.StrikeWaiting();
  EXPECT_EQ(state_.buffer.Size(), KeyBuffer::kCapacity);
  EXPECT_FALSE(waiting_.empty());
  // The presenter is rung once half the buffer is free, not at every key.
  std::string taken;
  for (int i = 0; i < 7; ++i) taken += Take();
  EXPECT_EQ(rings_, 0);
  taken += Take();
  EXPECT_EQ(rings_, 1);
  waiting_.StrikeWaiting();
  EXPECT_EQ(state_.buffer.Size(), KeyBuffer::kCapacity);
  while (!waiting_.empty() || !state_.buffer.Empty()) {
    if (state_.buffer.Empty()) waiting_.StrikeWaiting();
    taken += Take();
  }
  EXPECT_EQ(taken.size(), typed.size());
  for (size_t i = 0; i < typed.size(); ++i) {
    EXPECT_EQ(taken[i], "asdfghjkl"[typed[i] - 'a']) << i;
  }
}

TEST_F(WaitingKeysTest, TheHooksKeysGoAheadAtOnce) {
  Type(std::string(30, 'a'));
  waiting_.StrikeWaiting();
  waiting_.Stroke(scan::CtrlBreak());
  EXPECT_EQ(state_.break_request.load(), 1);
  waiting_.Stroke(scan::CtrlNumLock());
  EXPECT_EQ(state_.pause_request.load(), 1);
  waiting_.Stroke(scan::CtrlPrtSc());
  EXPECT_EQ(state_.echo_request.load(), 1);
}

TEST_F(WaitingKeysTest, AnEmptiedTypeAheadTakesTheKeysHeldBack) {
  Type(std::string(30, 'a'));
  waiting_.StrikeWaiting();
  state_.buffer.Clear();
  state_.type_ahead_flushes.fetch_add(1);
  state_.RoomMade(/*any_room=*/true);
  EXPECT_EQ(rings_, 1);
  waiting_.StrikeWaiting();
  EXPECT_TRUE(waiting_.empty());
  EXPECT_TRUE(state_.buffer.Empty());
}

TEST_F(WaitingKeysTest, APausedHookTakesOneKeyToResume) {
  state_.hook_paused.store(true);
  Type(std::string(30, 'a'));
  waiting_.StrikeWaiting();
  // The first key resumes and is swallowed; the next ones wait until the program has resumed,
  // and are not swallowed too.
  EXPECT_EQ(state_.pause_request.load(), 1);
  EXPECT_TRUE(state_.buffer.Empty());
  // The program takes the request.
  state_.pause_request.store(0);
  state_.hook_paused.store(false);
  state_.RoomMade(/*any_room=*/true);
  EXPECT_EQ(rings_, 1);
  waiting_.StrikeWaiting();
  EXPECT_EQ(state_.buffer.Size(), KeyBuffer::kCapacity);
}

TEST(ActsInTheHook, TheBreakPauseAndEchoKeys) {
  EXPECT_TRUE(ActsInTheHook(scan::CtrlBreak()));
  EXPECT_TRUE(ActsInTheHook(scan::CtrlNumLock()));
  EXPECT_TRUE(ActsInTheHook(scan::CtrlPrtSc()));
  EXPECT_FALSE(ActsInTheHook(scan::Tap(ScanCode::kNumLock)));
  EXPECT_FALSE(ActsInTheHook(scan::Holding(ScanCode::kCtrl, scan::Tap(ScanCode::kC))));
  EXPECT_FALSE(ActsInTheHook(PauseBytes(false)));  // Pause alone: Ctrl and Num Lock of its own
  EXPECT_TRUE(ActsInTheHook(scan::Holding(ScanCode::kCtrl, PauseBytes(true))));
}

}  // namespace
}  // namespace kelto
