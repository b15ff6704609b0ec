#pragma once
// Small ini files of the program (WHERE histories, column widths), read whole into memory
// and written back whole, in the text-file encoding the caller gives.
#include <QString>
#include <QStringList>

#include <vector>

class TextCodec;

class IniFile {
public:
    // Reads path now; a missing file reads as empty. Throws TextFileError when the file
    // exists but cannot be read.
    IniFile(QString path, const TextCodec& codec);

    QString path() const { return m_path; }

    // Section and key names compare without regard to ASCII case, as Windows ini files do.
    [[nodiscard]] QString ReadString(const QString& section, const QString& key,
                                     const QString& defaultValue) const;
    [[nodiscard]] int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    [[nodiscard]] bool ValueExists(const QString& section, const QString& key) const;
    [[nodiscard]] QStringList ReadSection(const QString& section) const;   // key names in file order
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void EraseSection(const QString& section);

    // Writes the whole file (the codec's BOM first) through a temporary file that replaces
    // the old one only when complete. Throws TextFileError.
    void UpdateFile() const;

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };

    const Section* findSection(const QString& name) const;
    const Entry* findEntry(const QString& section, const QString& key) const;

    QString m_path;
    const TextCodec& m_codec;
    std::vector<Section> m_sections;
};
