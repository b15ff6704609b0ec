/*
 * Turns free text into file names that fit one path component, and finds names not yet taken. A
 * name is first stripped of forbidden characters, then cut by its UTF-8 length, then tested
 * against the disk; when it is taken, a number goes in before the extension and the test repeats.
 * Nothing here creates a file, so a name is free only as of the test. Splitting a path into
 * folder, base and extension is left to nameParts, which the cutting, numbering and extension
 * check share.
 */
#include "core/qvsub_file.h"

#include "core/qvsub_options.h"
#include "platform/text/textcodec.h"

#include <QFileInfo>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// Entries need the leading dot and lower case, since IsKnownFileExt compares them whole with a
// lower-cased extension. Keep the array size equal to the number of entries: a larger one would
// add empty entries.
constexpr std::array<QStringView, 53> kKnownExt{
    u".doc",  u".docx", u".docm", u".xls",  u".xlsx", u".xlsm", u".ppt",  u".pptx", u".pptm",
    u".mdb",  u".accdb", u".txt", u".pdf",  u".csv",  u".html", u".htm",  u".asp",  u".xml",
    u".css",  u".wav",  u".wma",  u".mp3",  u".ogg",  u".m4a",  u".cda",  u".bmp",  u".gif",
    u".jpeg", u".jpg",  u".tiff", u".tif",  u".png",  u".wmv",  u".avi",  u".mpeg", u".mpg",
    u".vob",  u".ogm",  u".mov",  u".rm",   u".divx", u".lzh",  u".zip",  u".exe",  u".com",
    u".bat",  u".dll",  u".ini",  u".sql",  u".dmp",  u".log",  u".lst",  u".qvmcr"};

// Start of the last component and of its extension (the last "." in it, or the end).
struct NameParts {
    qsizetype nameStart;
    qsizetype extStart;
};

NameParts nameParts(const QString& path)
{
    // Without a "/" lastIndexOf gives -1, so the name starts at 0.
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    // A dot in a folder name does not count: in "/a.b/file" the dot at 2 lies before the name at
    // 5, so the extension is empty and starts at the end.
    return {nameStart, dot >= nameStart ? dot : path.size()};
}

// The longest prefix of s that takes at most maxBytes of UTF-8, never splitting a
// surrogate pair.
QString cutToUtf8Bytes(const QString& s, int maxBytes)
{
    int bytes = 0;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        const bool pair = c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate();
        // UTF-8 takes 1 byte below 0x80, 2 below 0x800, 3 for the rest of the 16-bit range and 4
        // for a surrogate pair. With maxBytes 5, one ASCII letter and two 3-byte characters stop
        // after the second character, at 4 bytes.
        const int size = pair ? 4 : c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += pair ? 2 : 1;
    }
    return s.left(i);
}

} // namespace

QString ValidFileName(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        // Characters are dropped, not replaced, so "a/b" and "ab" give the same file name. As "/"
        // goes too, pass a single component here, never a path.
        if (!QStringView(u"/*?\\:<>\"|").contains(c) && c != QChar::Null)
            out += c;
    }
    return cutToUtf8Bytes(out, kMaxFileNameBytes);
}

QString FileNamePart(const QString& name)
{
    QString part = ValidFileName(name);
    // Tested after the stripping, because "/.." turns into ".." only there. The max gives an empty
    // name its one "_".
    if (part.isEmpty() || part.count(u'.') == part.size())
        part = QString(std::max<qsizetype>(part.size(), 1), u'_');
    return part;
}

QString FitFileName(const QString& path, int reserveBytes)
{
    const NameParts p = nameParts(path);
    const QString name = path.mid(p.nameStart);
    // The limit counts bytes, not characters. A name of 300 ASCII letters plus ".sql" keeps 251
    // letters, or 248 when 3 bytes are reserved.
    const int limit = kMaxFileNameBytes - reserveBytes;
    if (name.toUtf8().size() <= limit)
        return path;
    // An extension longer than a few characters is part of the name, not a type.
    QString ext = path.mid(p.extStart);
    qsizetype baseEnd = p.extStart;
    if (ext.toUtf8().size() > 16) {
        ext.clear();
        baseEnd = path.size();
    }
    const QString base = path.mid(p.nameStart, baseEnd - p.nameStart);
    return path.left(p.nameStart) + cutToUtf8Bytes(base, limit - int(ext.toUtf8().size())) + ext;
}

QString UniqueFileName(const QString& fileName)
{
    // The name as it can be written: a name cut to fit may be one that exists already.
    const QString whole = FitFileName(fileName);
    if (!QFileInfo::exists(whole))
        return whole;
    // Room for three digits: the numbers only pass 99 in a folder that holds them all.
    const QString fitted = FitFileName(fileName, 3);
    const NameParts p = nameParts(fitted);
    // The base includes the folder, so the candidates stay beside the original file.
    const QString base = fitted.left(p.extStart);
    const QString ext = fitted.mid(p.extStart);
    for (int n = 1;; ++n) {
        // Only the number goes through arg; a "%1" inside the name itself stays as it is. The
        // width of 2 is a minimum: 1 gives 01 and 100 gives 100.
        const QString candidate = base + u"%1"_s.arg(n, 2, 10, QChar(u'0')) + ext;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString ReportFileName(const QString& folder, const QString& objectName,
                       const QString& extension)
{
    // An empty folder gets no "/", which would otherwise point the report at the root.
    QString dir = folder;
    if (!dir.isEmpty() && !dir.endsWith(u'/'))
        dir += u'/';
    const QString ext =
        extension.isEmpty() || extension.startsWith(u'.') ? extension : u'.' + extension;
    // Only the object name is sanitised; folder and extension go in as the caller gave them.
    const QString whole = FitFileName(dir + FileNamePart(objectName) + ext);
    if (!QFileInfo::exists(whole))
        return whole;
    // Two bytes are enough here since the loop ends at 99. The cut starts again from the full
    // name, as whole may already fill the limit.
    const QString fitted = FitFileName(dir + FileNamePart(objectName) + ext, 2);
    const NameParts p = nameParts(fitted);
    const QString base = fitted.left(p.extStart);
    const QString fittedExt = fitted.mid(p.extStart);
    for (int n = 1; n <= 99; ++n) {
        const QString candidate = base + u"%1"_s.arg(n, 2, 10, QChar(u'0')) + fittedExt;
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return {};
}

bool IsKnownFileExt(const QString& fileName)
{
    const NameParts p = nameParts(fileName);
    if (p.extStart == fileName.size())
        return false;
    // Held in a variable because the QStringView below only points into its text.
    const QString ext = fileName.mid(p.extStart).toLower();
    return std::find(kKnownExt.begin(), kKnownExt.end(), QStringView(ext)) != kKnownExt.end();
}

const TextCodec& OptionEncoding()
{
    // The option is read on every call, so a changed setting applies from the next call on.
    return TextCodec::fromCode(Option.Encoding);
}

QString ShortPathWithBackslash(const QString& path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return {};
    qsizetype end = path.size();
    // Stopping at 1 keeps the root: "//" shrinks to "/" and gets no second slash below, while
    // "/tmp//" becomes "/tmp" and then "/tmp/".
    while (end > 1 && path[end - 1] == u'/')
        --end;
    const QString trimmed = path.left(end);
    return trimmed.endsWith(u'/') ? trimmed : trimmed + u'/';
}
