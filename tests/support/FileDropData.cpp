/*
 * Serves a list of paths to a drop target as one CF_HDROP block in global memory. GetData first
 * asks QueryGetData, then builds a new block on each call, so the stored paths stay unchanged and
 * can be fetched repeatedly.
 */
#include "tests/support/FileDropData.h"

#include <shlobj.h>

#include <cstring>

namespace testsupport {
namespace {

FORMATETC HDropFormat() {
  return {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

}  // namespace

HRESULT FileDropData::QueryInterface(REFIID id, void** object) {
  if (id == IID_IUnknown || id == IID_IDataObject) {
    *object = static_cast<IDataObject*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT FileDropData::GetData(FORMATETC* format, STGMEDIUM* medium) {
  if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
  // DROPFILES, then each path with its NUL, then one more NUL.
  std::wstring names;
  for (const std::wstring& path : paths_) names += path + L'\0';
  // An empty list still needs two NULs. For C:\a and C:\b the text is 5 + 5 + 1 = 11 characters,
  // 22 bytes after the 20 of DROPFILES.
  names += paths_.empty() ? std::wstring(2, L'\0') : std::wstring(1, L'\0');
  const size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!memory) return E_OUTOFMEMORY;
  auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(drop + 1, names.data(), names.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  medium->tymed = TYMED_HGLOBAL;
  medium->hGlobal = memory;
  // With no release object, the receiver owns the block and frees it through ReleaseStgMedium.
  medium->pUnkForRelease = nullptr;
  return S_OK;
}

HRESULT FileDropData::QueryGetData(FORMATETC* format) {
  // tymed is a bit mask, so a request that lists other media too is accepted.
  return format->cfFormat == CF_HDROP && (format->tymed & TYMED_HGLOBAL) &&
                 format->dwAspect == DVASPECT_CONTENT
             ? S_OK
             : DV_E_FORMATETC;
}

HRESULT FileDropData::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) {
  out->ptd = nullptr;
  return DATA_S_SAMEFORMATETC;
}

HRESULT FileDropData::EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) {
  if (direction != DATADIR_GET) return E_NOTIMPL;
  FORMATETC format = HDropFormat();
  return SHCreateStdEnumFmtEtc(1, &format, formats);
}

}  // namespace testsupport
