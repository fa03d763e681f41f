/*
 * Receives files dragged onto a form through OLE. DragEnter reads the paths into drag_, DragOver
 * and Drop ask OnDragOver through Effect, and an accepted drop is posted to the form's queue, so
 * OnDrop runs after OLE has its answer. OleSession must exist before a FileDropTarget registers.
 */
#include "ui/FileDrop.h"

#include <shellapi.h>

#include "platform/Error.h"
#include "ui/Form.h"

namespace ui {

OleSession::OleSession() {
  // S_FALSE, for a thread already initialised, also counts as success and also needs its
  // OleUninitialize.
  const HRESULT result = OleInitialize(nullptr);
  if (FAILED(result))
    throw platform::Error(L"Не удалось подготовить перетаскивание файлов. " +
                          platform::SystemMessage(static_cast<DWORD>(result)));
  initialized_ = true;
}

OleSession::~OleSession() {
  if (initialized_) OleUninitialize();
}

std::vector<std::wstring> DroppedPaths(IDataObject& data) {
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (FAILED(data.GetData(&format, &medium))) return {};
  std::vector<std::wstring> paths;
  if (auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal))) {
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    paths.reserve(count);
    for (UINT i = 0; i < count; ++i) {
      // Without a buffer the call returns the length without the NUL: C:\a.txt gives 8, and the
      // next call passes 9 so that the NUL fits.
      std::wstring path(DragQueryFileW(drop, i, nullptr, 0), L'\0');
      if (path.empty()) continue;
      DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
      paths.push_back(std::move(path));
    }
    GlobalUnlock(medium.hGlobal);
  }
  ReleaseStgMedium(&medium);
  return paths;
}

FileDropTarget::FileDropTarget(Form& form) : form_(form) {
  const HRESULT result = RegisterDragDrop(form.Handle(), this);
  if (FAILED(result))
    throw platform::Error(L"Не удалось подготовить перетаскивание файлов. " +
                          platform::SystemMessage(static_cast<DWORD>(result)));
  // Set only once registration has succeeded, so Revoke undoes nothing but this object's own
  // registration.
  window_ = form.Handle();
}

FileDropTarget::~FileDropTarget() {
  Revoke();
}

void FileDropTarget::Revoke() {
  if (window_) RevokeDragDrop(window_);
  // Makes a second call harmless, as when the destructor follows an earlier Revoke.
  window_ = nullptr;
}

HRESULT FileDropTarget::QueryInterface(REFIID id, void** object) noexcept {
  if (id == IID_IUnknown || id == IID_IDropTarget) {
    *object = static_cast<IDropTarget*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT FileDropTarget::DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) noexcept {
  drag_.paths.clear();
  Dispatch([&] { drag_.paths = DroppedPaths(*data); });
  *effect = Effect(point, *effect);
  return S_OK;
}

HRESULT FileDropTarget::DragOver(DWORD, POINTL point, DWORD* effect) noexcept {
  *effect = Effect(point, *effect);
  return S_OK;
}

HRESULT FileDropTarget::DragLeave() noexcept {
  drag_.paths.clear();
  return S_OK;
}

HRESULT FileDropTarget::Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) noexcept {
  // A source may hand over its data only now.
  if (drag_.paths.empty()) Dispatch([&] { drag_.paths = DroppedPaths(*data); });
  *effect = Effect(point, *effect);
  // The closure takes its own copy of drag_, because the paths are cleared below before the posted
  // call runs.
  if (*effect != DROPEFFECT_NONE && OnDrop)
    Dispatch([&] { form_.Post([this, drag = drag_] { OnDrop(drag); }); });
  drag_.paths.clear();
  return S_OK;
}

DWORD FileDropTarget::Effect(POINTL point, DWORD allowed) noexcept {
  drag_.point = {point.x, point.y};
  // `allowed` is the source's mask: copy with move can give a copy, move alone gives none.
  if (drag_.paths.empty() || !(allowed & DROPEFFECT_COPY) || !OnDragOver) return DROPEFFECT_NONE;
  // Stays false if the handler throws, which refuses the drop.
  bool taken = false;
  Dispatch([&] { taken = OnDragOver(drag_); });
  return taken ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

}  // namespace ui
