#include "platform/text/textdecoder.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <langinfo.h>
#include <stdexcept>

#include <iconv.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QV_UTF8_BLOCKS 1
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

#if defined(QV_UTF8_BLOCKS)
// Sixteen bytes at a time: which of their first twelve bytes end a character says where the
// characters lie, and a table made from that pattern gathers the first four of them, of at
// most three bytes each, into lanes of one character each. The lanes are kept only when each
// holds one well-formed sequence; anything else is left to the byte-wise loop.
struct Utf8Block {
    std::uint8_t consumed = 0;    // bytes the four characters take; 0 when they are not all there
    std::uint8_t shuffle[16] = {};
};

constexpr std::array<Utf8Block, 4096> makeUtf8Blocks()
{
    std::array<Utf8Block, 4096> table{};
    for (int mask = 0; mask < 4096; ++mask) {
        int ends[12] = {};
        int count = 0;
        for (int i = 0; i < 12; ++i) {
            if (mask & (1 << i))
                ends[count++] = i;
        }
        const auto start = [&](int k) { return k == 0 ? 0 : ends[k - 1] + 1; };
        const auto length = [&](int k) { return ends[k] - start(k) + 1; };
        const auto longest = [&](int chars) {
            int most = 0;
            for (int k = 0; k < chars; ++k)
                most = std::max(most, length(k));
            return most;
        };
        Utf8Block& b = table[size_t(mask)];
        for (auto& s : b.shuffle)
            s = 0x80;   // a zero byte
        if (count >= 4 && longest(4) <= 3) {
            b.consumed = std::uint8_t(ends[3] + 1);
            for (int k = 0; k < 4; ++k) {
                b.shuffle[4 * k] = std::uint8_t(ends[k]);
                if (length(k) >= 2)
                    b.shuffle[4 * k + 1] = std::uint8_t(ends[k] - 1);
                if (length(k) == 3)
                    b.shuffle[4 * k + 2] = std::uint8_t(start(k));
            }
        }
    }
    return table;
}

constexpr std::array<Utf8Block, 4096> kUtf8Blocks = makeUtf8Blocks();

bool hasUtf8Blocks()
{
    static const bool has = [] {
        __builtin_cpu_init();   // harmless after start-up, needed before it
        return __builtin_cpu_supports("ssse3") && __builtin_cpu_supports("sse4.1");
    }();
    return has;
}

// Four characters gathered into 32-bit lanes (last byte, middle byte, lead byte of a
// three-byte character; zero where a shorter one has none) as UTF-16 in the low half;
// false when a lane is not one well-formed sequence.
__attribute__((target("ssse3,sse4.1"))) inline bool decodeFourLanes(__m128i lanes, __m128i* units)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i cp = _mm_or_si128(_mm_or_si128(_mm_and_si128(lanes, _mm_set1_epi32(0x7F)),
                                                  _mm_srli_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0x3F00)), 2)),
                                     _mm_srli_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0x0F0000)), 4));
    const __m128i one = _mm_cmpeq_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0xFFFF80)), zero);
    const __m128i two = _mm_and_si128(
        _mm_cmpeq_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0xFFE0C0)), _mm_set1_epi32(0x00C080)),
        _mm_cmpgt_epi32(cp, _mm_set1_epi32(0x7F)));
    const __m128i surrogate = _mm_cmpeq_epi32(_mm_and_si128(cp, _mm_set1_epi32(0xF800)), _mm_set1_epi32(0xD800));
    const __m128i three = _mm_andnot_si128(
        surrogate,
        _mm_and_si128(_mm_cmpeq_epi32(_mm_and_si128(lanes, _mm_set1_epi32(0xF0C0C0)), _mm_set1_epi32(0xE08080)),
                      _mm_cmpgt_epi32(cp, _mm_set1_epi32(0x7FF))));
    *units = _mm_packus_epi32(cp, zero);
    return _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(one, two), three)) == 0xFFFF;
}

bool hasUtf8Wide()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi2");
    }();
    return has;
}

// GCC 12's AVX-512 intrinsics start from an undefined vector of their own and then warn that
// it may be used uninitialised; they do not use it.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

// Bytes 0..31 (half 0) or 32..63 (half 1) of b as 16-bit lanes.
__attribute__((target("avx512f,avx512bw"))) inline __m512i widenHalf(__m512i b, int half)
{
    return _mm512_cvtepu8_epi16(half == 0 ? _mm512_castsi512_si256(b) : _mm512_extracti64x4_epi64(b, 1));
}

// Decodes from the front of src a window of sixty-four bytes at a time, all its characters at
// once, as long as they are one-, two- and three-byte sequences, well formed; returns the
// bytes taken, *out gets the UTF-16 units written. At least 66 bytes must remain for a window.
// dst must have room for as many units as src has bytes. The window ends before its last
// character (which may run past it), so the next window starts on a character.
__attribute__((target("avx512f,avx512bw,avx512vbmi2,popcnt,lzcnt"))) qsizetype
decodeUtf8Wide(const uchar* src, qsizetype n, char16_t* dst, qsizetype* out)
{
    qsizetype in = 0;
    qsizetype written = 0;
    while (in + 66 <= n) {
        const __m512i v = _mm512_loadu_si512(src + in);
        const std::uint64_t ascii = _mm512_cmplt_epu8_mask(v, _mm512_set1_epi8(char(0x80)));
        if (ascii == ~std::uint64_t(0)) {
            _mm512_storeu_si512(dst + written, widenHalf(v, 0));
            _mm512_storeu_si512(dst + written + 32, widenHalf(v, 1));
            in += 64;
            written += 64;
            continue;
        }
        const std::uint64_t cont =
            _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, _mm512_set1_epi8(char(0xC0))), _mm512_set1_epi8(char(0x80)));
        const std::uint64_t lead2 =
            _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, _mm512_set1_epi8(char(0xE0))), _mm512_set1_epi8(char(0xC0)));
        const std::uint64_t lead3 =
            _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, _mm512_set1_epi8(char(0xF0))), _mm512_set1_epi8(char(0xE0)));
        const std::uint64_t leads = ~cont;
        if (leads == 0)
            break;
        const int last = 63 - int(__builtin_clzll(leads));   // where the window's last character starts
        if (last == 0)
            break;
        const std::uint64_t take = (std::uint64_t(1) << last) - 1;
        const std::uint64_t starts = leads & take;
        // Every character is ASCII or starts with a two- or three-byte lead, and the bytes
        // that go on a character are exactly those its lead calls for, up to the last one.
        if (starts & ~(ascii | lead2 | lead3))
            break;
        const std::uint64_t expected = (((lead2 | lead3) & take) << 1) | ((lead3 & take) << 2);
        if ((expected ^ cont) & ((take << 1) | 1))
            break;
        // Overlong forms (C0, C1; E0 then below A0) and surrogate halves (ED then A0 or more)
        // are left to the careful path.
        const __m512i next = _mm512_loadu_si512(src + in + 1);
        const std::uint64_t odd =
            _mm512_cmpeq_epi8_mask(_mm512_and_si512(v, _mm512_set1_epi8(char(0xFE))), _mm512_set1_epi8(char(0xC0)))
            | (_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(char(0xE0)))
               & _mm512_cmplt_epu8_mask(next, _mm512_set1_epi8(char(0xA0))))
            | (_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(char(0xED)))
               & _mm512_cmpge_epu8_mask(next, _mm512_set1_epi8(char(0xA0))));
        if (odd & starts)
            break;
        const __m512i first = _mm512_maskz_compress_epi8(starts, v);
        const __m512i second = _mm512_maskz_compress_epi8(starts, next);
        const __m512i third = _mm512_maskz_compress_epi8(starts, _mm512_loadu_si512(src + in + 2));
        const int chars = __builtin_popcountll(starts);
        for (int half = 0; half < 2 && half * 32 < chars; ++half) {
            const __m512i l = widenHalf(first, half);
            const __m512i m = _mm512_and_si512(widenHalf(second, half), _mm512_set1_epi16(0x3F));
            const __m512i t = _mm512_and_si512(widenHalf(third, half), _mm512_set1_epi16(0x3F));
            const __mmask32 two =
                _mm512_cmpeq_epi16_mask(_mm512_and_si512(l, _mm512_set1_epi16(0xE0)), _mm512_set1_epi16(0xC0));
            const __mmask32 three =
                _mm512_cmpeq_epi16_mask(_mm512_and_si512(l, _mm512_set1_epi16(0xF0)), _mm512_set1_epi16(0xE0));
            const __m512i cp2 =
                _mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(l, _mm512_set1_epi16(0x1F)), 6), m);
            const __m512i cp3 = _mm512_or_si512(
                _mm512_or_si512(_mm512_slli_epi16(l, 12), _mm512_slli_epi16(m, 6)), t);
            _mm512_storeu_si512(dst + written + 32 * half,
                                _mm512_mask_blend_epi16(three, _mm512_mask_blend_epi16(two, l, cp2), cp3));
        }
        in += last;
        written += chars;
    }
    *out = written;
    return in;
}
#pragma GCC diagnostic pop

// Decodes from the front of src, sixty-four bytes at a time, as long as the characters are
// well formed; returns the bytes taken, *out gets the UTF-16 units written. dst must have
// room for as many units as src has bytes. Where the characters end is worked out for the
// whole window first, so stepping from one group of characters to the next waits on a table
// look-up only, not on loading and examining the bytes again.
__attribute__((target("ssse3,sse4.1"))) qsizetype decodeUtf8Blocks(const uchar* src, qsizetype n,
                                                                     char16_t* dst, qsizetype* out)
{
    qsizetype in = 0;
    qsizetype written = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i contLimit = _mm_set1_epi8(-64);   // bytes below 0xC0 as signed: 10xxxxxx
    const __m128i threeByteShuffle = _mm_setr_epi8(2, 1, 0, -128, 5, 4, 3, -128, 8, 7, 6, -128, 11, 10, 9, -128);
    while (in + 64 <= n) {
        std::uint64_t high = 0;
        std::uint64_t cont = 0;
        for (int q = 0; q < 4; ++q) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + in + 16 * q));
            high |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(v))) << (16 * q);
            cont |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(_mm_cmplt_epi8(v, contLimit)))) << (16 * q);
        }
        const std::uint64_t ends = ~cont >> 1;   // byte i ends a character when byte i+1 goes on none
        int pos = 0;
        bool stop = false;
        while (pos <= 48) {   // a group's sixteen bytes stay inside the window
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + in + pos));
            if (((high >> pos) & 1) == 0) {
                // ASCII, up to sixteen bytes or to the first other byte.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + written), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + written + 8), _mm_unpackhi_epi8(v, zero));
                const int ascii = __builtin_ctzll((high >> pos) | (std::uint64_t(1) << 16));
                pos += ascii;
                written += ascii;
                continue;
            }
            __m128i units;
            if (((cont >> pos) & 0x1FFF) == 0x0DB6) {
                // Four three-byte characters in a row, the common case of Japanese text, need
                // no table, and where the next group starts is known at once.
                if (!decodeFourLanes(_mm_shuffle_epi8(v, threeByteShuffle), &units)) {
                    stop = true;
                    break;
                }
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + written), units);
                pos += 12;
                written += 4;
                continue;
            }
            const Utf8Block& b = kUtf8Blocks[size_t((ends >> pos) & 0xFFF)];
            if (b.consumed == 0
                || !decodeFourLanes(_mm_shuffle_epi8(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b.shuffle))),
                                    &units)) {
                stop = true;
                break;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + written), units);
            pos += b.consumed;
            written += 4;
        }
        in += pos;
        if (stop)
            break;
    }
    *out = written;
    return in;
}
#endif

// Decodes the well-formed one-, two- and three-byte sequences at the front of src into dst
// and stops at the first byte it does not take (a four-byte sequence, anything invalid), so
// the caller hands the odd bytes to Qt's decoder and every odd case is decoded exactly as Qt
// does. Qt's own decoder takes the multibyte text of a Japanese program's output one byte
// at a time; this is what makes relaying such output keep pace with reading it. Where the
// CPU allows, whole windows go through the vector decoders above first.
// *read gets the bytes taken; the return value is the UTF-16 units written (never more).
qsizetype decodeCommonUtf8(const uchar* src, qsizetype n, char16_t* dst, qsizetype* read)
{
    qsizetype in = 0;
    qsizetype out = 0;
#if defined(QV_UTF8_BLOCKS)
    // The wide decoder first, then the narrower one where the wide one stopped; each needs
    // its window's bytes to remain.
    const struct {
        qsizetype (*decode)(const uchar*, qsizetype, char16_t*, qsizetype*);
        qsizetype least;
    } fast[] = {
        {hasUtf8Wide() ? decodeUtf8Wide : nullptr, 66},
        {hasUtf8Blocks() ? decodeUtf8Blocks : nullptr, 64},
    };
#endif
    while (in < n) {
        const uchar c = src[in];
#if defined(QV_UTF8_BLOCKS)
        bool progressed = false;
        for (const auto& f : fast) {
            if (progressed || !f.decode || in + f.least > n)
                continue;
            qsizetype units = 0;
            const qsizetype taken = f.decode(src + in, n - in, dst + out, &units);
            in += taken;
            out += units;
            progressed = taken > 0;
        }
        if (progressed)
            continue;
#endif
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
    QString text;
    decodeAppend(bytes, text);
    return text;
}

void TextDecoder::decodeAppend(QByteArrayView bytes, QString& text)
{
    if (!m_utf8) {
        if (m_pending.isEmpty()) {
            text += decodeIconv(bytes);
            return;
        }
        const QByteArray joined = m_pending + bytes.toByteArray();
        m_pending.clear();
        text += decodeIconv(joined);
        return;
    }
    if (m_pending.isEmpty()) {
        decodeUtf8(bytes, text);
        return;
    }
    // Finish the held character from the first bytes alone, so a large piece is not copied
    // just to put a few bytes in front of it.
    const int need = std::max(utf8Length(uchar(m_pending[0])), 1) - int(m_pending.size());
    const qsizetype take = std::min<qsizetype>(std::max(need, 0), bytes.size());
    QByteArray head = m_pending + bytes.first(take).toByteArray();
    m_pending.clear();
    decodeUtf8(head, text);
    qsizetype from = take;
    if (!m_pending.isEmpty()) {
        if (take == bytes.size())
            return;   // the piece was too short to finish it
        // The held bytes were no character and the bytes taken after them start one: that
        // one is decoded again with the rest of the piece.
        from = std::max<qsizetype>(take - m_pending.size(), 0);
        m_pending.clear();
    }
    decodeUtf8(bytes.sliced(from), text);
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

void TextDecoder::decodeUtf8(QByteArrayView bytes, QString& text)
{
    const qsizetype tail = unfinishedUtf8Tail(bytes);
    m_pending = bytes.last(tail).toByteArray();
    const QByteArrayView body = bytes.first(bytes.size() - tail);
    if (body.isEmpty())
        return;
    // A byte order mark is dropped where the stream starts only, and is text anywhere else.
    const qsizetype skip = !m_started && body.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    m_started = true;
    const auto* src = reinterpret_cast<const uchar*>(body.data()) + skip;
    const qsizetype n = body.size() - skip;
    // Never more UTF-16 units than bytes; the string keeps its capacity when it shrinks back.
    const qsizetype at = text.size();
    if (text.capacity() < at + n)
        text.reserve(std::max(at + n, 2 * text.capacity()));   // resize alone grows to fit exactly
    text.resize(at + n);
    char16_t* dst = reinterpret_cast<char16_t*>(text.data()) + at;
    qsizetype read = 0;
    qsizetype units = 0;
    while (read < n) {
        qsizetype taken = 0;
        units += decodeCommonUtf8(src + read, n - read, dst + units, &taken);
        read += taken;
        if (read == n)
            break;
        // Odd bytes (a four-byte sequence, anything invalid) go to Qt's decoder up to the next
        // ASCII byte, where any sequence has ended, so they decode exactly as Qt decodes the
        // whole. Qt drops a mark at the start of what it is given: these bytes never start
        // with one, as the fast path takes every well-formed three-byte sequence. Qt gives at
        // most one UTF-16 unit per byte, so the text still fits.
        qsizetype end = read + 1;
        while (end < n && src[end] >= 0x80)
            ++end;
        const QString odd = QString::fromUtf8(reinterpret_cast<const char*>(src + read), end - read);
        Q_ASSERT(units + odd.size() <= n);
        std::copy_n(reinterpret_cast<const char16_t*>(odd.constData()), odd.size(), dst + units);
        units += odd.size();
        read = end;
    }
    text.truncate(at + units);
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
