#include "identity/product_code.h"

#include "identity/composition_step.h"
#include "identity/shared_folders.h"
#include "platform/syscalls.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace idmint {
namespace {

constexpr const char* section = "setupparams";
constexpr const char* key = "productid";
constexpr DWORD read_size = product_code_read_size;
constexpr std::string_view file_name = "pidstore9.ini";
// 36 cubed less one, so "ZZZ" is never drawn.
constexpr std::uint32_t code_range = 46655;

}  // namespace

namespace {

// The three digits of encode_product_code into `code`.
void put_product_code(std::uint32_t number, char* code) {
  static constexpr char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::uint32_t n = number % code_range;
  for (int i = 0; i < 3; ++i) {
    code[i] = digits[n % 36];
    n /= 36;
  }
}

}  // namespace

narrow_string encode_product_code(std::uint32_t number) {
  char code[3];
  put_product_code(number, code);
  return narrow_string(code, sizeof code);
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

namespace {

bool product_code_file(const platform::syscall_table& sys, bool create, folder_path& path) {
  // The folder text already ends in a separator; the doubled one is harmless.
  // The folder's room leaves space for the name, so the file never fails
  // where its folder fits.
  if (persist_folder(sys, create, path) && path.append_file_name(file_name)) return true;
  path.clear();
  return false;
}

}  // namespace

bool product_code_file(bool create, folder_path& path) {
  return product_code_file(platform::syscalls(), create, path);
}

narrow_string product_code_file(bool create) {
  folder_path path;
  if (!product_code_file(create, path)) return {};
  return narrow_string(path.c_str(), path.size());
}

namespace {

// Into `stored`: the length up to the first zero, which ends it. Only what
// the read copied is looked at, so the rest of the buffer need not be cleared.
std::size_t read_stored(const platform::syscall_table& sys, const char* file,
                        char (&stored)[read_size]) {
  const DWORD copied =
      sys.GetPrivateProfileStringA(section, key, product_code_placeholder, stored, read_size, file);
  const std::size_t length = copied < read_size ? copied : read_size - 1;
  const auto found = static_cast<std::size_t>(std::find(stored, stored + length, '\0') - stored);
  stored[found] = '\0';
  return found;
}

bool is_placeholder(const char* text, std::size_t length) {
  return length == 3 && std::memcmp(text, product_code_placeholder, 3) == 0;
}

}  // namespace

narrow_string stored_product_code(const narrow_string& file) {
  char stored[read_size];
  return narrow_string(stored, read_stored(platform::syscalls(), file.c_str(), stored));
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

IDMINT_COMPOSITION_STEP void read_product_code(product_code_found& found) {
  const auto result = [&found](const char* code, product_code_source source) {
    found.length = std::strlen(code);
    std::memcpy(found.code, code, found.length + 1);
    found.source = source;
  };
  // One look at the seam for the folder and the read.
  const platform::syscall_table& sys = platform::syscalls();
  if (!product_code_file(sys, true, found.file)) {
    return result(product_code_placeholder, product_code_source::default_no_folder);
  }
  found.length = read_stored(sys, found.file.c_str(), found.code);
  found.source = product_code_source::read;
  // Nothing copied: the key holds an empty value, which is left alone.
  if (found.length == 0)
    return result(product_code_placeholder, product_code_source::default_empty);
  if (!is_placeholder(found.code, found.length)) return;

  // Each pass seeds again: with fresh entropy a "KLM" pass is followed by
  // another draw; on the clock alone it repeats until the second changes.
  char code[4] = {};
  do {
    put_product_code(static_cast<std::uint32_t>(draw_code_number()), code);
  } while (is_placeholder(code, 3));

  if (sys.WritePrivateProfileStringA(section, key, code, found.file.c_str())) {
    return result(code, product_code_source::generated_and_stored);
  }
  result(product_code_placeholder, product_code_source::default_not_stored);
}

narrow_string read_product_code() {
  product_code_found found;
  read_product_code(found);
  return narrow_string(found.code, found.length);
}

}  // namespace idmint
