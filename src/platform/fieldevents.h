#pragma once
// Small pieces the dialogs share: handlers run when the focus leaves or enters a control
// (only for moves inside the window, as the forms expect), key filters for number boxes,
// strict number reading, and the fixed, screen-centred dialog frame.
#include <QString>
#include <functional>

class QDialog;
class QLineEdit;
class QWidget;

namespace fields {

// Runs f when the focus moves from w to another control of its window.
void onExit(QWidget* w, std::function<void()> f);
// Runs f when w receives the focus from another control of its window.
void onEnter(QWidget* w, std::function<void()> f);
// Runs the exit handler of the control that holds the focus (or of the nearest of its parents
// below top that has one), as when the focus leaves it; false when there is none.
bool runExit(QWidget* focus, QWidget* top);
// Buttons that take the focus by Tab only: a click then runs no exit handler on the press,
// and the click handler runs it itself (runExit), so a refusal never strands a pressed button.
void tabFocusOnly(QWidget* button);

// Number box: only the digits 0 to 9, "." and editing keys reach it, typed, pasted or
// committed by an input method. A minus sign and letters are dropped; a second "." is not
// (the reader of the box refuses a text that is no number).
void numberKeys(QLineEdit* e);
// Drops every typed character (the box is set by the program only).
void noKeys(QLineEdit* e);

// A whole number of digits only (surrounding blanks allowed) that fits an int.
bool readWhole(const QString& text, int* out);
// Digits with at most one ".", at least one digit; no sign, no exponent.
bool readDecimal(const QString& text, double* out);
// A product or sum as the forms show it: at most 15 significant digits.
QString decimalText(double v);

// Fixed border at the size of the design, centred on the screen when shown.
void fixedDialog(QDialog* d);

}  // namespace fields
