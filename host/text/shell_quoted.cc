#include "host/text/shell_quoted.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstring>

namespace kelto {
namespace {

// The user's locale is asked once, at the first message, without changing the program's own.
bool LocaleIsUtf8() {
  static const bool utf8 = [] {
    const locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) return false;
    const char* codeset = nl_langinfo_l(CODESET, user);
    const bool is_utf8 = codeset != nullptr &&
                         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    freelocale(user);
    return is_utf8;
  }();
  return utf8;
}

bool IsPrintableAscii(unsigned char c) {
  return c >= 0x20 && c < 0x7F;
}

// Characters a shell word may hold without quotes (# and ~ only after its start).
bool IsShellSafe(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::strchr("_%+,-./:@#~", c) != nullptr;
}

// Code points that move or reorder what a terminal shows: the C1 controls, the line and
// paragraph separators and the marks and overrides of text direction.
bool IsControlOrFormat(uint32_t code_point) {
  return (code_point >= 0x80 && code_point <= 0x9F) || code_point == 0x061C ||
         code_point == 0x200E || code_point == 0x200F ||
         (code_point >= 0x2028 && code_point <= 0x202E) ||
         (code_point >= 0x2066 && code_point <= 0x2069) || code_point == 0xFEFF;
}

// The length of the valid UTF-8 sequence at the start of `text` that may be shown, or 0.
size_t ShownSequenceLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  size_t length = 0;
  uint32_t code_point = 0;
  unsigned char low = 0x80;   // the bounds of the second byte, which rule out overlong forms,
  unsigned char high = 0xBF;  // surrogates and code points beyond U+10FFFF
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    code_point = code_point << 6 | (next & 0x3Fu);
  }
  return IsControlOrFormat(code_point) ? 0 : length;
}

void AppendEscaped(std::string& quoted, unsigned char c) {
  static constexpr char kLetters[] = "abtnvfr";  // codes 7 to 13
  quoted += '\\';
  if (c >= 7 && c <= 13) {
    quoted += kLetters[c - 7];
    return;
  }
  quoted += static_cast<char>('0' + (c >> 6));
  quoted += static_cast<char>('0' + ((c >> 3) & 7));
  quoted += static_cast<char>('0' + (c & 7));
}

}  // namespace

std::string ShellQuoted(std::string_view text, Quoting quoting) {
  return ShellQuoted(text, quoting, LocaleIsUtf8());
}

std::string ShellQuoted(std::string_view text, Quoting quoting, bool utf8_shown) {
  // What each byte is: shown as it is (a character of several bytes for its first one, its
  // other bytes skipped), or escaped.
  bool all_safe = !text.empty() && text.front() != '~' && text.front() != '#';
  bool any_escaped = false;
  bool any_double_quote_special = false;
  bool any_single_quote = false;
  std::string kinds(text.size(), 'e');  // 's' shown, 'c' continues a shown character
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (IsPrintableAscii(c)) {
      kinds[i] = 's';
      all_safe = all_safe && IsShellSafe(c);
      any_single_quote = any_single_quote || c == '\'';
      any_double_quote_special = any_double_quote_special || std::strchr("\"$`\\!", c) != nullptr;
      ++i;
      continue;
    }
    const size_t length = utf8_shown && c >= 0x80 ? ShownSequenceLength(text.substr(i)) : 0;
    if (length == 0) {
      all_safe = false;
      any_escaped = true;
      ++i;
      continue;
    }
    kinds[i] = 's';
    for (size_t k = 1; k < length; ++k) kinds[i + k] = 'c';
    i += length;
  }

  if (quoting == Quoting::kWhereNeeded && all_safe) return std::string(text);
  if (any_single_quote && !any_escaped && !any_double_quote_special) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
  }

  enum class Open { kNothing, kSingle, kDollar };
  Open open = Open::kNothing;
  std::string quoted;
  quoted.reserve(text.size() + 2);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (kinds[i] == 'e') {
      if (open == Open::kSingle) quoted += '\'';
      if (open != Open::kDollar) quoted += "$'";
      open = Open::kDollar;
      AppendEscaped(quoted, static_cast<unsigned char>(c));
      continue;
    }
    if (c == '\'') {
      // Outside the quotes, as the one character that single quotes cannot hold.
      if (open != Open::kNothing) quoted += '\'';
      quoted += "\\'";
      open = Open::kNothing;
      continue;
    }
    if (open == Open::kDollar) quoted += '\'';
    if (open != Open::kSingle) quoted += '\'';
    open = Open::kSingle;
    quoted += c;
  }
  if (open != Open::kNothing) quoted += '\'';
  if (quoted.empty()) quoted = "''";
  return quoted;
}

}  // namespace kelto
