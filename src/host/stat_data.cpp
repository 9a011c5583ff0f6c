#include "host/stat_data.h"

#include "host/host_reads.h"

namespace idmint {

stat_data* g_stat_data = nullptr;

stat_data::stat_data(IHostStatData* host) : host_(host) {
  if (host_ != nullptr) host_->AddRef();
}

stat_data::~stat_data() {
  if (host_ != nullptr) host_->Release();
}

std::int32_t stat_data::read_int(const narrow_string& section, const narrow_string& key) const {
  return host_reads::read_int(host_, section, key);
}

narrow_string stat_data::read_string(const narrow_string& section, const narrow_string& key,
                                     const narrow_string& default_text) const {
  return host_reads::read_string(host_, section, key, default_text);
}

reader_build create_stat_data(IHostStatData* host) {
  return build_reader(g_stat_data, host);
}

void release_stat_data() {
  drop_reader(g_stat_data);
}

}  // namespace idmint
