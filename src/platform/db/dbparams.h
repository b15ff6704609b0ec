#pragma once
// Statement parameters: one value per element of a parameter array (one element normally).
#include "platform/db/dbtypes.h"

#include <QString>
#include <QVariant>

#include <vector>

class Param {
public:
    explicit Param(QString name = QString()) : m_name(std::move(name)), m_values(1) {}

    QString name() const { return m_name; }
    // The type a NULL travels as; non-NULL values travel as their own kind.
    FieldType dataType() const { return m_type; }
    void setDataType(FieldType t) { m_type = t; }
    ParamKind kind() const { return m_kind; }
    void setKind(ParamKind k) { m_kind = k; }
    int size() const { return m_size; }     // characters or bytes; 0 = from the value
    void setSize(int n) { m_size = n; }
    // The digits of an exact decimal or the fraction digits of a time the parameter is
    // declared with; 0 = not declared. An output parameter declared so travels in its own
    // type, so that the value coming back is not cut to a text's default form.
    int precision() const { return m_precision; }
    void setPrecision(int n) { m_precision = n; }
    int scale() const { return m_scale; }
    void setScale(int n) { m_scale = n; }

    QVariant value() const { return m_values.front(); }
    void setValue(const QVariant& v) { m_values.front() = v; }
    bool isNull() const { return m_values.front().isNull(); }
    QString asString() const { return valueText(m_values.front()); }
    // A wide-string value, the way user SQL binds typed-in values.
    void setAsWideString(const QString& s);
    void clear() { m_values.front() = QVariant(); }

    int arraySize() const { return int(m_values.size()); }
    QVariant valueAt(int i) const { return m_values.at(size_t(i)); }
    void setValueAt(int i, const QVariant& v) { m_values.at(size_t(i)) = v; }
    void setValueAt(int i, QVariant&& v) { m_values.at(size_t(i)) = std::move(v); }
    // The element itself, for a filler that writes a new text over the old one's buffer.
    QVariant& valueRefAt(int i) { return m_values.at(size_t(i)); }
    void resize(int n) { m_values.resize(size_t(std::max(n, 1))); }

private:
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    ParamKind m_kind = ParamKind::In;
    int m_size = 0;
    int m_precision = 0;
    int m_scale = 0;
    std::vector<QVariant> m_values;
};

class Params {
public:
    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.empty(); }
    // Throws DbError for a position past the last parameter.
    Param& operator[](int i);
    const Param& operator[](int i) const;
    Param* findParam(const QString& name);
    Param& paramByName(const QString& name);   // throws DbError when there is none
    Param& add(const QString& name);
    void clear() { m_items.clear(); }

    int arraySize() const { return m_arraySize; }
    void setArraySize(int n);

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<Param> m_items;
    int m_arraySize = 1;
};
