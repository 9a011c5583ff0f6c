// A small reader of PE32 module files: what a test needs to check a built
// DLL's header, exports, imports and resources. Every read is bounds-checked;
// a malformed file yields ok() == false, never a read past the data.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace idmint::test {

struct pe_resource {
  std::string type;  // "#<id>" for numbered types, else the name
  std::string name;  // "#<id>" or the name
  std::uint16_t language = 0;
  std::vector<std::uint8_t> data;
};

struct pe_version_block {
  std::uint32_t signature = 0;
  std::uint32_t file_version_ms = 0, file_version_ls = 0;
  std::uint32_t product_version_ms = 0, product_version_ls = 0;
  std::uint32_t file_flags = 0, file_os = 0, file_type = 0;
  // "block/key" -> value, e.g. "040904B0/FileDescription".
  std::map<std::string, std::string> strings;
  // Translation var pairs (language, code page).
  std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;
};

class pe_image {
 public:
  explicit pe_image(std::vector<std::uint8_t> file);

  bool ok() const { return ok_; }
  std::uint16_t machine() const { return machine_; }
  std::uint16_t characteristics() const { return characteristics_; }
  std::uint16_t optional_magic() const { return optional_magic_; }

  // Ordinal -> exported name.
  const std::map<std::uint32_t, std::string>& exports() const { return exports_; }
  // Lower-case DLL name -> imported function names (or "#<ordinal>").
  const std::map<std::string, std::vector<std::string>>& imports() const { return imports_; }
  const std::vector<pe_resource>& resources() const { return resources_; }

 private:
  bool parse();
  bool rva_to_offset(std::uint32_t rva, std::size_t* offset) const;
  bool read16(std::size_t offset, std::uint16_t* value) const;
  bool read32(std::size_t offset, std::uint32_t* value) const;
  bool read_text_at_rva(std::uint32_t rva, std::string* text) const;
  bool parse_exports(std::uint32_t rva);
  bool parse_imports(std::uint32_t rva);
  bool parse_resource_level(std::size_t root, std::size_t directory, int level,
                            pe_resource current);
  std::string resource_label(std::size_t root, std::uint32_t name_field) const;

  struct section {
    std::uint32_t rva, size, raw_offset, raw_size;
  };
  std::vector<std::uint8_t> file_;
  std::vector<section> sections_;
  bool ok_ = false;
  std::uint16_t machine_ = 0, characteristics_ = 0, optional_magic_ = 0;
  std::map<std::uint32_t, std::string> exports_;
  std::map<std::string, std::vector<std::string>> imports_;
  std::vector<pe_resource> resources_;
};

// The text of string id in an RT_STRING block's data (UTF-16, ASCII only).
bool string_table_entry(const std::vector<std::uint8_t>& block, unsigned index, std::string* text);

// The fixed part and the string and var tables of an RT_VERSION resource.
bool parse_version_block(const std::vector<std::uint8_t>& data, pe_version_block* block);

}  // namespace idmint::test
