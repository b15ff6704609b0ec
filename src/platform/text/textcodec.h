#pragma once
// Text-file encodings of the program's own files (history, scripts, exports, column widths).
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <stdexcept>

// The numbers are the stored option codes; files from Japanese Windows are "ANSI" = CP932.
enum class TextEncoding { Ansi = 0, Utf7 = 1, Utf8 = 2, Utf16LE = 3, Utf16BE = 4 };

class TextCodec {
public:
    // Shared, never freed. Codes outside 0..4 mean ANSI, as an unknown stored value must
    // still let the program read and write its files.
    static const TextCodec& of(TextEncoding encoding);
    static const TextCodec& fromCode(int code);

    TextEncoding encoding() const { return m_encoding; }
    QString name() const;

    // The byte-order mark written at the start of a file: UTF-8 and UTF-16 only.
    QByteArray bom() const;

    // Without a BOM. A character the encoding cannot hold becomes "?"; *lossy tells whether
    // that happened.
    QByteArray encode(QStringView text, bool* lossy = nullptr) const;
    // Bytes that are not valid in the encoding become U+FFFD; decoding never fails.
    QString decode(QByteArrayView bytes) const;

    // File contents: bom() + encode(text).
    QByteArray toFile(QStringView text, bool* lossy = nullptr) const;
    // A UTF-8 or UTF-16 BOM at the start decides the encoding (a file saved by another
    // program or under another setting still reads right); otherwise this encoding.
    QString fromFile(QByteArrayView bytes) const;

private:
    explicit TextCodec(TextEncoding encoding) : m_encoding(encoding) {}
    TextEncoding m_encoding;
};

// A text file that cannot be read or written; what() names the file and the reason.
class TextFileError : public std::runtime_error {
public:
    TextFileError(const QString& path, const QString& reason);
    QString path() const { return m_path; }
    QString message() const { return m_message; }

private:
    QString m_path;
    QString m_message;
};

// Whole-file helpers. Writing goes to a temporary file in the same folder that replaces
// the target only after a complete write, so a failure never leaves half a file behind.
// *lossy tells the caller that characters the encoding cannot hold were written as "?".
QByteArray readFileBytes(const QString& path);
QString readTextFile(const QString& path, const TextCodec& codec);
void writeTextFile(const QString& path, QStringView text, const TextCodec& codec, bool* lossy = nullptr);
// The bytes as they stand (a text encoded without its BOM), by the same replacing write.
void writeFileBytes(const QString& path, QByteArrayView bytes);

// Lines as the program keeps them: read splitting at CR LF, LF or CR; written each
// followed by CR LF, as files exchanged with Windows tools expect.
QStringList splitTextLines(QStringView text);
QString joinTextLines(const QStringList& lines);
QStringList readTextLines(const QString& path, const TextCodec& codec);
void writeTextLines(const QString& path, const QStringList& lines, const TextCodec& codec,
                    bool* lossy = nullptr);
