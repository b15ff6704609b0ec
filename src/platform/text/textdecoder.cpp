#include "platform/text/textdecoder.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <langinfo.h>
#include <stdexcept>

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

iconv_t toIconv(void* p)
{
    return static_cast<iconv_t>(p);
}

bool isUtf8Name(const QByteArray& charset)
{
    const QByteArray n = charset.toUpper();
    return n == "UTF-8" || n == "UTF8";
}

// Length of the UTF-8 sequence a lead byte starts; 0 for a byte that cannot start one.
int utf8Length(uchar lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// Bytes at the end of s that start a UTF-8 sequence the end cuts off.
qsizetype unfinishedUtf8Tail(QByteArrayView s)
{
    const qsizetype n = s.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const uchar c = uchar(s[n - back]);
        if ((c & 0xC0) == 0x80)
            continue;   // a continuation byte: its lead is further back
        const int length = utf8Length(c);
        return length > back ? back : 0;
    }
    return 0;
}

// Decodes the well-formed one-, two- and three-byte sequences at the front of src into dst
// and stops at the first byte it does not take (a four-byte sequence, anything invalid), so
// the caller hands the rest to Qt's decoder and every odd case is decoded exactly as Qt
// does. Qt's own decoder takes the multibyte text of a Japanese program's output one byte
// at a time; this is what makes relaying such output keep pace with reading it.
// *read gets the bytes taken; the return value is the UTF-16 units written (never more).
qsizetype decodeCommonUtf8(const uchar* src, qsizetype n, char16_t* dst, qsizetype* read)
{
    qsizetype in = 0;
    qsizetype out = 0;
    while (in < n) {
        const uchar c = src[in];
        if (c < 0x80) {
#if defined(__SSE2__)
            // A run of ASCII, sixteen bytes at a time; the widened bytes past the run are
            // written over by what follows.
            const __m128i zero = _mm_setzero_si128();
            while (in + 16 <= n) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + in));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + out), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + out + 8), _mm_unpackhi_epi8(v, zero));
                const int high = _mm_movemask_epi8(v);
                if (high) {
                    const int ascii = __builtin_ctz(unsigned(high));
                    in += ascii;
                    out += ascii;
                    break;
                }
                in += 16;
                out += 16;
            }
            if (in + 16 <= n)
                continue;
#endif
            while (in < n && src[in] < 0x80)
                dst[out++] = src[in++];
            continue;
        }
        if (c >= 0xE0 && c <= 0xEF && in + 3 <= n) {
            const uchar c1 = src[in + 1];
            const uchar c2 = src[in + 2];
            if ((c1 & 0xC0) != 0x80 || (c2 & 0xC0) != 0x80)
                break;
            const char16_t cp = char16_t(((c & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F));
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
                break;   // overlong, or a surrogate half
            dst[out++] = cp;
            in += 3;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF && in + 2 <= n) {
            const uchar c1 = src[in + 1];
            if ((c1 & 0xC0) != 0x80)
                break;
            dst[out++] = char16_t(((c & 0x1F) << 6) | (c1 & 0x3F));
            in += 2;
            continue;
        }
        break;
    }
    *read = in;
    return out;
}

} // namespace

TextDecoder::TextDecoder(const QByteArray& charset)
    : m_utf8(isUtf8Name(charset))
{
    if (m_utf8)
        return;
    const iconv_t cd = iconv_open("UTF-16LE", charset.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("iconv does not know the encoding " + charset.toStdString());
    m_iconv = cd;
}

TextDecoder::~TextDecoder()
{
    if (m_iconv)
        iconv_close(toIconv(m_iconv));
}

QString TextDecoder::decode(QByteArrayView bytes)
{
    if (m_pending.isEmpty())
        return m_utf8 ? decodeUtf8(bytes) : decodeIconv(bytes);
    if (!m_utf8) {
        const QByteArray joined = m_pending + bytes.toByteArray();
        m_pending.clear();
        return decodeIconv(joined);
    }
    // Finish the held character from the first bytes alone, so a large piece is not copied
    // just to put a few bytes in front of it.
    const int need = std::max(utf8Length(uchar(m_pending[0])), 1) - int(m_pending.size());
    const qsizetype take = std::min<qsizetype>(std::max(need, 0), bytes.size());
    QByteArray head = m_pending + bytes.first(take).toByteArray();
    m_pending.clear();
    QString text = decodeUtf8(head);
    qsizetype from = take;
    if (!m_pending.isEmpty()) {
        if (take == bytes.size())
            return text;   // the piece was too short to finish it
        // The held bytes were no character and the bytes taken after them start one: that
        // one is decoded again with the rest of the piece.
        from = std::max<qsizetype>(take - m_pending.size(), 0);
        m_pending.clear();
    }
    text += decodeUtf8(bytes.sliced(from));
    return text;
}

QString TextDecoder::finish()
{
    const bool unfinished = !m_pending.isEmpty();
    m_pending.clear();
    m_started = false;
    if (m_iconv)
        iconv(toIconv(m_iconv), nullptr, nullptr, nullptr, nullptr);
    return unfinished ? QString(QChar::ReplacementCharacter) : QString();
}

QString TextDecoder::decodeUtf8(QByteArrayView bytes)
{
    const qsizetype tail = unfinishedUtf8Tail(bytes);
    m_pending = bytes.last(tail).toByteArray();
    const QByteArrayView body = bytes.first(bytes.size() - tail);
    if (body.isEmpty())
        return {};
    // A byte order mark is dropped where the stream starts only, and is text anywhere else.
    const qsizetype skip = !m_started && body.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    m_started = true;
    const auto* src = reinterpret_cast<const uchar*>(body.data()) + skip;
    const qsizetype n = body.size() - skip;
    QString text(n, Qt::Uninitialized);
    qsizetype read = 0;
    const qsizetype units = decodeCommonUtf8(src, n, reinterpret_cast<char16_t*>(text.data()), &read);
    text.truncate(units);
    if (read < n) {
        // Qt drops a mark at the start of what it is given: the rest never starts with one,
        // as the fast path takes every well-formed three-byte sequence.
        text += QString::fromUtf8(reinterpret_cast<const char*>(src + read), n - read);
    }
    return text;
}

QString TextDecoder::decodeIconv(QByteArrayView bytes)
{
    QByteArray out;
    out.resize(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    qsizetype used = 0;
    while (inLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = size_t(out.size() - used);
        const size_t r = iconv(toIconv(m_iconv), &in, &inLeft, &dst, &dstLeft);
        used = dst - out.data();
        if (r != size_t(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else if (errno == EINVAL) {
            m_pending = QByteArray(in, qsizetype(inLeft));   // the next piece completes it
            break;
        } else {
            if (out.size() - used < 2)
                out.resize(out.size() + 16);
            qToLittleEndian<char16_t>(QChar::ReplacementCharacter, out.data() + used);
            used += 2;
            ++in;
            --inLeft;
        }
    }
    QString text(used / 2, Qt::Uninitialized);
    qFromLittleEndian<char16_t>(out.constData(), text.size(), text.data());
    return text;
}

QByteArray TextDecoder::localeCharset()
{
    const QByteArray codeset(nl_langinfo(CODESET));
    if (codeset.isEmpty() || codeset == "ANSI_X3.4-1968" || codeset.toUpper() == "ASCII")
        return "UTF-8";
    return codeset;
}
