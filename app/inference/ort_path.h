#pragma once
// A file path as ONNX Runtime takes it: UTF-16 on Windows, UTF-8 elsewhere.
#include <QString>
#include <onnxruntime_c_api.h>
#include <string>
#include <type_traits>

namespace quorvel {

template <typename Char = ORTCHAR_T>
std::basic_string<Char> ortPath(const QString& path) {
    if constexpr (std::is_same_v<Char, wchar_t>)
        return path.toStdWString();
    else
        return path.toStdString();
}

}  // namespace quorvel
