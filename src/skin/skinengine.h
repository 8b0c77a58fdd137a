#pragma once
// The skin engine's entry points, as the program looks them up by name.
// Wide text is zero-terminated UTF-16. Results are 1 for done, 0 for not done.
#if defined(QMSKIN_BUILD)
#define QMSKIN_API extern "C" __attribute__((visibility("default")))
#else
#define QMSKIN_API extern "C"
#endif

// Readies the engine; true when an application with windows exists.
QMSKIN_API int SkinH_Attach(void);
// Applies the skin file to every window of the process. A file that cannot be read
// or is no style sheet leaves the look as it is. The password is not used.
QMSKIN_API int SkinH_AttachEx(const char16_t* skinFile, const char16_t* password);
// Glass effects do not exist here; both answer 0.
QMSKIN_API int SkinH_AdjustAero(int alpha);
QMSKIN_API int SkinH_SetAero(int enable);
// Removes the skin this engine attached.
QMSKIN_API int SkinH_DetachEx(void);

using SkinH_AttachFn = int (*)();
using SkinH_AttachExFn = int (*)(const char16_t*, const char16_t*);
using SkinH_AdjustAeroFn = int (*)(int);
using SkinH_SetAeroFn = int (*)(int);
using SkinH_DetachExFn = int (*)();
