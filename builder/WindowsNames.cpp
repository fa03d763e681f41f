/*
 * Decides from the name alone, without touching the disk, whether Windows would accept it. The
 * name's problem check looks at its characters, then its end, then the device names, and returns
 * the first problem it meets.
 */
#include "builder/WindowsNames.h"

#include <cwctype>
#include <string>

namespace builder {

bool IsDeviceName(std::wstring_view name) {
  // Cuts at the first dot, then drops trailing blanks, so "nul.tar.gz" and "NUL .txt" both come
  // down to "NUL".
  std::wstring stem(name.substr(0, name.find(L'.')));
  while (!stem.empty() && stem.back() == L' ') stem.pop_back();
  for (wchar_t& c : stem) c = static_cast<wchar_t>(towupper(c));
  if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL" || stem == L"CONIN$" ||
      stem == L"CONOUT$")
    return true;
  return stem.size() == 4 && (stem.starts_with(L"COM") || stem.starts_with(L"LPT")) &&
         stem[3] >= L'0' && stem[3] <= L'9';
}

const wchar_t* WindowsNameProblem(std::wstring_view name) {
  for (const wchar_t c : name) {
    if (c < L' ') return L"в имени есть управляющий знак, а Windows таких имён не допускает";
    if (std::wstring_view(L"\\:*?\"<>|").find(c) != std::wstring_view::npos)
      return L"в имени есть один из знаков \\ : * ? \" < > |, а Windows таких имён не допускает";
  }
  // The emptiness test guards back(); an empty name passes every check and gives nullptr.
  if (!name.empty() && (name.back() == L'.' || name.back() == L' '))
    return L"имя кончается точкой или пробелом, а Windows таких имён не допускает";
  if (IsDeviceName(name)) return L"в Windows это имя устройства, файл под ним не создать";
  return nullptr;
}

}  // namespace builder
