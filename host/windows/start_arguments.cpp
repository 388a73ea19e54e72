/*
 * Splits the process's own command line with the Windows shell's parser and converts the pieces
 * one by one through a two-pass UTF-16 to UTF-8 helper. A piece that fails to convert yields an
 * empty string, so later arguments keep their positions.
 */
#include "start_arguments.h"

#include <windows.h>

#include <shellapi.h>

#include <cwchar>

namespace quorvel::host {

namespace {

// The longest command line Windows passes, and so the most of one argument we convert.
constexpr size_t kMaxArgumentUnits = 32767;

std::string utf8FromUtf16(const wchar_t* text) {
    const int units = static_cast<int>(wcsnlen(text, kMaxArgumentUnits));
    if (units == 0)
        return {};
    // The first pass only measures. The explicit length leaves the terminator out of the count:
    // "é" is 1 unit and gives 2 bytes.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, nullptr, 0,
                                          nullptr, nullptr);
    if (bytes <= 0)
        return {};
    std::string utf8(static_cast<size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, units, utf8.data(), bytes,
                            nullptr, nullptr) != bytes)
        return {};
    return utf8;
}

}  // namespace

std::vector<std::string> startArguments() {
    int count = 0;
    wchar_t** split = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!split)
        return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(utf8FromUtf16(split[i]));
    LocalFree(split);
    return arguments;
}

}  // namespace quorvel::host
