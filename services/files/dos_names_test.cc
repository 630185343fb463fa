/*
 * Checks the DOS view of a directory in two ways. Literal tables pin down which names are valid,
 * which aliases the others get and which entry a typed name reaches. Generated directories full of
 * near-collisions then compare the narrowed alias search with the full one, and follow each alias
 * back to its host name.
 */
#include "services/files/dos_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace kelto {
namespace {

// Most cases sit on a limit: "~!#$%&'(.)-@" has exactly 8 characters before the dot and 3 after
// it, while ABCDEFGHI and A.BCDE are each one too long.
TEST(DosNamesTest, ValidDosNames) {
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"DATA.BIN", true},     {"data.bin", true},  // letter case does not matter
      {"ABCDEFGH.IJK", true}, {"A", true},
      {"NAME.", true},  // an empty extension
      {"~!#$%&'(.)-@", true}, {"HOLIDA~1.JPG", true},
      {"ABCDEFGHI", false},  // base of 9
      {"A.BCDE", false},     // extension of 4
      {"A.B.C", false},       {".profile", false},
      {".", false},           {"a b", false},
      {"a+b", false},         {"a,b", false},
      {"a[1]", false},        {"a*", false},
      {"a?", false},          {"a\\b", false},
      {"tab\tx", false},      {"caf\xc3\xa9", false},  // 5 bytes, but not ASCII
      {"del\x7f", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidDosName(c.name), c.valid);
  }
}

// Counts from 1 without padding, so the byte order of the names is not their numeric order once
// `count` reaches 10.
std::vector<std::string> Numbered(const std::string& before, int count, const std::string& after) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back(before + std::to_string(i) + after);
  return names;
}

// The names are listed out of byte order in several cases, since ShortAliases sorts them itself.
// Valid names such as DATA.BIN appear in no expected list, but they still block an alias: with
// holida~1.jpg and HOLIDA~3.JPG present, the two long names get N = 2 and 4.
TEST(DosNamesTest, AliasesOfOneDirectory) {
  const struct {
    std::string what;
    std::vector<std::string> names;
    // The last remaining dot splits the name and the other dots are dropped: "archive.tar.gz"
    // gives ARCHIVETAR, cut to ARCHIV, and GZ. In "x.tar." the last dot has nothing after it,
    // hence XTAR~1 with no extension.
    std::vector<AliasedName> aliases;  // in byte order of the host names
  } cases[] = {
      {"examples",
       {"holiday photo.jpg", "archive.tar.gz", "a+b.bin", ".profile", "sub dir", "DATA.BIN",
        "readme"},
       {{".profile", "PROFIL~1"},
        {"a+b.bin", "AB~1.BIN"},
        {"archive.tar.gz", "ARCHIV~1.GZ"},
        {"holiday photo.jpg", "HOLIDA~1.JPG"},
        {"sub dir", "SUBDIR~1"}}},
      {"two names sharing a base",
       {"longfilename2.bin", "longfilename1.bin"},
       {{"longfilename1.bin", "LONGFI~1.BIN"}, {"longfilename2.bin", "LONGFI~2.BIN"}}},
      {"the same base with another extension counts apart",
       {"longfilename1.bin", "longfilename2.txt"},
       {{"longfilename1.bin", "LONGFI~1.BIN"}, {"longfilename2.txt", "LONGFI~1.TXT"}}},
      {"ten names sharing a base: the tenth gives up a character of the base",
       Numbered("report ", 10, ".txt"),
       {{"report 1.txt", "REPORT~1.TXT"},
        {"report 10.txt", "REPORT~2.TXT"},  // byte order: "10" before "2"
        {"report 2.txt", "REPORT~3.TXT"},
        {"report 3.txt", "REPORT~4.TXT"},
        {"report 4.txt", "REPORT~5.TXT"},
        {"report 5.txt", "REPORT~6.TXT"},
        {"report 6.txt", "REPORT~7.TXT"},
        {"report 7.txt", "REPORT~8.TXT"},
        {"report 8.txt", "REPORT~9.TXT"},
        {"report 9.txt", "REPOR~10.TXT"}}},
      {"an alias that equals an existing short name is skipped, whatever its case",
       {"holiday photo.jpg", "holida~1.jpg", "holiday snap.jpg", "HOLIDA~3.JPG"},
       {{"holiday photo.jpg", "HOLIDA~2.JPG"}, {"holiday snap.jpg", "HOLIDA~4.JPG"}}},
      {"short bases and empty ones",
       {"+.txt", "...", "a b", "x.tar.", ".a.b"},
       {{"+.txt", "_~1.TXT"},
        {"...", "_~1"},
        {".a.b", "A~1.B"},
        {"a b", "AB~1"},
        {"x.tar.", "XTAR~1"}}},
      {"non-ASCII names: one _ for each UTF-8 character or stray byte",
       {"caf\xc3\xa9 au lait.txt", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "\xc3\xa9.bin",
        "\xff\xfe.bin", "na\xc3\xafve.d\xc3\xa9j\xc3\xa0", "\xf0\x9f\x98\x80 smile"},
       {{"caf\xc3\xa9 au lait.txt", "CAF_AU~1.TXT"},
        {"na\xc3\xafve.d\xc3\xa9j\xc3\xa0", "NA_VE~1.D_J"},
        {"\xc3\xa9.bin", "_~1.BIN"},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e.txt", "___~1.TXT"},
        {"\xf0\x9f\x98\x80 smile", "_SMILE~1"},
        {"\xff\xfe.bin", "__~1.BIN"}}},
      {"a control character is dropped, DEL becomes _",
       {"a\tb.bin",
        "c\x7f"
        "d.bin"},
       {{"a\tb.bin", "AB~1.BIN"},
        {"c\x7f"
         "d.bin",
         "C_D~1.BIN"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ShortAliases(c.names), c.aliases);
  }
}

// All 120 names share the base LONGFI, so the alias at index i has N = i + 1. The tilde and the
// digits come out of the 8 characters: N = 10 leaves 8 - 1 - 2 = 5 letters, and N = 120 leaves 4.
TEST(DosNamesTest, HundredsOfNamesSharingABaseStillFitEightCharacters) {
  const std::vector<std::string> names = Numbered("longfilename", 120, ".bin");
  const std::vector<AliasedName> aliases = ShortAliases(names);
  ASSERT_EQ(aliases.size(), 120u);
  EXPECT_EQ(aliases[0].alias, "LONGFI~1.BIN");
  EXPECT_EQ(aliases[9].alias, "LONGF~10.BIN");
  EXPECT_EQ(aliases[119].alias, "LONG~120.BIN");
}

TEST(DosNamesTest, EntriesReachedByATypedComponent) {
  // Data.Bin and data.bin differ only in case, so the result depends on FindEntry trying an exact
  // match before a caseless one. HOLIDA~2.JPG is a real entry that looks like an alias, and must
  // win over any alias search.
  const std::vector<std::string> names = {"Data.Bin",     "data.bin", "holiday photo.jpg",
                                          "HOLIDA~2.JPG", "name.",    "sub dir"};
  const struct {
    std::string typed;
    std::string entry;  // "" for none
  } cases[] = {
      {"data.bin", "data.bin"},               // exact
      {"DATA.BIN", "Data.Bin"},               // first in byte order without case
      {"HOLIDA~1.JPG", "holiday photo.jpg"},  // by its alias
      {"holida~1.jpg", "holiday photo.jpg"},  // without regard to case
      {"HOLIDA~2.JPG", "HOLIDA~2.JPG"},       // the short name itself
      {"SUBDIR~1.", "sub dir"},               // an empty extension is none
      {"NAME.", "name."},
      {"NAME", ""},
      {"HOLIDA~3.JPG", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // NAME finds nothing because only the typed component loses a trailing dot; the entry "name."
    // keeps its own and so differs in length.
    EXPECT_EQ(FindEntry(names, c.typed), c.entry);
  }
  // The name by which each entry is reached, and that it reaches it.
  const struct {
    std::string entry;
    std::string short_name;
  } short_names[] = {
      {"Data.Bin", "DATA.BIN"},
      {"data.bin", "data.bin"},  // the upper-case form reaches another entry
      {"holiday photo.jpg", "HOLIDA~1.JPG"},
      {"HOLIDA~2.JPG", "HOLIDA~2.JPG"},
      {"name.", "NAME."},
      {"sub dir", "SUBDIR~1"},
  };
  for (const auto& c : short_names) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(ShortNameOf(names, c.entry), c.short_name);
    // The round trip is the rule that matters: whatever ShortNameOf returns must lead back to the
    // same entry. DATA.BIN would lead to Data.Bin, which is why data.bin keeps its own spelling.
    EXPECT_EQ(FindEntry(names, c.short_name), c.entry);
  }
}

}  // namespace
}  // namespace kelto

namespace kelto {
namespace {

// Names that make aliases meet: long names sharing bases and extensions, bases that the number's
// digits cut to the same letters (ABCDEF~10 and ABCDE~10), valid names that take an alias, names
// that begin with dots or with characters outside ASCII, and names without an extension.
std::vector<std::string> CollidingNames(unsigned draw, size_t count) {
  // `draw` seeds the generator, so a failing directory can be made again by the same build.
  const char* const bases[] = {
      "abcdef ghi",       "abcde fgh", "abcd", "holiday photo", "Holiday", "...hidden",
      "caf\xc3\xa9 menu", "a+b",       "x",    "report"};
  const char* const extensions[] = {"", ".txt", ".jpg", ".tar.gz", ".JPEG", "."};
  std::mt19937 random(draw);
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    switch (random() % 4) {
      case 0:  // a valid name, sometimes one an alias would take
        // Numbers 0 to 11 give one and two digits. ABCDE~10.TXT is what the base ABCDEF with
        // extension TXT would get at N = 10, so that number must be passed over when this name is
        // present.
        names.push_back(random() % 2 == 0 ? "ABCDE~" + std::to_string(random() % 12) + ".TXT"
                                          : "v" + std::to_string(i) + ".dat");
        break;
      default:
        // The blank before the number makes each of these names invalid as a DOS name, so each
        // needs an alias.
        names.push_back(std::string(bases[random() % std::size(bases)]) + " " +
                        std::to_string(random() % 40) +
                        extensions[random() % std::size(extensions)]);
    }
  }
  std::sort(names.begin(), names.end());
  // std::unique drops only neighbouring duplicates, hence the sort before it. A repeated name
  // would be given two aliases, and ShortNameOf could return only the first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  // Shuffled again so that no function under test can lean on sorted input.
  std::shuffle(names.begin(), names.end(), random);
  return names;
}

TEST(DosNamesTest, AliasesFoundWithoutSortingAllNamesAreThoseOfAllNames) {
  for (const unsigned draw : {1u, 2u, 3u, 4u}) {
    // At most 600 names stays far below kNamesWithShortNumbers, so ShortAliasesLike takes its
    // narrowed search instead of filtering the result of ShortAliases. Otherwise the comparison
    // would prove nothing.
    const std::vector<std::string> names = CollidingNames(draw, 600);
    const std::vector<AliasedName> all = ShortAliases(names);
    for (const AliasedName& aliased : all) {
      SCOPED_TRACE(aliased.host_name + " " + aliased.alias);
      // An alias never equals a valid name here, even without case, so FindEntry has to get past
      // its two direct searches and find the entry by alias.
      EXPECT_EQ(FindEntry(names, aliased.alias), aliased.host_name);
      EXPECT_EQ(ShortNameOf(names, aliased.host_name), aliased.alias);
    }
    // Every alias of a first letter and an extension, and no other.
    const AliasedName& some = all[all.size() / 2];
    // The first dot is enough: dots inside the base or extension are dropped, so an alias has at
    // most one.
    const size_t dot = some.alias.find('.');
    const std::string extension = dot == std::string::npos ? "" : some.alias.substr(dot + 1);
    std::vector<AliasedName> expected;
    for (const AliasedName& aliased : all) {
      const size_t its_dot = aliased.alias.find('.');
      if (aliased.alias.front() == some.alias.front() &&
          (its_dot == std::string::npos ? "" : aliased.alias.substr(its_dot + 1)) == extension) {
        expected.push_back(aliased);
      }
    }
    // Filtering `all` keeps its byte order, so this also checks the order of the narrowed result.
    EXPECT_EQ(ShortAliasesLike(names, some.alias.front(), extension), expected);
  }
}

}  // namespace
}  // namespace kelto
