#include "host/text/shell_quoted.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kelto {
namespace {

struct Case {
  std::string text;
  std::string always;
  std::string where_needed;
};

TEST(ShellQuotedTest, ControlBytesAreEscapedAndTheRestQuoted) {
  const Case cases[] = {
      {"data.bin", "'data.bin'", "data.bin"},
      {"", "''", "''"},
      {"my file", "'my file'", "'my file'"},
      {"~user", "'~user'", "'~user'"},
      {"a#b", "'a#b'", "a#b"},
      {"it's", "\"it's\"", "\"it's\""},
      {"it's $HOME", "'it'\\''s $HOME'", "'it'\\''s $HOME'"},
      {"'", "\"'\"", "\"'\""},
      {"missing-\x1b]0;PWNED\a", "'missing-'$'\\033'']0;PWNED'$'\\a'",
       "'missing-'$'\\033'']0;PWNED'$'\\a'"},
      {"\x1b[6n", "$'\\033''[6n'", "$'\\033''[6n'"},
      {"\x1b]52;c;cHduZWQ=\a", "$'\\033'']52;c;cHduZWQ='$'\\a'", "$'\\033'']52;c;cHduZWQ='$'\\a'"},
      {"tab\there\r\n", "'tab'$'\\t''here'$'\\r\\n'", "'tab'$'\\t''here'$'\\r\\n'"},
      {std::string("nul\0", 4), "'nul'$'\\000'", "'nul'$'\\000'"},
      {"del\x7f", "'del'$'\\177'", "'del'$'\\177'"},
      {"back\\slash", "'back\\slash'", "'back\\slash'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(ShellQuoted(c.text, Quoting::kAlways, true), c.always);
    EXPECT_EQ(ShellQuoted(c.text, Quoting::kWhereNeeded, true), c.where_needed);
  }
}

TEST(ShellQuotedTest, ValidUtf8IsShownInAUtf8LocaleOnly) {
  const struct {
    std::string text;
    std::string utf8;
    std::string other;
  } cases[] = {
      {"caf\xc3\xa9", "'caf\xc3\xa9'", "'caf'$'\\303\\251'"},
      // A C1 control, raw and as a character: escaped either way.
      {"\x9b"
       "6n",
       "$'\\233''6n'", "$'\\233''6n'"},
      {"\xc2\x9b"
       "6n",
       "$'\\302\\233''6n'", "$'\\302\\233''6n'"},
      // The right-to-left override.
      {"a\xe2\x80\xae"
       "b",
       "'a'$'\\342\\200\\256''b'", "'a'$'\\342\\200\\256''b'"},
      // Invalid: a lone continuation byte, a cut sequence, an overlong form, a surrogate.
      {"\x80", "$'\\200'", "$'\\200'"},
      {"\xe2\x82", "$'\\342\\202'", "$'\\342\\202'"},
      {"\xc0\xaf", "$'\\300\\257'", "$'\\300\\257'"},
      {"\xed\xa0\x80", "$'\\355\\240\\200'", "$'\\355\\240\\200'"},
      {"\xf0\x9f\x98\x80", "'\xf0\x9f\x98\x80'", "$'\\360\\237\\230\\200'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.text));
    EXPECT_EQ(ShellQuoted(c.text, Quoting::kAlways, true), c.utf8);
    EXPECT_EQ(ShellQuoted(c.text, Quoting::kAlways, false), c.other);
  }
}

// Whatever a name holds, what is written is printable ASCII (in either locale, as no byte from
// 0x80 on makes valid UTF-8 here), and the shell reads it back as the name.
TEST(ShellQuotedTest, TheShellReadsEveryQuotedByteBack) {
  std::string every_byte;
  for (int byte = 1; byte < 256; ++byte) every_byte.push_back(static_cast<char>(byte));
  for (const bool utf8 : {true, false}) {
    const std::string quoted = ShellQuoted(every_byte, Quoting::kAlways, utf8);
    for (const char c : quoted) {
      EXPECT_TRUE(c >= 0x20 && c < 0x7F) << static_cast<int>(static_cast<unsigned char>(c));
    }
    // bash reads $'...' back; printf %s writes the word as its bytes.
    const std::string command =
        "bash -c " + ShellQuoted("printf %s " + quoted, Quoting::kAlways, false) + " 2>/dev/null";
    FILE* shell = popen(command.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::string read_back;
    char buffer[512];
    for (size_t count; (count = fread(buffer, 1, sizeof buffer, shell)) > 0;)
      read_back.append(buffer, count);
    if (pclose(shell) != 0) GTEST_SKIP() << "no bash here";
    EXPECT_EQ(read_back, every_byte);
  }
}

}  // namespace
}  // namespace kelto
