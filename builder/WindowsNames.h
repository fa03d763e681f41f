#pragma once

#include <string_view>

namespace builder {

// "NUL", "com1.exe": names that open a device instead of a file, whatever their extension.
bool IsDeviceName(std::wstring_view name);

// Why Windows could not hold a file or folder of this name, which other systems may have:
// one of \ : * ? " < > |, a control character, a dot or blank at its end, a device's name;
// nullptr when it could.
const wchar_t* WindowsNameProblem(std::wstring_view name);

}  // namespace builder
