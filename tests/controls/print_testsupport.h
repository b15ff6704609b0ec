#pragma once
// What the printing tests share: the PDF printer at 600 dpi, a main window with its
// recorder, printing into a temporary PDF, and the text of each printed page.
#include "controls/fprint.h"
#include "controls/qvmemo_prop.h"
#include "controls/qvprinter.h"
#include "core/qvsub_options.h"
#include "support/qvtest.h"

#include <QMainWindow>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        PrinterInfo.Reset();
        PrinterInfo.setPrinterIndex(int(PrinterInfo.Printers().size()) - 1);   // the PDF entry
        PrinterInfo.printer().setResolution(600);
        PrinterInfo.Refresh();
        SetPrintHost(&host, &recorder);
        PrintOption = TqvPrintOption{};
        TfrmPrint::SetPdfFileChooser([this](QWidget*) { return pdfPath(); });
    }

    void TearDown() override
    {
        TfrmPrint::SetPdfFileChooser({});
        SetPrintHost(nullptr, nullptr);
        PrinterInfo.Reset();
        PrintOption = m_savedOption;
        SharedEditorProp().Caret.TabSpaceCount = m_savedTab;
    }

    QString pdfPath() const { return dir.filePath(QStringLiteral("out.pdf")); }

    // Prints the recorded pages into the PDF at the margins of the print settings.
    void printRecorded(TPrintJob job = {})
    {
        job.mmLeftMargin = PrintOption.MMLeftMargin;
        job.mmTopMargin = PrintOption.MMTopMargin;
        PrinterInfo.printer().setOutputFileName(pdfPath());
        PrintRecordedPages(PrinterInfo, recorder, job);
    }

    // The text of every page of the PDF, one entry a page.
    static QStringList pdfPages(const QString& file, bool layout = true)
    {
        QProcess run;
        QStringList args;
        if (layout)
            args << QStringLiteral("-layout");
        args << file << QStringLiteral("-");
        run.start(QStringLiteral("pdftotext"), args);
        EXPECT_TRUE(run.waitForFinished(30000));
        QStringList pages = QString::fromUtf8(run.readAllStandardOutput()).split(QChar(u'\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }

    // The non-blank lines of a page, trimmed.
    static QStringList lines(const QString& page)
    {
        QStringList out;
        for (const QString& line : page.split(QChar(u'\n')))
            if (!line.trimmed().isEmpty())
                out << line.trimmed();
        return out;
    }

    static QString pdfTitle(const QString& file)
    {
        QProcess run;
        run.start(QStringLiteral("pdfinfo"), {file});
        EXPECT_TRUE(run.waitForFinished(30000));
        for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split(QChar(u'\n')))
            if (line.startsWith(QStringLiteral("Title:")))
                return line.mid(6).trimmed();
        return {};
    }

    QTemporaryDir dir;
    QMainWindow host;
    TqvPrintdata recorder;

private:
    TqvPrintOption m_savedOption = PrintOption;
    int m_savedTab = SharedEditorProp().Caret.TabSpaceCount;
};
