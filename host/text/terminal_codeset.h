// The codeset of the terminal, as the locale names it (LC_ALL, LC_CTYPE, LANG): how the screen's
// characters are written to it and how the characters it sends are read. UTF-8 shows every
// glyph of the PC's character set; another codeset shows those it has, each other one as a
// plain ASCII stand-in. No byte from 80h to 9Fh is ever written but in UTF-8: in an 8-bit
// codeset those are C1 control codes.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelto {

// The block elements, of which the mosaic and the half blocks are made.
inline constexpr char32_t kFirstBlockElement = 0x2580;
inline constexpr char32_t kLastBlockElement = 0x259F;

// The characters beyond ASCII as the terminal sends them: in UTF-8, or one byte each in the
// codeset of an 8-bit locale.
struct InputCharacters {
  bool utf8 = true;
  // Without UTF-8, the code point of each byte from 80h on; 0 for a byte that is none.
  std::array<char32_t, 128> upper{};
};

class TerminalCodeset {
 public:
  // UTF-8.
  TerminalCodeset() = default;
  // The codeset of a locale for characters, as setlocale(LC_CTYPE, name) would take it: ""
  // for the one the environment names. The process's own locale is not changed. A locale that
  // cannot be had counts as "C", whose codeset is ASCII.
  static TerminalCodeset OfLocale(const char* name);

  bool utf8() const { return utf8_; }
  // As nl_langinfo(CODESET) says it ("UTF-8", "ISO-8859-1", "ANSI_X3.4-1968").
  const std::string& name() const { return name_; }
  // Whether the codeset has the glyph itself.
  bool Has(char32_t glyph) const;
  // The glyph in the codeset, or its stand-in.
  void Append(char32_t glyph, std::string& out) const;
  // UTF-8 text in the codeset, each character as Append gives it.
  std::string FromUtf8(std::string_view text) const;
  const InputCharacters& input() const { return input_; }

 private:
  bool utf8_ = true;
  std::string name_ = "UTF-8";
  // Without UTF-8: each glyph that the screen can show (the PC's character set and the block
  // elements), sorted, in the codeset or as its stand-in, and whether it is the glyph itself.
  struct Glyph {
    char32_t point;
    std::string bytes;
    bool itself;
  };
  // The entry of a glyph beyond ASCII, or nullptr.
  const Glyph* Find(char32_t glyph) const;
  std::vector<Glyph> glyphs_;
  InputCharacters input_;
};

// The UTF-8 bytes of a code point.
void AppendUtf8(char32_t point, std::string& out);

}  // namespace kelto
