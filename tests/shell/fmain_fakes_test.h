/*
 * Replaces the windows that the main window talks to through IQvForm and IObjectListWindow. A test
 * sets the public fields to choose the answers or a failure, lets the main window act, and then
 * reads the counters and lists that the calls left behind. Nothing here reaches a database.
 */
#pragma once
// Stand-ins for the windows the main window serves: an object list window of one connection
// and definition windows of two related classes.
#include "shell/iobjectlistwindow.h"
#include "shell/iqvform.h"

#include <QCloseEvent>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <stdexcept>

class FakeForm : public QWidget, public IQvForm {
    Q_OBJECT
public:
    explicit FakeForm(const QString& caption) { setWindowTitle(caption); }
    // Counts the question before it may throw, so a failed answer is counted as well.
    bool CloseQuery() override
    {
        ++asked;
        if (failsToAnswer)
            throw std::runtime_error("compile failed");
        return mayClose;
    }
    bool mayClose = true;
    bool failsToAnswer = false;
    int asked = 0;
};

// Has its own meta-object, so its class name differs from the base class while a qobject_cast to
// FakeForm still succeeds.
class FakeDerivedForm : public FakeForm {
    Q_OBJECT
public:
    using FakeForm::FakeForm;
};

class FakeObjectList : public QWidget, public IObjectListWindow, public IQvForm {
    Q_OBJECT
public:
    explicit FakeObjectList(const QString& label) : m_label(label) { setWindowTitle(label); }
    QString GetConnectInfo(const QString&, const QString&, bool) const override { return m_label; }
    int ObjectCount() const override { return count; }
    int SelectedObjectCount() const override { return selected; }
    bool IsAzure() const override { return azure; }
    int DBVer() const override { return version; }
    bool CloseQuery() override { return true; }
    void ReloadRequest() override { ++reloads; }
    void SetShortCut() override { ++shortcutCopies; }
    // Throws before the type is noted, so newObjects holds successful requests alone.
    void NewObject(int ObjType) override
    {
        if (newObjectFails)
            throw std::runtime_error("no window for that type");
        newObjects.append(ObjType);
    }
    void SetListStyle(ListStyle style) override { listStyle = style; }
    void SetCommandList() override { ++commandListCopies; }
    void SetReportList() override {}
    void UserCommandClick(const QString& caption) override { ran.append(caption); }
    // Caption and output type form one entry: "Sales" with type 2 becomes "Sales#2", while a user
    // command is noted by its bare caption.
    void ReportClick(const QString& caption, int outputType) override
    {
        ran.append(caption + u'#' + QString::number(outputType));
    }
    int commandListCopies = 0;
    bool azure = false;
    int version = 13;
    int reloads = 0;
    int shortcutCopies = 0;
    QList<int> newObjects;
    bool newObjectFails = false;
    // Empty until a style is set, which tells "never called" from any style.
    std::optional<ListStyle> listStyle;
    QStringList ran;   // user commands and reports run, in order
    int count = 0;
    int selected = 0;
    // Not owned. Several windows can share one list to show their closing order, and it has to
    // outlive them.
    QStringList* closeLog = nullptr;   // labels of the closed windows, in closing order

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (closeLog)
            closeLog->append(m_label);
        event->accept();
    }

private:
    QString m_label;
};
