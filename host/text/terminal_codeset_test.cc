/*
 * Checks how glyphs are written to a terminal, and its bytes read, in three kinds of locale:
 * UTF-8, ASCII and an 8-bit one. Each test builds its codeset by OfLocale and then looks at it
 * through Append, Has, FromUtf8 and the input table, with two helpers to collect what Append
 * writes. Only the 8-bit test touches the process around it: it makes a locale in a temporary
 * folder and points the C library there while OfLocale runs.
 */
#include "host/text/terminal_codeset.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "services/display/code_page_437.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELTO_HAS_LSAN_INTERFACE 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// A compiler that reports the sanitizer both ways defines the macro twice, which is allowed as
// both definitions are the same.
#define KELTO_HAS_LSAN_INTERFACE 1
#endif
#ifdef KELTO_HAS_LSAN_INTERFACE
#include <sanitizer/lsan_interface.h>
#endif

namespace kelto {
namespace {

// Every glyph the screen may show: the PC's characters and the block elements.
std::string AllGlyphs(const TerminalCodeset& codeset) {
  std::string out;
  for (const char32_t glyph : kCodePage437) codeset.Append(glyph, out);
  // Some block elements are in the PC's set too and so come out twice, which does not matter to
  // callers that check byte by byte.
  for (char32_t glyph = 0x2580; glyph <= 0x259F; ++glyph) codeset.Append(glyph, out);
  return out;
}

std::string Shown(const TerminalCodeset& codeset, char32_t glyph) {
  std::string out;
  codeset.Append(glyph, out);
  return out;
}

TEST(TerminalCodeset, UtfEightShowsEveryGlyph) {
  const TerminalCodeset codeset = TerminalCodeset::OfLocale("C.UTF-8");
  EXPECT_TRUE(codeset.utf8());
  // 263Ah takes three bytes: E0h | 2, 80h | 18h and 80h | 3Ah.
  EXPECT_EQ(Shown(codeset, U'\u263A'), "\xE2\x98\xBA");
  EXPECT_TRUE(codeset.Has(U'\u2580'));
  EXPECT_TRUE(codeset.input().utf8);
  EXPECT_EQ(codeset.FromUtf8("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
}

TEST(TerminalCodeset, TheCLocaleIsAsciiWithStandIns) {
  // The last name is of no locale, so OfLocale falls back to "C" and must give the same results.
  for (const char* name : {"C", "POSIX", "no_SUCH.locale"}) {
    SCOPED_TRACE(name);
    const TerminalCodeset codeset = TerminalCodeset::OfLocale(name);
    EXPECT_FALSE(codeset.utf8());
    EXPECT_EQ(codeset.name(), "ANSI_X3.4-1968");
    for (const char c : AllGlyphs(codeset)) {
      ASSERT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(static_cast<uint8_t>(c));
    }
    EXPECT_EQ(Shown(codeset, U'\u00E9'), "e");
    EXPECT_EQ(Shown(codeset, U'\u263A'), "o");
    EXPECT_EQ(Shown(codeset, U'\u2554'), "+");  // a box's corner
    EXPECT_EQ(Shown(codeset, U'\u2502'), "|");
    EXPECT_EQ(Shown(codeset, U'\u2588'), "#");
    EXPECT_FALSE(codeset.Has(U'\u2580'));
    EXPECT_TRUE(codeset.Has(U'A'));
    EXPECT_EQ(codeset.FromUtf8("caf\xC3\xA9\n"), "cafe\n");
    EXPECT_FALSE(codeset.input().utf8);
    for (const char32_t point : codeset.input().upper) EXPECT_EQ(point, 0u);
  }
}

// An 8-bit codeset: the glyphs it has as its own bytes, never one of its C1 controls.
TEST(TerminalCodeset, LatinOneShowsWhatItHas) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kelto-locale-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string made =
      "localedef -i en_US -f ISO-8859-1 '" + folder.string() + "/en_US.ISO-8859-1' >/dev/null 2>&1";
  ASSERT_EQ(std::system(made.c_str()), 0)
      << "localedef cannot make an ISO-8859-1 locale: the package locales is needed";
  // Must be set before OfLocale, whose newlocale call looks for the locale in this folder.
  setenv("LOCPATH", folder.c_str(), 1);
#ifdef KELTO_HAS_LSAN_INTERFACE
  // The C library keeps (and loses) a copy of the path that LOCPATH names.
  __lsan_disable();
#endif
  const TerminalCodeset codeset = TerminalCodeset::OfLocale("en_US.ISO-8859-1");
#ifdef KELTO_HAS_LSAN_INTERFACE
  __lsan_enable();
#endif
  // The codeset holds its own copies of the name, glyph bytes and input table, so the folder can
  // go before the checks.
  unsetenv("LOCPATH");
  std::filesystem::remove_all(folder);

  EXPECT_FALSE(codeset.utf8());
  EXPECT_EQ(codeset.name(), "ISO-8859-1");
  EXPECT_EQ(Shown(codeset, U'\u00E9'), "\xE9");
  EXPECT_EQ(Shown(codeset, U'\u00B0'), "\xB0");
  EXPECT_EQ(Shown(codeset, U'\u263A'), "o");
  EXPECT_EQ(Shown(codeset, U'\u03B1'), "a");
  EXPECT_FALSE(codeset.Has(U'\u2580'));
  for (const char c : AllGlyphs(codeset)) {
    const uint8_t byte = static_cast<uint8_t>(c);
    ASSERT_TRUE(byte >= 0x20 && byte != 0x7F && (byte < 0x80 || byte > 0x9F)) << int{byte};
  }
  EXPECT_EQ(codeset.FromUtf8("caf\xC3\xA9"), "caf\xE9");
  EXPECT_FALSE(codeset.input().utf8);
  // The table starts at byte 80h, so E9h is entry 69h.
  EXPECT_EQ(codeset.input().upper[0xE9 - 0x80], U'\u00E9');
}

}  // namespace
}  // namespace kelto
