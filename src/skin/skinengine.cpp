// The skin engine: a skin file is a Qt style sheet applied to the whole application.
//
// The library may be unloaded while the application lives on, so nothing handed to Qt may
// point into this library's own data (no string literals kept by Qt, no objects, no
// callbacks): style sheets are built from the file's bytes on the heap.
#include "skin/skinengine.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <utility>

namespace {

constexpr qint64 kMaxSkinBytes = 4 * 1024 * 1024;

QApplication* guiApp()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Windows belong to the window thread; from any other thread nothing is touched.
    if (!app || QThread::currentThread() != app->thread())
        return nullptr;
    return app;
}

// UTF-8 (with or without a byte-order mark) or UTF-16 with its mark; nothing else.
bool decodeSheet(const QByteArray& bytes, QString* out)
{
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder(bytes);
    if (decoder.hasError() || text.contains(QChar(0)))
        return false;
    *out = text;
    return true;
}

// Braces balance outside comments and quoted strings, and every comment and string ends.
// Qt's own parser drops a sheet it cannot read without telling; this catches the files
// that are plainly no style sheet before they replace a working one.
bool looksLikeStyleSheet(const QString& s)
{
    int depth = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            const qsizetype end = s.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                return false;
            i = end + 1;
        } else if (c == u'"' || c == u'\'') {
            qsizetype j = i + 1;
            while (j < n && s.at(j) != c && s.at(j) != u'\n') {
                if (s.at(j) == u'\\')
                    ++j;
                ++j;
            }
            if (j >= n || s.at(j) != c)
                return false;
            i = j;
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            if (--depth < 0)
                return false;
        }
    }
    return depth == 0;
}

bool underOwnSheet(const QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (!w->styleSheet().isEmpty())
            return true;
    return false;
}

// Qt 6.4 loses the inherited fonts of existing widgets when an application style sheet
// replaces another, and of widgets with a sheet of their own whenever one is applied
// over them. So the windows go back to their plain look first, every widget inherits its
// font again, the new sheet goes on, and what still lost its plain font gets it back.
void applyAppSheet(QApplication* app, const QString& sheet)
{
    // Parents before their children, so each child inherits a font already put right.
    QWidgetList all = QApplication::allWidgets();
    const auto depth = [](const QWidget* w) {
        int d = 0;
        for (; w->parentWidget(); w = w->parentWidget())
            ++d;
        return d;
    };
    std::stable_sort(all.begin(), all.end(), [&](const QWidget* a, const QWidget* b) { return depth(a) < depth(b); });
    std::vector<std::pair<QPointer<QWidget>, QString>> ownSheets;
    std::vector<std::pair<QPointer<QWidget>, QFont>> plainFonts;
    for (QWidget* w : all) {
        if (!w->styleSheet().isEmpty())
            ownSheets.emplace_back(w, w->styleSheet());
        if (!w->isWindow() && underOwnSheet(w))
            plainFonts.emplace_back(w, QFont());
    }
    if (!ownSheets.empty() || !app->styleSheet().isEmpty()) {
        for (auto& [w, s] : ownSheets)
            w->setStyleSheet(QString());
        app->setStyleSheet(QString());
        for (QWidget* w : all) {
            if (w->isWindow() || w->testAttribute(Qt::WA_SetFont))
                continue;
            w->setProperty("_q_styleSheetWidgetFont", QVariant());  // the font Qt would put back
            // No sheet is left anywhere now, but Qt sometimes keeps the widget's mark of one,
            // and a marked widget does not inherit its parent's font.
            w->setAttribute(Qt::WA_StyleSheet, false);
            w->setFont(QFont());
        }
    }
    for (auto& [w, f] : plainFonts)
        if (w)
            f = w->font();

    app->setStyleSheet(sheet);

    for (auto& [w, s] : ownSheets)
        if (w)
            w->setStyleSheet(s);
    for (auto& [w, f] : plainFonts)
        if (w && w->font() != f)
            w->setFont(f);
}

bool readSkin(const QString& path, QString* sheet)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxSkinBytes)
        return false;
    const QByteArray bytes = f.read(kMaxSkinBytes + 1);
    if (bytes.size() > kMaxSkinBytes)
        return false;
    return decodeSheet(bytes, sheet) && looksLikeStyleSheet(*sheet);
}

}  // namespace

QMSKIN_API int SkinH_Attach(void)
{
    try {
        return guiApp() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

QMSKIN_API int SkinH_AttachEx(const char16_t* skinFile, const char16_t* password)
{
    (void)password;  // our skins are plain style sheets
    try {
        QApplication* app = guiApp();
        if (!app || !skinFile || !*skinFile)
            return 0;
        QString sheet;
        if (!readSkin(QString::fromUtf16(skinFile), &sheet))
            return 0;
        applyAppSheet(app, sheet);
        return 1;
    } catch (...) {
        return 0;
    }
}

QMSKIN_API int SkinH_AdjustAero(int alpha)
{
    (void)alpha;
    return 0;
}

QMSKIN_API int SkinH_SetAero(int enable)
{
    (void)enable;
    return 0;
}

QMSKIN_API int SkinH_DetachEx(void)
{
    try {
        QApplication* app = guiApp();
        if (!app)
            return 0;
        applyAppSheet(app, QString());
        return 1;
    } catch (...) {
        return 0;
    }
}
