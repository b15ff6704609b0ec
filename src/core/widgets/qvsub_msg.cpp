/*
 * Builds message texts and shows them in a modal TqvMsgDialog. MsgBoxFmt expands its format with
 * FormatText and goes on to MsgBox; MsgBox and MsgDlgCheck both end in runDialog, which shows the
 * dialog and collects its answer. FormatText walks the format once, parsing a directive as index,
 * minus sign, width, precision and type, and leaves the conversion of the value to formatOne.
 */
#include "core/widgets/qvsub_msg.h"

#include "core/widgets/qvmsgdlg.h"

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Shows the dialog and returns its answer; the heap and the guard cover a parent window that
// closes while the box is open (it takes the dialog with it).
int runDialog(TqvMsgDialog::Style style, const QString& text, int flags, const TCheckList& checks)
{
    // Queued repaints and status-line texts show before the box blocks the window.
    QCoreApplication::processEvents();
    // dialogParent() is asked after the pending events ran, since they may have closed or opened a
    // window.
    QPointer<TqvMsgDialog> dlg = new TqvMsgDialog(text, flags, style, checks, dialogParent());
    dlg->exec();
    if (!dlg)
        return IDOTHER;
    // From here the dialog is freed on every way out, also when writeChecks throws.
    const std::unique_ptr<TqvMsgDialog> owned(dlg.data());
    owned->writeChecks(checks);
    return owned->resultId();
}

QString formatOne(QChar type, const QVariant& arg, int precision)
{
    switch (type.toLower().unicode()) {
    case u'd': {
        const qlonglong v = arg.toLongLong();
        QString digits = QString::number(v < 0 ? -v : v);
        if (precision > digits.size())
            digits = QString(precision - digits.size(), u'0') + digits;
        // The sign stays outside the zero padding: -42 with precision 5 gives -00042.
        return v < 0 ? u'-' + digits : digits;
    }
    case u'u': return QString::number(arg.toULongLong());
    case u'x': {
        QString hex = QString::number(arg.toULongLong(), 16).toUpper();
        if (precision > hex.size())
            hex = QString(precision - hex.size(), u'0') + hex;
        return hex;
    }
    case u'f': return QString::number(arg.toDouble(), 'f', precision < 0 ? 2 : precision);
    // Precision counts significant digits here, so 3 turns 1234.5 into 1.23E+03.
    case u'e': return QString::number(arg.toDouble(), 'E', precision < 0 ? 14 : precision - 1);
    case u'g': return QString::number(arg.toDouble(), 'g', precision < 0 ? 15 : precision);
    case u'n': return QLocale::c().toString(arg.toDouble(), 'f', precision < 0 ? 2 : precision);
    default: {
        const QString s = arg.toString();
        return precision >= 0 ? s.left(precision) : s;
    }
    }
}

}   // namespace

QString FormatText(const QString& fmt, const QVariantList& args)
{
    static const QString kTypes = u"dDuUxXfFeEgGnNsS"_s;
    QString out;
    qsizetype next = 0;
    qsizetype i = 0;
    while (i < fmt.size()) {
        const QChar c = fmt[i];
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == u'%') {
            out += u'%';
            i += 2;
            continue;
        }
        qsizetype j = i + 1;
        auto readNumber = [&]() {
            int n = -1;
            while (j < fmt.size() && fmt[j].isDigit())
                n = std::max(n, 0) * 10 + fmt[j++].digitValue();
            return n;
        };
        const qsizetype numberStart = j;
        int index = readNumber();
        if (index >= 0 && j < fmt.size() && fmt[j] == u':') {
            next = index;
            ++j;
        } else {
            // Without a colon the number was a width, so it is read again: in %5d the 5 reaches
            // width, while %1:s picks args[1] and the next plain directive takes args[2].
            j = numberStart;
        }
        const bool left = j < fmt.size() && fmt[j] == u'-';
        if (left)
            ++j;
        const int width = readNumber();
        int precision = -1;
        if (j < fmt.size() && fmt[j] == u'.') {
            ++j;
            precision = std::max(readNumber(), 0);
        }
        if (j >= fmt.size() || !kTypes.contains(fmt[j]) || next >= args.size()) {
            // A broken directive or a missing argument stays visible rather than losing the
            // rest of the message.
            out += c;
            // Only the percent sign is consumed, so what follows is copied as plain text: %d
            // without arguments prints %d.
            ++i;
            continue;
        }
        const QString text = formatOne(fmt[j], args[next++], precision);
        // A missing width is -1, which pads nothing; text longer than width is not cut.
        out += left ? text.leftJustified(width, u' ') : text.rightJustified(width, u' ');
        i = j + 1;
    }
    return out;
}

int MsgBox(const QString& text, int flags)
{
    const int id = runDialog(TqvMsgDialog::Style::Box, text, flags, {});
    // A box closed by the program rather than the user answers like a dismissed box.
    return id == IDOTHER ? IDCANCEL : id;
}

int MsgBoxFmt(const QString& fmt, const QVariantList& args, int flags)
{
    return MsgBox(FormatText(fmt, args), flags);
}

int MsgDlgCheck(const QString& text, int flags, const TCheckList& checks)
{
    // IDOTHER is passed on as it is; if the dialog was destroyed while open, checks were not
    // written either.
    return runDialog(TqvMsgDialog::Style::CheckDialog, text, flags, checks);
}
