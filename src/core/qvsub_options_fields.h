#pragma once
// The stored form of the option records: one row per stored value, so that load, save and
// the round-trip tests walk the same list. Internal to the option units and their tests.
#include "core/qvreg.h"
#include "core/qvsub_options.h"

#include <climits>
#include <span>
#include <type_traits>
#include <variant>

template <class R>
struct TqvOptionField {
    using Member = std::variant<bool R::*, int R::*, QString R::*, QStringList R::*, TOpenMode R::*,
                                TTitleMode R::*, TPrinterOrientation R::*>;
    const char16_t* value;   // the stored value name
    Member member;
    int min = INT_MIN;       // numbers outside min..max read as the default
    int max = INT_MAX;
};

std::span<const TqvOptionField<TqvOption>> optionFields();
std::span<const TqvOptionField<TqvPrintOption>> printOptionFields();
std::span<const TqvOptionField<TScriptOption>> scriptOptionFields();
std::span<const TqvOptionField<TAttachOption>> attachOptionFields();
std::span<const TqvOptionField<TLoadOption>> loadOptionFields();   // without Pass
std::span<const TqvOptionField<TTrcOption>> trcOptionFields();
std::span<const TqvOptionField<TCompOption>> compOptionFields();
std::span<const TqvOptionField<TLockOption>> lockOptionFields();
std::span<const TqvOptionField<TFormatOption>> formatOptionFields();
std::span<const TqvOptionField<TEditorOption>> editorOptionFields();

// A string list as one text of lines, each ended by CR LF, and back.
QString joinOptionLines(const QStringList& lines);
QStringList splitOptionLines(const QString& text);

// Reads every field of the table from the current key, each with its default from def.
template <class R>
void readOptionFields(const TqvRegistry& reg, std::span<const TqvOptionField<R>> fields, const R& def, R& out)
{
    for (const auto& f : fields) {
        const QString name = QString::fromUtf16(f.value);
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(out.*member)>;
                if constexpr (std::is_same_v<T, bool>) {
                    out.*member = reg.GetBool(name, def.*member);
                } else if constexpr (std::is_same_v<T, QString>) {
                    out.*member = reg.GetString(name, def.*member);
                } else if constexpr (std::is_same_v<T, QStringList>) {
                    const QString text = reg.GetString(name, QString());
                    out.*member = text.isEmpty() ? def.*member : splitOptionLines(text);
                } else {
                    const int v = reg.GetInteger(name, static_cast<int>(def.*member));
                    out.*member = v < f.min || v > f.max ? def.*member : static_cast<T>(v);
                }
            },
            f.member);
    }
}

template <class R>
void writeOptionFields(TqvRegistry& reg, std::span<const TqvOptionField<R>> fields, const R& in)
{
    for (const auto& f : fields) {
        const QString name = QString::fromUtf16(f.value);
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(in.*member)>;
                if constexpr (std::is_same_v<T, bool>)
                    reg.WriteBool(name, in.*member);
                else if constexpr (std::is_same_v<T, QString>)
                    reg.WriteString(name, in.*member);
                else if constexpr (std::is_same_v<T, QStringList>)
                    reg.WriteString(name, joinOptionLines(in.*member));
                else
                    reg.WriteInteger(name, static_cast<int>(in.*member));
            },
            f.member);
    }
}
