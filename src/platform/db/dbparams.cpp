/*
 * Looks parameters up by position or name and gives them all one shared array length.
 */
#include "platform/db/dbparams.h"

#include "platform/db/dberror.h"

using namespace Qt::StringLiterals;

void Param::setAsWideString(const QString& s)
{
    m_type = FieldType::WideString;
    m_values.front() = s;
}

Param& Params::operator[](int i)
{
    // Index 3 of 3 parameters is reported as position 4, counted from 1.
    if (i < 0 || i >= count())
        throw DbError::client(u"パラメータの位置 %1 は範囲外です (パラメータ数 %2)。"_s.arg(i + 1).arg(count()));
    return m_items[size_t(i)];
}

const Param& Params::operator[](int i) const
{
    return const_cast<Params&>(*this)[i];
}

Param* Params::findParam(const QString& name)
{
    // Names may repeat, since add checks for none; the first match wins.
    for (Param& p : m_items)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

Param& Params::paramByName(const QString& name)
{
    if (Param* p = findParam(name))
        return *p;
    throw DbError::client(u"パラメータ '%1' が見つかりません。"_s.arg(name));
}

Param& Params::add(const QString& name)
{
    m_items.emplace_back(name);
    m_items.back().resize(m_arraySize);
    // The reference dangles once a later add reallocates the list.
    return m_items.back();
}

void Params::setArraySize(int n)
{
    // At least one element stays, because value() reads the front one.
    m_arraySize = std::max(n, 1);
    for (Param& p : m_items)
        p.resize(m_arraySize);
}
