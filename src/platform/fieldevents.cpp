/*
 * Attaches behaviour to existing widgets through event filters, and converts between box text and
 * numbers. Each filter object is a child of the widget it watches, so Qt deletes the two together
 * and callers keep no pointer. runExit relies on the same parentage to find an exit handler again
 * and call it without a focus event. The number filter judges only the characters that go in, so
 * the text as a whole is checked later by readWhole or readDecimal.
 */
#include "platform/fieldevents.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>

namespace fields {

namespace {

class FocusHook : public QObject {
public:
    FocusHook(QWidget* w, QEvent::Type type, std::function<void()> f) : QObject(w), type_(type), f_(std::move(f))
    {
        w->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        // A control that an exit handler took the focus from before it got it was never entered.
        if (e->type() == QEvent::FocusIn)
            entered_ = true;
        if (e->type() != type_)
            return false;
        if (type_ == QEvent::FocusOut) {
            // The flag is cleared on every focus loss, even one the reason test below ignores.
            // Coming back to the window sets it again, because FocusIn is noted before any test,
            // so the next real move still runs the handler.
            const bool wasIn = entered_;
            entered_ = false;
            if (!wasIn)
                return false;
        }
        // Window activation and popups are no moves between controls.
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason || r == Qt::MenuBarFocusReason)
            return false;
        // The handler runs before the widget sees the event; returning false then lets the widget
        // process it as usual.
        f_();
        return false;
    }

    QEvent::Type type() const { return type_; }
    void run() { f_(); }

private:
    QEvent::Type type_;
    std::function<void()> f_;
    bool entered_ = false;
};

// Only digits and "." go in, in any order and number; whoever reads the box converts it. What
// the program set (a unit such as "5℃") stays and may be edited around.
bool acceptableInsert(const QString& ins)
{
    for (QChar c : ins)
        if (c != QLatin1Char('.') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
    return true;
}

class NumberKeys : public QObject {
public:
    explicit NumberKeys(QLineEdit* e) : QObject(e), edit_(e)
    {
        e->installEventFilter(this);
        // Drops and the context menu would put text in without a key press, past the checks below.
        e->setAcceptDrops(false);
        e->setContextMenuPolicy(Qt::NoContextMenu);
    }

    bool eventFilter(QObject*, QEvent* ev) override
    {
        switch (ev->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(ev);
            // A paste is judged as a whole: "12a" on the clipboard is refused entirely, not cut to
            // "12".
            if (k->matches(QKeySequence::Paste))
                return !acceptableInsert(QApplication::clipboard()->text());
            const QString t = k->text();
            // Backspace and Delete carry control characters as text and arrow keys carry none, so
            // they must pass before the digit test, which would refuse the former.
            if (t.isEmpty() || t[0] < QLatin1Char(' ') || t[0] == QChar(0x7f))
                return false;  // editing and navigation keys
            return !acceptableInsert(t);
        }
        case QEvent::InputMethod: {
            auto* im = static_cast<QInputMethodEvent*>(ev);
            // Only committed text is checked; text still being composed passes, so the input
            // method can go on working.
            if (!im->commitString().isEmpty() && !acceptableInsert(im->commitString()))
                return true;
            return false;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            // No paste of the X selection by the middle button.
            return static_cast<QMouseEvent*>(ev)->button() == Qt::MiddleButton;
        default:
            return false;
        }
    }

private:
    QLineEdit* edit_;
};

class CentreOnShow : public QObject {
public:
    explicit CentreOnShow(QWidget* w) : QObject(w) { w->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show) {
            auto* w = static_cast<QWidget*>(o);
            if (QScreen* s = w->screen()) {
                // The frame's rectangle is used because move() places the frame's corner, not the
                // client area's.
                QRect g = w->frameGeometry();
                g.moveCenter(s->availableGeometry().center());
                w->move(g.topLeft());
            }
        }
        return false;
    }
};

}  // namespace

void onExit(QWidget* w, std::function<void()> f)
{
    new FocusHook(w, QEvent::FocusOut, std::move(f));
}

void onEnter(QWidget* w, std::function<void()> f)
{
    new FocusHook(w, QEvent::FocusIn, std::move(f));
}

bool runExit(QWidget* focus, QWidget* top)
{
    // The search starts at the focused control itself and stops before top, whose own handler is
    // not run. Only the first exit handler found runs, without the entered and focus reason tests
    // of the event path.
    for (QWidget* w = focus; w && w != top; w = w->parentWidget()) {
        for (QObject* o : w->children()) {
            auto* hook = dynamic_cast<FocusHook*>(o);
            if (hook && hook->type() == QEvent::FocusOut) {
                hook->run();
                return true;
            }
        }
    }
    return false;
}

void tabFocusOnly(QWidget* button)
{
    button->setFocusPolicy(Qt::TabFocus);
}

void numberKeys(QLineEdit* e)
{
    new NumberKeys(e);
}

void noKeys(QLineEdit* e)
{
    // Read-only blocks the user's edits, while setText from the program still works.
    e->setReadOnly(true);
}

bool readWhole(const QString& text, int* out)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QString t = text.trimmed();
    // The pattern keeps out signs, which toInt would accept. "2147483648" passes it but overflows
    // an int, so toInt clears ok and out stays untouched.
    if (!digits.match(t).hasMatch())
        return false;
    bool ok = false;
    const int v = t.toInt(&ok);
    if (ok && out)
        *out = v;
    return ok;
}

bool readDecimal(const QString& text, double* out)
{
    static const QRegularExpression number(QStringLiteral("^([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (ok && out)
        *out = v;
    return ok;
}

QString decimalText(double v)
{
    // Negative zero also equals 0 and would otherwise print as "-0".
    if (v == 0)
        return QStringLiteral("0");
    // 15 digits hide binary rounding: 0.1 + 0.2 gives "0.3", not "0.30000000000000004".
    return QString::number(v, 'g', 15);
}

void fixedDialog(QDialog* d)
{
    // Freezes the size the dialog has now, so its layout or resize must come before this call. The
    // call itself belongs before show(), since setWindowFlags hides a visible window.
    d->setFixedSize(d->size());
    d->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    new CentreOnShow(d);
}

}  // namespace fields
