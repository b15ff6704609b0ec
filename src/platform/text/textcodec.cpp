/*
 * Converts text between QString and file bytes in five encodings, and reads and writes whole files
 * with the result. CP932 and UTF-7 pass through one iconv loop with UTF-16LE as the form in
 * between; UTF-8 is left to Qt, and UTF-16 is a plain byte-order copy. Writing goes from joined
 * lines through encoding, with the mark put in front, to a save that replaces the file. Reading
 * goes the other way, and a mark found in the file overrides the codec passed in. Undecodable
 * bytes give replacement characters, while failed file access or an encoding unknown to iconv
 * throws.
 */
#include "platform/text/textcodec.h"

#include <QFile>
#include <QSaveFile>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <functional>

#include <iconv.h>

using namespace Qt::StringLiterals;

namespace {

// glibc's CP932 is Microsoft's table (0x5C is "\", 0x8160 is U+FF5E), which is what files
// written on Japanese Windows hold.
constexpr const char* kIconvAnsi = "CP932";
constexpr const char* kIconvUtf7 = "UTF-7";
// The byte order is spelled out so that iconv neither writes nor expects a mark; it must agree
// with the false passed for bigEndian and with the replacement bytes in decodeIconv.
constexpr const char* kIconvUnicode = "UTF-16LE";

// Owns one iconv descriptor. A failed iconv_open gives (iconv_t)-1, not null, so both ok() and the
// destructor compare with that value. Copying is off because two owners would close the same
// descriptor twice.
class Iconv {
public:
    Iconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (m_cd != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_cd);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

// Skips an input sequence iconv refused and writes what stands for it; returns the number
// of input bytes skipped.
using InvalidInput = std::function<size_t(const char* in, size_t left, QByteArray& out)>;

// Runs a whole conversion. Output grows as needed; a stateful target (UTF-7) is flushed
// at the end so that an open base64 run is closed.
QByteArray convert(const char* to, const char* from, QByteArrayView input, const InvalidInput& onInvalid)
{
    // A new descriptor for each conversion, so no shift state is carried over from an earlier
    // text.
    const Iconv cd(to, from);
    if (!cd.ok())
        throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    QByteArray out;
    // Only a first guess: 100 input bytes get 216, 10 get the minimum of 64. A longer result goes
    // through the E2BIG branch.
    out.resize(qMax<qsizetype>(64, input.size() * 2 + 16));
    qsizetype used = 0;
    char* in = const_cast<char*>(input.data());
    size_t inLeft = size_t(input.size());
    const auto room = [&](char*& dst, size_t& dstLeft) {
        dst = out.data() + used;
        dstLeft = size_t(out.size() - used);
    };
    bool flushing = false;
    for (;;) {
        char* dst;
        size_t dstLeft;
        // Worked out anew each round, since a resize may have moved the buffer.
        room(dst, dstLeft);
        char* const dstStart = dst;
        const size_t r = flushing ? iconv(cd.get(), nullptr, nullptr, &dst, &dstLeft)
                                  : iconv(cd.get(), &in, &inLeft, &dst, &dstLeft);
        // Counted before the result is looked at: iconv may have converted a good part of the
        // input before it reports an error, and in and inLeft have already moved past that part.
        used += dst - dstStart;
        if (r != size_t(-1)) {
            if (flushing)
                break;
            // All input is taken; the next rounds pass no input and only write what the descriptor
            // still holds. If that does not fit, E2BIG grows the buffer and the flush is tried
            // again.
            flushing = true;
            continue;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ, or EINVAL for a sequence cut off at the end of the input.
        out.resize(used);
        // The handler appends at the true end of the output, hence the cut to used just before. It
        // must return at least 1, or the same bytes would be refused forever; qMin keeps the skip
        // inside the input.
        const size_t skipped = qMin(inLeft, onInvalid(in, inLeft, out));
        used = out.size();
        out.resize(qMax<qsizetype>(out.size() * 2, 64));
        in += skipped;
        inLeft -= skipped;
    }
    out.resize(used);
    return out;
}

QByteArray utf16Bytes(QStringView text, bool bigEndian)
{
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    if (bigEndian)
        qToBigEndian<char16_t>(text.utf16(), text.size(), out.data());
    else
        qToLittleEndian<char16_t>(text.utf16(), text.size(), out.data());
    return out;
}

QString fromUtf16Bytes(QByteArrayView bytes, bool bigEndian)
{
    // An empty view may carry no pointer at all, which the byte-order copy must not be given.
    if (bytes.size() < 2)
        return bytes.isEmpty() ? QString() : QString(QChar::ReplacementCharacter);
    QString out(bytes.size() / 2, Qt::Uninitialized);
    if (bigEndian)
        qFromBigEndian<char16_t>(bytes.data(), out.size(), out.data());
    else
        qFromLittleEndian<char16_t>(bytes.data(), out.size(), out.data());
    // An odd last byte is half a unit: 5 bytes give two units and one U+FFFD.
    if (bytes.size() % 2)
        out += QChar::ReplacementCharacter;
    return out;
}

// Lone surrogates become "?" before iconv sees them, so a stateful target (UTF-7) never
// gets a raw byte in the middle of a base64 run.
QString withoutLoneSurrogates(QStringView text, bool* lossy)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (!c.isSurrogate())
            continue;
        // The copy is made only at the first lone surrogate. Each one is replaced by a single
        // unit, so indexes into text and out stay equal.
        if (out.isNull())
            out = text.toString();
        out[i] = u'?';
        if (lossy)
            *lossy = true;
    }
    return out.isNull() ? text.toString() : out;
}

QByteArray encodeIconv(const char* target, QStringView text, bool* lossy)
{
    const QByteArray unicode = utf16Bytes(withoutLoneSurrogates(text, lossy), false);
    // Only a stateless target (CP932) refuses a valid character, so a plain "?" is safe.
    const InvalidInput questionMark = [&](const char* in, size_t left, QByteArray& out) -> size_t {
        if (lossy)
            *lossy = true;
        out += '?';
        // A surrogate pair is one character and is skipped whole: D83D DE00 takes 4 bytes and
        // gives one "?", not two.
        const char16_t unit = qFromLittleEndian<char16_t>(in);
        const bool pair = QChar::isHighSurrogate(unit) && left >= 4
                          && QChar::isLowSurrogate(qFromLittleEndian<char16_t>(in + 2));
        return pair ? 4 : 2;
    };
    return convert(target, kIconvUnicode, unicode, questionMark);
}

QString decodeIconv(const char* source, QByteArrayView bytes)
{
    // Writes U+FFFD in little-endian order and skips a single byte, so decoding resumes at the
    // very next one. In CP932, 0x82 followed by a space gives U+FFFD and then the space.
    const InvalidInput replacement = [](const char*, size_t, QByteArray& out) -> size_t {
        out.append("\xFD\xFF", 2);
        return 1;
    };
    return fromUtf16Bytes(convert(kIconvUnicode, source, bytes, replacement), false);
}

} // namespace

const TextCodec& TextCodec::of(TextEncoding encoding)
{
    // Indexed by the enum's number, so the order here must follow TextEncoding.
    static const std::array<TextCodec, 5> codecs{
        TextCodec(TextEncoding::Ansi),    TextCodec(TextEncoding::Utf7), TextCodec(TextEncoding::Utf8),
        TextCodec(TextEncoding::Utf16LE), TextCodec(TextEncoding::Utf16BE)};
    return codecs[size_t(encoding)];
}

const TextCodec& TextCodec::fromCode(int code)
{
    if (code < 0 || code > int(TextEncoding::Utf16BE))
        code = int(TextEncoding::Ansi);
    return of(TextEncoding(code));
}

QString TextCodec::name() const
{
    switch (m_encoding) {
    case TextEncoding::Ansi: return u"CP932"_s;
    case TextEncoding::Utf7: return u"UTF-7"_s;
    case TextEncoding::Utf8: return u"UTF-8"_s;
    case TextEncoding::Utf16LE: return u"UTF-16LE"_s;
    case TextEncoding::Utf16BE: return u"UTF-16BE"_s;
    }
    return {};
}

QByteArray TextCodec::bom() const
{
    switch (m_encoding) {
    case TextEncoding::Utf8: return QByteArray("\xEF\xBB\xBF", 3);
    case TextEncoding::Utf16LE: return QByteArray("\xFF\xFE", 2);
    case TextEncoding::Utf16BE: return QByteArray("\xFE\xFF", 2);
    default: return {};
    }
}

QByteArray TextCodec::encode(QStringView text, bool* lossy) const
{
    // Cleared here because the helpers below only ever set it to true.
    if (lossy)
        *lossy = false;
    switch (m_encoding) {
    case TextEncoding::Ansi: return encodeIconv(kIconvAnsi, text, lossy);
    case TextEncoding::Utf7: return encodeIconv(kIconvUtf7, text, lossy);
    case TextEncoding::Utf8:
        return withoutLoneSurrogates(text, lossy).toUtf8();
    // UTF-16 takes the units as they are, lone surrogates included, so *lossy stays false.
    case TextEncoding::Utf16LE: return utf16Bytes(text, false);
    case TextEncoding::Utf16BE: return utf16Bytes(text, true);
    }
    return {};
}

QString TextCodec::decode(QByteArrayView bytes) const
{
    switch (m_encoding) {
    case TextEncoding::Ansi: return decodeIconv(kIconvAnsi, bytes);
    case TextEncoding::Utf7: return decodeIconv(kIconvUtf7, bytes);
    case TextEncoding::Utf8: return QString::fromUtf8(bytes);
    case TextEncoding::Utf16LE: return fromUtf16Bytes(bytes, false);
    case TextEncoding::Utf16BE: return fromUtf16Bytes(bytes, true);
    }
    return {};
}

QByteArray TextCodec::toFile(QStringView text, bool* lossy) const
{
    return bom() + encode(text, lossy);
}

QString TextCodec::fromFile(QByteArrayView bytes) const
{
    // The marks differ in their first byte, so the order of the tests does not matter. The mark is
    // cut off before decoding and does not show up in the text.
    for (const TextEncoding e : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
        const QByteArray mark = of(e).bom();
        if (bytes.startsWith(mark))
            return of(e).decode(bytes.sliced(mark.size()));
    }
    QString text = decode(bytes);
    if (text.startsWith(QChar::ByteOrderMark))   // a UTF-7 file may carry one too
        text.remove(0, 1);
    return text;
}

// what() holds "path: reason" as UTF-8, whereas message() gives the reason alone.
TextFileError::TextFileError(const QString& path, const QString& reason)
    : std::runtime_error((path + u": "_s + reason).toStdString()), m_path(path), m_message(reason)
{
}

QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TextFileError(path, file.errorString());
    // readAll() returns what it got even when reading broke off, so only the error state tells a
    // cut read from a complete one.
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw TextFileError(path, file.errorString());
    return bytes;
}

QString readTextFile(const QString& path, const TextCodec& codec)
{
    return codec.fromFile(readFileBytes(path));
}

void writeTextFile(const QString& path, QStringView text, const TextCodec& codec, bool* lossy)
{
    // Encoding is finished before the file is opened, so *lossy is set even if the write then
    // throws. Lost characters do not stop the write.
    writeFileBytes(path, codec.toFile(text, lossy));
}

void writeFileBytes(const QString& path, QByteArrayView bytes)
{
    // Leaving by an exception before commit() discards the temporary file and keeps the old
    // target.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TextFileError(path, file.errorString());
    // A write error of the buffered tail is not reported by commit() on every Qt version:
    // flushing first keeps a cut file from replacing the old one.
    if (file.write(bytes.data(), bytes.size()) != bytes.size() || !file.flush() || !file.commit())
        throw TextFileError(path, file.errorString());
}

QStringList splitTextLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.sliced(start, i - start).toString());
        // CR LF counts as one break; without this step it would add an empty line after each line.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line of its own, but a closing break starts none: "a\r\nb\n"
    // gives "a" and "b", and empty text gives no lines.
    if (start < text.size())
        lines.append(text.sliced(start).toString());
    return lines;
}

// Every line gets its CR LF, the last one too, so splitTextLines returns the same list, empty
// lines at the end included, as long as no line itself holds a CR or LF.
QString joinTextLines(const QStringList& lines)
{
    QString text;
    qsizetype size = 0;
    for (const QString& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const QString& line : lines) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

QStringList readTextLines(const QString& path, const TextCodec& codec)
{
    return splitTextLines(readTextFile(path, codec));
}

void writeTextLines(const QString& path, const QStringList& lines, const TextCodec& codec, bool* lossy)
{
    writeTextFile(path, joinTextLines(lines), codec, lossy);
}
