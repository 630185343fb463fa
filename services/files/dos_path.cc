/*
 * Shapes a typed file name into a full DOS path. ShapePath settles the drive and the starting
 * directory, then feeds the components one by one to a PathBuilder, which refuses bad characters,
 * resolves dots and cuts names to 8.3. Each piece is kept in upper case and as typed, so Finish
 * can give both spellings. Bad names raise kBadFileName; a drive without a current directory
 * raises kDeviceUnavailable.
 */
#include "services/files/dos_path.h"

#include <vector>

#include "services/run_error.h"

namespace kelto {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

char ToUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool IsRefusedByShaping(char c) {
  // Where char is signed, bytes from 0x80 up would be negative and pass for control characters.
  const auto code = static_cast<unsigned char>(c);
  if (code < 32) return true;
  for (const char bad : {'"', '+', ',', ':', ';', '<', '=', '>', '[', ']', '|'}) {
    if (c == bad) return true;
  }
  return false;
}

namespace {

[[noreturn]] void BadFileName() {
  Raise(ErrorNumber::kBadFileName);
}

// One component of the path with the separator written before it.
struct Piece {
  char separator;
  std::string upper;
  std::string typed;
};

// A stack of pieces: the current directory goes in first, then the typed components in order, so
// that ".." can remove pieces of either.
class PathBuilder {
 public:
  explicit PathBuilder(char drive) : drive_(drive) {}

  void AppendDirectory(std::string_view directory) {
    size_t start = 0;
    while (start < directory.size()) {
      size_t end = directory.find('\\', start);
      if (end == std::string_view::npos) end = directory.size();
      if (end > start) {
        // Taken as it stands, neither checked, cut nor upper-cased, so the caller must supply a
        // directory already in shaped form.
        const std::string component(directory.substr(start, end - start));
        Push({'\\', component, component});
      }
      start = end + 1;
    }
  }

  // A typed component, `separator` the one typed (or inserted) before it.
  void AppendTyped(char separator, std::string_view component, bool last) {
    for (const char c : component) {
      if (IsRefusedByShaping(c)) BadFileName();
    }
    // In "\A/.\B" the dot leaves its "/" pending, and B takes that instead of its own backslash:
    // "\A/B".
    if (pending_separator_) {
      separator = *pending_separator_;
      pending_separator_.reset();
    }
    if (component == "." || component == "..") {
      // The dots go, and with ".." the component before them; what follows keeps the
      // separator that stood before what was removed.
      if (component == "..") {
        if (pieces_.empty()) BadFileName();  // above the root
        separator = pieces_.back().separator;
        pieces_.pop_back();
      }
      if (last) {
        // An empty piece keeps the closing separator: "\A\.." ends as the drive and "\".
        Push({separator, "", ""});
      } else {
        pending_separator_ = separator;
      }
      return;
    }
    // "." and ".." are dealt with above, so this refuses names such as ".profile" and "...". An
    // empty component passes and leaves a doubled or closing separator.
    if (!component.empty() && component.front() == '.') BadFileName();
    Push(EightDotThree(separator, component));
  }

  ShapedPath Finish() const {
    ShapedPath path{{drive_, ':'}, {drive_, ':'}};
    for (const Piece& piece : pieces_) {
      path.full_path += piece.separator;
      path.full_path += piece.upper;
      path.typed_case += piece.separator;
      path.typed_case += piece.typed;
    }
    return path;
  }

 private:
  // The base name keeps 8 characters and a ninth begins the extension, as if a dot stood
  // before it; the extension keeps 3 and drops the rest; a second dot is refused.
  static Piece EightDotThree(char separator, std::string_view component) {
    Piece piece{separator, "", ""};
    auto append = [&piece](char c) {
      piece.upper += ToUpper(c);
      piece.typed += c;
    };
    size_t base_length = 0;
    size_t extension_length = 0;
    bool in_extension = false;
    for (const char c : component) {
      if (c == '.') {
        // The implied dot counts too: LONGFILENAME becomes LONGFILE.NAM, but LONGFILENAME.TXT is
        // refused.
        if (in_extension) BadFileName();
        in_extension = true;
        append('.');
      } else if (!in_extension && base_length < 8) {
        append(c);
        ++base_length;
      } else if (!in_extension) {
        in_extension = true;
        append('.');
        append(c);
        extension_length = 1;
      } else if (extension_length < 3) {
        append(c);
        ++extension_length;
      }
    }
    return piece;
  }

  void Push(Piece piece) {
    pieces_.push_back(std::move(piece));
    // 2 for the drive and colon, then a separator and name for each piece: C:\DATA\A.BIN is 2 + 5
    // + 6 = 13. Checked at every push, so a path that is too long midway fails even if a later
    // ".." would shorten it.
    size_t length = 2;
    for (const Piece& each : pieces_) length += 1 + each.upper.size();
    if (length > kMaxFullPathLength) BadFileName();
  }

  char drive_;
  std::vector<Piece> pieces_;
  std::optional<char> pending_separator_;
};

}  // namespace

ShapedPath ShapePath(std::string_view name, char current_drive,
                     const CurrentDirectoryOf& current_directory) {
  char drive = current_drive;
  std::string_view rest = name;
  if (name.size() >= 2 && name[1] == ':') {
    drive = ToUpper(name[0]);
    rest = name.substr(2);
  }
  PathBuilder builder(drive);

  char separator = '\\';  // the closing backslash of the current directory
  // "D:NAME" and an empty name both start from the drive's current directory; a rooted name never
  // asks for it.
  if (rest.empty() || !IsSeparator(rest.front())) {
    const std::optional<std::string> directory = current_directory(drive);
    if (!directory) Raise(ErrorNumber::kDeviceUnavailable);
    builder.AppendDirectory(*directory);
  } else {
    separator = rest.front();
    rest.remove_prefix(1);
  }

  for (;;) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    // After a closing separator `rest` is empty, and one more round appends the empty last
    // component.
    const bool last = end == rest.size();
    builder.AppendTyped(separator, rest.substr(0, end), last);
    if (last) break;
    separator = rest[end];
    rest.remove_prefix(end + 1);
  }
  return builder.Finish();
}

bool LastComponentHasWildcard(std::string_view full_path) {
  const size_t separator = full_path.find_last_of("\\/");
  const std::string_view last =
      separator == std::string_view::npos ? full_path : full_path.substr(separator + 1);
  return last.find_first_of("*?") != std::string_view::npos;
}

}  // namespace kelto
