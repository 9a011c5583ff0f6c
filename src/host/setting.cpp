#include "host/setting.h"

#include "host/host_reads.h"

namespace idmint {

setting* g_setting = nullptr;
bool g_show_peer_id = false;
bool g_ignore_user_set_speed = false;

setting::setting(IHostSetting* host) : host_(host) {
  if (host_ != nullptr) host_->AddRef();
  try {
    g_show_peer_id = read_bool(narrow_string("debug"), narrow_string("show_peer_id"), false);
    g_ignore_user_set_speed =
        read_bool(narrow_string("debug"), narrow_string("ignore_user_set_speed"), false);
  } catch (...) {
    // No destructor runs for a reader that was never built.
    if (host_ != nullptr) host_->Release();
    throw;
  }
}

setting::~setting() {
  if (host_ != nullptr) host_->Release();
}

std::int32_t setting::read_int(const narrow_string& section, const narrow_string& key) const {
  return host_reads::read_int(host_, section, key);
}

narrow_string setting::read_string(const narrow_string& section, const narrow_string& key,
                                   const narrow_string& default_text) const {
  return host_reads::read_string(host_, section, key, default_text);
}

bool setting::read_bool(const narrow_string& section, const narrow_string& key,
                        bool default_value) const {
  if (host_ == nullptr) return default_value;
  LONG value = 0;
  if (FAILED(host_->GetBool(to_string_item(section), to_string_item(key), &value)))
    return default_value;
  // Only exactly 1 is true.
  return value == 1;
}

std::int32_t setting::get_product_release_id() const {
  return read_int(narrow_string("env"), narrow_string("product_release_id"));
}

std::int32_t setting::get_product_flag() const {
  return read_int(narrow_string("env"), narrow_string("product_flag"));
}

narrow_string setting::get_quill_version() const {
  return read_string(narrow_string("env"), narrow_string("quill_version"), narrow_string());
}

narrow_string setting::get_partner_id() const {
  return read_string(narrow_string("env"), narrow_string("partner_id"), narrow_string());
}

reader_build create_setting(IHostSetting* host) {
  return build_reader(g_setting, host);
}

void release_setting() {
  drop_reader(g_setting);
}

}  // namespace idmint
