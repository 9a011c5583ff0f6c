// idmint-host: plays the download library with the idmint module. Loads the
// module without registration, attaches a plug-in object to a host served
// from a settings file, prints the identifier that the registered peer
// identifier service hands out, detaches, and reports whether the module
// may then be unloaded.
//
// Exit codes: 0 done, 1 the module or the plug-in failed, 2 bad usage or an
// unreadable settings file.
#include "host_objects.h"
#include "platform/syscalls.h"
#include "program_folder.h"
#include "settings_file.h"
#include "system/loader/com_loader.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace idmint;
using namespace idmint::host_sim;

constexpr int exit_ok = 0;
constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

void print_usage(std::FILE* to) {
  std::fprintf(to,
               "usage: idmint-host [--settings FILE] [MODULE]\n"
               "  MODULE          the module file (default: %s beside this program)\n"
               "  --settings FILE the host's settings, sections [debug], [env] and\n"
               "                  [filter_peerid] of key = value lines; a key that is\n"
               "                  not there makes the host's read fail\n",
               module_file_name);
}

struct arguments {
  std::string settings;
  std::string module;
};

// exit_ok to go on; otherwise the exit code.
int parse_arguments(int argc, char** argv, arguments* args) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      print_usage(stdout);
      return -1;
    }
    if (std::strcmp(arg, "--settings") == 0) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "idmint-host: --settings needs a file\n");
        return exit_usage;
      }
      args->settings = argv[++i];
      continue;
    }
    if (arg[0] == '-' && arg[1] != '\0') {
      std::fprintf(stderr, "idmint-host: unknown option %s\n", arg);
      print_usage(stderr);
      return exit_usage;
    }
    if (!args->module.empty()) {
      std::fprintf(stderr, "idmint-host: only one module file\n");
      return exit_usage;
    }
    args->module = arg;
  }
  if (args->module.empty()) args->module = program_folder() + module_file_name;
  return exit_ok;
}

// The identifier from the service the plug-in registered, as the download
// library asks for it; false when nothing usable was registered.
bool registered_peer_id(const download_host& host, std::string* peer_id) {
  IUnknown* registered = host.registered(IID_IDownloadLibPeerId);
  if (registered == nullptr) return false;
  void* found = nullptr;
  const HRESULT query = registered->QueryInterface(IID_IDownloadLibPeerId, &found);
  registered->Release();
  if (FAILED(query) || found == nullptr) return false;
  auto* service = static_cast<IDownloadLibPeerId*>(found);
  text_receiver receiver;
  const HRESULT hr = service->GetPeerId(&receiver);
  service->Release();
  if (FAILED(hr)) return false;
  *peer_id = receiver.text();
  return true;
}

int run(const arguments& args) {
  settings_file settings;
  std::string error;
  if (!args.settings.empty() && !settings.load(args.settings, &error)) {
    std::fprintf(stderr, "idmint-host: %s\n", error.c_str());
    return exit_usage;
  }

  void* created = nullptr;
  HMODULE module = load_module_and_create_object(args.module.c_str(), CLSID_DownloadLibPlugin,
                                                 IID_IDownloadLibPlugin, &created);
  if (module == nullptr) {
    std::fprintf(stderr, "idmint-host: cannot create the plug-in from %s\n", args.module.c_str());
    return exit_failure;
  }
  auto* plugin = static_cast<IDownloadLibPlugin*>(created);

  int result = exit_ok;
  {
    download_host host(settings);
    const HRESULT attached = plugin->Initialize(&host);
    std::string peer_id;
    if (FAILED(attached)) {
      std::fprintf(stderr, "idmint-host: Initialize failed with 0x%08lX\n",
                   static_cast<unsigned long>(attached));
      result = exit_failure;
    } else if (!registered_peer_id(host, &peer_id)) {
      std::fprintf(stderr, "idmint-host: the plug-in registered no peer identifier service\n");
      result = exit_failure;
    } else {
      std::printf("peer id: %s\n", peer_id.c_str());
    }
    plugin->Uninitialize();
    plugin->Release();
    // What the module still holds on the host's objects after detaching.
    if (host.setting.extra_references() != 0 || host.stat_data.extra_references() != 0 ||
        host.extra_references() != 0 || host.registered(IID_IDownloadLibPeerId) != nullptr) {
      std::fprintf(stderr, "idmint-host: the module kept references on the host\n");
      result = exit_failure;
    }
  }

  std::printf("can unload: %s\n", module_can_unload(module) ? "yes" : "no");
  platform::syscalls().FreeLibrary(module);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  arguments args;
  const int parsed = parse_arguments(argc, argv, &args);
  if (parsed == -1) return exit_ok;
  if (parsed != exit_ok) return parsed;
  return run(args);
}
