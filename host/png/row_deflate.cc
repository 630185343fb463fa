#include "host/png/row_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace kelto {
namespace {

constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr size_t kWindow = 32768;
constexpr int kLiteralCodes = 286;  // the bytes, the end of the block, the 29 lengths
constexpr int kDistanceCodes = 30;
constexpr int kEndOfBlock = 256;
constexpr int kMaxBits = 15;
constexpr int kMaxLengthCodeBits = 7;

constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                    4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                    9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the block's header gives the lengths of the code-length code.
constexpr std::array<uint8_t, 19> kLengthCodeOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};

// The length code of each match length, 3 to 258.
constexpr std::array<uint8_t, kMaxMatch + 1> kLengthCode = [] {
  std::array<uint8_t, kMaxMatch + 1> table{};
  int code = 0;
  for (int length = kMinMatch; length <= kMaxMatch; ++length) {
    while (code + 1 < 29 && kLengthBase[code + 1] <= length) ++code;
    table[length] = static_cast<uint8_t>(code);
  }
  return table;
}();

// The distance code of distances 1 to 256 at [d - 1], and of longer ones at
// [256 + ((d - 1) >> 7)]: every code from 16 on spans a multiple of 128.
constexpr std::array<uint8_t, 512> kDistanceCode = [] {
  std::array<uint8_t, 512> table{};
  int code = 0;
  for (int distance = 1; distance <= 256; ++distance) {
    while (code + 1 < 30 && kDistanceBase[code + 1] <= distance) ++code;
    table[distance - 1] = static_cast<uint8_t>(code);
  }
  for (int high = 2; high < 256; ++high) {
    const int distance = (high << 7) + 1;
    while (code + 1 < 30 && kDistanceBase[code + 1] <= distance) ++code;
    table[256 + high] = static_cast<uint8_t>(code);
  }
  return table;
}();

int DistanceCode(size_t distance) {
  return distance <= 256 ? kDistanceCode[distance - 1] : kDistanceCode[256 + ((distance - 1) >> 7)];
}

// Code lengths for the symbols' counts, none longer than `limit`: a Huffman code, its deepest
// leaves lifted to the limit and the code then made whole again by moving leaves down.
template <size_t kSymbols>
std::array<uint8_t, kSymbols> CodeLengths(const std::array<uint32_t, kSymbols>& counts, int limit) {
  std::array<uint8_t, kSymbols> lengths{};
  std::array<uint16_t, kSymbols> used{};
  size_t leaves = 0;
  for (size_t symbol = 0; symbol < kSymbols; ++symbol) {
    if (counts[symbol] != 0) used[leaves++] = static_cast<uint16_t>(symbol);
  }
  if (leaves == 0) return lengths;
  if (leaves == 1) {
    lengths[used[0]] = 1;
    return lengths;
  }
  std::sort(used.begin(), used.begin() + static_cast<std::ptrdiff_t>(leaves),
            [&counts](uint16_t a, uint16_t b) {
              return counts[a] != counts[b] ? counts[a] < counts[b] : a < b;
            });
  // Two queues: the leaves by count, and the joined nodes, which are made in order of weight.
  std::array<uint64_t, 2 * kSymbols> weight{};
  std::array<uint16_t, 2 * kSymbols> parent{};
  for (size_t i = 0; i < leaves; ++i) weight[i] = counts[used[i]];
  size_t next_leaf = 0, next_node = leaves;
  const auto take_smallest = [&](size_t made) {
    if (next_leaf < leaves && (next_node >= made || weight[next_leaf] <= weight[next_node])) {
      return next_leaf++;
    }
    return next_node++;
  };
  const size_t root = 2 * leaves - 2;
  for (size_t made = leaves; made <= root; ++made) {
    const size_t a = take_smallest(made);
    const size_t b = take_smallest(made);
    weight[made] = weight[a] + weight[b];
    parent[a] = parent[b] = static_cast<uint16_t>(made);
  }
  std::array<uint8_t, 2 * kSymbols> depth{};
  std::array<int, kMaxBits + 2> at_length{};
  for (size_t node = root; node-- > 0;) {
    depth[node] = static_cast<uint8_t>(depth[parent[node]] + 1);
    if (node < leaves) ++at_length[std::min<int>(depth[node], limit)];
  }
  uint32_t total = 0;  // the code's size in units of 2^-limit; whole at 2^limit
  for (int length = 1; length <= limit; ++length) {
    total += static_cast<uint32_t>(at_length[length]) << (limit - length);
  }
  while (total > (1u << limit)) {
    --at_length[limit];
    for (int length = limit - 1; length > 0; --length) {
      if (at_length[length] != 0) {
        --at_length[length];
        at_length[length + 1] += 2;
        break;
      }
    }
    --total;
  }
  // The rarest symbols get the longest codes.
  size_t i = 0;
  for (int length = limit; length > 0; --length) {
    for (int n = at_length[length]; n > 0; --n) lengths[used[i++]] = static_cast<uint8_t>(length);
  }
  return lengths;
}

// Each symbol's canonical code, its bits reversed for a stream that is filled from the lowest bit.
template <size_t kSymbols>
std::array<uint16_t, kSymbols> CanonicalCodes(const std::array<uint8_t, kSymbols>& lengths) {
  std::array<uint16_t, kMaxBits + 2> count{}, next{};
  for (const uint8_t length : lengths) ++count[length];
  count[0] = 0;
  for (int bits = 1, code = 0; bits <= kMaxBits; ++bits) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = static_cast<uint16_t>(code);
  }
  std::array<uint16_t, kSymbols> codes{};
  for (size_t symbol = 0; symbol < kSymbols; ++symbol) {
    const int length = lengths[symbol];
    if (length == 0) continue;
    const unsigned code = next[length]++;
    unsigned reversed = 0;
    for (int bit = 0; bit < length; ++bit) reversed |= ((code >> bit) & 1u) << (length - 1 - bit);
    codes[symbol] = static_cast<uint16_t>(reversed);
  }
  return codes;
}

class BitWriter {
 public:
  explicit BitWriter(std::string& out) : out_(out) {}
  void Put(uint32_t value, int bits) {
    pending_ |= static_cast<uint64_t>(value) << filled_;
    filled_ += bits;
    if (filled_ >= 32) {
      const uint32_t word = static_cast<uint32_t>(pending_);
      const char bytes[4] = {static_cast<char>(word), static_cast<char>(word >> 8),
                             static_cast<char>(word >> 16), static_cast<char>(word >> 24)};
      out_.append(bytes, 4);
      pending_ >>= 32;
      filled_ -= 32;
    }
  }
  void Finish() {
    for (; filled_ > 0; filled_ -= 8) {
      out_ += static_cast<char>(pending_);
      pending_ >>= 8;
    }
    filled_ = 0;
  }

 private:
  std::string& out_;
  uint64_t pending_ = 0;
  int filled_ = 0;
};

// A literal byte (distance 0, the byte in `length`) or a copy of `length` bytes from `distance`
// back.
struct Token {
  uint16_t length;
  uint16_t distance;
};

// What each symbol costs, in sixteenths of a bit, for the parse to weigh a copy against the
// bytes it stands for.
constexpr uint32_t kBit = 16;
struct Prices {
  std::array<uint32_t, 256> literal{};
  std::array<uint32_t, kMaxMatch + 1> length{};
  std::array<uint32_t, kDistanceCodes> distance{};
};

uint64_t Load64(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

size_t SameLength(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t n = 0;
  for (; n + 8 <= limit; n += 8) {
    const uint64_t x = Load64(a + n), y = Load64(b + n);
    if (x != y) return n + static_cast<size_t>(std::countr_zero(x ^ y) / 8);
  }
  while (n < limit && a[n] == b[n]) ++n;
  return n;
}

// Splits a copy of `length` bytes from `distance` back into copies that deflate can say.
void AppendCopies(size_t length, size_t distance, std::vector<Token>& tokens) {
  while (length > 0) {
    size_t piece = std::min<size_t>(length, kMaxMatch);
    if (length - piece > 0 && length - piece < kMinMatch) piece = length - kMinMatch;
    tokens.push_back({static_cast<uint16_t>(piece), static_cast<uint16_t>(distance)});
    length -= piece;
  }
}

// Finds the copies once, then parses with any prices without looking again. Runs of bytes that
// repeat as far as a copy can reach (rows copied whole, blank areas) are taken as they come; the
// stretches between them are parsed for the fewest bits.
class Parser {
 public:
  Parser(std::span<const uint8_t> data, size_t row_bytes)
      : data_(data.data()),
        size_(data.size()),
        row_distance_(row_bytes > 1 && row_bytes <= kWindow ? row_bytes : 0) {
    FindCopies();
  }

  // Each stretch parsed by taking the longest copy wherever there is one: quick, and near
  // enough the counts of a real parse to price it.
  std::vector<Token> ParseGreedily() const {
    std::vector<Token> tokens;
    tokens.reserve(parsed_ / 4 + stretches_.size() * 2);
    const uint8_t* count = counts_.data();
    const Match* match = matches_.data();
    for (const Stretch& stretch : stretches_) {
      for (size_t i = stretch.start; i < stretch.end;) {
        const size_t n = *count & ~kWholeOnly;
        if (n == 0) {
          tokens.push_back({data_[i], 0});
          ++count;
          ++i;
          continue;
        }
        // Copies found before the run was are cut short where it begins.
        const size_t length = std::min<size_t>(match[n - 1].length, stretch.end - i);
        if (length < kMinMatch) {
          tokens.push_back({data_[i], 0});
        } else {
          tokens.push_back({static_cast<uint16_t>(length), match[n - 1].distance});
        }
        const size_t end = i + std::max<size_t>(length, 1);
        for (; i < end; ++i) match += *count++ & ~kWholeOnly;
      }
      AppendCopies(stretch.run_length, stretch.run_distance, tokens);
    }
    return tokens;
  }

  std::vector<Token> Parse(const Prices& prices) {
    std::vector<Token> tokens;
    tokens.reserve(parsed_ / 4 + stretches_.size() * 2);
    const uint8_t* count = counts_.data();
    const Match* match = matches_.data();
    for (const Stretch& stretch : stretches_) {
      ParseStretch(stretch, prices, count, match, tokens);
      AppendCopies(stretch.run_length, stretch.run_distance, tokens);
    }
    return tokens;
  }

 private:
  static constexpr int kHashBits = 14;
  static constexpr int kShortBits = 12;
  // The chains hold places alike in their first eight bytes: on a screen of a few byte
  // patterns nearly every place shares its first four bytes with many others, and a chain of
  // those would be walked mostly past copies too short to matter. The nearest three and four
  // bytes alike are looked up on their own, as the cheapest short copies.
  static constexpr size_t kChain = 8;
  // A copy this long is taken whole, with only its own tails weighed inside it: a search at
  // each of its bytes would find the same copy again.
  static constexpr size_t kNice = 64;
  // Copies longer than this are weighed at their whole length only.
  static constexpr size_t kAllLengths = 32;
  static constexpr uint32_t kUnreached = 0xFFFFFFFFu;
  // Marks the count of a place inside a copy taken whole: its one copy, the rest of that one,
  // is weighed at its whole length only.
  static constexpr uint8_t kWholeOnly = 0x80;

  struct Match {
    uint16_t length;
    uint16_t distance;
  };

  // Bytes [start, end) to be parsed, then a copy of `run_length` from `run_distance` back.
  struct Stretch {
    size_t start;
    size_t end;
    size_t run_length;
    size_t run_distance;
  };

  static uint32_t LongHash(uint64_t word) {
    return static_cast<uint32_t>((word * 0x9E3779B97F4A7C15ull) >> (64 - kHashBits));
  }
  static uint32_t Hash4(uint64_t word) {
    return (static_cast<uint32_t>(word) * 2654435761u) >> (32 - kShortBits);
  }
  static uint32_t Hash3(uint64_t word) {
    return (static_cast<uint32_t>(word & 0xFFFFFF) * 2654435761u) >> (32 - kShortBits);
  }

  void Insert(size_t i) {
    if (i + 8 > size_) return;
    const uint64_t word = Load64(&data_[i]);
    // Runs of zeros are found one byte back, and are most of a picture: they stay out of the
    // tables.
    if (word == 0) return;
    near3_[Hash3(word)] = static_cast<int32_t>(i);
    near4_[Hash4(word)] = static_cast<int32_t>(i);
    const uint32_t hash = LongHash(word);
    link_.push_back(head_[hash]);
    place_.push_back(static_cast<int32_t>(i));
    head_[hash] = static_cast<int32_t>(place_.size() - 1);
  }

  // The copies worth weighing at `i`, by distance, each longer than the ones nearer. Returns
  // how many.
  size_t FindMatches(size_t i, Match* out) const {
    const size_t limit = std::min<size_t>(kMaxMatch, size_ - i);
    if (limit < kMinMatch) return 0;
    const uint8_t* here = &data_[i];
    Match found[kChain + 4];
    size_t count = 0, longest = kMinMatch - 1;
    const auto consider = [&](size_t distance) {
      if (longest >= limit) return;  // nothing longer is there to find, nor a byte to look at
      const uint8_t* there = here - distance;
      if (there[longest] != here[longest] || there[0] != here[0] || there[1] != here[1]) return;
      const size_t length = SameLength(here, there, limit);
      if (length > longest) {
        found[count++] = {static_cast<uint16_t>(length), static_cast<uint16_t>(distance)};
        longest = length;
      }
    };
    if (i >= 1) consider(1);
    if (row_distance_ != 0 && i >= row_distance_ && longest < limit) consider(row_distance_);
    if (i + 8 <= size_ && longest < limit) {
      const uint64_t word = Load64(here);
      const auto near = [&](int32_t from) {
        if (from < 0) return;
        const size_t distance = i - static_cast<size_t>(from);
        if (distance <= kWindow && distance != 1 && distance != row_distance_) consider(distance);
      };
      near(near3_[Hash3(word)]);
      near(near4_[Hash4(word)]);
      int32_t index = head_[LongHash(word)];
      for (size_t n = 0; index >= 0 && n < kChain && longest < limit;
           ++n, index = link_[static_cast<size_t>(index)]) {
        const size_t distance = i - static_cast<size_t>(place_[static_cast<size_t>(index)]);
        if (distance > kWindow) break;
        if (distance != 1 && distance != row_distance_) consider(distance);
      }
    }
    // By distance, dropping any that a nearer one is as long as.
    for (size_t k = 1; k < count; ++k) {
      const Match match = found[k];
      size_t j = k;
      for (; j > 0 && found[j - 1].distance > match.distance; --j) found[j] = found[j - 1];
      found[j] = match;
    }
    size_t kept = 0;
    for (size_t k = 0; k < count; ++k) {
      if (kept == 0 || found[k].length > out[kept - 1].length) out[kept++] = found[k];
    }
    return kept;
  }

  bool RunStarts(size_t i) const {
    if (row_distance_ == 0 || i < row_distance_ || size_ - i < kMaxMatch) return false;
    const uint8_t* here = &data_[i];
    return Load64(here) == Load64(here - row_distance_) &&
           SameLength(here, here - row_distance_, kMaxMatch) == kMaxMatch;
  }

  void FindCopies() {
    head_.fill(-1);
    near3_.fill(-1);
    near4_.fill(-1);
    counts_.reserve(size_ / 4);
    matches_.reserve(size_ / 4);
    place_.reserve(size_ / 8);
    link_.reserve(size_ / 8);
    Match found[kChain + 4];
    size_t position = 0;
    while (position < size_) {
      Stretch stretch{position, size_, 0, 0};
      for (size_t i = position; i < size_;) {
        const size_t count = FindMatches(i, found);
        const size_t longest = count == 0 ? 0 : found[count - 1].length;
        if (longest == kMaxMatch) {
          stretch.end = i;
          stretch.run_distance = found[count - 1].distance;
          break;
        }
        if (longest < kNice) {
          counts_.push_back(static_cast<uint8_t>(count));
          matches_.insert(matches_.end(), found, found + count);
          Insert(i);
          ++i;
          continue;
        }
        // A run of whole rows may begin inside the copy (a row's blank tail, then rows
        // repeated): it is worth more than the rest of the copy, which then ends there.
        size_t taken = 1;
        while (taken < longest && !RunStarts(i + taken)) ++taken;
        size_t kept = 0;
        for (size_t k = 0; k < count; ++k) {
          const uint16_t length = static_cast<uint16_t>(std::min<size_t>(found[k].length, taken));
          if (length < kMinMatch || (kept != 0 && length <= found[kept - 1].length)) continue;
          found[kept++] = {length, found[k].distance};
        }
        counts_.push_back(static_cast<uint8_t>(kept));
        matches_.insert(matches_.end(), found, found + kept);
        Insert(i);
        const uint16_t distance = kept != 0 ? found[kept - 1].distance : 0;
        for (size_t k = 1; k < taken; ++k) {
          const size_t left = taken - k;
          if (left >= kMinMatch) {
            counts_.push_back(kWholeOnly | 1);
            matches_.push_back({static_cast<uint16_t>(left), distance});
          } else {
            counts_.push_back(0);
          }
          Insert(i + k);
        }
        i += taken;
      }
      parsed_ += stretch.end - stretch.start;
      position = stretch.end;
      if (stretch.run_distance != 0) {
        const uint8_t* here = &data_[position];
        stretch.run_length = SameLength(here, here - stretch.run_distance, size_ - position);
        position += stretch.run_length;
        // Only the last row of what was copied goes into the tables: later copies from it are
        // the nearest, and so the cheapest, of all its repeats.
        const size_t remembered =
            std::min(stretch.run_length, row_distance_ != 0 ? row_distance_ : size_t{kMaxMatch});
        for (size_t i = position - remembered; i < position; ++i) Insert(i);
      }
      stretches_.push_back(stretch);
    }
  }

  void ParseStretch(const Stretch& stretch, const Prices& prices, const uint8_t*& count,
                    const Match*& match, std::vector<Token>& tokens) {
    const size_t length = stretch.end - stretch.start;
    if (length == 0) return;
    cost_.resize(std::max(cost_.size(), length + kMaxMatch + 2));
    step_.resize(cost_.size());
    uint32_t* const cost = cost_.data();
    uint32_t* const step = step_.data();  // a token: its distance above its length or byte
    const uint8_t* const bytes = &data_[stretch.start];
    // Which way is cheaper is a coin toss at every length, too often for a branch to guess;
    // and both are stored where they are, so that later loads need not wait on a choice.
    const auto offer = [cost, step](size_t to, uint32_t price, uint32_t token) {
      const uint32_t old = cost[to], old_step = step[to];
      const uint32_t better = 0u - static_cast<uint32_t>(price < old);  // all ones or none
      cost[to] = old ^ ((price ^ old) & better);
      step[to] = old_step ^ ((token ^ old_step) & better);
    };
    cost[0] = 0;
    std::fill(cost + 1, cost + std::min(length, size_t{kMaxMatch}) + 1, kUnreached);
    for (size_t at = 0; at < length; ++at) {
      // Every place a copy from here can end has been marked unreached or better.
      if (at + kMaxMatch <= length) cost[at + kMaxMatch] = kUnreached;
      const uint32_t here = cost[at];
      const size_t n = *count++;
      if ((n & kWholeOnly) != 0) {
        // Inside a copy taken whole, only the rest of it is worth going on with, and only
        // where a way ends.
        if (here != kUnreached) {
          const uint32_t copy =
              here + prices.distance[static_cast<size_t>(DistanceCode(match->distance))] +
              prices.length[match->length];
          offer(at + match->length, copy, uint32_t{match->distance} << 16 | match->length);
        }
        ++match;
        continue;
      }
      if (here == kUnreached) {
        match += n;
        continue;
      }
      offer(at + 1, here + prices.literal[bytes[at]], bytes[at]);
      size_t copy_length = kMinMatch;
      for (const Match* const end = match + n; match < end; ++match) {
        const uint32_t distance =
            here + prices.distance[static_cast<size_t>(DistanceCode(match->distance))];
        const uint32_t token = uint32_t{match->distance} << 16;
        // A long copy ends early as well by starting later, where it is found again: only
        // its shorter lengths and its whole length are weighed.
        const size_t shorter = std::min<size_t>(match->length, kAllLengths);
        for (; copy_length <= shorter; ++copy_length) {
          offer(at + copy_length, distance + prices.length[copy_length],
                token | static_cast<uint32_t>(copy_length));
        }
        if (match->length > shorter) {
          copy_length = match->length;
          offer(at + copy_length, distance + prices.length[copy_length],
                token | static_cast<uint32_t>(copy_length));
          ++copy_length;
        }
      }
    }
    const size_t first = tokens.size();
    for (size_t at = length; at > 0;) {
      const uint32_t token = step[at];
      const uint16_t distance = static_cast<uint16_t>(token >> 16);
      tokens.push_back({static_cast<uint16_t>(token), distance});
      at -= distance == 0 ? 1 : (token & 0xFFFF);
    }
    std::reverse(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end());
  }

  const uint8_t* data_;
  size_t size_;
  size_t row_distance_;  // 0 when a row is too long to copy
  std::array<int32_t, 1 << kHashBits> head_;
  std::array<int32_t, 1 << kShortBits> near3_;
  std::array<int32_t, 1 << kShortBits> near4_;
  std::vector<int32_t> place_;  // the places in the chains, in the order they went in
  std::vector<int32_t> link_;   // for each, the one before it on its chain
  std::vector<Stretch> stretches_;
  std::vector<uint8_t> counts_;  // of each parsed byte's matches
  std::vector<Match> matches_;
  size_t parsed_ = 0;
  std::vector<uint32_t> cost_;  // of the cheapest way to each byte of a stretch
  std::vector<uint32_t> step_;  // the last token of that way
};
struct Counts {
  std::array<uint32_t, kLiteralCodes> literal{};
  std::array<uint32_t, kDistanceCodes> distance{};
};

Counts CountsOf(const std::vector<Token>& tokens) {
  Counts counts;
  for (const Token& token : tokens) {
    if (token.distance == 0) {
      ++counts.literal[token.length];
    } else {
      ++counts.literal[257u + kLengthCode[token.length]];
      ++counts.distance[static_cast<size_t>(DistanceCode(token.distance))];
    }
  }
  counts.literal[kEndOfBlock] = 1;
  return counts;
}

struct BlockCodes {
  std::array<uint8_t, kLiteralCodes> literal_lengths;
  std::array<uint8_t, kDistanceCodes> distance_lengths;
};

BlockCodes CodesFor(const Counts& counts) {
  BlockCodes codes{CodeLengths(counts.literal, kMaxBits), CodeLengths(counts.distance, kMaxBits)};
  // A block without copies still needs one distance code.
  if (std::all_of(codes.distance_lengths.begin(), codes.distance_lengths.end(),
                  [](uint8_t length) { return length == 0; })) {
    codes.distance_lengths[0] = 1;
  }
  return codes;
}

Prices PricesOf(const BlockCodes& codes) {
  const auto bits = [](uint8_t length) { return (length == 0 ? kMaxBits : length) * kBit; };
  Prices prices;
  for (size_t byte = 0; byte < 256; ++byte)
    prices.literal[byte] = bits(codes.literal_lengths[byte]);
  for (int length = kMinMatch; length <= kMaxMatch; ++length) {
    const size_t code = kLengthCode[length];
    prices.length[static_cast<size_t>(length)] =
        bits(codes.literal_lengths[257 + code]) + kLengthExtra[code] * kBit;
  }
  for (size_t code = 0; code < kDistanceCodes; ++code) {
    prices.distance[code] = bits(codes.distance_lengths[code]) + kDistanceExtra[code] * kBit;
  }
  return prices;
}

// The block's header: its kind, then the code lengths of both codes, run-length coded.
void WriteHeader(const BlockCodes& codes, BitWriter& bits) {
  size_t literal_count = kLiteralCodes, distance_count = kDistanceCodes;
  while (literal_count > 257 && codes.literal_lengths[literal_count - 1] == 0) --literal_count;
  while (distance_count > 1 && codes.distance_lengths[distance_count - 1] == 0) --distance_count;
  std::vector<uint8_t> lengths(
      codes.literal_lengths.begin(),
      codes.literal_lengths.begin() + static_cast<std::ptrdiff_t>(literal_count));
  lengths.insert(lengths.end(), codes.distance_lengths.begin(),
                 codes.distance_lengths.begin() + static_cast<std::ptrdiff_t>(distance_count));
  // Symbols 0-15 a length; 16 the last length 3-6 times more; 17 and 18 3-10 and 11-138 zeros.
  struct Run {
    uint8_t symbol;
    uint8_t extra;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < lengths.size();) {
    const uint8_t length = lengths[i];
    size_t same = 1;
    while (i + same < lengths.size() && lengths[i + same] == length) ++same;
    i += same;
    if (length == 0) {
      for (; same >= 11; same -= std::min<size_t>(same, 138)) {
        runs.push_back({18, static_cast<uint8_t>(std::min<size_t>(same, 138) - 11)});
      }
      if (same >= 3) {
        runs.push_back({17, static_cast<uint8_t>(same - 3)});
        same = 0;
      }
    } else {
      runs.push_back({length, 0});
      --same;
      for (; same >= 3; same -= std::min<size_t>(same, 6)) {
        runs.push_back({16, static_cast<uint8_t>(std::min<size_t>(same, 6) - 3)});
      }
    }
    for (; same > 0; --same) runs.push_back({length, 0});
  }
  std::array<uint32_t, 19> run_counts{};
  for (const Run& run : runs) ++run_counts[run.symbol];
  const std::array<uint8_t, 19> run_lengths = CodeLengths(run_counts, kMaxLengthCodeBits);
  const std::array<uint16_t, 19> run_codes = CanonicalCodes(run_lengths);
  size_t order_count = 19;
  while (order_count > 4 && run_lengths[kLengthCodeOrder[order_count - 1]] == 0) --order_count;

  bits.Put(1, 1);  // the last block
  bits.Put(2, 2);  // with codes of its own
  bits.Put(static_cast<uint32_t>(literal_count - 257), 5);
  bits.Put(static_cast<uint32_t>(distance_count - 1), 5);
  bits.Put(static_cast<uint32_t>(order_count - 4), 4);
  for (size_t i = 0; i < order_count; ++i) bits.Put(run_lengths[kLengthCodeOrder[i]], 3);
  constexpr std::array<int, 3> kRunExtraBits = {2, 3, 7};
  for (const Run& run : runs) {
    bits.Put(run_codes[run.symbol], run_lengths[run.symbol]);
    if (run.symbol >= 16) bits.Put(run.extra, kRunExtraBits[run.symbol - 16u]);
  }
}

void WriteBlock(const std::vector<Token>& tokens, const BlockCodes& codes, BitWriter& bits) {
  WriteHeader(codes, bits);
  const std::array<uint16_t, kLiteralCodes> literal = CanonicalCodes(codes.literal_lengths);
  const std::array<uint16_t, kDistanceCodes> distance = CanonicalCodes(codes.distance_lengths);
  for (const Token& token : tokens) {
    if (token.distance == 0) {
      bits.Put(literal[token.length], codes.literal_lengths[token.length]);
      continue;
    }
    const size_t length_code = kLengthCode[token.length];
    bits.Put(literal[257 + length_code], codes.literal_lengths[257 + length_code]);
    bits.Put(token.length - kLengthBase[length_code], kLengthExtra[length_code]);
    const size_t distance_code = static_cast<size_t>(DistanceCode(token.distance));
    bits.Put(distance[distance_code], codes.distance_lengths[distance_code]);
    bits.Put(token.distance - kDistanceBase[distance_code], kDistanceExtra[distance_code]);
  }
  bits.Put(literal[kEndOfBlock], codes.literal_lengths[kEndOfBlock]);
}

}  // namespace

std::string DeflateRows(std::span<const uint8_t> rows, size_t row_bytes) {
  std::string out = "\x78\xDA";  // deflate with a 32 KiB window, marked as compressed hard
  BitWriter bits(out);
  if (rows.empty()) {
    bits.Put(1, 1);
    bits.Put(1, 2);  // fixed codes: the end of the block alone
    bits.Put(0, 7);
  } else {
    // On the heap: its tables are too large for a thread's stack.
    const auto parser = std::make_unique<Parser>(rows, row_bytes);
    const Prices prices = PricesOf(CodesFor(CountsOf(parser->ParseGreedily())));
    const std::vector<Token> tokens = parser->Parse(prices);
    WriteBlock(tokens, CodesFor(CountsOf(tokens)), bits);
  }
  bits.Finish();
  const uint32_t adler =
      static_cast<uint32_t>(adler32(1, rows.data(), static_cast<uInt>(rows.size())));
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(adler >> shift);
  return out;
}

}  // namespace kelto
