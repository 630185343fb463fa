// Typed names of any bytes shaped into full paths: a path never over its limit, never holding
// a refused character in a component, each component in 8.3 form, and no error but
// 64 "Bad file name" and 68 "Device unavailable".
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "services/files/dos_path.h"
#include "services/run_error.h"

namespace {

bool IsRefused(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code < 32 || std::string_view("\"+,:;<=>[]|").find(c) != std::string_view::npos;
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A component as the shaped path holds it: at most eight characters, then at most a dot and
// three more; no leading dot, no second dot.
void CheckComponent(std::string_view component) {
  const size_t dot = component.find('.');
  const std::string_view base = component.substr(0, dot);
  KELTO_FUZZ_CHECK(base.size() <= 8);
  if (dot == std::string_view::npos) return;
  KELTO_FUZZ_CHECK(dot > 0);
  const std::string_view extension = component.substr(dot + 1);
  KELTO_FUZZ_CHECK(extension.size() <= 3);
  KELTO_FUZZ_CHECK(extension.find('.') == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  // The current directory of C: is one of a few lengths, the longest near the 64-character
  // limit of a DOS current directory.
  static const std::string kDirectories[] = {"", "DATA", "PROJECTS\\KELTO\\FILES",
                                             "AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\"
                                             "EEEEEEEE\\FFFFFFFF\\GGGGGGGG"};
  const std::string& directory = kDirectories[input.ConsumeIntegralInRange<size_t>(0, 3)];
  const std::string name = input.ConsumeRemainingBytesAsString();
  if (name.empty() || name.size() > 255) return 0;  // the line input's answers only

  const kelto::CurrentDirectoryOf current = [&](char drive) -> std::optional<std::string> {
    if (drive != 'C') return std::nullopt;
    return directory;
  };
  try {
    const kelto::ShapedPath path = kelto::ShapePath(name, 'C', current);
    const std::string& full = path.full_path;
    KELTO_FUZZ_CHECK(full.size() <= kelto::kMaxFullPathLength);
    KELTO_FUZZ_CHECK(path.typed_case.size() == full.size());
    for (size_t i = 0; i < full.size(); ++i) {
      KELTO_FUZZ_CHECK(Upper(path.typed_case[i]) == full[i]);
    }
    // "D:" and then components, each after its separator.
    KELTO_FUZZ_CHECK(full.size() >= 2 && full[1] == ':');
    KELTO_FUZZ_CHECK(full[0] == Upper(name.size() >= 2 && name[1] == ':' ? name[0] : 'C'));
    size_t start = 2;
    while (start < full.size()) {
      KELTO_FUZZ_CHECK(full[start] == '\\' || full[start] == '/');
      size_t end = start + 1;
      while (end < full.size() && full[end] != '\\' && full[end] != '/') ++end;
      const std::string_view component = std::string_view(full).substr(start + 1, end - start - 1);
      for (const char c : component) KELTO_FUZZ_CHECK(!IsRefused(c));
      KELTO_FUZZ_CHECK(component != "." && component != "..");
      CheckComponent(component);
      start = end;
    }
    (void)kelto::LastComponentHasWildcard(full);
  } catch (const kelto::RunError& error) {
    KELTO_FUZZ_CHECK(error.id() == 64 || error.id() == 68);
  }
  return 0;
}
