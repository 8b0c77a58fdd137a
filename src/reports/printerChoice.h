#pragma once
// The printer choice combo of the report windows: a drop-down list of the printers whose pick
// becomes the default printer.
#include <QString>
#include <functional>

class QComboBox;

namespace printerchoice {

// Makes a printer (by its name in the printer list) the default of the user's print system.
using DefaultSetter = std::function<void(const QString& printer)>;
// Replaces the setter (tests install a fake); an empty one restores the system's.
void setDefaultSetter(DefaultSetter s);
// The system's: a CUPS queue becomes the user's default destination, any other printer of the
// print layer its default PDF printer.
void setSystemDefault(const QString& printer);

// The default printer selected, the box a drop-down list of the printers, the default chosen.
void fillPrinterList(QComboBox* box);
// Selects the picked entry's printer and makes it the default.
void pickPrinter(QComboBox* box);

}  // namespace printerchoice
