/*
 * Finds the first rule that a typed path breaks and puts it in words with places counted from 1,
 * and works out the alias that reaches the host file meant. BadNameRule cuts the path at its
 * separators and checks one component at a time, keeping the lengths of the components on the path
 * so far, by which it judges '..' and the length limit. NameToType splits the path with
 * LastComponent and FolderPart and puts the alias in place of the last component. No state
 * outlives a call.
 */
#include "app/bad_name_reason.h"

#include <cstdio>
#include <vector>

#include "services/files/dos_names.h"
#include "services/files/dos_path.h"

namespace kelto {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Built by appending: GCC 12 at -O3 sees an overlap in the sum of a literal and a string.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted += text;
  quoted += '\'';
  return quoted;
}

std::string CharacterAt(char c, size_t place) {
  // Where char is signed, a byte of 80h or more would be negative without the cast and would pass
  // for a control character.
  const auto code = static_cast<unsigned char>(c);
  std::string what;
  if (code < 32) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02Xh", code);
    what = std::string("the control character ") + hex;
  } else {
    what = "the character " + Quoted(std::string(1, c));
  }
  return what + " at place " + std::to_string(place);
}

}  // namespace

// The result is a view of the tail of `typed`, possibly empty, and FolderPart relies on that when
// it subtracts the sizes. The drive prefix goes first, so "C:x" gives "x" and leaves "C:" as the
// folder part.
std::string_view LastComponent(std::string_view typed) {
  if (typed.size() >= 2 && typed[1] == ':') typed.remove_prefix(2);
  const size_t separator = typed.find_last_of("\\/");
  return separator == std::string_view::npos ? typed : typed.substr(separator + 1);
}

std::string_view FolderPart(std::string_view typed) {
  const std::string_view last = LastComponent(typed);
  return typed.substr(0, typed.size() - last.size());
}

std::string BadNameRule(std::string_view typed, std::string_view current_directory) {
  size_t offset = 0;  // where `rest` begins in `typed`
  std::string_view rest = typed;
  if (typed.size() >= 2 && typed[1] == ':') {
    rest.remove_prefix(2);
    offset = 2;
  }
  // The full path's length as the shaping counts it: "C:", then a separator and each component.
  std::vector<size_t> lengths;
  // A name without a leading separator starts from the current directory, even after "C:"; one
  // with it starts from the root, with no lengths.
  if (rest.empty() || !IsSeparator(rest.front())) {
    size_t start = 0;
    while (start < current_directory.size()) {
      size_t end = current_directory.find('\\', start);
      if (end == std::string_view::npos) end = current_directory.size();
      if (end > start) lengths.push_back(end - start);
      start = end + 1;
    }
  } else {
    rest.remove_prefix(1);
    ++offset;
  }
  // Lengths 3 and 3 give 2 + 4 + 4 = 10, as "C:\DIR\x.y" has.
  const auto full_length = [&lengths] {
    size_t length = 2;
    for (const size_t each : lengths) length += 1 + each;
    return length;
  };
  for (;;) {
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view component = rest.substr(0, end);
    for (size_t i = 0; i < component.size(); ++i) {
      if (IsRefusedByShaping(component[i])) {
        return CharacterAt(component[i], offset + i + 1) + " is one that DOS refuses in a name";
      }
    }
    // Both '..' and '.' must be taken out before the test for a leading dot, which would refuse
    // them.
    if (component == "..") {
      if (lengths.empty()) {
        return "the '..' at place " + std::to_string(offset + 1) + " goes above the root of C:";
      }
      lengths.pop_back();
    } else if (component != ".") {
      if (!component.empty() && component.front() == '.') {
        return "the part " + Quoted(component) + " begins with a dot, which DOS does not allow";
      }
      const size_t dot = component.find('.');
      if (dot != std::string_view::npos && component.find('.', dot + 1) != std::string_view::npos) {
        return "the part " + Quoted(component) + " has more than one dot";
      }
      if (dot != std::string_view::npos && dot > 8) {
        return "the part before the dot, " + Quoted(component.substr(0, dot)) + ", is " +
               std::to_string(dot) + " characters long, and DOS allows 8";
      }
      // A base of more than 8 runs into the extension, which keeps 3.
      const size_t base =
          dot != std::string_view::npos ? dot : std::min<size_t>(component.size(), 8);
      const size_t extension = dot != std::string_view::npos
                                   ? std::min<size_t>(component.size() - dot - 1, 3)
                                   : std::min<size_t>(component.size() - base, 3);
      // "longername" counts 8 + 1 + 2 = 11, for the dot that shaping puts in. An empty component
      // counts 0, but full_length still adds its separator.
      lengths.push_back(base + (dot != std::string_view::npos || component.size() > 8 ? 1 : 0) +
                        extension);
      // Tested after each component, so a later '..' cannot rescue a path that was too long on the
      // way.
      if (full_length() > kMaxFullPathLength) {
        return "its full DOS path is longer than the " + std::to_string(kMaxFullPathLength) +
               " characters DOS allows";
      }
    }
    if (end == rest.size()) {
      for (size_t i = 0; i < component.size(); ++i) {
        if (component[i] == '*' || component[i] == '?') {
          return "the wildcard " + Quoted(std::string(1, component[i])) + " at place " +
                 std::to_string(offset + i + 1) +
                 " stands for many names, and a file is opened by one";
        }
      }
      return "";
    }
    // The 1 is for the separator: in "docs\x+y" the offset becomes 5, and the '+' at index 1 is at
    // place 5 + 1 + 1 = 7.
    offset += end + 1;
    rest.remove_prefix(end + 1);
  }
}

std::optional<std::string> NameToType(std::string_view typed, std::span<const std::string> names) {
  const std::string_view last = LastComponent(typed);
  if (last.empty()) return std::nullopt;
  const std::string* found = nullptr;
  for (const std::string& name : names) {
    if (name == last) {
      found = &name;
      break;
    }
    // The first match but for case is only kept in reserve, since an exact match further on
    // replaces it.
    if (found == nullptr && SameWithoutCase(name, last)) found = &name;
  }
  if (found == nullptr) return std::nullopt;
  return std::string(FolderPart(typed)) + ShortNameOf(names, *found);
}

}  // namespace kelto
