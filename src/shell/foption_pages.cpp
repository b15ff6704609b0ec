// The pages of the options dialog: each control is built with its binding to its option
// field, so showing and storing walk one list.
#include "shell/foption.h"

#include "controls/qvstdctl.h"
#include "core/qvsub_format.h"
#include "shell/fmain.h"
#include "shell/foption_model.h"

#include <QButtonGroup>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
// Each entry must be a u"" literal, since fromUtf16 without a length reads up to the terminating
// zero. The order given here is kept and matters to the callers: in a radio group or a list bound
// by index, the position of a text is the value stored in the option.
QStringList texts(std::initializer_list<const char16_t*> list)
{
    QStringList out;
    for (const char16_t* t : list)
        out << QString::fromUtf16(t);
    return out;
}

// "txtFileDir" → "btnFileDir": a field's browse button is named after it.
QString buttonName(const QString& fieldName)
{
    // mid(3) drops the three-letter prefix, so the rule holds only for field names that start with
    // exactly three such letters. fileField applies it to the name it gives its text field.
    return u"btn"_s + fieldName.mid(3);
}

// A row of a label, a field and an optional text after it.
QHBoxLayout* labelled(QWidget* parent, const QString& label, QWidget* field, const QString& after = {})
{
    // The row is created without a parent, so the caller has to add it to a layout, which then
    // owns it and moves the two labels along. An empty label or after text adds no widget at all,
    // which lets a row start directly with its field.
    auto* row = new QHBoxLayout;
    if (!label.isEmpty())
        row->addWidget(new QLabel(label, parent));
    row->addWidget(field);
    if (!after.isEmpty())
        row->addWidget(new QLabel(after, parent));
    // The stretch takes up the spare width, so the field stays next to its label instead of being
    // spread across the page.
    row->addStretch(1);
    return row;
}

QVBoxLayout* box(QGroupBox* group)
{
    // Passing the group installs the layout on it at once. That gives the layout a parentWidget(),
    // which check() uses as the parent of the boxes it creates.
    return new QVBoxLayout(group);
}

QStringList sortedFamilies()
{
    // The order is QString's plain comparison by character code, not by the rules of the user's
    // language, so upper-case Latin names come before lower-case ones.
    QStringList families = QFontDatabase::families();
    std::sort(families.begin(), families.end());
    return families;
}
} // namespace

// ---- bound controls ------------------------------------------------------------------

TqvCheckBox* TfrmOption::check(QBoxLayout* layout, const QString& name, const QString& caption,
                               bool TqvOption::*field)
{
    // A nested layout that has not been added anywhere yet has no parent widget. The box is then
    // created on the dialog, and Qt moves it to the right widget when that layout is added to its
    // parent layout.
    auto* c = new TqvCheckBox(caption, layout->parentWidget() ? layout->parentWidget() : this);
    c->setObjectName(name);
    layout->addWidget(c);
    // A binding is a pair: the first function shows the option in the control, the second stores
    // the control in the option. Both read the global Option when they run, not when the page is
    // built. They hold the bare control pointer, so they may run only while the dialog's controls
    // exist.
    m_bindings.push_back({[c, field] { c->setChecked(Option.*field); }, [c, field] { Option.*field = c->isChecked(); }});
    return c;
}

TqvNumEdit* TfrmOption::number(QWidget* parent, const QString& name, int digits, int TqvOption::*field)
{
    auto* e = new TqvNumEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(digits);
    // The width is measured in zeros of the field's own font, with two spare digits and 8 pixels
    // added: a field for 3 digits is five zeros plus 8 pixels wide.
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(u'0') * (digits + 2) + 8);
    // With a null field the control gets no binding here and the caller has to arrange showing and
    // storing itself. The font sizes and the start row, which is shown one higher than it is
    // stored, use this.
    if (field)
        m_bindings.push_back({[e, field] { e->setValueInt(Option.*field); }, [e, field] { Option.*field = e->ValueInt(); }});
    return e;
}

TqvStrEdit* TfrmOption::text(QWidget* parent, const QString& name, QString TqvOption::*field)
{
    auto* e = new TqvStrEdit(parent);
    e->setObjectName(name);
    // folder() reaches this through fileField with a null field, because a folder's text must not
    // be copied to its option as typed.
    if (field)
        m_bindings.push_back({[e, field] { e->setText(Option.*field); }, [e, field] { Option.*field = e->text(); }});
    return e;
}

QGroupBox* TfrmOption::radioGroup(const QString& name, const QString& caption, const QStringList& items,
                                  QButtonGroup*& group)
{
    auto* g = new QGroupBox(caption, this);
    g->setObjectName(name);
    auto* layout = new QHBoxLayout(g);
    // The button group is handed back through the reference parameter, so radios() can bind it. It
    // belongs to the group box and goes away with it.
    group = new QButtonGroup(g);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new TqvRadioButton(items[i], g);
        r->setObjectName(name + u"_"_s + QString::number(i));
        // The position is given as the id on purpose: it is the number stored in the option, and
        // ids that Qt assigns by itself are negative. Reordering the items therefore changes the
        // meaning of values already stored.
        group->addButton(r, i);
        layout->addWidget(r);
    }
    layout->addStretch(1);
    return g;
}

QGroupBox* TfrmOption::radios(const QString& name, const QString& caption, const QStringList& items,
                              std::function<int()> get, std::function<void(int)> set)
{
    QButtonGroup* group = nullptr;
    QGroupBox* g = radioGroup(name, caption, items, group);
    // A value without a button changes nothing on screen, and without a checked button checkedId()
    // is -1 and set is not called. With three items and a stored 5 in a new group, no button is
    // checked, and storing leaves the 5 in place unless the user picks one.
    m_bindings.push_back({[group, get] {
                              if (QAbstractButton* b = group->button(get()))
                                  b->setChecked(true);
                          },
                          [group, set] {
                              if (group->checkedId() >= 0)
                                  set(group->checkedId());
                          }});
    return g;
}

QGroupBox* TfrmOption::radios(const QString& name, const QString& caption, const QStringList& items,
                              int TqvOption::*field)
{
    // Wraps an int field of Option in the two functions the general overload takes. Options of an
    // enum type or of FormatOption can't be passed as this kind of member pointer, so their
    // callers supply the functions themselves.
    return radios(name, caption, items, [field] { return Option.*field; }, [field](int v) { Option.*field = v; });
}

std::vector<QWidget*> TfrmOption::fileField(QGridLayout* grid, int row, const QString& label, const QString& name,
                                            QString TqvOption::*field, std::function<void(TqvStrEdit*)> browse)
{
    // The grid must already be installed on a widget or added to a layout that is; otherwise
    // parentWidget() is null and the three controls start without a parent. Callers that nest a
    // grid add it to its layout first.
    QWidget* parent = grid->parentWidget();
    auto* l = new QLabel(label, parent);
    TqvStrEdit* e = text(parent, name, field);
    auto* b = new QToolButton(parent);
    b->setObjectName(buttonName(name));
    b->setText(u"..."_s);
    // The handler keeps its own copy of browse and receives the field it belongs to, so one browse
    // function can serve several rows.
    connect(b, &QToolButton::clicked, this, [e, browse] { browse(e); });
    grid->addWidget(l, row, 0);
    grid->addWidget(e, row, 1);
    grid->addWidget(b, row, 2);
    // The order of label, field and button is relied on elsewhere: folder() and createOtherPage
    // take the text field from index 1 and cast it.
    return {l, e, b};
}

std::vector<QWidget*> TfrmOption::folder(QGridLayout* grid, int row, const QString& label, const QString& name,
                                         QString TqvOption::*field, const QString& browseCaption)
{
    // The null field keeps text() from adding its usual binding, which would store the raw text.
    // The binding added below replaces it.
    std::vector<QWidget*> parts =
        fileField(grid, row, label, name, nullptr, [this, browseCaption](TqvStrEdit* e) { browseFolder(e, browseCaption); });
    auto* e = static_cast<TqvStrEdit*>(parts[1]);
    // The pair of field and option is remembered here because the store half of the binding below
    // does nothing. Walking the bindings therefore shows a folder but leaves its option untouched;
    // writing it back has to go through m_folders.
    m_folders.emplace_back(e, field);
    m_bindings.push_back({[e, field] { e->setText(Option.*field); }, [] {}});
    return parts;
}

QGroupBox* TfrmOption::fontGroup(const QString& caption, const QString& listName, const QString& sizeName,
                                 const QString& sampleName, QString TqvOption::*name, int TqvOption::*points)
{
    auto* g = new QGroupBox(caption, this);
    auto* grid = new QGridLayout(g);
    FontChoice font;
    font.list = new TqvListBox(g);
    font.list->setObjectName(listName);
    font.list->addItems(sortedFamilies());
    // Neither the size field nor the font list gets a binding. What is needed to show and store
    // the choice, the controls and the two option fields, travels in the FontChoice that is added
    // to m_fonts.
    font.size = number(g, sizeName, 3, nullptr);
    font.sample = new QPlainTextEdit(QString(kFontSample).replace(u"\r\n"_s, u"\n"_s), g);
    font.sample->setObjectName(sampleName);
    font.sample->setReadOnly(true);
    font.sample->setMaximumHeight(60);
    font.name = name;
    font.points = points;
    grid->addWidget(font.list, 0, 0, 3, 1);
    grid->addLayout(labelled(g, u"サイズ(pt)"_s, font.size), 0, 1);
    grid->addWidget(font.sample, 1, 1);
    // Both handlers and m_fonts take copies of font, so every member has to be filled in before
    // this line. currentRowChanged also fires when code selects a row, while editingFinished comes
    // only when the user presses Enter or leaves the field.
    connect(font.list, &QListWidget::currentRowChanged, this, [this, font] { fontNameClick(font); });
    connect(font.size, &QLineEdit::editingFinished, this, [this, font] { fontSizeExit(font); });
    m_fonts.push_back(font);
    return g;
}

void TfrmOption::objectTypeButtons(QBoxLayout* layout)
{
    // One row for each button: object name, tool tip, index of the icon in the main form's image
    // list, and the option the button switches. A further object type needs only a row here and
    // its bool field in the option.
    const struct {
        const char16_t* name;
        const char16_t* hint;
        int image;
        bool TqvOption::*field;
    } buttons[] = {
        {u"btnTable", u"テーブル", 45, &TqvOption::ShowTable},
        {u"btnIndex", u"インデックス", 46, &TqvOption::ShowIndex},
        {u"btnView", u"ビュー", 47, &TqvOption::ShowView},
        {u"btnProc", u"プロシージャ", 51, &TqvOption::ShowProc},
        {u"btnFunc", u"ファンクション", 52, &TqvOption::ShowFunc},
        {u"btnTrigger", u"トリガー", 57, &TqvOption::ShowTrigger},
        {u"btnSeq", u"シーケンス", 58, &TqvOption::ShowSeq},
        {u"btnSynonym", u"シノニム", 60, &TqvOption::ShowSynonym},
        {u"btnConst", u"制約", 66, &TqvOption::ShowConst},
    };
    for (const auto& def : buttons) {
        // The layout must already sit on a widget, as it does for the one caller, which builds it
        // directly on the group box. The icons are taken from the main form, so that form has to
        // exist before this page is built.
        auto* b = new QToolButton(layout->parentWidget());
        b->setObjectName(QString::fromUtf16(def.name));
        b->setToolTip(QString::fromUtf16(def.hint));
        b->setIcon(mainForm().imgMain().icon(def.image));
        b->setCheckable(true);
        b->setAutoRaise(true);
        layout->addWidget(b);
        // The member pointer is copied out of the table because the bindings run long after this
        // method has returned, when the local array and the reference def no longer exist.
        bool TqvOption::*field = def.field;
        m_bindings.push_back({[b, field] { b->setChecked(Option.*field); }, [b, field] { Option.*field = b->isChecked(); }});
    }
    layout->addStretch(1);
}

// ---- pages -----------------------------------------------------------------------------

QWidget* TfrmOption::createObjectListPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    // The group box is created on the dialog and moves to the page when the layout takes it. Item
    // 0 stores 0 in TreeSort and item 1 stores 1.
    layout->addWidget(radios(u"rdoSort"_s, u"ツリー順序"_s,
                             texts({u"データベース → オブジェクトタイプ 順", u"オブジェクトタイプ → データベース 順"}),
                             &TqvOption::TreeSort));
    auto* types = new QGroupBox(u"表示するオブジェクトタイプ"_s, page);
    types->setObjectName(u"grpObjType"_s);
    objectTypeButtons(new QHBoxLayout(types));
    layout->addWidget(types);
    check(layout, u"chkUserFirst"_s, u"接続データベースを一番最初に表示する"_s, &TqvOption::UserFirst);
    check(layout, u"chkData"_s, u"オブジェクト固有の詳細情報を表示する"_s, &TqvOption::TreeData);
    check(layout, u"chkProgress"_s, u"一覧表示中の途中経過を表示する"_s, &TqvOption::Progress);
    check(layout, u"chkRowSelect"_s, u"オブジェクト選択時、行全体を反転する"_s, &TqvOption::RowSelect);
    check(layout, u"chkDelErr"_s, u"オブジェクト一括削除時のエラーを無視する"_s, &TqvOption::DelErr);
    // These two boxes are kept in members, unlike the others on the page, so that code outside
    // this method can reach them after the page is built.
    m_chkFind = check(layout, u"chkFind"_s, u"絞り込み検索機能を表示する"_s, &TqvOption::Find);
    m_chkFindAuto = check(layout, u"chkFindAuto"_s, u"総称検索を行う ( LIKE '%検索値%' )"_s, &TqvOption::FindAuto);
    check(layout, u"chkShowSysObj"_s, u"システムオブジェクトを表示"_s, &TqvOption::ShowSysObj);
    check(layout, u"chkShowFragment"_s, u"断片化の割合を初期表示 (インデックス一覧)"_s, &TqvOption::ShowFragment);
    layout->addStretch(1);
    // toggled is emitted only when the state really changes. Showing a stored false in a box that
    // is already unchecked does not run chkFindClick, so nothing may rely on the binding alone to
    // bring dependent controls up to date.
    connect(m_chkFind, &QCheckBox::toggled, this, &TfrmOption::chkFindClick);
    return page;
}

QWidget* TfrmOption::createDefinePage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(u"各種オブジェクト定義画面の、共通設定を入力します。"_s, page));
    auto* openMode = new TqvComboBox(page);
    openMode->setObjectName(u"cmbOpenMode"_s);
    openMode->setDropDownList(true);
    openMode->addItems(texts({u"定義情報", u"ソース情報", u"データ"}));
    // The index is cast straight to TOpenMode, so the three entries must stay in the order of the
    // enum's values. A stored mode beyond omData shows as no selection, and the store half then
    // leaves the option as it was.
    m_bindings.push_back({[openMode] { openMode->setCurrentIndex(Option.OpenMode <= omData ? int(Option.OpenMode) : -1); },
                          [openMode] {
                              if (openMode->currentIndex() >= 0)
                                  Option.OpenMode = TOpenMode(openMode->currentIndex());
                          }});
    layout->addLayout(labelled(page, u"初期表示タブ"_s, openMode));
    check(layout, u"chkShowDDL"_s, u"定義変更時に実行される DDL 文を表示する"_s, &TqvOption::ShowDDL);
    check(layout, u"chkCloseDDL"_s, u"定義変更時にエラーが発生しなかった場合、自動で DDL 実行画面を閉じる"_s,
          &TqvOption::CloseDDL);
    check(layout, u"chkBackupData"_s, u"テーブル再作成時に、データ退避テーブルを作成する"_s, &TqvOption::BackupData);
    check(layout, u"chkShowStorageSource"_s, u"SQL文に領域情報を含める"_s, &TqvOption::ShowStorageSource);
    check(layout, u"chkDefaultAutoQuote"_s,
          u"省略時値に文字列を指定した際、シングルクォーテーョンを自動付加する(TABLE)"_s, &TqvOption::DefaultAutoQuote);
    check(layout, u"chkShowColumnSource"_s, u"SQL文に項目名を含める(VIEW)"_s, &TqvOption::ShowColumnSource);

    // The two source groups differ only in their texts and option fields, so one loop builds both.
    // The prefix becomes part of every object name: "Before" gives grpBeforeSource,
    // chkBeforeSource, chkBeforeSrcDialog and txtBeforeSource, and from the last one
    // btnBeforeSource.
    const struct {
        const char16_t* prefix;   // "Before" or "After"
        const char16_t* caption;
        bool TqvOption::*on;
        bool TqvOption::*dialog;
        bool TqvOption::*renum;
        bool TqvOption::*head;
        QString TqvOption::*dir;
    } sources[] = {
        {u"Before", u"変更前のソースを保存する", &TqvOption::SaveBeforeSrc, &TqvOption::SaveBeforeSrcDialog,
         &TqvOption::SaveBeforeSrcRenum, &TqvOption::SaveBeforeSrcHead, &TqvOption::SaveBeforeSrcDir},
        {u"After", u"変更後のソースを保存する", &TqvOption::SaveAfterSrc, &TqvOption::SaveAfterSrcDialog,
         &TqvOption::SaveAfterSrcRenum, &TqvOption::SaveAfterSrcHead, &TqvOption::SaveAfterSrcDir},
    };
    for (const auto& s : sources) {
        const QString prefix = QString::fromUtf16(s.prefix);
        auto* group = new QGroupBox(page);
        group->setObjectName(u"grp"_s + prefix + u"Source"_s);
        auto* inner = box(group);
        TqvCheckBox* on = check(inner, u"chk"_s + prefix + u"Source"_s, QString::fromUtf16(s.caption), s.on);
        auto* flags = new QHBoxLayout;
        // Collects the six widgets that depend on the group's main check box: three flags, then
        // the folder's label, field and button. The main box itself is left out. The lists are
        // only appended to, so building the page twice would leave the widgets of both builds in
        // them.
        std::vector<QWidget*>& enabled = prefix == u"Before"_s ? m_beforeSource : m_afterSource;
        // flags is not part of another layout yet, so these boxes start as children of the dialog
        // and change to the group when inner takes the layout below.
        enabled.push_back(check(flags, u"chk"_s + prefix + u"SrcDialog"_s, u"ダイアログ表示"_s, s.dialog));
        enabled.push_back(check(flags, u"chk"_s + prefix + u"SrcRenum"_s, u"自動採番"_s, s.renum));
        enabled.push_back(check(flags, u"chk"_s + prefix + u"SrcHead"_s, u"修正履歴"_s, s.head));
        flags->addStretch(1);
        inner->addLayout(flags);
        auto* grid = new QGridLayout;
        // This has to come before the call of folder(), which takes the parent of its controls
        // from the grid.
        inner->addLayout(grid);
        for (QWidget* w : folder(grid, 0, u"出力先"_s, u"txt"_s + prefix + u"Source"_s, s.dir, u"出力先を選択して下さい。"_s))
            enabled.push_back(w);
        layout->addWidget(group);
        // Each main box has its own member and slot, so the prefix decides here as well. The
        // connection is made after the six widgets were collected, so a toggle always finds the
        // complete list.
        if (prefix == u"Before"_s) {
            m_chkBeforeSource = on;
            connect(on, &QCheckBox::toggled, this, &TfrmOption::chkBeforeSourceClick);
        } else {
            m_chkAfterSource = on;
            connect(on, &QCheckBox::toggled, this, &TfrmOption::chkAfterSourceClick);
        }
    }
    layout->addStretch(1);
    return page;
}

QWidget* TfrmOption::createSQLPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* run = new QGroupBox(u"SQL実行"_s, page);
    auto* runLayout = box(run);
    // The length limit also bounds the value: with three characters, nothing above 999 can be
    // typed.
    runLayout->addLayout(labelled(run, u"SQL履歴数"_s, number(run, u"txtSQLBuf"_s, 3, &TqvOption::SQLBuf)));
    check(runLayout, u"chkUsePartial"_s, u"文字選択された範囲のSQLのみを実行する"_s, &TqvOption::UsePartial);
    layout->addWidget(run);
    auto* builder = new QGroupBox(u"SQLビルダ"_s, page);
    auto* builderLayout = box(builder);
    builderLayout->addWidget(fontGroup(u" ダイアグラム部 "_s, u"lstDiagramFontName"_s, u"txtDiagramFontSize"_s,
                                       u"txtDiagramFontSample"_s, &TqvOption::DiagramFontName,
                                       &TqvOption::DiagramFontSize));
    builderLayout->addWidget(fontGroup(u" グリッド部 "_s, u"lstGridFontName"_s, u"txtGridFontSize"_s,
                                       u"txtGridFontSample"_s, &TqvOption::GridFontName, &TqvOption::GridFontSize));
    // The stretch factor gives this group the spare height of the page, so the font lists grow
    // with the dialog while the group above keeps its size.
    layout->addWidget(builder, 1);
    return page;
}

QWidget* TfrmOption::createQueryPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* result = new QGroupBox(u" 結果表示 "_s, page);
    auto* resultLayout = box(result);
    resultLayout->addWidget(fontGroup(u""_s, u"lstDataFontName"_s, u"txtDataFontSize"_s, u"txtDataFontSample"_s,
                                      &TqvOption::DataFontName, &TqvOption::DataFontSize));
    resultLayout->addWidget(radios(u"rdoDataShowMode"_s, u"横方向出力時の表示方法"_s,
                                   texts({u"標準", u"左寄せ", u"右寄せ"}), &TqvOption::DataShowMode));
    // The empty label puts the field first and its explanation after it, as in the other number
    // rows of this page.
    resultLayout->addLayout(labelled(result, {}, number(result, u"txtDataColWidthV"_s, 3, &TqvOption::DataColWidthV),
                                     u"縦方向出力時の最大列幅(字数)"_s));
    resultLayout->addLayout(labelled(result, {}, number(result, u"txtDataColWidthH"_s, 3, &TqvOption::DataColWidthH),
                                     u"横方向出力時の列幅(字数)"_s));
    check(resultLayout, u"chkDraw100ColOver"_s, u"100列以上表示する際に列幅調整を行う"_s, &TqvOption::Draw100ColOver);
    resultLayout->addLayout(labelled(result, {}, number(result, u"txtDefTopRecord"_s, 9, &TqvOption::DefTopRecord),
                                     u"件数を指定して開く場合の既定レコード件数"_s));
    check(resultLayout, u"chkUpdateMode"_s, u"初期状態をデータ編集可能にする"_s, &TqvOption::UpdateMode);
    check(resultLayout, u"chkShowNull"_s, u"NULL値を表示する"_s, &TqvOption::ShowNull);
    check(resultLayout, u"chkAddStripe"_s, u"グリッドを一行ごとに色分けする"_s, &TqvOption::AddStripe);
    check(resultLayout, u"chkCurrecyInNumericFormat"_s, u"通貨型のデータを数値として表示する"_s,
          &TqvOption::CurrecyInNumericFormat);
    layout->addWidget(result);

    auto* tables = new QGroupBox(u" テーブル・ビュー表示 "_s, page);
    auto* tablesLayout = box(tables);
    check(tablesLayout, u"chkShowWhereGrid"_s, u"抽出条件・ソート順設定画面を予め開いておく"_s, &TqvOption::ShowWhereGrid);
    check(tablesLayout, u"chkWhereAutoQuote"_s, u"抽出条件に文字列を指定した際、シングルクォーテーションを自動付加する"_s,
          &TqvOption::WhereAutoQuote);
    layout->addWidget(tables);

    auto* dates = new QGroupBox(u"日付型の書式"_s, page);
    auto* datesLayout = new QHBoxLayout(dates);
    m_cmbDateFormat = new TqvComboBox(dates);
    m_cmbDateFormat->setObjectName(u"cmbDateFormat"_s);
    // The entries are the format strings themselves, and the chosen text, not its index, is what
    // the option stores. Changing an entry therefore changes the stored value. Case matters in
    // these formats: MM is the month, while mm in the time list is the minute.
    m_cmbDateFormat->addItems(
        texts({u"yy/MM/dd", u"yyyy/MM/dd", u"MM/dd/yy", u"MM/dd/yyyy", u"dd/MM/yy", u"dd/MM/yyyy"}));
    m_cmbTimeFormat = new TqvComboBox(dates);
    m_cmbTimeFormat->setObjectName(u"cmbTimeFormat"_s);
    m_cmbTimeFormat->addItems(texts({u"HH:mm:ss", u"HH:mm:ss.zzz"}));
    // The time list is hidden but bound like the date list: it takes TimeFormat when the page is
    // shown and writes its text back when the page is stored, without the user being able to
    // change it.
    m_cmbTimeFormat->setVisible(false);
    datesLayout->addLayout(labelled(dates, u"日付"_s, m_cmbDateFormat));
    datesLayout->addWidget(m_cmbTimeFormat);
    TqvComboBox* date = m_cmbDateFormat;
    TqvComboBox* time = m_cmbTimeFormat;
    m_bindings.push_back({[date] { date->setCurrentText(Option.DateFormat); },
                          [date] { Option.DateFormat = date->currentText(); }});
    m_bindings.push_back({[time] { time->setCurrentText(Option.TimeFormat); },
                          [time] { Option.TimeFormat = time->currentText(); }});
    layout->addWidget(dates);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmOption::createFormatPage()
{
    // The formatter settings are edited in the editor options; this page only carries them
    // through unchanged.
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* indent = new TqvNumEdit(page);
    indent->setObjectName(u"txtIndent"_s);
    indent->setMaxLength(2);
    layout->addLayout(labelled(page, u"インデント"_s, indent));
    // This page's values live in the global FormatOption, not in Option, so the helpers that take
    // a TqvOption field can't be used and the binding is written out by hand.
    m_bindings.push_back({[indent] { indent->setValueInt(FormatOption.Indent); },
                          [indent] { FormatOption.Indent = indent->ValueInt(); }});
    const struct {
        const char16_t* name;
        const char16_t* caption;
        QStringList items;
        int TFormatOption::*field;
    } groups[] = {
        {u"rdoItemReturn", u"項目の改行", texts({u"1行ずつ", u"なし"}), &TFormatOption::ItemReturn},
        {u"rdoReservePos", u"予約語の位置", texts({u"右揃え", u"左揃え"}), &TFormatOption::ReservePos},
        {u"rdoCommaPos", u"カンマの位置", texts({u"行頭", u"行末"}), &TFormatOption::CommaPos},
        {u"rdoAndPos", u"AND(OR)の位置", texts({u"行頭", u"行末"}), &TFormatOption::AndPos},
        {u"rdoReserveTran", u"予約語の変換", texts({u"大文字", u"小文字", u"変更しない"}), &TFormatOption::ReserveTrans},
        {u"rdoItemTran", u"項目の変換", texts({u"大文字", u"小文字", u"変更しない"}), &TFormatOption::ItemTrans},
    };
    for (const auto& g : groups) {
        // The member pointer is copied for the two functions below, since the table ends with this
        // method but the bindings stay. The position of an item in its row is the number stored in
        // FormatOption.
        int TFormatOption::*field = g.field;
        layout->addWidget(radios(QString::fromUtf16(g.name), QString::fromUtf16(g.caption), g.items,
                                 [field] { return FormatOption.*field; }, [field](int v) { FormatOption.*field = v; }));
    }
    // The text box is read-only and has no binding; it is kept in a member because this method
    // puts no text into it.
    m_txtFormat = new QPlainTextEdit(page);
    m_txtFormat->setObjectName(u"txtFormat"_s);
    m_txtFormat->setReadOnly(true);
    layout->addWidget(m_txtFormat, 1);
    return page;
}

QWidget* TfrmOption::createOutputPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    const QString folderCaption = u"出力先を選択して下さい。"_s;

    auto* files = new QGroupBox(u" ファイル入出力 "_s, page);
    auto* filesGrid = new QGridLayout(files);
    folder(filesGrid, 0, u"デフォルトの出力先"_s, u"txtFileDir"_s, &TqvOption::FileDir, folderCaption);
    auto* encoding = new TqvComboBox(files);
    encoding->setObjectName(u"cmbEncoding"_s);
    encoding->setDropDownList(true);
    encoding->addItems(texts({u"SHIFT-JIS", u"UTF-7", u"UTF-8", u"UTF-16 (LE)", u"UTF-16 (BE)"}));
    filesGrid->addWidget(new QLabel(u"テキストファイルの形式"_s, files), 1, 0);
    filesGrid->addWidget(encoding, 1, 1);
    // Encoding is stored as the position in the list above, so new entries belong at the end.
    // Without a selection the stored value is kept rather than replaced by -1.
    m_bindings.push_back({[encoding] { encoding->setCurrentIndex(Option.Encoding); },
                          [encoding] {
                              if (encoding->currentIndex() >= 0)
                                  Option.Encoding = encoding->currentIndex();
                          }});
    layout->addWidget(files);

    auto* excel = new QGroupBox(u" EXCEL出力 "_s, page);
    auto* excelLayout = box(excel);
    auto* excelGrid = new QGridLayout;
    // The grid is added first because folder() needs its parent widget, here the spreadsheet
    // group.
    excelLayout->addLayout(excelGrid);
    folder(excelGrid, 0, u"デフォルトの出力先"_s, u"txtExcelDir"_s, &TqvOption::ExcelDir, folderCaption);
    auto* excelRadios = new QHBoxLayout;
    excelRadios->addWidget(radios(u"rdoExcel"_s, u" 出力方向 "_s, texts({u"縦方向", u"横方向"}), &TqvOption::ExcelMode));
    // ExcelTitle is an enum, so the general overload is used with casts both ways. The three
    // buttons have the ids 0 to 2, which must match the values of TTitleMode; the clipboard group
    // below depends on the same order.
    excelRadios->addWidget(radios(
        u"rdoExcelTitle"_s, u" 列タイトル出力 "_s, texts({u"項目名を使用", u"コメントを使用", u"出力しない"}),
        [] { return int(Option.ExcelTitle); }, [](int v) { Option.ExcelTitle = TTitleMode(v); }));
    excelLayout->addLayout(excelRadios);
    check(excelLayout, u"chkExcelRefresh"_s, u"最新のデータを読み直してから出力する"_s, &TqvOption::ExcelRefresh);
    check(excelLayout, u"chkExcelDialog"_s, u"標準ダイアログを使用する"_s, &TqvOption::ExcelDialog);

    auto* forms = new QGroupBox(u" フォームファイル名 "_s, excel);
    auto* formsGrid = new QGridLayout(forms);
    // The local name hides the method of the same name, so the call inside needs this-> to reach
    // the method. Both template rows share the function, which gets the field of the row whose
    // button was clicked.
    const auto browseTemplate = [this](TqvStrEdit* e) { this->browseTemplate(e); };
    fileField(formsGrid, 0, u"ＳＱＬ結果"_s, u"txtFormSQL"_s, &TqvOption::ExcelForm, browseTemplate);
    m_txtSQLTop = number(forms, u"txtSQLTop"_s, 5, nullptr);
    // The option counts rows from 0 and the field from 1: a stored 4 is shown as 5, and 5 is
    // stored as 4. Both halves have to change together, or the row would shift each time the
    // dialog is stored.
    m_bindings.push_back({[top = m_txtSQLTop] { top->setValueInt(Option.ExcelTop + 1); },
                          [top = m_txtSQLTop] { Option.ExcelTop = top->ValueInt() - 1; }});
    auto* left = new TqvComboBox(forms);
    left->setObjectName(u"cmbSQLLeft"_s);
    left->setDropDownList(true);
    left->addItems(SpreadsheetColumnNames());
    // ExcelLeft is the column counted from 0 and equals the list position: "A" is 0, "Z" is 25,
    // "AA" is 26 and "IV", the last entry, is 255.
    m_bindings.push_back({[left] { left->setCurrentIndex(Option.ExcelLeft); },
                          [left] {
                              if (left->currentIndex() >= 0)
                                  Option.ExcelLeft = left->currentIndex();
                          }});
    auto* place = new QHBoxLayout;
    place->addLayout(labelled(forms, u"開始行"_s, m_txtSQLTop));
    place->addLayout(labelled(forms, u"桁"_s, left));
    // The start position goes in the row directly under its template file, and the matrix sizes
    // sit the same way under theirs: files in rows 0 and 2, numbers in rows 1 and 3.
    formsGrid->addLayout(place, 1, 1);
    fileField(formsGrid, 2, u"マトリックス表"_s, u"txtFormMatrix"_s, &TqvOption::ExcelFormMatrix, browseTemplate);
    auto* matrix = new QHBoxLayout;
    matrix->addLayout(labelled(forms, u"頁行数"_s, number(forms, u"txtMatrixRow"_s, 5, &TqvOption::ExcelMatrixRow)));
    matrix->addLayout(labelled(forms, u"桁数"_s, number(forms, u"txtMatrixCol"_s, 3, &TqvOption::ExcelMatrixCol)));
    formsGrid->addLayout(matrix, 3, 1);
    excelLayout->addWidget(forms);
    layout->addWidget(excel);

    auto* clip = new QGroupBox(u" クリップボード出力 "_s, page);
    auto* clipLayout = box(clip);
    auto* clipRadios = new QHBoxLayout;
    // Tab is stored as 0 and comma as 1.
    clipRadios->addWidget(radios(u"rdoPasteColumn"_s, u"項目区切り文字"_s, texts({u"タブ", u"カンマ"}),
                                 &TqvOption::PasteColumn));
    clipRadios->addWidget(radios(
        u"rdoPasteTitle"_s, u" 列タイトル出力 "_s, texts({u"項目名を使用", u"コメントを使用", u"出力しない"}),
        [] { return int(Option.PasteTitle); }, [](int v) { Option.PasteTitle = TTitleMode(v); }));
    clipLayout->addLayout(clipRadios);
    check(clipLayout, u"chkPasteDialog"_s, u"出力時に確認ダイアログを表示する"_s, &TqvOption::PasteDialog);
    layout->addWidget(clip);
    layout->addStretch(1);
    return page;
}

QWidget* TfrmOption::createOtherPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(labelled(page, {}, number(page, u"txtCrossLevel"_s, 3, &TqvOption::CrossLevel),
                               u"クロスリファレンス 最大階層"_s));
    auto* commit = new QHBoxLayout;
    commit->addWidget(new QLabel(u"データ生成ツール コミット件数"_s, page));
    commit->addLayout(labelled(page, {}, number(page, u"txtDataGenCommit"_s, 7, &TqvOption::DataGenCommit), u"件ごと"_s));
    layout->addLayout(commit);
    // The binding only changes the flag; it does nothing to a connection. ApplyAutoTranChange
    // needs the value before and after, so the old one has to be read before the bindings are
    // stored.
    check(layout, u"chkAutoTran"_s, u"自動でトランザクション開始する (OFFの場合は自動コミットとなります)"_s,
          &TqvOption::AutoTran);
    check(layout, u"chkUseLowerName"_s, u"実行するSQLのオブジェクト名を大括弧で囲む"_s, &TqvOption::UseLowerName);
    check(layout, u"chkCodeAssist"_s, u"各種エディット時にコード補完を行う"_s, &TqvOption::CodeAssist);

    auto* thresholds = new QGroupBox(u"INDEXの断片化解消の閾値設定"_s, page);
    auto* thresholdsLayout = box(thresholds);
    // Both thresholds are whole percentages, limited in length but not in range by the field. The
    // range is a matter for the checks made on OK, not for the binding.
    thresholdsLayout->addLayout(labelled(thresholds, u"再編成時の閾値を"_s,
                                         number(thresholds, u"txtIdxReorganize"_s, 3, &TqvOption::IdxReorganize),
                                         u"%以上に設定する"_s));
    thresholdsLayout->addLayout(labelled(thresholds, u"再構築時の閾値を"_s,
                                         number(thresholds, u"txtIdxRebuild"_s, 3, &TqvOption::IdxRebuild),
                                         u"%以上に設定する"_s));
    layout->addWidget(thresholds);

    auto* tools = new QGroupBox(u"Management Studio連携実行ファイル設定"_s, page);
    auto* toolsGrid = new QGridLayout(tools);
    const auto browseProgram = [this](TqvStrEdit* e) { this->browseProgram(e); };
    // fileField returns plain widgets, and index 1 is the text field it built with text(), which
    // is what makes the cast valid. The three program fields are kept in members, while their
    // options are stored through the usual binding.
    m_txtMSFile = static_cast<TqvStrEdit*>(
        fileField(toolsGrid, 0, u"Management Studio"_s, u"txtMSFile"_s, &TqvOption::MS_EXE, browseProgram)[1]);
    m_txtMSDTSFile = static_cast<TqvStrEdit*>(
        fileField(toolsGrid, 1, u"SSIS(DTS)"_s, u"txtMSDTSFile"_s, &TqvOption::DTS_EXE, browseProgram)[1]);
    m_txtMSProfilerFile = static_cast<TqvStrEdit*>(fileField(toolsGrid, 2, u"SQL Server Profiler"_s,
                                                             u"txtMSProfilerFile"_s, &TqvOption::SPF_EXE, browseProgram)[1]);
    layout->addWidget(tools);

    auto* tempGrid = new QGridLayout;
    // As on the other pages, the grid joins the page's layout before folder() asks it for its
    // parent.
    layout->addLayout(tempGrid);
    folder(tempGrid, 0, u"作業ファイル作成先"_s, u"txtTempDir"_s, &TqvOption::TempDir, u"作業ファイル作成先を選択して下さい。"_s);
    check(layout, u"chkCheckInternet"_s, u"Quarvel起動時にインターネット接続可能かチェックする"_s, &TqvOption::CheckInternet);
    auto* note = new QLabel(u"チェックすると起動時にインターネットに接続してPelmoraの更新状況を確認できます"_s, page);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addStretch(1);
    return page;
}
