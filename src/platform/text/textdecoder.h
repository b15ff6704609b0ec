#pragma once
// Decoding text that arrives in pieces (a child program's output): a character whose bytes
// are split between two pieces comes out whole.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class TextDecoder {
public:
    // charset: an iconv name ("UTF-8", "CP932", "EUC-JP", ...). Throws std::runtime_error
    // for a name iconv does not know.
    explicit TextDecoder(const QByteArray& charset);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // The text of every complete character in bytes and in what an earlier call held back;
    // an unfinished character at the end waits for the next piece. Invalid bytes become
    // U+FFFD. A UTF-8 byte order mark is dropped at the start of the stream only.
    QString decode(QByteArrayView bytes);
    // Appends what decode(bytes) returns to text, in text's own storage, so a caller that
    // keeps one string for a whole stream allocates nothing per piece.
    void decodeAppend(QByteArrayView bytes, QString& text);
    // The end of the stream: a character still unfinished becomes U+FFFD.
    QString finish();

    // The encoding of the user's locale (nl_langinfo), UTF-8 when it names plain ASCII or
    // nothing, as Qt does on Unix.
    static QByteArray localeCharset();

private:
    void decodeUtf8(QByteArrayView bytes, QString& text);
    QString decodeIconv(QByteArrayView bytes);

    bool m_utf8;
    void* m_iconv = nullptr;   // iconv_t
    QByteArray m_pending;      // bytes of an unfinished character
    bool m_started = false;    // text was decoded since the stream started
};
