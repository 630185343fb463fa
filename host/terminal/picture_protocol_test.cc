#include "host/terminal/picture_protocol.h"

#include <gtest/gtest.h>

#include "host/terminal/kitty_picture.h"
#include "host/terminal/kitty_protocol.h"
#include "host/terminal/sixel_picture.h"

namespace kelto {
namespace {

TerminalAnswers Answers(bool sixel, bool kitty) {
  TerminalAnswers answers;
  answers.sixel = sixel;
  answers.kitty_graphics = kitty;
  return answers;
}

IndexedPicture SmallPicture() {
  IndexedPicture picture;
  picture.width = 4;
  picture.height = 3;
  picture.pixels = std::vector<uint8_t>(12, 1);
  return picture;
}

// Which protocol the answers choose, told by the bytes of its picture.
TEST(PictureProtocolTest, KittyIsChosenOverSixelAndNoneWithout) {
  const IndexedPicture picture = SmallPicture();
  EXPECT_EQ(ChoosePictureProtocol(Answers(false, false)), nullptr);
  const auto sixel = ChoosePictureProtocol(Answers(true, false));
  ASSERT_NE(sixel, nullptr);
  EXPECT_EQ(sixel->Picture(picture), SixelPicture(picture));
  EXPECT_EQ(sixel->TakeAway(), "");
  for (const bool with_sixel : {false, true}) {
    const auto kitty = ChoosePictureProtocol(Answers(with_sixel, true));
    ASSERT_NE(kitty, nullptr);
    EXPECT_EQ(kitty->Picture(picture), KittyPicture(picture, KittyProtocol::kImageId));
    EXPECT_EQ(kitty->TakeAway(), KittyDelete(KittyProtocol::kImageId));
  }
}

// Once the terminal has said who it is: no kitty query for a multiplexer, the sixel limit only
// of a terminal that has sixels.
TEST(PictureProtocolTest, QueriesByTheFirstAnswers) {
  constexpr char kKittyQuery[] = "\x1B_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1B\\";
  EXPECT_EQ(PictureQueries(Answers(false, false), false), kKittyQuery);
  EXPECT_EQ(PictureQueries(Answers(false, false), true), "");
  EXPECT_EQ(PictureQueries(Answers(true, false), false), std::string(kKittyQuery) + "\x1B[?2;4;0S");
  EXPECT_EQ(PictureQueries(Answers(true, false), true), "\x1B[?2;4;0S");
}

TEST(PictureProtocolTest, RoomKeepsSixelsLastRowAndLimits) {
  const PixelSize cell{10, 20};
  TerminalAnswers answers = Answers(true, false);
  const auto sixel = ChoosePictureProtocol(answers);
  EXPECT_EQ(sixel->Room(80, 25, cell, answers), (PixelSize{800, 480}));
  answers.sixel_max_width = 640;
  answers.sixel_max_height = 400;
  EXPECT_EQ(sixel->Room(80, 25, cell, answers), (PixelSize{640, 400}));
  answers.sixel_max_height = 0;  // a limit told in part is no limit
  EXPECT_EQ(sixel->Room(80, 25, cell, answers), (PixelSize{800, 480}));
  const auto kitty = ChoosePictureProtocol(Answers(true, true));
  EXPECT_EQ(kitty->Room(80, 25, cell, answers), (PixelSize{800, 500}));
}

}  // namespace
}  // namespace kelto
