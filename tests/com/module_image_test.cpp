// The built idmint.dll as a file: header, exports, imports and resources; and
// the manifest of the idmint.exe tool beside it.
#include "com/loaded_module.h"
#include "com/pe_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace idmint::test {
namespace {

pe_image read_image(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return pe_image(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

pe_image read_module_image() {
  return read_image(idmint_module_path());
}

const pe_resource* find_resource(const pe_image& image, const std::string& type,
                                 const std::string& name) {
  for (const pe_resource& r : image.resources()) {
    if (r.type == type && r.name == name) return &r;
  }
  return nullptr;
}

class module_image_test : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(image.ok()) << idmint_module_path(); }
  pe_image image = read_module_image();
};

TEST_F(module_image_test, is_a_32_bit_dll) {
  EXPECT_EQ(image.machine(), 0x14C) << "i386";
  EXPECT_EQ(image.optional_magic(), 0x10B) << "PE32";
  EXPECT_NE(image.characteristics() & 0x2000, 0) << "IMAGE_FILE_DLL";
}

TEST_F(module_image_test, exports_the_four_entry_points_by_ordinal) {
  const std::map<std::uint32_t, std::string> expected = {
      {1, "DllCanUnloadNow"},
      {2, "DllGetClassObject"},
      {3, "DllRegisterServer"},
      {4, "DllUnregisterServer"},
  };
  EXPECT_EQ(image.exports(), expected);
}

// The runtime is linked in: the allocator library and system DLLs only.
TEST_F(module_image_test, imports_only_the_allocator_library_and_system_dlls) {
  const std::set<std::string> system = {
      "kernel32.dll", "advapi32.dll", "ole32.dll",  "oleaut32.dll", "shell32.dll",
      "iphlpapi.dll", "ws2_32.dll",   "user32.dll", "msvcrt.dll",   "shlwapi.dll",
      "version.dll",  "ntdll.dll",    "gdi32.dll",  "rpcrt4.dll",   "bcrypt.dll"};
  ASSERT_EQ(image.imports().count("hollin_ui.dll"), 1u);
  std::vector<std::string> allocator = image.imports().at("hollin_ui.dll");
  std::sort(allocator.begin(), allocator.end());
  EXPECT_EQ(allocator, (std::vector<std::string>{"oom_chunk_alloc", "oom_chunk_free"}));
  for (const auto& entry : image.imports()) {
    const std::string& dll = entry.first;
    if (dll == "hollin_ui.dll") continue;
    const bool known = system.count(dll) != 0 || dll.rfind("api-ms-win-", 0) == 0;
    EXPECT_TRUE(known) << "imports " << dll;
  }
  // A new product code's seed takes the system's random bytes.
  ASSERT_EQ(image.imports().count("bcrypt.dll"), 1u);
  EXPECT_EQ(image.imports().at("bcrypt.dll"), std::vector<std::string>{"BCryptGenRandom"});
}

TEST_F(module_image_test, string_table_names_the_module) {
  // Id 100 is entry 4 of block 7 (ids 96 to 111).
  const pe_resource* block = find_resource(image, "#6", "#7");
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->language, 0x0804);
  std::string text;
  ASSERT_TRUE(string_table_entry(block->data, 4, &text));
  EXPECT_EQ(text, "idmint");
}

TEST_F(module_image_test, version_block) {
  const pe_resource* version = find_resource(image, "#16", "#1");
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->language, 0x0804);
  pe_version_block block;
  ASSERT_TRUE(parse_version_block(version->data, &block));
  EXPECT_EQ(block.signature, 0xFEEF04BDu);
  EXPECT_EQ(block.file_version_ms, 0x00090000u);
  EXPECT_EQ(block.file_version_ls, (1128u << 16) | 1111u);
  EXPECT_EQ(block.product_version_ms, 0x00090000u);
  EXPECT_EQ(block.product_version_ls, (1128u << 16) | 1111u);
  EXPECT_EQ(block.file_flags, 0u);
  EXPECT_EQ(block.file_os, 0x4u) << "VOS__WINDOWS32";
  EXPECT_EQ(block.file_type, 0x2u) << "VFT_DLL";
  const struct {
    const char* key;
    const char* value;
  } rows[] = {
      {"FileDescription", "idmint Module"},
      {"FileVersion", "9.00.1128.1111"},
      {"InternalName", "idmint"},
      {"OriginalFilename", "idmint.dll"},
      {"ProductName", "idmint"},
      {"ProductVersion", "9.00.1128.1111"},
  };
  for (const auto& row : rows) {
    const auto it = block.strings.find(std::string("040904B0/") + row.key);
    ASSERT_NE(it, block.strings.end()) << row.key;
    EXPECT_EQ(it->second, row.value) << row.key;
  }
  ASSERT_EQ(block.translations.size(), 1u);
  EXPECT_EQ(block.translations[0].first, 0x0409);
  EXPECT_EQ(block.translations[0].second, 1200);
}

TEST_F(module_image_test, manifest_runs_as_invoker) {
  const pe_resource* manifest = find_resource(image, "#24", "#2");
  ASSERT_NE(manifest, nullptr);
  const std::string text(manifest->data.begin(), manifest->data.end());
  EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos) << text;
  EXPECT_NE(text.find("uiAccess=\"false\""), std::string::npos) << text;
}

// Without these Windows 8.1 and later tell the tool it runs on Windows 8.
TEST(tool_image_test, manifest_declares_windows_7_to_11) {
  const pe_image image = read_image(file_beside_program(IDMINT_TOOL_FILE_NAME));
  ASSERT_TRUE(image.ok());
  const pe_resource* manifest = find_resource(image, "#24", "#1");
  ASSERT_NE(manifest, nullptr) << "the manifest Windows reads when it starts a process";
  const std::string text(manifest->data.begin(), manifest->data.end());
  EXPECT_NE(text.find("level=\"asInvoker\""), std::string::npos) << text;
  for (const char* id : {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",     // Windows 7
                         "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",     // Windows 8
                         "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",     // Windows 8.1
                         "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {  // Windows 10 and 11
    EXPECT_NE(text.find(std::string("<supportedOS Id=\"") + id + "\"/>"), std::string::npos) << id;
  }
}

TEST_F(module_image_test, carries_no_registration_script_or_type_library) {
  for (const pe_resource& r : image.resources()) {
    EXPECT_NE(r.type, "REGISTRY") << r.name;
    EXPECT_NE(r.type, "TYPELIB") << r.name;
  }
}

}  // namespace
}  // namespace idmint::test
