// formatMessage: %s (a text unchanged), %d (a decimal integer) and %% (a percent sign).
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <initializer_list>
#include <variant>

namespace pomira {

using FormatArg = std::variant<QString, std::int64_t>;

QString formatMessage(QStringView pattern, std::initializer_list<FormatArg> args);

} // namespace pomira
