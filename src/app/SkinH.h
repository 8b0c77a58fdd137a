#pragma once
// The skin loader: writes the skin engine library beside the program from the program's
// resources, loads it, and keeps its handle and entry points for the whole process.
#include <QString>
#include <stdexcept>

#include "db/dataModuleUnit1.h"
#include "skin/skinengine.h"

namespace SkinH {

// A skin library that cannot serve the program.
class AsgError : public std::runtime_error {
public:
    explicit AsgError(const std::string& what) : std::runtime_error(what) {}
};

inline constexpr const char* kLibraryName = "qmSkin64.dll";
inline constexpr const char* kResourceType = "DLLFILE";
inline constexpr const char* kResourceName = "QMSKINU";

// Set by LoadSkinEngine; null while no engine is loaded.
extern void* hSkinModule;
extern SkinH_AttachFn SkinH_Attach;
extern SkinH_AttachExFn SkinH_AttachEx;
extern SkinH_AdjustAeroFn SkinH_AdjustAero;
extern SkinH_SetAeroFn SkinH_SetAero;
extern SkinH_DetachExFn SkinH_DetachEx;

// ProgramDir + "qmSkin64.dll".
QString libraryPath();

// Writes the resource of the program (resType/resName) to fileName, replacing it; false on any failure.
bool ExtractResToFile(const QString& resType, const QString& resName, const QString& fileName);

// Writes the library from the resource when the file beside the program is missing or differs
// from it, loads it and binds the entry points; false (silently) when it cannot be written or
// loaded. Throws AsgError "DLL::SkinH_Attach not found" for a library without that entry.
// An engine loaded before is freed first. The resource can be named for tests.
bool LoadSkinEngine(const QString& resType = QLatin1String(kResourceType),
                    const QString& resName = QLatin1String(kResourceName));
// Unloads the engine and clears the entry points; also run when the program ends.
void FreeSkinEngine();
bool engineLoaded();

// SkinH_Attach, then SkinH_AttachEx with the file and the password, when the engine is loaded.
void AttachSkin(const QString& skinFile, const QString& password);

// The start-up's way to the engine.
class TSkinAttacher : public SkinAttacher {
public:
    void attach(const QString& skinFile, const QString& password) override { AttachSkin(skinFile, password); }
};

}  // namespace SkinH
