#include "shell/fmain.h"

#include "controls/qvsub_editor.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "platform/db/dbtypes.h"
#include "platform/text/textcodec.h"
#include "core/qvsub_options.h"
#include "core/qvsub_workspace.h"
#include "core/qvsub_app.h"
#include "core/widgets/qvsub_abort.h"
#include "core/widgets/qvsub_msg.h"
#include "shell/ilogonstep.h"

#include <QApplication>
#include <QFileInfo>
#include <QStatusBar>
#include <QToolBar>

#include <exception>

using namespace Qt::StringLiterals;

namespace {
QString findSQLToolsDir()
{
    try {
        TqvRegistry machine(TqvRootKey::LocalMachine);
        return DiscoverSQLToolsDir(MachineToolsLookup(machine));
    } catch (...) {
        // Tools discovery is a convenience; without it the tools are not offered.
        return QString();
    }
}

// History indexes are written in the text-file encoding of the options. Bytes that do not
// fit it would come back as replacement characters and, written back, spoil the file names
// the index points to: such an index counts as unreadable.
QString decodeOptionText(const QByteArray& bytes)
{
    QString text = OptionEncoding().fromFile(bytes);
    if (text.contains(QChar::ReplacementCharacter))
        throw std::runtime_error("index file is not in the text encoding of the options");
    return text;
}
}

void TfrmMain::FormCreate()
{
    m_imgMain = ObjectImages();
    m_imgButton.addImages(m_imgMain);
    SetActionImages();
    setWindowTitle(ApplicationTitle());
    setWindowIcon(m_imgMain.icon(0));

    L_bQvInfoInitCheck = true;
    L_bCheckingQvInfo = false;
    L_bExistNewQvInfo = false;
    L_bInternetConnected = false;
    L_bExistQvInfoUpFlg = false;

    qApp->installEventFilter(this);
    m_hookInstalled = true;

    SQLToolsDir = findSQLToolsDir();
    InstallEditorOptionSteps();
    LoadOptions();
    LoadRecentObjects();
    // The option patterns are Qt patterns already; every date and time field shows with them.
    setDateTimeFormats(Option.DateFormat, Option.TimeFormat);
    LoadSQLLogIndexes();
    SetCommandList();
    SetReportList();
    SetHomePage();
    SetExcelExt();
    m_mnuQvInfo->setVisible(!RootSetting(u"QvInfoPageUrl"_s).isEmpty());

    const QColor barColor(0xB5, 0xCA, 0xFF);
    for (QToolBar* bar : m_bars) {
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, barColor);
        bar->setPalette(palette);
        bar->setAutoFillBackground(true);
    }

    cmbDBNameChange();
    statusBar()->clearMessage();
    if (!SQLToolsDir.isEmpty())
        GetProgramPath();
    if (Option.CheckInternet)
        QMetaObject::invokeMethod(this, &TfrmMain::prcCheckQVInfoUpdated, Qt::QueuedConnection);
}

void TfrmMain::GetProgramPath()
{
    // The discovery runs once; after it the paths are the user's to change in the options.
    if (Option.MS_Cooperation)
        return;
    ToolProgramFiles found;
    try {
        TqvRegistry machine(TqvRootKey::LocalMachine);
        found = FindToolProgramFiles(SQLToolsDir, MachineToolsLookup(machine));
    } catch (...) {
        // Without readable machine settings no tool path is known; the options stay.
    }
    // A path is only ever replaced by a program that is really there, so a path the user
    // set by hand survives a tools folder that lacks that program.
    const auto take = [](QString& option, const QString& file) {
        if (!file.isEmpty() && QFileInfo(file).isFile())
            option = file;
    };
    take(Option.MS_EXE, found.managementStudio);
    take(Option.DTS_EXE, found.importExport);
    take(Option.SPF_EXE, found.profiler);
    Option.MS_Cooperation = true;
}

void TfrmMain::LoadSQLLogIndexes()
{
    SQLLogIndex.clear();
    // Each index on its own: a missing history must not keep the favourites from loading,
    // and an index that failed to load is never written back over the file it came from.
    m_sqlLogIndexWritable =
        LoadIndexFile(Option.TempDir + u"SQLLOG.IDX"_s, SQLLogIndex, decodeOptionText) != IndexLoad::Failed;
    m_sqlLogFavoriteIndexWritable =
        LoadIndexFile(Option.TempDir + u"SQLLOGF.IDX"_s, SQLLogFavoriteIndex, decodeOptionText)
        != IndexLoad::Failed;
}

void TfrmMain::SetExcelExt()
{
    // Workbooks are written as .xlsx; there is no spreadsheet program to ask.
    if (Option.ExcelExt.isEmpty())
        Option.ExcelExt = u".xlsx"_s;
    ExcelFilter = Option.ExcelExt.toUpper() == u".XLSX"_s ? u"Excelファイル(*.xlsx)|*.xlsx"_s
                                                           : u"Excelファイル(*.xls)|*.xls"_s;
}

void TfrmMain::ReportDamagedSettings()
{
    // Profiles and options silently back at their defaults would look like lost work: say
    // where the unreadable file went.
    const SettingsStore& store = Registry->store();
    const QString aside = store.damagedFile();
    if (aside.isEmpty())
        return;
    if (aside == store.filePath())
        MsgBox(u"設定ファイル %1 を読み込めないため、既定の設定で起動しました。"
               u"このファイルを移動できないため、設定は保存されません。"_s.arg(aside),
               MB_ICONWARNING);
    else
        MsgBox(u"設定ファイル %1 を読み込めないため、既定の設定で起動しました。"
               u"元のファイルは %2 に残してあります。"_s.arg(store.filePath(), aside),
               MB_ICONWARNING);
}

void TfrmMain::FormPaint()
{
    // A window closed before it was first painted neither logs on nor restores anything.
    if (m_shuttingDown)
        return;
    ReportDamagedSettings();
    m_layoutRestored = true;
    try {
        LoadLayout();
    } catch (...) {
        // A layout that cannot be read leaves the design layout; the program still starts.
    }
    const CommandLineArgs args = ParseCommandLine(
        m_commandLine ? *m_commandLine : QCoreApplication::arguments().mid(1));
    if (args.forcedVersion)
        ForcedDBVersion = *args.forcedVersion;
    if (!args.user.isEmpty()) {
        QCoreApplication::processEvents();
        return;
    }
    if (!m_logon)
        return;
    // A logon road that fails unexpectedly leaves the window open without a connection.
    try {
        m_logon->Logon(*this);
    } catch (const SilentAbort&) {
        // Told where it happened, or the user cancelled: nothing more to say.
    } catch (const std::exception& e) {
        MsgBox(u"ログオンできませんでした。\n"_s + QString::fromUtf8(e.what()), MB_ICONERROR);
    } catch (...) {
        MsgBox(u"ログオンできませんでした。"_s, MB_ICONERROR);
    }
}
