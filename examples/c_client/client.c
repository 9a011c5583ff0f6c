/* A COM client in C, linked with libidmint (pkg-config --libs idmint): asks
 * the module's class object for CCtPeerId and prints the peer identifier for
 * a release number.
 *
 *   c_client [release number] */
#include "idmint/idmint.h"

#include <inttypes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

/* The module's exports, as the linker finds them in libidmint.so. */
extern idmint_HRESULT DllGetClassObject(idmint_REFCLSID clsid, idmint_REFIID iid, void** object);
extern idmint_HRESULT DllCanUnloadNow(void);

int main(int argc, char** argv) {
  idmint_ULONG release = argc > 1 ? (idmint_ULONG)strtoul(argv[1], NULL, 10) : 0;
  idmint_IClassFactory* factory = NULL;
  ICtPeerId* query = NULL;
  idmint_BYTE id[16];
  idmint_ULONG length = sizeof id;
  idmint_HRESULT hr;

  hr = DllGetClassObject(&CLSID_CtPeerId, &idmint_IID_IClassFactory, (void**)&factory);
  if (hr < 0) {
    fprintf(stderr, "c_client: DllGetClassObject failed with 0x%08" PRIX32 "\n", (uint32_t)hr);
    return 1;
  }
  hr = factory->lpVtbl->CreateInstance(factory, NULL, &IID_ICtPeerId, (void**)&query);
  factory->lpVtbl->Release(factory);
  if (hr < 0) {
    fprintf(stderr, "c_client: CreateInstance failed with 0x%08" PRIX32 "\n", (uint32_t)hr);
    return 1;
  }
  hr = query->lpVtbl->GetPeerId(query, release, id, &length);
  query->lpVtbl->Release(query);
  if (hr < 0) {
    fprintf(stderr, "c_client: GetPeerId failed with 0x%08" PRIX32 "\n", (uint32_t)hr);
    return 1;
  }
  printf("peer id: %.*s\n", (int)length, (const char*)id);
  return DllCanUnloadNow() == IDMINT_S_OK ? 0 : 1;
}
