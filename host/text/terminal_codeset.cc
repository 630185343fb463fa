#include "host/text/terminal_codeset.h"

#include <langinfo.h>
#include <locale.h>
#include <wchar.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "services/display/code_page_437.h"

namespace kelto {
namespace {

// A plain ASCII look-alike of each PC character, for a codeset that lacks it: the letter
// without its accent, a line of a box as - | = or a corner as +, a shade or block as a
// character of about its weight.
// clang-format off
constexpr char kStandIns[257] =
    " oo******oo*****><|!PS-|^v><L-^v"  // 00h-1Fh: faces, suits, notes, arrows
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"  // 7Fh: the house
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"  // 80h-9Fh
    "aiounNao?--%%!<>"                  // A0h-AFh
    ".:#|++++++|+++++++++-++++++++=++"  // B0h-CFh: shades, lines and corners of boxes
    "+++++++++++#_[]^"                  // D0h-DFh: corners, blocks and halves
    "aBGpSsutFTOd8fen"                  // E0h-EFh: Greek letters and signs
    "=+><()/~o..vn2# ";                 // F0h-FFh
// clang-format on
static_assert(sizeof(kStandIns) == 257);

bool IsUtf8Name(const char* name) {
  return strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0;
}

// The stand-in of a glyph that is not of the PC's character set.
char StandInOf(char32_t glyph) {
  if (glyph >= kFirstBlockElement && glyph <= kLastBlockElement) return '#';
  return '?';
}

}  // namespace

void AppendUtf8(char32_t point, std::string& out) {
  if (point < 0x80) {
    out += static_cast<char>(point);
  } else if (point < 0x800) {
    out += static_cast<char>(0xC0 | (point >> 6));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (point >> 18));
    out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
  }
}

TerminalCodeset TerminalCodeset::OfLocale(const char* name) {
  locale_t locale = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) {
    locale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }
  TerminalCodeset codeset;
  if (locale == static_cast<locale_t>(nullptr)) {
    codeset.utf8_ = false;
    codeset.name_ = "ANSI_X3.4-1968";
  } else {
    codeset.name_ = nl_langinfo_l(CODESET, locale);
    codeset.utf8_ = IsUtf8Name(codeset.name_.c_str());
  }
  if (codeset.utf8_) {
    if (locale != static_cast<locale_t>(nullptr)) freelocale(locale);
    return codeset;
  }

  // The conversions of this thread in that locale, for as long as the tables take.
  const locale_t previous =
      locale != static_cast<locale_t>(nullptr) ? uselocale(locale) : static_cast<locale_t>(nullptr);
  const auto encoded = [&](char32_t glyph) -> std::string {
    if (glyph < 0x80)
      return glyph >= 0x20 && glyph < 0x7F ? std::string(1, static_cast<char>(glyph)) : "";
    if (locale == static_cast<locale_t>(nullptr)) return "";
    char bytes[MB_LEN_MAX];
    mbstate_t state;
    std::memset(&state, 0, sizeof state);
    const size_t length = wcrtomb(bytes, static_cast<wchar_t>(glyph), &state);
    if (length == static_cast<size_t>(-1) || length == 0) return "";
    for (size_t i = 0; i < length; ++i) {
      const uint8_t byte = static_cast<uint8_t>(bytes[i]);
      // A control code, or what an 8-bit terminal takes for one.
      if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) return "";
    }
    return std::string(bytes, length);
  };
  for (size_t code = 1; code < 0x100; ++code) {
    const char32_t glyph = kCodePage437[code];
    if (glyph < 0x80 && glyph >= 0x20) continue;  // ASCII is itself in every codeset here
    std::string bytes = encoded(glyph);
    const bool itself = !bytes.empty();
    if (!itself) bytes = std::string(1, kStandIns[code]);
    codeset.glyphs_.push_back({glyph, std::move(bytes), itself});
  }
  for (char32_t glyph = kFirstBlockElement; glyph <= kLastBlockElement; ++glyph) {
    std::string bytes = encoded(glyph);
    const bool itself = !bytes.empty();
    if (!itself) bytes = std::string(1, StandInOf(glyph));
    codeset.glyphs_.push_back({glyph, std::move(bytes), itself});
  }
  std::sort(codeset.glyphs_.begin(), codeset.glyphs_.end(),
            [](const Glyph& a, const Glyph& b) { return a.point < b.point; });
  codeset.glyphs_.erase(
      std::unique(codeset.glyphs_.begin(), codeset.glyphs_.end(),
                  [](const Glyph& a, const Glyph& b) { return a.point == b.point; }),
      codeset.glyphs_.end());

  // What the terminal sends: in a codeset of one byte a character, each byte's character.
  codeset.input_.utf8 = false;
  if (locale != static_cast<locale_t>(nullptr) && MB_CUR_MAX == 1) {
    for (size_t i = 0; i < codeset.input_.upper.size(); ++i) {
      const char byte = static_cast<char>(0x80 + i);
      wchar_t point = 0;
      mbstate_t state;
      std::memset(&state, 0, sizeof state);
      if (mbrtowc(&point, &byte, 1, &state) == 1) {
        codeset.input_.upper[i] = static_cast<char32_t>(point);
      }
    }
  }
  if (locale != static_cast<locale_t>(nullptr)) {
    uselocale(previous);
    freelocale(locale);
  }
  return codeset;
}

const TerminalCodeset::Glyph* TerminalCodeset::Find(char32_t glyph) const {
  const auto found =
      std::lower_bound(glyphs_.begin(), glyphs_.end(), glyph,
                       [](const Glyph& entry, char32_t wanted) { return entry.point < wanted; });
  return found != glyphs_.end() && found->point == glyph ? &*found : nullptr;
}

bool TerminalCodeset::Has(char32_t glyph) const {
  if (utf8_ || (glyph >= 0x20 && glyph < 0x7F)) return true;
  const Glyph* found = Find(glyph);
  return found != nullptr && found->itself;
}

void TerminalCodeset::Append(char32_t glyph, std::string& out) const {
  if (utf8_) return AppendUtf8(glyph, out);
  if (glyph >= 0x20 && glyph < 0x7F) {
    out += static_cast<char>(glyph);
    return;
  }
  if (const Glyph* found = Find(glyph)) {
    out += found->bytes;
  } else {
    out += glyph == U'\n' || glyph == U'\r' ? static_cast<char>(glyph) : StandInOf(glyph);
  }
}

std::string TerminalCodeset::FromUtf8(std::string_view text) const {
  if (utf8_) return std::string(text);
  std::string out;
  size_t at = 0;
  while (at < text.size()) {
    const uint8_t first = static_cast<uint8_t>(text[at++]);
    int more = first >= 0xF0 ? 3 : first >= 0xE0 ? 2 : first >= 0xC0 ? 1 : 0;
    char32_t point = more == 0 ? first : first & (0x3F >> more);
    while (more-- > 0 && at < text.size()) {
      point = (point << 6) | (static_cast<uint8_t>(text[at++]) & 0x3F);
    }
    Append(point, out);
  }
  return out;
}

}  // namespace kelto
