#pragma once
// What the application needs before its first window: Chinese standard buttons and the
// font faces that stand in for the ones the windows name.
class QApplication;

namespace appinit {

// Loads Qt's zh_CN translations and sets the font substitutions; call once after the
// application object exists.
void setupLook(QApplication& app);

}  // namespace appinit
