/*
 * Records the keys typed in an editor, replays them through an IMacroKeySink and keeps them as
 * lines of text. MacroKeysOfKeyPress turns a Qt key event into recorded messages, and TqvMacroList
 * stores such messages in order. Its state goes from none to recording, to waiting, to running and
 * back to waiting; Add does not look at the state, so its caller has to. Saving and loading go
 * through MacroFileLine and ParseMacroLine, which undo each other.
 */
#include "controls/qvmemo_macro.h"

#include "controls/qvkeycode.h"
#include "core/qvsub.h"
#include "core/qvsub_file.h"
#include "platform/text/textcodec.h"

#include <QKeyEvent>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The one list of the program: every editor that ApplyOptionFont reaches points at it.
TqvMacroList g_macroList;
[[maybe_unused]] const bool g_macroListSet = (MacroList = &g_macroList, true);

bool isBlank(QChar c)
{
    return c.unicode() <= u' ';
}

} // namespace

void TqvMacroList::Add(quint32 msg, quint16 charCode, qint32 keyData, quint8 shift, quint8 ctrl, quint8 alt)
{
    // The count holds the characters still to be skipped, and it is not tied to neighbouring
    // messages: two input-method characters in a row raise it to 2, and the next two kMacroChar
    // messages are dropped.
    if (msg == kMacroImeChar) {
        ++FIMECharCount;
    } else if (msg == kMacroChar && FIMECharCount > 0) {
        --FIMECharCount;
        return;
    }
    m_items.push_back({msg, charCode, keyData, shift, ctrl, alt});
}

void TqvMacroList::BeginRec()
{
    if (FStatus != msNone && FStatus != msWaiting)
        return;
    Clear();
    FStatus = msRecording;
}

void TqvMacroList::EndRec()
{
    if (FStatus == msRecording)
        FStatus = msWaiting;
}

void TqvMacroList::CancelReplay()
{
    if (FStatus == msRunning)
        FStatus = msWaiting;
}

void TqvMacroList::Replay(IMacroKeySink& sink)
{
    if (FStatus != msWaiting || m_items.empty())
        return;
    FStatus = msRunning;
    // A copy: the keys sent may reach code that changes the list.
    const std::vector<TKeyMacroData> keys = m_items;
    for (const TKeyMacroData& key : keys) {
        // An unhandled key gets one plain retry, except an input-method character, which is sent
        // once.
        if (!sink.SendMacroKey(key, false) && key.Msg != kMacroImeChar)
            sink.SendMacroKey(key, true);
        // The sink may call CancelReplay while it handles a key; the changed state is seen here,
        // before the next key goes out.
        if (FStatus != msRunning)
            break;
    }
    FStatus = msWaiting;
}

void TqvMacroList::SaveToFile(const QString& path)
{
    // Tested before EndRec, so saving an empty list leaves a running recording on.
    if (m_items.empty())
        return;
    EndRec();
    writeFileBytes(path, MacroFileBytes(m_items));
}

bool TqvMacroList::LoadFromFile(const QString& path)
{
    BeginRec();
    QByteArray bytes;
    try {
        bytes = readFileBytes(path);
    } catch (const TextFileError&) {
        // Ends the recording before the error leaves, or the list would stay in the recording
        // state.
        EndRec();
        throw;
    }
    const QStringList lines = splitTextLines(TextCodec::of(TextEncoding::Ansi).fromFile(bytes));
    for (const QString& line : lines) {
        const std::optional<TKeyMacroData> key = ParseMacroLine(line);
        if (!key) {
            Clear();
            EndRec();
            return false;
        }
        // The one-argument Add stores the key as it is. The other overload would drop a kMacroChar
        // that follows an input-method character in the file.
        Add(*key);
    }
    EndRec();
    return !m_items.empty();
}

QString MacroFileLine(const TKeyMacroData& key)
{
    return u"\"%1\",\"%2\",\"%3\",\"%4\",\"%5\",\"%6\""_s.arg(key.Msg)
        .arg(key.CharCode)
        .arg(key.KeyData)
        .arg(key.Shift)
        .arg(key.Ctrl)
        .arg(key.Alt);
}

QByteArray MacroFileBytes(const std::vector<TKeyMacroData>& keys)
{
    QStringList lines;
    lines.reserve(qsizetype(keys.size()));
    for (const TKeyMacroData& key : keys)
        lines.append(MacroFileLine(key));
    return TextCodec::of(TextEncoding::Ansi).encode(joinTextLines(lines));
}

// Each pass takes one item and then at most one comma, so "a,,b" gives "a", an empty item and "b".
// A quoted item without its closing quote runs to the end of the line.
QStringList SplitCommaText(QStringView line)
{
    QStringList items;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n && isBlank(line[i]))
        ++i;
    while (i < n) {
        QString item;
        if (line[i] == u'"') {
            ++i;
            while (i < n) {
                if (line[i] == u'"') {
                    if (i + 1 < n && line[i + 1] == u'"') {
                        item.append(u'"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.append(line[i++]);
            }
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(line[i]) && line[i] != u',')
                ++i;
            item = line.sliced(start, i - start).toString();
        }
        items.append(item);
        while (i < n && isBlank(line[i]))
            ++i;
        if (i < n && line[i] == u',') {
            // A comma as the very last character still opens an item: "a," gives two. With a blank
            // after it the loop ends first, and "a, " gives one.
            if (i + 1 == n)
                items.append(QString());
            ++i;
            while (i < n && isBlank(line[i]))
                ++i;
        }
    }
    return items;
}

std::optional<TKeyMacroData> ParseMacroLine(QStringView line)
{
    const QStringList items = SplitCommaText(line);
    if (items.size() != 6)
        return std::nullopt;
    qint64 v[6];
    for (int k = 0; k < 6; ++k) {
        const QString& item = items[k];
        // toLongLong skips white space around a number, so a quoted " 5" has to be refused here.
        if (item.isEmpty() || isBlank(item.front()) || isBlank(item.back()))
            return std::nullopt;
        bool ok = false;
        v[k] = item.toLongLong(&ok, 10);
        if (!ok)
            return std::nullopt;
    }
    // Larger values wrap to the field width: 65601 becomes CharCode 65. KeyData goes through
    // quint32, so both -1 and 4294967295 read as -1.
    return TKeyMacroData{quint32(v[0]), quint16(v[1]), qint32(quint32(v[2])), quint8(v[3]), quint8(v[4]),
                         quint8(v[5])};
}

QString MacroSaveFileName(const QString& chosen, int filterIndex)
{
    if (IsKnownFileExt(chosen))
        return chosen;
    return chosen + (filterIndex == 1 ? u".txt"_s : u".qvmcr"_s);
}

void SetMacroModifiers(TKeyMacroData& key, Qt::KeyboardModifiers modifiers)
{
    key.Shift = modifiers & Qt::ShiftModifier ? kMacroKeyHeld : 0;
    key.Ctrl = modifiers & Qt::ControlModifier ? kMacroKeyHeld : 0;
    key.Alt = modifiers & Qt::AltModifier ? kMacroKeyHeld : 0;
}

Qt::KeyboardModifiers MacroModifiers(const TKeyMacroData& key)
{
    Qt::KeyboardModifiers m;
    // Only the bit of kMacroKeyHeld counts: a byte of 129 read from a file means held, 1 does not.
    if (key.Shift & kMacroKeyHeld)
        m |= Qt::ShiftModifier;
    if (key.Ctrl & kMacroKeyHeld)
        m |= Qt::ControlModifier;
    if (key.Alt & kMacroKeyHeld)
        m |= Qt::AltModifier;
    return m;
}

std::vector<TKeyMacroData> MacroKeysOfKeyPress(const QKeyEvent& e)
{
    std::vector<TKeyMacroData> keys;
    TKeyMacroData base;
    SetMacroModifiers(base, e.modifiers());
    int vk = QtKeyToVirtualKey(e.key());
    if (vk == 0)
        vk = PunctuationVirtualKey(e.key());
    if (vk != 0) {
        TKeyMacroData down = base;
        down.Msg = kMacroKeyDown;
        down.CharCode = quint16(vk);
        // X11 key codes are the hardware scan codes plus 8; other platforms report none here.
        const quint32 native = e.nativeScanCode();
        // X11 key code 38 gives scan code 30 and KeyData 1 + 30 * 65536 = 1966081. Codes up to 8
        // give 0, as the unsigned subtraction would wrap below that.
        const quint32 scan = native > 8 ? (native - 8) & 0xFF : 0;
        down.KeyData = qint32(1u | (scan << 16));
        keys.push_back(down);
    }
    QString text = e.text();
    // Ctrl together with Alt is left out, so characters typed with AltGr, which Windows reports as
    // both, keep their text.
    if (base.Ctrl && !base.Alt) {
        // A held Ctrl types the control code of a letter and nothing else.
        const QChar c = text.size() == 1 ? text.front() : QChar();
        if (c.unicode() < u' ')
            text = c.isNull() ? QString() : text;
        else if (c.isLetter() && c.unicode() < 0x80)
            text = QChar(c.toUpper().unicode() & 0x1F);
        else if (vk >= 'A' && vk <= 'Z')
            text = QChar(char16_t(vk & 0x1F));
        else
            text.clear();
    }
    // One message per UTF-16 unit, so a character outside the basic plane takes two. All of them
    // share the KeyData of the first message, or 1 when there was no key-down.
    for (const QChar c : std::as_const(text)) {
        TKeyMacroData ch = base;
        ch.Msg = kMacroChar;
        ch.CharCode = c.unicode();
        ch.KeyData = keys.empty() ? 1 : keys.front().KeyData;
        keys.push_back(ch);
    }
    return keys;
}
