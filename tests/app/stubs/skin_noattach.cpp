// A skin library that lacks SkinH_Attach; the loader must refuse it.
extern "C" __attribute__((visibility("default"))) int SkinH_AttachEx(const char16_t*, const char16_t*) { return 1; }
