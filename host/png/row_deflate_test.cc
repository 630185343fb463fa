#include "host/png/row_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kelto {
namespace {

// What zlib's inflater makes of the stream, or nothing when it refuses it.
std::optional<std::vector<uint8_t>> Inflated(const std::string& stream, size_t size) {
  std::vector<uint8_t> bytes(size + 64);
  uLongf length = bytes.size();
  if (uncompress(bytes.data(), &length, reinterpret_cast<const Bytef*>(stream.data()),
                 stream.size()) != Z_OK) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

class RowDeflateTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> Random(size_t size, unsigned alphabet) {
    std::vector<uint8_t> bytes(size);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(draw_() % alphabet);
    return bytes;
  }
  // Rows as the screen has them: a row of bit cells (a few patterns, then a blank tail)
  // repeated three times, now and then a blank row.
  std::vector<uint8_t> ScreenLike(size_t rows, size_t row_bytes) {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> row(row_bytes, 0);
    for (size_t r = 0; r < rows; ++r) {
      if (r % 4 == 0) {
        std::fill(row.begin(), row.end(), 0);
        if (r % 20 != 0) {
          for (size_t i = 1; i < row_bytes / 2; ++i)
            row[i] = static_cast<uint8_t>(draw_() % 3 * 0x15);
        }
      }
      bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
  }
  // Rows of one colour with spans of it between them, of lengths around those a copy can have.
  std::vector<uint8_t> Spans(size_t span, uint8_t colour) {
    std::vector<uint8_t> bytes;
    for (size_t r = 0; r < 120; ++r) {
      std::vector<uint8_t> row(161, colour);
      row[0] = 0;
      if (r % 5 == 0) {
        const size_t data = 1 + draw_() % 159;
        for (size_t i = 1; i <= data; ++i) row[i] = static_cast<uint8_t>(draw_() % 4 * 0x15);
      } else if (!bytes.empty()) {
        std::memcpy(row.data(), &bytes[bytes.size() - 161], 161);
      }
      bytes.insert(bytes.end(), row.begin(), row.end());
      if (r % 7 == 3) bytes.insert(bytes.end(), span, colour);
    }
    bytes.resize(bytes.size() / 161 * 161);
    return bytes;
  }

  std::mt19937 draw_{572};
};

TEST_F(RowDeflateTest, EveryStreamInflatesToItsRows) {
  struct Case {
    std::string name;
    std::vector<uint8_t> rows;
    size_t row_bytes;
  };
  std::vector<Case> cases = {{"nothing", {}, 161},
                             {"one zero", {0}, 1},
                             {"all 0xFF", std::vector<uint8_t>(350 * 161, 0xFF), 161},
                             {"2,000 blank rows", std::vector<uint8_t>(2000 * 161, 0), 161}};
  // Rows of one, two and three bytes, the screen's, a scaled picture's, and rows longer than
  // the window that a copy may reach back.
  for (const size_t row_bytes : {1, 2, 3, 4, 81, 161, 1921, 32768, 32769, 40000}) {
    const std::string of = " rows of " + std::to_string(row_bytes);
    const size_t rows = std::min<size_t>(300, std::max<size_t>(2, 200000 / row_bytes));
    cases.push_back(
        {"one random row of " + std::to_string(row_bytes), Random(row_bytes, 256), row_bytes});
    cases.push_back({"random" + of, Random(rows * row_bytes, 256), row_bytes});
    cases.push_back({"four values" + of, Random(rows * row_bytes, 4), row_bytes});
    cases.push_back({"screen-like" + of, ScreenLike(rows, row_bytes), row_bytes});
  }
  for (const size_t span : {62, 63, 64, 65, 66, 159, 160, 161, 257, 258, 259, 300}) {
    for (const uint8_t colour : {0x00, 0x55, 0xFF}) {
      cases.push_back({"spans of " + std::to_string(span) + " of " + std::to_string(colour),
                       Spans(span, colour), 161});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string stream = DeflateRows(c.rows, c.row_bytes);
    EXPECT_EQ(Inflated(stream, c.rows.size()), c.rows);
  }
}

}  // namespace
}  // namespace kelto
