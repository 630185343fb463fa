#include "services/files/dos_names.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace kelto {
namespace {

constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;
constexpr size_t kAliasBaseLength = 6;  // before "~N"

char ToUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ToUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = ToUpper(c);
  return upper;
}

// Characters that no DOS name can hold: those the shaping refuses, the separator and the
// wildcards.
bool IsRefused(char c) {
  if (static_cast<unsigned char>(c) < 0x20) return true;
  return std::string_view("\"+,:;<=>[]|\\/*?").find(c) != std::string_view::npos;
}

bool IsPrintableAscii(char c) {
  return c >= 0x20 && c < 0x7f;
}

// The length of the valid UTF-8 sequence that begins `text`, or 0.
size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  unsigned char low = 0x80;  // the range of the second byte, narrower after some leads
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;   // no overlong form
    if (lead == 0xed) high = 0x9f;  // no surrogate
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return length;
}

// A part of a long name as it stands in the alias: letters upper-cased, blanks, dots and refused
// characters dropped, and any other character outside printable ASCII (a whole UTF-8 sequence,
// or a byte that is none) a single "_".
std::string AliasCharacters(std::string_view part) {
  std::string kept;
  size_t i = 0;
  while (i < part.size()) {
    const char c = part[i];
    if (IsPrintableAscii(c) || IsRefused(c)) {
      if (c != ' ' && c != '.' && !IsRefused(c)) kept += ToUpper(c);
      ++i;
    } else {
      kept += '_';
      i += std::max<size_t>(1, Utf8SequenceLength(part.substr(i)));
    }
  }
  return kept;
}

struct AliasParts {
  std::string base;       // at most kAliasBaseLength characters, never empty
  std::string extension;  // at most kExtensionLength characters
  // Spelled out: the C++ library of the WebAssembly tool chain compares no strings with <=>.
  bool operator==(const AliasParts&) const = default;
  bool operator<(const AliasParts& other) const {
    return base < other.base || (base == other.base && extension < other.extension);
  }
};

// Leading dots go; the extension follows the last dot that remains.
AliasParts PartsOf(std::string_view name) {
  const size_t first = name.find_first_not_of('.');
  name.remove_prefix(first == std::string_view::npos ? name.size() : first);
  const size_t dot = name.rfind('.');
  AliasParts parts;
  parts.base = AliasCharacters(name.substr(0, dot));
  if (dot != std::string_view::npos) parts.extension = AliasCharacters(name.substr(dot + 1));
  if (parts.base.empty()) parts.base.push_back('_');
  if (parts.base.size() > kAliasBaseLength) parts.base.resize(kAliasBaseLength);
  if (parts.extension.size() > kExtensionLength) parts.extension.resize(kExtensionLength);
  return parts;
}

// The base gives up one character for every digit of N beyond the first, so that the alias
// never exceeds 8 + 3.
std::string AliasOf(const AliasParts& parts, unsigned number) {
  const std::string digits = std::to_string(number);
  const size_t room = kBaseLength - 1 > digits.size() ? kBaseLength - 1 - digits.size() : 0;
  std::string alias = parts.base.substr(0, std::min(room, kAliasBaseLength));
  alias += '~';
  alias += digits;
  if (!parts.extension.empty()) {
    alias += '.';
    alias += parts.extension;
  }
  return alias;
}

std::string_view WithoutTrailingDot(std::string_view component) {
  if (component.size() > 1 && component.back() == '.') component.remove_suffix(1);
  return component;
}

}  // namespace

bool SameWithoutCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return ToUpper(x) == ToUpper(y);
         });
}

bool IsValidDosName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (const char c : name) {
    if (!IsPrintableAscii(c) || c == ' ' || IsRefused(c)) return false;
  }
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos) return name.size() <= kBaseLength;
  const std::string_view extension = name.substr(dot + 1);
  return dot <= kBaseLength && extension.size() <= kExtensionLength &&
         extension.find('.') == std::string_view::npos;
}

namespace {

// Below this many names in a directory no alias number has more than six digits, so that every
// alias begins with the first character of its base: an alias can equal only one that begins
// with the same character and has the same extension.
constexpr size_t kNamesWithShortNumbers = 999'999;

// Gives each of `long_names` (in byte order) its alias, N counting within each base and
// extension and passing over every alias in `taken` (upper case) and every one given before.
std::vector<AliasedName> GiveAliases(std::span<const std::string_view> long_names,
                                     std::span<const AliasParts> parts_of,
                                     std::set<std::string, std::less<>> taken) {
  std::map<AliasParts, unsigned> next_number;
  std::vector<AliasedName> aliases;
  aliases.reserve(long_names.size());
  for (size_t i = 0; i < long_names.size(); ++i) {
    const AliasParts& parts = parts_of[i];
    unsigned& number = next_number.try_emplace(parts, 1).first->second;
    std::string alias = AliasOf(parts, number);
    while (taken.contains(alias)) alias = AliasOf(parts, ++number);
    ++number;
    taken.insert(alias);
    aliases.push_back({std::string(long_names[i]), std::move(alias)});
  }
  return aliases;
}

// Whether the alias parts of `name` (PartsOf) begin with `first` and have the extension
// `extension`, told without making them: the character each kept one of the name stands for,
// until the answer is known.
bool PartsAre(std::string_view name, char first, std::string_view extension) {
  const size_t lead = name.find_first_not_of('.');
  name.remove_prefix(lead == std::string_view::npos ? name.size() : lead);
  const size_t dot = name.rfind('.');
  // Calls `take` with each character of the alias that `part` gives, until it returns false.
  const auto each = [](std::string_view part, auto take) {
    size_t i = 0;
    while (i < part.size()) {
      const char c = part[i];
      if (IsPrintableAscii(c) || IsRefused(c)) {
        ++i;
        if (c != ' ' && c != '.' && !IsRefused(c) && !take(ToUpper(c))) return;
      } else {
        i += std::max<size_t>(1, Utf8SequenceLength(part.substr(i)));
        if (!take('_')) return;
      }
    }
  };
  char begins = '_';  // an empty base
  each(name.substr(0, dot), [&begins](char c) {
    begins = c;
    return false;
  });
  if (begins != first) return false;
  size_t matched = 0;
  bool same = true;
  if (dot != std::string_view::npos) {
    each(name.substr(dot + 1), [&](char c) {
      if (matched >= extension.size() || extension[matched] != c) {
        same = matched >= kExtensionLength;  // what lies beyond three characters is dropped
        return false;
      }
      ++matched;
      return true;
    });
  }
  return same && matched == extension.size();
}

// The aliases of the long names of `names` that `keep` accepts, given in byte order among
// themselves, passing over the valid names that `keep_taken` accepts.
template <typename Keep, typename KeepTaken>
std::vector<AliasedName> AliasesOfSome(std::span<const std::string> names, Keep keep,
                                       KeepTaken keep_taken) {
  std::set<std::string, std::less<>> taken;
  std::vector<std::pair<std::string_view, AliasParts>> long_names;
  for (const std::string& name : names) {
    if (IsValidDosName(name)) {
      if (keep_taken(name)) taken.insert(ToUpper(name));
    } else if (keep(name)) {
      long_names.emplace_back(name, PartsOf(name));
    }
  }
  std::sort(long_names.begin(), long_names.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string_view> sorted;
  std::vector<AliasParts> parts_of;
  sorted.reserve(long_names.size());
  parts_of.reserve(long_names.size());
  for (auto& [name, parts] : long_names) {
    sorted.push_back(name);
    parts_of.push_back(std::move(parts));
  }
  return GiveAliases(sorted, parts_of, std::move(taken));
}

std::string_view ExtensionOf(std::string_view alias) {
  const size_t dot = alias.find('.');
  return dot == std::string_view::npos ? std::string_view() : alias.substr(dot + 1);
}

}  // namespace

std::vector<AliasedName> ShortAliases(std::span<const std::string> names) {
  return AliasesOfSome(
      names, [](const std::string&) { return true; }, [](const std::string&) { return true; });
}

std::vector<AliasedName> ShortAliasesLike(std::span<const std::string> names, char first,
                                          std::string_view extension) {
  if (names.size() >= kNamesWithShortNumbers) {
    std::vector<AliasedName> like;
    for (AliasedName& aliased : ShortAliases(names)) {
      if (aliased.alias.front() == first && ExtensionOf(aliased.alias) == extension) {
        like.push_back(std::move(aliased));
      }
    }
    return like;
  }
  // Only a valid name with a tilde can equal an alias.
  return AliasesOfSome(
      names, [&](const std::string& name) { return PartsAre(name, first, extension); },
      [&](const std::string& name) {
        return ToUpper(name.front()) == first && name.find('~') != std::string::npos;
      });
}

std::string FindEntry(std::span<const std::string> names, std::string_view component) {
  const std::string_view name = WithoutTrailingDot(component);
  for (const std::string_view exact : {component, name}) {
    if (std::find(names.begin(), names.end(), exact) != names.end()) return std::string(exact);
  }
  for (const std::string_view wanted : {component, name}) {
    const std::string* found = nullptr;
    for (const std::string& entry : names) {
      if (SameWithoutCase(entry, wanted) && (found == nullptr || entry < *found)) found = &entry;
    }
    if (found != nullptr) return *found;
  }
  // Every alias has a tilde; and it can be the alias only of a name whose alias begins as it
  // does and has its extension.
  if (name.find('~') == std::string_view::npos) return {};
  const std::string extension = ToUpper(ExtensionOf(name));
  for (AliasedName& aliased : ShortAliasesLike(names, ToUpper(name.front()), extension)) {
    if (SameWithoutCase(aliased.alias, name)) return std::move(aliased.host_name);
  }
  return {};
}

std::string ShortNameOf(std::span<const std::string> names, const std::string& entry) {
  if (!IsValidDosName(entry)) {
    const AliasParts parts = PartsOf(entry);
    for (AliasedName& aliased : ShortAliasesLike(names, parts.base.front(), parts.extension)) {
      if (aliased.host_name == entry) return std::move(aliased.alias);
    }
  } else if (std::string upper = ToUpper(entry); FindEntry(names, upper) == entry) {
    return upper;
  }
  return entry;
}

}  // namespace kelto
