// The leak check of the module's string receivers, raised inside the built
// module file: a host that keeps a reference to the receiver of a read.
#include "com/fake_host.h"
#include "com/loaded_module.h"
#include "com/module_report.h"

#include "support/leak_report.h"

#include <gtest/gtest.h>

namespace idmint::test {
namespace {

TEST(module_leak_check, a_host_keeping_a_read_receiver_is_reported) {
  const std::string report =
      leak_report(bytes_text(single_thread_message_gbk),
                  std::string("CStringSetter@") + IDMINT_MODULE_FILE_NAME, 28);
  EXPECT_EXIT(
      {
        arm_module_report_check(report);
        loaded_module module;
        fake_host host;
        // A pattern to read makes the composition hand a receiver to the host.
        host.stat_data.values.set("filter_peerid", "filter_size", "1");
        host.stat_data.values.set("filter_peerid", "filter0", "NNNNNNNNNNNN");
        host.stat_data.keep_receivers = true;
        auto* plugin =
            module.create<IDownloadLibPlugin>(CLSID_DownloadLibPlugin, IID_IDownloadLibPlugin);
        if (plugin != nullptr) plugin->Initialize(&host);
      },
      module_report_exit,
      module_report_pattern("\",m_dwRef == 1) not true, detail: CStringSetter@" +
                            std::string(IDMINT_MODULE_FILE_NAME) +
                            " file: UnknownBase.cpp line: 28"));
}

}  // namespace
}  // namespace idmint::test
