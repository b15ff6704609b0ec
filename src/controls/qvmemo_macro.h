#pragma once
// The key macro shared by every SQL editor: the recorded keys, recording and replay states,
// the file that keeps a macro, and the translation between Qt key input and the recorded
// message form (key-down, character, input-method character with the held modifiers).
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

class QKeyEvent;

enum TqvMacroStatus { msNone, msRecording, msWaiting, msRunning };

// Message numbers of the recorded keys, kept as macro files store them.
inline constexpr quint32 kMacroKeyDown = 48384;
inline constexpr quint32 kMacroChar = 48386;
inline constexpr quint32 kMacroImeChar = 646;
// A modifier byte of a held key.
inline constexpr quint8 kMacroKeyHeld = 128;

struct TKeyMacroData {
    quint32 Msg = 0;
    quint16 CharCode = 0;   // virtual-key code of a key-down, else the UTF-16 character
    qint32 KeyData = 0;     // repeat count in bits 0-15, scan code in bits 16-23
    quint8 Shift = 0;
    quint8 Ctrl = 0;
    quint8 Alt = 0;
    bool operator==(const TKeyMacroData&) const = default;
};

// Where a replay sends its keys. plain is the second try of a key the editor left
// unhandled; the result tells whether the key was handled.
class IMacroKeySink {
public:
    virtual ~IMacroKeySink() = default;
    virtual bool SendMacroKey(const TKeyMacroData& key, bool plain) = 0;
};

class TqvMacroList {
public:
    [[nodiscard]] TqvMacroStatus Status() const { return FStatus; }
    [[nodiscard]] int Count() const { return int(m_items.size()); }
    [[nodiscard]] const std::vector<TKeyMacroData>& Items() const { return m_items; }
    [[nodiscard]] int IMECharCount() const { return FIMECharCount; }

    // One message as it reaches an editor: an input-method character is recorded and the
    // character that the platform sends after it is then skipped.
    void Add(quint32 msg, quint16 charCode, qint32 keyData, quint8 shift, quint8 ctrl, quint8 alt);
    void Add(const TKeyMacroData& data) { m_items.push_back(data); }
    void Clear() { m_items.clear(); }

    // The state changes; each is ignored in a state it does not apply to.
    void BeginRec();          // none or waiting: empties the list and records
    void EndRec();            // recording: waiting
    void Replay(IMacroKeySink& sink);   // waiting with keys: each key in order
    void CancelReplay();      // running: waiting, so the replay stops after its current key

    // Nothing for an empty list; otherwise ends a recording and replaces the file as a
    // whole, so a failed write leaves the old file. Throws TextFileError.
    void SaveToFile(const QString& path);
    // Starts a recording (appending to one that runs), reads the file's keys and ends it.
    // False at the first invalid line (the list emptied) or when the list stays empty.
    // A file that cannot be read throws TextFileError with the keys as the start left them.
    bool LoadFromFile(const QString& path);

private:
    std::vector<TKeyMacroData> m_items;
    int FIMECharCount = 0;
    TqvMacroStatus FStatus = msNone;
};

// File lines: six numbers, each quoted, separated by commas.
[[nodiscard]] QString MacroFileLine(const TKeyMacroData& key);
[[nodiscard]] QByteArray MacroFileBytes(const std::vector<TKeyMacroData>& keys);
// Items of a line split by commas and blanks, double-quoted items taken whole ("" inside
// quotes is one quote).
[[nodiscard]] QStringList SplitCommaText(QStringView line);
// Exactly six non-empty whole numbers of the signed 64-bit range, cut to the field widths.
[[nodiscard]] std::optional<TKeyMacroData> ParseMacroLine(QStringView line);

// The name a save takes: a chosen name without a known extension gets ".txt" for the second
// filter entry (index 1) and ".qvmcr" otherwise.
[[nodiscard]] QString MacroSaveFileName(const QString& chosen, int filterIndex);

// The messages a key press brings to a recording editor: its key-down (when the key has a
// virtual-key code) and the characters it types. Ctrl without Alt types the control code of
// a letter and nothing for other keys.
[[nodiscard]] std::vector<TKeyMacroData> MacroKeysOfKeyPress(const QKeyEvent& e);
// The held-modifier bytes of the event's modifiers.
void SetMacroModifiers(TKeyMacroData& key, Qt::KeyboardModifiers modifiers);
[[nodiscard]] Qt::KeyboardModifiers MacroModifiers(const TKeyMacroData& key);
