#include "identity/product_code.h"

#include "identity/shared_folders.h"
#include "platform/syscalls.h"

#include <algorithm>
#include <cstring>

namespace idmint {
namespace {

constexpr const char* section = "setupparams";
constexpr const char* key = "productid";
constexpr DWORD read_size = 2048;
// 36 cubed less one, so "ZZZ" is never drawn.
constexpr std::uint32_t code_range = 46655;

}  // namespace

narrow_string encode_product_code(std::uint32_t number) {
  static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::uint32_t n = number % code_range;
  narrow_string code;
  for (int i = 0; i < 3; ++i) {
    code += digits[n % 36];
    n /= 36;
  }
  return code;
}

std::uint32_t code_seed() {
  auto& sys = platform::syscalls();
  const auto clock = static_cast<std::uint32_t>(static_cast<std::uint64_t>(sys.time64(nullptr)));
  std::uint32_t entropy = 0;
  // Without entropy the clock alone seeds, as it always did.
  if (!sys.read_entropy(&entropy, sizeof entropy)) entropy = 0;
  return clock ^ entropy;
}

std::int32_t draw_code_number() {
  auto& sys = platform::syscalls();
  sys.srand(code_seed());
  const int first = sys.rand();
  const int second = sys.rand();
  return first + second;
}

narrow_string product_code_file(bool create) {
  narrow_string path = persist_folder(create);
  if (path.empty()) return path;
  // The folder text already ends in a separator; the doubled one is harmless.
  path += platform::path_separator;
  path += "pidstore9.ini";
  return path;
}

narrow_string stored_product_code(const narrow_string& file) {
  char stored[read_size] = {};
  const DWORD copied = platform::syscalls().GetPrivateProfileStringA(
      section, key, product_code_placeholder, stored, read_size, file.c_str());
  const std::size_t length = copied < read_size ? copied : read_size - 1;
  return narrow_string(stored, std::find(stored, stored + length, '\0'));
}

namespace {

// Two reads with different defaults agree only when the key is there.
bool stored_entry(const narrow_string& file, narrow_string& value) {
  char first[read_size] = {}, second[read_size] = {};
  auto& sys = platform::syscalls();
  sys.GetPrivateProfileStringA(section, key, "a", first, read_size, file.c_str());
  sys.GetPrivateProfileStringA(section, key, "b", second, read_size, file.c_str());
  if (std::strcmp(first, second) != 0) return false;
  value = first;
  return true;
}

// Each deletion takes the first entry; a later one of the same key then
// reads. Bounded, so a file that keeps its entry cannot hold the caller.
constexpr int most_entries = 64;

}  // namespace

int remove_product_code(const narrow_string& file, narrow_string& removed) {
  removed.clear();
  narrow_string value;
  int count = 0;
  for (; count < most_entries && stored_entry(file, value); ++count) {
    if (count == 0) removed = value;
    if (!platform::syscalls().WritePrivateProfileStringA(section, key, nullptr, file.c_str())) {
      return -1;
    }
  }
  return stored_entry(file, value) ? -1 : count;
}

narrow_string read_product_code() {
  narrow_string result(product_code_placeholder);
  const narrow_string path = product_code_file(true);
  if (path.empty()) return result;
  const narrow_string text = stored_product_code(path);
  // Nothing copied: the key holds an empty value, which is left alone.
  if (text.empty()) return result;
  if (text != product_code_placeholder) return text;

  // Each pass seeds again: with fresh entropy a "KLM" pass is followed by
  // another draw; on the clock alone it repeats until the second changes.
  narrow_string code;
  do {
    code = encode_product_code(static_cast<std::uint32_t>(draw_code_number()));
  } while (code == product_code_placeholder);

  if (platform::syscalls().WritePrivateProfileStringA(section, key, code.c_str(), path.c_str())) {
    return code;
  }
  return result;
}

}  // namespace idmint
