#pragma once
// The text an operator reads for a failed action.
#include <QString>
#include <exception>

namespace quorvel {

// The failure's own text, which services write for the operator, except OpenCV's
// exceptions: their English assertion texts become `fallback`, the Chinese message of the
// action that failed.
QString operatorText(const std::exception& error, const QString& fallback);

}  // namespace quorvel
