#include "com/pe_image.h"

#include <algorithm>
#include <cctype>

namespace idmint::test {
namespace {

std::uint16_t get16(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}
std::uint32_t get32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return static_cast<std::uint32_t>(get16(d, at)) |
         (static_cast<std::uint32_t>(get16(d, at + 2)) << 16);
}

// UTF-16 text holding ASCII, up to a zero unit or the end.
std::string ascii_from_utf16(const std::vector<std::uint8_t>& d, std::size_t at,
                             std::size_t max_units, std::size_t* units_read) {
  std::string text;
  std::size_t i = 0;
  for (; i < max_units && at + 2 * i + 1 < d.size(); ++i) {
    const std::uint16_t unit = get16(d, at + 2 * i);
    if (unit == 0) break;
    text.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  }
  if (units_read != nullptr) *units_read = i;
  return text;
}

std::size_t align4(std::size_t at) {
  return (at + 3) & ~static_cast<std::size_t>(3);
}

}  // namespace

pe_image::pe_image(std::vector<std::uint8_t> file) : file_(std::move(file)) {
  ok_ = parse();
}

bool pe_image::read16(std::size_t offset, std::uint16_t* value) const {
  if (offset > file_.size() || file_.size() - offset < 2) return false;
  *value = get16(file_, offset);
  return true;
}

bool pe_image::read32(std::size_t offset, std::uint32_t* value) const {
  if (offset > file_.size() || file_.size() - offset < 4) return false;
  *value = get32(file_, offset);
  return true;
}

bool pe_image::rva_to_offset(std::uint32_t rva, std::size_t* offset) const {
  for (const section& s : sections_) {
    const std::uint32_t extent = std::max(s.size, s.raw_size);
    if (rva >= s.rva && rva - s.rva < extent && rva - s.rva < s.raw_size) {
      *offset = static_cast<std::size_t>(s.raw_offset) + (rva - s.rva);
      return *offset < file_.size();
    }
  }
  return false;
}

bool pe_image::read_text_at_rva(std::uint32_t rva, std::string* text) const {
  std::size_t at = 0;
  if (!rva_to_offset(rva, &at)) return false;
  text->clear();
  while (at < file_.size() && file_[at] != 0) text->push_back(static_cast<char>(file_[at++]));
  return at < file_.size();
}

bool pe_image::parse() {
  std::uint16_t mz = 0;
  std::uint32_t pe_at = 0, signature = 0;
  if (!read16(0, &mz) || mz != 0x5A4D || !read32(0x3C, &pe_at)) return false;
  if (!read32(pe_at, &signature) || signature != 0x00004550) return false;
  const std::size_t coff = pe_at + 4;
  std::uint16_t section_count = 0, optional_size = 0;
  if (!read16(coff, &machine_) || !read16(coff + 2, &section_count) ||
      !read16(coff + 16, &optional_size) || !read16(coff + 18, &characteristics_)) {
    return false;
  }
  const std::size_t optional = coff + 20;
  if (!read16(optional, &optional_magic_) || optional_magic_ != 0x10B) return false;
  std::uint32_t directory_count = 0;
  if (!read32(optional + 92, &directory_count)) return false;
  const std::size_t section_table = optional + optional_size;
  for (std::uint16_t i = 0; i < section_count; ++i) {
    const std::size_t at = section_table + 40u * i;
    section s{};
    if (!read32(at + 8, &s.size) || !read32(at + 12, &s.rva) || !read32(at + 16, &s.raw_size) ||
        !read32(at + 20, &s.raw_offset)) {
      return false;
    }
    sections_.push_back(s);
  }
  auto directory_rva = [&](std::uint32_t index, std::uint32_t* rva) {
    return index < directory_count && read32(optional + 96 + 8 * index, rva);
  };
  std::uint32_t rva = 0;
  if (directory_rva(0, &rva) && rva != 0 && !parse_exports(rva)) return false;
  if (directory_rva(1, &rva) && rva != 0 && !parse_imports(rva)) return false;
  std::size_t resource_root = 0;
  if (directory_rva(2, &rva) && rva != 0) {
    if (!rva_to_offset(rva, &resource_root)) return false;
    if (!parse_resource_level(resource_root, resource_root, 0, {})) return false;
  }
  return true;
}

bool pe_image::parse_exports(std::uint32_t rva) {
  std::size_t at = 0;
  std::uint32_t base = 0, name_count = 0, names_rva = 0, ordinals_rva = 0;
  if (!rva_to_offset(rva, &at) || !read32(at + 16, &base) || !read32(at + 24, &name_count) ||
      !read32(at + 32, &names_rva) || !read32(at + 36, &ordinals_rva)) {
    return false;
  }
  std::size_t names = 0, ordinals = 0;
  if (name_count == 0) return true;
  if (!rva_to_offset(names_rva, &names) || !rva_to_offset(ordinals_rva, &ordinals)) return false;
  for (std::uint32_t i = 0; i < name_count; ++i) {
    std::uint32_t name_rva = 0;
    std::uint16_t index = 0;
    std::string name;
    if (!read32(names + 4u * i, &name_rva) || !read16(ordinals + 2u * i, &index) ||
        !read_text_at_rva(name_rva, &name)) {
      return false;
    }
    exports_[base + index] = name;
  }
  return true;
}

bool pe_image::parse_imports(std::uint32_t rva) {
  std::size_t at = 0;
  if (!rva_to_offset(rva, &at)) return false;
  for (;; at += 20) {
    std::uint32_t lookup_rva = 0, name_rva = 0, thunk_rva = 0;
    if (!read32(at, &lookup_rva) || !read32(at + 12, &name_rva) || !read32(at + 16, &thunk_rva)) {
      return false;
    }
    if (name_rva == 0) return true;
    std::string dll;
    if (!read_text_at_rva(name_rva, &dll)) return false;
    std::transform(dll.begin(), dll.end(), dll.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::vector<std::string>& functions = imports_[dll];
    std::size_t thunks = 0;
    if (!rva_to_offset(lookup_rva != 0 ? lookup_rva : thunk_rva, &thunks)) return false;
    for (;; thunks += 4) {
      std::uint32_t entry = 0;
      if (!read32(thunks, &entry)) return false;
      if (entry == 0) break;
      if (entry & 0x80000000u) {
        functions.push_back("#" + std::to_string(entry & 0xFFFFu));
        continue;
      }
      std::string name;
      if (!read_text_at_rva(entry + 2, &name)) return false;
      functions.push_back(name);
    }
  }
}

std::string pe_image::resource_label(std::size_t root, std::uint32_t name_field) const {
  if ((name_field & 0x80000000u) == 0) return "#" + std::to_string(name_field);
  const std::size_t at = root + (name_field & 0x7FFFFFFFu);
  std::uint16_t length = 0;
  if (!read16(at, &length)) return "?";
  return ascii_from_utf16(file_, at + 2, length, nullptr);
}

bool pe_image::parse_resource_level(std::size_t root, std::size_t directory, int level,
                                    pe_resource current) {
  if (level > 2) return false;
  std::uint16_t named = 0, numbered = 0;
  if (!read16(directory + 12, &named) || !read16(directory + 14, &numbered)) return false;
  for (unsigned i = 0; i < static_cast<unsigned>(named) + numbered; ++i) {
    const std::size_t entry = directory + 16 + 8u * i;
    std::uint32_t name_field = 0, target = 0;
    if (!read32(entry, &name_field) || !read32(entry + 4, &target)) return false;
    pe_resource next = current;
    if (level == 0) next.type = resource_label(root, name_field);
    if (level == 1) next.name = resource_label(root, name_field);
    if (level == 2) next.language = static_cast<std::uint16_t>(name_field & 0xFFFFu);
    if (target & 0x80000000u) {
      if (level == 2) return false;
      if (!parse_resource_level(root, root + (target & 0x7FFFFFFFu), level + 1, next)) {
        return false;
      }
      continue;
    }
    if (level != 2) return false;
    std::uint32_t data_rva = 0, size = 0;
    std::size_t data = 0;
    if (!read32(root + target, &data_rva) || !read32(root + target + 4, &size) ||
        !rva_to_offset(data_rva, &data) || file_.size() - data < size) {
      return false;
    }
    next.data.assign(file_.begin() + static_cast<std::ptrdiff_t>(data),
                     file_.begin() + static_cast<std::ptrdiff_t>(data + size));
    resources_.push_back(std::move(next));
  }
  return true;
}

bool string_table_entry(const std::vector<std::uint8_t>& block, unsigned index, std::string* text) {
  std::size_t at = 0;
  for (unsigned i = 0; i < 16; ++i) {
    if (at + 2 > block.size()) return false;
    const std::uint16_t length = get16(block, at);
    if (at + 2 + 2u * length > block.size()) return false;
    if (i == index) {
      *text = ascii_from_utf16(block, at + 2, length, nullptr);
      return text->size() == length;
    }
    at += 2 + 2u * length;
  }
  return false;
}

namespace {

// One node of a version block: {length, value length, type, key, value,
// children}, each part aligned to 4 bytes from the block's start.
struct version_node {
  std::size_t start, end, value_at, children_at;
  std::uint16_t value_length, type;
  std::string key;
};

bool read_version_node(const std::vector<std::uint8_t>& d, std::size_t at, std::size_t limit,
                       version_node* node) {
  if (at + 6 > limit) return false;
  const std::uint16_t length = get16(d, at);
  if (length < 6 || at + length > limit) return false;
  node->start = at;
  node->end = at + length;
  node->value_length = get16(d, at + 2);
  node->type = get16(d, at + 4);
  std::size_t units = 0;
  node->key = ascii_from_utf16(d, at + 6, (node->end - at - 6) / 2, &units);
  node->value_at = align4(at + 6 + 2 * (units + 1));
  const std::size_t value_bytes = node->type == 1 ? 2u * node->value_length : node->value_length;
  node->children_at = align4(node->value_at + value_bytes);
  return node->value_at <= node->end;
}

}  // namespace

bool parse_version_block(const std::vector<std::uint8_t>& d, pe_version_block* block) {
  version_node root{};
  if (!read_version_node(d, 0, d.size(), &root) || root.key != "VS_VERSION_INFO") return false;
  if (root.value_length < 52 || root.value_at + 52 > root.end) return false;
  const std::size_t f = root.value_at;
  block->signature = get32(d, f);
  block->file_version_ms = get32(d, f + 8);
  block->file_version_ls = get32(d, f + 12);
  block->product_version_ms = get32(d, f + 16);
  block->product_version_ls = get32(d, f + 20);
  block->file_flags = get32(d, f + 28);
  block->file_os = get32(d, f + 32);
  block->file_type = get32(d, f + 36);
  for (std::size_t at = root.children_at; at < root.end;) {
    version_node child{};
    if (!read_version_node(d, at, root.end, &child)) return false;
    if (child.key == "StringFileInfo") {
      for (std::size_t t = child.children_at; t < child.end;) {
        version_node table{};
        if (!read_version_node(d, t, child.end, &table)) return false;
        for (std::size_t s = table.children_at; s < table.end;) {
          version_node entry{};
          if (!read_version_node(d, s, table.end, &entry)) return false;
          block->strings[table.key + "/" + entry.key] =
              ascii_from_utf16(d, entry.value_at, entry.value_length, nullptr);
          s = align4(entry.end);
        }
        t = align4(table.end);
      }
    } else if (child.key == "VarFileInfo") {
      for (std::size_t v = child.children_at; v < child.end;) {
        version_node var{};
        if (!read_version_node(d, v, child.end, &var)) return false;
        for (std::size_t p = var.value_at; p + 4 <= var.value_at + var.value_length; p += 4) {
          block->translations.emplace_back(get16(d, p), get16(d, p + 2));
        }
        v = align4(var.end);
      }
    }
    at = align4(child.end);
  }
  return true;
}

}  // namespace idmint::test
