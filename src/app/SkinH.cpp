/*
 * Unpacks the skin engine from a Qt resource to libraryPath(), loads it with dlopen and fills the
 * global entry points. LoadSkinEngine frees an earlier engine, refreshes the file when its bytes
 * differ from the resource, and then binds the names; AttachSkin does nothing until that has
 * worked. The handle and the entry points are shared by the whole process and are cleared together
 * in FreeSkinEngine.
 */
#include "app/SkinH.h"

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <string>

#include "db/myinifiles.h"
#include "platform/atomicfile.h"

#ifdef QM_SKIN_RESOURCE
// Q_INIT_RESOURCE must not be used inside a namespace, which is why this is a file-level function.
static void initSkinResource() { Q_INIT_RESOURCE(qmskinres); }
#else
static void initSkinResource() {}
#endif

namespace SkinH {

void* hSkinModule = nullptr;
SkinH_AttachFn SkinH_Attach = nullptr;
SkinH_AttachExFn SkinH_AttachEx = nullptr;
SkinH_AdjustAeroFn SkinH_AdjustAero = nullptr;
SkinH_SetAeroFn SkinH_SetAero = nullptr;
SkinH_DetachExFn SkinH_DetachEx = nullptr;

namespace {

QString resourcePath(const QString& resType, const QString& resName)
{
    // The static initialiser registers the resource on the first call and is skipped on later
    // ones.
    static const bool registered = (initSkinResource(), true);
    (void)registered;
    return QStringLiteral(":/") + resType + QLatin1Char('/') + resName;
}

std::optional<QByteArray> readResource(const QString& resType, const QString& resName)
{
    QFile r(resourcePath(resType, resName));
    if (!r.open(QIODevice::ReadOnly))
        return std::nullopt;
    return r.readAll();
}

bool sameBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile f(fileName);
    // Comparing the sizes first rejects most other files without reading them.
    if (!f.open(QIODevice::ReadOnly) || f.size() != bytes.size())
        return false;
    return f.readAll() == bytes;
}

template <typename Fn>
Fn bind(void* module, const char* name)
{
    // dlsym gives null for a name the library lacks, so an optional entry point just stays null.
    return reinterpret_cast<Fn>(dlsym(module, name));
}

// Frees the engine when the program ends.
struct Finalisation {
    ~Finalisation() { FreeSkinEngine(); }
} finalisation;

}  // namespace

QString libraryPath() { return ProgramDir + QLatin1String(kLibraryName); }

bool ExtractResToFile(const QString& resType, const QString& resName, const QString& fileName)
{
    const std::optional<QByteArray> bytes = readResource(resType, resName);
    if (!bytes)
        return false;
    // Written beside and renamed over the old file: a program that still has the old
    // library mapped keeps its copy intact.
    try {
        atomicfile::writeWhole(fileName, *bytes);
    } catch (const atomicfile::WriteError&) {
        return false;
    }
    return true;
}

bool LoadSkinEngine(const QString& resType, const QString& resName)
{
    FreeSkinEngine();
    const QString file = libraryPath();
    if (!QFileInfo::exists(file)) {
        // The result is not needed here: without a file dlopen fails and the caller gets false.
        ExtractResToFile(resType, resName, file);
    } else if (const auto wanted = readResource(resType, resName); wanted && !sameBytes(file, *wanted)) {
        ExtractResToFile(resType, resName, file);  // another version: ours replaces it
    }

    // A path with a folder part: dlopen searches nowhere else.
    void* module = dlopen(QFile::encodeName(QFileInfo(file).absoluteFilePath()).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        return false;
    // The handle is stored before the names are bound, so that FreeSkinEngine can still close the
    // library after the throw below.
    hSkinModule = module;
    SkinH_Attach = bind<SkinH_AttachFn>(module, "SkinH_Attach");
    SkinH_AttachEx = bind<SkinH_AttachExFn>(module, "SkinH_AttachEx");
    SkinH_AdjustAero = bind<SkinH_AdjustAeroFn>(module, "SkinH_AdjustAero");
    SkinH_SetAero = bind<SkinH_SetAeroFn>(module, "SkinH_SetAero");
    SkinH_DetachEx = bind<SkinH_DetachExFn>(module, "SkinH_DetachEx");
    if (!SkinH_Attach)
        throw AsgError("DLL::SkinH_Attach not found");
    return true;
}

void FreeSkinEngine()
{
    // The entry points are cleared before dlclose, so none is left pointing into unmapped code.
    // With nothing loaded the call changes nothing.
    SkinH_Attach = nullptr;
    SkinH_AttachEx = nullptr;
    SkinH_AdjustAero = nullptr;
    SkinH_SetAero = nullptr;
    SkinH_DetachEx = nullptr;
    if (hSkinModule) {
        dlclose(hSkinModule);
        hSkinModule = nullptr;
    }
}

// Both are tested because after an AsgError the handle is set while SkinH_Attach is null.
bool engineLoaded() { return hSkinModule && SkinH_Attach; }

void AttachSkin(const QString& skinFile, const QString& password)
{
    if (!engineLoaded() || !SkinH_AttachEx)
        return;
    // These copies must outlive the call below, which gets bare pointers into them.
    std::u16string file = skinFile.toStdU16String();
    std::u16string pass = password.toStdU16String();
    SkinH_Attach();
    SkinH_AttachEx(file.c_str(), pass.c_str());
    std::fill(pass.begin(), pass.end(), u'\0');
}

}  // namespace SkinH
