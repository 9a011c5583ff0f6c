/* Windows names as macros, which rewrite any later use of the name. */
#define BOOL int
#define DWORD unsigned long
#define HRESULT long
#define GUID struct foreign_guid_macro
#define IUnknown struct foreign_unknown_macro
#define REFIID const struct foreign_guid_macro*
#define ULONG unsigned long
#define LONG long
#define IsEqualGUID(a, b) 0
