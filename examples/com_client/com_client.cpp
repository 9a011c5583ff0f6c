// A client of the COM runtime on Windows: with the classes registered from
// idmint.reg, CoCreateInstance finds idmint.dll and CCtPeerId.
//
//   com_client [release number]
#include "idmint/idmint.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const ULONG release = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 0;
  // Both classes live in a single-threaded apartment (ThreadingModel=Apartment).
  if (FAILED(CoInitialize(nullptr))) return 1;
  ICtPeerId* query = nullptr;
  HRESULT hr =
      CoCreateInstance(CLSID_CtPeerId, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&query));
  if (FAILED(hr)) {
    std::fprintf(stderr, "com_client: CoCreateInstance failed with 0x%08lX\n",
                 static_cast<unsigned long>(hr));
    CoUninitialize();
    return 1;
  }
  BYTE id[16];
  ULONG length = sizeof id;
  hr = query->GetPeerId(release, id, &length);
  query->Release();
  CoUninitialize();
  if (FAILED(hr)) return 1;
  std::printf("peer id: %.*s\n", static_cast<int>(length), reinterpret_cast<const char*>(id));
  return 0;
}
