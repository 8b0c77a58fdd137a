#pragma once
// The logged-in main window on its stock-out page, printing to a PDF file through the real
// preview and progress windows.
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "app/cukuPage.h"
#include "apptest.h"
#include "pdfcheck.h"
#include "print/PrintDr1Preview.h"
#include "print/PrintDr2.h"
#include "print/print_fixture.h"
#include "print/printers.h"

class StockOutPrintTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(pdfDir.isValid());
        printOnlyTo(pdfPath());
        realPrintWindows();
    }
    void TearDown() override
    {
        realPrintWindows();
        restorePrinters();
        AppTest::TearDown();
    }
    static void realPrintWindows()
    {
        TMWPrintObject::setPreviewHook(ShowPreviewForm);
        TMWPrintObject::setProgressFactory(CreatePrintBarForm);
        TMWPrintObject::setPrintDialogHook(SetPrintOptions);
    }
    QString pdfPath() const { return pdfDir.filePath(QStringLiteral("note.pdf")); }
    // Every text of the printed file, in reading order.
    QString pdfText() const
    {
        QStringList out;
        for (const PdfWord& w : pdfWords(pdfPath()))
            out << w.text;
        return out.join(QLatin1Char(' '));
    }

    // The logged-in window, shown, on the stock-out page.
    void openStockOut()
    {
        w = loggedIn();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        w->findChild<QToolButton*>(QStringLiteral("SpeedButtona5"))->click();
        page = w->findChild<TcukuPage*>();
    }

    // Answers the next modal dialog as the preview window: shows it, checks its zoom, keeps its
    // page count in *pages and closes it; nothing is printed.
    void closePreviewWhenShown(int* pages)
    {
        *pages = -1;
        sb.onDialog([pages](QDialog* d) {
            auto* f = qobject_cast<TPreviewForm*>(d);
            EXPECT_NE(f, nullptr);
            if (!f)
                return int(QDialog::Rejected);
            f->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(f));
            *pages = f->PageCount();
            EXPECT_EQ(f->findChild<QComboBox*>(QStringLiteral("ZoomFactor"))->currentText(), QStringLiteral("70 %"));
            f->findChild<QPushButton*>(QStringLiteral("CloseBtn"))->click();
            return f->result();
        });
    }

    QTemporaryDir pdfDir;
    std::unique_ptr<TmainForm1> w;
    TcukuPage* page = nullptr;
};
