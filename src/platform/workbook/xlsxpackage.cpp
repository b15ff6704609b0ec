/*
 * Loads a workbook's zip archive into memory as named parts, lets callers look up, replace, add
 * and remove them, and packs them into a new archive that takes the target's place by a rename.
 * Lookups go through an index of case-folded names to positions in the part list, so a change of
 * positions has to be followed by a rebuilt index. The functions after Package work on the links
 * between parts: they turn targets into part names and back, and read and write relationship
 * lists. Failures in reading or saving the archive surface as WorkbookError.
 */
#include "platform/workbook/xlsxpackage.h"

#include "platform/workbook/workbookerror.h"
#include "platform/workbook/xlsxxml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void damaged(const QString& path, const QString& why)
{
    throw WorkbookError(WorkbookError::Kind::Damaged,
                        u"%1 は Excel ブック (.xlsx) として読めません (%2)。"_s.arg(path, why));
}

[[noreturn]] void saveFailed(const QString& path, const QString& why)
{
    throw WorkbookError(WorkbookError::Kind::Save, u"%1 に保存できません (%2)。"_s.arg(path, why));
}

void checkSignature(const QString& path)
{
    QFile f(path);
    if (!f.exists())
        throw WorkbookError(WorkbookError::Kind::NotFound, u"%1 が存在しません。"_s.arg(path));
    if (!f.open(QIODevice::ReadOnly))
        damaged(path, f.errorString());
    // A file shorter than eight bytes gives a shorter array, matches nothing here and is left for
    // zip_open to judge.
    const QByteArray head = f.read(8);
    static const char kOle[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    if (head == QByteArray(kOle, 8))
        throw WorkbookError(WorkbookError::Kind::OldFormat,
                            u"%1 は旧形式 (.xls) のブックです。.xlsx 形式で保存し直したものを指定して下さい。"_s
                                .arg(path));
}

// Discarding closes the archive without writing anything, which suits one opened only for reading.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

}   // namespace

Package Package::read(const QString& path)
{
    // This runs before zip_open so that a missing file and an old-format one get their own error
    // kinds instead of Damaged.
    checkSignature(path);
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err));
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        // The message belongs to the error object, so it is turned into a QString before
        // zip_error_fini releases it.
        const QString why = qs(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        damaged(path, why);
    }
    Package p;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0)
            damaged(path, qs(zip_strerror(z.get())));
        const QString name = QString::fromUtf8(st.name);
        // Names ending in a slash are folder entries and carry no bytes.
        if (name.endsWith(u'/'))
            continue;
        std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen_index(z.get(), zip_uint64_t(i), 0));
        if (!f)
            damaged(path, qs(zip_strerror(z.get())));
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        // The array starts uninitialized, so a short read has to count as damage; otherwise
        // leftover memory would pass as part content.
        if (zip_fread(f.get(), data.data(), st.size) != zip_int64_t(st.size))
            damaged(path, qs(zip_file_strerror(f.get())));
        p.add({name, data, {}});
    }
    if (!p.has(u"[Content_Types].xml"_s))
        damaged(path, u"[Content_Types].xml がありません"_s);
    return p;
}

// The pointer goes into m_parts and holds only until a part is added or removed.
PackagePart* Package::find(const QString& name)
{
    const auto it = m_index.constFind(name.toCaseFolded());
    return it == m_index.cend() ? nullptr : &m_parts[*it];
}

void Package::add(PackagePart part)
{
    // The first of two names that differ only in case is the one found, as before.
    m_index.insert(part.name.toCaseFolded(), m_parts.size());
    m_parts.push_back(std::move(part));
}

const PackagePart* Package::find(const QString& name) const
{
    return const_cast<Package*>(this)->find(name);
}

bool Package::has(const QString& name) const
{
    return find(name) != nullptr;
}

// A part held by setFile also gives an empty array here, since its bytes stay in the file. The
// reference holds only until the parts change.
const QByteArray& Package::bytes(const QString& name) const
{
    static const QByteArray kNone;
    const PackagePart* p = find(name);
    return p ? p->data : kNone;
}

void Package::set(const QString& name, const QByteArray& data)
{
    const QByteArray bytes = data;   // may be another part's bytes, which push_back can move
    if (PackagePart* p = find(name)) {
        p->data = bytes;
        // addPart prefers the file whenever one is named, so a name left here would win over the
        // new bytes.
        p->file.clear();
    } else {
        add({name, bytes, {}});
    }
}

// Only the file's name is kept. Its content is read during write(), so the file has to exist until
// then.
void Package::setFile(const QString& name, const QString& file)
{
    if (PackagePart* p = find(name)) {
        p->data.clear();
        p->file = file;
    } else {
        add({name, {}, file});
    }
}

void Package::remove(const QString& name)
{
    const QString folded = name.toCaseFolded();
    // Erasing shifts the positions of later parts, so the index is rebuilt. It is filled from the
    // back because a later insert replaces an earlier one, which leaves the lowest position for a
    // repeated name.
    if (std::erase_if(m_parts, [&](const PackagePart& p) { return p.name.toCaseFolded() == folded; }) == 0)
        return;
    m_index.clear();
    for (std::size_t i = m_parts.size(); i-- > 0;)
        m_index.insert(m_parts[i].name.toCaseFolded(), i);
    m_freeFrom.clear();
}

QStringList Package::names() const
{
    QStringList out;
    for (const PackagePart& p : m_parts)
        out << p.name;
    return out;
}

// The name is not reserved: until a part is added under it, the next call returns the same one.
// Although const, the method updates m_freeFrom.
QString Package::freeName(const QString& name) const
{
    if (!has(name))
        return name;
    // The stem matches as little as possible so that the digits before the extension all land in
    // the second group: "xl/drawing12.xml" splits into "xl/drawing", "12" and ".xml", and the
    // search starts at 13. A name without a number starts at 2.
    static const QRegularExpression kStem(u"^(.*?)(\\d*)(\\.[^./]*)?$"_s);
    const QRegularExpressionMatch m = kStem.match(name);
    const QString stem = m.captured(1);
    const QString extension = m.captured(3);
    const qint64 start = m.captured(2).isEmpty() ? 2 : m.captured(2).toLongLong() + 1;
    // Copies of one sheet a thousand times over ask for the next number of the same stem
    // each time: a search starts where the last one of the stem found a free number, when
    // every number from its own start up to there was taken.
    const QString key = (stem + QChar(0) + extension).toCaseFolded();
    qint64 from = start;   // every number from `from` up to the search's start is taken
    qint64 i = start;
    // With drawing1 to drawing4 present, a search from 2 finds 5 and stores {2, 5}. Once drawing5
    // is added, a request for drawing3 starts at 4, inside that range, so it jumps to 5 and finds
    // 6. A start outside the range, such as 10, searches afresh and replaces the entry.
    if (const auto hint = m_freeFrom.constFind(key);
        hint != m_freeFrom.cend() && hint->first <= start && start <= hint->second) {
        from = hint->first;
        i = hint->second;
    }
    while (has(stem + QString::number(i) + extension))
        ++i;
    m_freeFrom.insert(key, {from, i});
    return stem + QString::number(i) + extension;
}

namespace {

// The archive owns nothing of ours until zip_close, which reads every source; the
// package's byte arrays outlive that call.
void addPart(zip_t* z, const PackagePart& p, const QString& path)
{
    zip_source_t* src = p.file.isEmpty()
                            ? zip_source_buffer(z, p.data.constData(), zip_uint64_t(p.data.size()), 0)
                            : zip_source_file(z, QFile::encodeName(p.file).constData(), 0, -1);
    if (!src)
        saveFailed(path, qs(zip_strerror(z)));
    // On success the archive takes over the source; only after a failure is it still ours to free.
    const zip_int64_t index = zip_file_add(z, p.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(src);
        saveFailed(path, qs(zip_strerror(z)));
    }
    // Streamed sheets are large and repetitive: the fastest deflate level costs a little
    // size and saves most of the time of a big save.
    if (!p.file.isEmpty() && zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) != 0)
        saveFailed(path, qs(zip_strerror(z)));
}

mode_t fileMode(const QFileInfo& target)
{
    struct stat st {};
    if (::stat(QFile::encodeName(target.absoluteFilePath()).constData(), &st) == 0)
        return st.st_mode & 07777;
    // The umask can be read only by setting it, so it is set to 0 and put back at once. With a
    // mask of 022 a new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Forces the finished archive to disk before the rename, so that a crash cannot leave the target's
// name on unwritten data. `path` serves only for the error message.
void syncFile(const QString& file, const QString& path)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0 || ::fsync(fd) != 0) {
        // The error text is taken before close, which may change errno.
        const QString why = qs(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        saveFailed(path, why);
    }
    ::close(fd);
}

}   // namespace

void Package::write(const QString& path) const
{
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath()))
        saveFailed(path, u"フォルダ %1 を作成できません"_s.arg(target.absolutePath()));
    QString tmp;
    {
        // The temporary file sits in the target's folder because rename works only within one file
        // system.
        QTemporaryFile reserve(target.absolutePath() + u"/.qv-"_s + target.fileName() + u".XXXXXX"_s);
        reserve.setAutoRemove(false);
        if (!reserve.open())
            saveFailed(path, reserve.errorString());
        tmp = reserve.fileName();
        // The archive library gives its output the mode of the file it replaces, so
        // this decides the saved file's mode: the old file's, or what the umask allows.
        if (::fchmod(reserve.handle(), fileMode(target)) != 0)
            saveFailed(path, qs(std::strerror(errno)));
    }
    // Removes the temporary file on any exit from here on, until the name is cleared after the
    // rename.
    struct RemoveTmp {
        QString file;
        ~RemoveTmp()
        {
            if (!file.isEmpty())
                QFile::remove(file);
        }
    } cleanup{tmp};

    int err = 0;
    // ZIP_TRUNCATE starts an empty archive whatever the reserved file holds.
    zip_t* z = zip_open(QFile::encodeName(tmp).constData(), ZIP_TRUNCATE, &err);
    if (!z)
        saveFailed(path, u"zip_open %1"_s.arg(err));
    // zip_close frees the handle only when it succeeds, so both failure paths discard it
    // themselves.
    try {
        for (const PackagePart& p : m_parts)
            addPart(z, p, path);
    } catch (...) {
        zip_discard(z);
        throw;
    }
    // The sources are read here, so a setFile file that has vanished or cannot be read shows up as
    // a failed close.
    if (zip_close(z) != 0) {
        const QString why = qs(zip_strerror(z));
        zip_discard(z);
        saveFailed(path, why);
    }
    syncFile(tmp, path);
    if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        saveFailed(path, qs(std::strerror(errno)));
    cleanup.file.clear();
}

// The slash stays on so that a relative target can be appended directly; a part at the package
// root gives an empty string.
QString partFolder(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return slash < 0 ? QString() : part.left(slash + 1);
}

// An empty part name stands for the package itself and gives "_rels/.rels".
QString relsNameOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + u"_rels/"_s + part.mid(slash + 1) + u".rels"_s;
}

// From "xl/worksheets/sheet1.xml", "../drawings/drawing1.xml" becomes "xl/drawings/drawing1.xml".
// A leading slash counts from the package root. External targets do not belong here, as they would
// be treated as paths.
QString resolveTarget(const QString& sourcePart, const QString& target)
{
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    return QDir::cleanPath(partFolder(sourcePart) + target);
}

QString relativeTarget(const QString& sourcePart, const QString& targetPart)
{
    // Both paths get a leading slash so that the result does not depend on the process's current
    // folder.
    const QString from = partFolder(sourcePart);
    QString rel = QDir(u"/"_s + from).relativeFilePath(u"/"_s + targetPart);
    return rel;
}

bool isRelType(const QString& type, const char* suffix)
{
    // The slash is part of the comparison, so "sheet" does not match a type ending in
    // "/worksheet".
    return type.endsWith(u'/' + QLatin1StringView(suffix));
}

Relationships Relationships::parse(const QByteArray& bytes, const QString& partName)
{
    Relationships r;
    const pugi::xml_document doc = parseXml(bytes, partName);
    const pugi::xml_node root = doc.document_element();
    for (pugi::xml_node n = root.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element || std::strcmp(localName(n), "Relationship") != 0)
            continue;
        // A missing TargetMode means internal, and toXml accordingly writes the attribute only for
        // external targets.
        r.m_items.push_back({attrText(n, "Id"), attrText(n, "Type"), attrText(n, "Target"),
                             attrText(n, "TargetMode") == u"External"_s});
    }
    return r;
}

QByteArray Relationships::toXml() const
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    pugi::xml_node root = doc.append_child("Relationships");
    root.append_attribute("xmlns") = "http://schemas.openxmlformats.org/package/2006/relationships";
    for (const Relationship& r : m_items) {
        pugi::xml_node n = root.append_child("Relationship");
        setAttr(n, "Id", r.id);
        setAttr(n, "Type", r.type);
        setAttr(n, "Target", r.target);
        if (r.external)
            n.append_attribute("TargetMode") = "External";
    }
    return xmlBytes(doc);
}

// Ids compare with case. The pointer holds only until the list changes.
const Relationship* Relationships::byId(const QString& id) const
{
    for (const Relationship& r : m_items)
        if (r.id == id)
            return &r;
    return nullptr;
}

const Relationship* Relationships::firstOfType(const QString& typeSuffix) const
{
    const QString suffix = u'/' + typeSuffix;
    for (const Relationship& r : m_items)
        if (r.type.endsWith(suffix))
            return &r;
    return nullptr;
}

QString Relationships::freeId() const
{
    // With rId1 and rId3 present the search starts at 3, finds it taken and returns rId4. A
    // removed id can be given out again, so references to it have to go along with the
    // relationship.
    for (int i = int(m_items.size()) + 1;; ++i) {
        const QString id = u"rId"_s + QString::number(i);
        if (!byId(id))
            return id;
    }
}

void Relationships::remove(const QString& id)
{
    std::erase_if(m_items, [&](const Relationship& r) { return r.id == id; });
}
