// Test helper run under Wine beside the host executable.
//   qvprobe launch PROGRAM ARG...   starts PROGRAM with the arguments and exits with its exit
//                                   code; "\uXXXX" in an argument stands for one UTF-16 unit,
//                                   which is how a test passes an unpaired surrogate.
//   qvprobe resources PROGRAM       prints PROGRAM's version strings, its icon group 101 and its
//                                   manifest, one "key value" line each.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::wstring decodeUnits(const wchar_t* text) {
    std::wstring out;
    for (const wchar_t* p = text; *p; ++p) {
        if (p[0] == L'\\' && p[1] == L'u' && wcslen(p) >= 6) {
            out += static_cast<wchar_t>(std::wcstoul(std::wstring(p + 2, 4).c_str(), nullptr, 16));
            // Five here and one from the loop's own step pass over the six characters.
            p += 5;
        } else {
            out += *p;
        }
    }
    return out;
}

// One argument quoted so that CommandLineToArgvW gives it back unchanged.
std::wstring quoted(const std::wstring& argument) {
    // The quotes are added even when not needed, so an empty argument survives as "" and spaces do
    // not split one.
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            // Backslashes are held back until the next character is known, because only a run that
            // ends at a quote needs escaping.
            ++backslashes;
            continue;
        }
        // Before a quote the run is doubled and one more escapes the quote, so one backslash and a
        // quote become three backslashes and a quote. Before other characters the run is written
        // unchanged, as in C:\dir.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

int launch(int argc, wchar_t** argv) {
    // The program path becomes the child's argument zero and is not decoded. The others are
    // decoded before quoting, so that a quote or backslash produced by an escape is itself
    // escaped.
    std::wstring commandLine = quoted(argv[2]);
    for (int i = 3; i < argc; ++i)
        commandLine += L" " + quoted(decodeUnits(argv[i]));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // A prefix that Wine is still setting up can refuse the first start: try a few times, and
    // say each time why.
    bool started = false;
    for (int attempt = 1; attempt <= 3 && !started; ++attempt) {
        // CreateProcessW may write into the command line, hence the mutable buffer. Inheriting
        // handles lets the program use the probe's redirected output.
        started = CreateProcessW(argv[2], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                 &process);
        if (!started) {
            std::fprintf(stderr, "qvprobe: cannot start the program, attempt %d (error %lu)\n", attempt,
                         GetLastError());
            Sleep(1000);
        }
    }
    // 125 reports the probe's own failure. The program could exit with 125 too, so the message on
    // stderr tells the two apart.
    if (!started)
        return 125;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 125;
    if (!GetExitCodeProcess(process.hProcess, &code))
        std::fprintf(stderr, "qvprobe: no exit code from the program (error %lu)\n", GetLastError());
    // A successful start hands over both a process and a thread handle, and each must be closed.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// The first conversion call measures and the second fills. With units at -1 the text is
// zero-terminated and the terminator is counted in the result, so it is cut off again.
std::string utf8(const wchar_t* text, int units = -1) {
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, units, out.data(), bytes, nullptr, nullptr);
    if (units < 0)
        out.resize(out.size() - 1);
    return out;
}

void printVersionStrings(const wchar_t* program) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program, &ignored);
    std::string info(size, '\0');
    if (!size || !GetFileVersionInfoW(program, 0, size, info.data())) {
        std::printf("version none\n");
        return;
    }
    void* value = nullptr;
    UINT length = 0;
    // The value is an array of WORD pairs, language then code page. The index counts bytes while
    // the pointer counts WORDs, so i = 4 reads from WORD 2. The pair 0x0409, 0x04e4 prints as
    // 040904e4, the same form as the table names below.
    if (VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", &value, &length))
        for (UINT i = 0; i + 4 <= length; i += 4) {
            const auto* pair = static_cast<const WORD*>(value) + i / 2;
            std::printf("translation %04x%04x\n", pair[0], pair[1]);
        }
    const wchar_t* tables[] = {L"080404b0", L"040904e4"};
    const wchar_t* names[] = {L"FileDescription", L"ProductName", L"InternalName", L"OriginalFilename",
                              L"FileVersion", L"ProductVersion"};
    for (const wchar_t* table : tables)
        for (const wchar_t* name : names) {
            const std::wstring path = std::wstring(L"\\StringFileInfo\\") + table + L"\\" + name;
            // A string that is absent or has zero length prints no line, so a table the program
            // lacks leaves no trace in the output.
            if (VerQueryValueW(info.data(), path.c_str(), &value, &length) && length)
                std::printf("%s.%s %s\n", utf8(table).c_str(), utf8(name).c_str(),
                            utf8(static_cast<const wchar_t*>(value)).c_str());
        }
}

#pragma pack(push, 2)
// Packing to 2 keeps an entry at 14 bytes, with id at offset 12. Natural alignment would pad it to
// 16, and from the second entry on the fields would be read from the wrong place.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colors;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

void printIconAndManifest(const wchar_t* program) {
    // Loading as data maps the file for resource lookups without running its code.
    HMODULE image = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!image) {
        std::printf("image none\n");
        return;
    }
    if (HRSRC group = FindResourceW(image, MAKEINTRESOURCEW(101), RT_GROUP_ICON)) {
        const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(image, group)));
        // The group starts with three WORDs, the last being the count, so the count is at offset 4
        // and the entries begin at 6.
        const WORD count = *reinterpret_cast<const WORD*>(data + 4);
        const auto* entries = reinterpret_cast<const GroupIconEntry*>(data + 6);
        for (WORD i = 0; i < count; ++i) {
            HRSRC icon = FindResourceW(image, MAKEINTRESOURCEW(entries[i].id), RT_ICON);
            const auto* bytes = icon ? static_cast<const BYTE*>(LockResource(LoadResource(image, icon))) : nullptr;
            // The size is tested before the signature bytes are read. An entry whose icon resource
            // is not found is printed as "other".
            const bool png = bytes && SizeofResource(image, icon) > 8 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
            // A width or height byte cannot hold 256, so the format stores 0 for it.
            std::printf("icon %d %d bits=%d %s\n", entries[i].width ? entries[i].width : 256,
                        entries[i].height ? entries[i].height : 256, entries[i].bitCount, png ? "png" : "other");
        }
    }
    if (HRSRC manifest = FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST)) {
        const auto* text = static_cast<const char*>(LockResource(LoadResource(image, manifest)));
        std::string body(text, SizeofResource(image, manifest));
        // Line breaks become spaces so that the whole manifest stays on one output line.
        for (char& c : body)
            if (c == '\n' || c == '\r')
                c = ' ';
        std::printf("manifest %s\n", body.c_str());
    }
    FreeLibrary(image);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wstring(argv[1]) == L"launch")
        return launch(argc, argv);
    if (argc == 3 && std::wstring(argv[1]) == L"resources") {
        printVersionStrings(argv[2]);
        printIconAndManifest(argv[2]);
        return 0;
    }
    std::fprintf(stderr, "usage: qvprobe launch PROGRAM ARG... | qvprobe resources PROGRAM\n");
    return 2;
}
