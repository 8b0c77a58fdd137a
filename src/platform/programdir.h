#pragma once
#include <QString>

namespace platform {
// The executable's folder with a trailing "/".
QString executableDir();
}  // namespace platform
