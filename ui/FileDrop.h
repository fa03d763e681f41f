#pragma once

#include <windows.h>

#include <ole2.h>

#include <functional>
#include <string>
#include <vector>

namespace ui {

class Form;

// OLE on the GUI thread for the program's life: drag and drop and the shell's dialogs need it.
class OleSession {
 public:
  OleSession();
  ~OleSession();
  OleSession(const OleSession&) = delete;
  OleSession& operator=(const OleSession&) = delete;

 private:
  bool initialized_ = false;
};

// Files and folders dragged over a form from Explorer or any other program.
struct FileDrag {
  std::vector<std::wstring> paths;  // full paths, in the order the source gives them
  POINT point{};                    // the mouse, in screen coordinates
};

// The paths of a CF_HDROP data object; empty when it carries none.
std::vector<std::wstring> DroppedPaths(IDataObject& data);

// Takes files dropped onto a form (RegisterDragDrop). OLE calls it on the GUI thread, from
// the message queue, while the source's drag loop waits: the drop is only read there, and
// OnDrop runs later from the queue, once the source has been answered.
class FileDropTarget final : public IDropTarget {
 public:
  // Registers on the form's window; OLE must be initialised.
  explicit FileDropTarget(Form& form);
  ~FileDropTarget();
  // Before the window goes (the form's OnDestroy): OLE must not keep a target of a window
  // that is gone.
  void Revoke();
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

  // Whether a drop of these paths at this point would be taken, asked as the drag moves and
  // again at the drop; nothing set takes nothing.
  std::function<bool(const FileDrag&)> OnDragOver;
  // A drop that was taken.
  std::function<void(const FileDrag&)> OnDrop;

  // IDropTarget, called by COM: nothing may unwind through it. The object is a member of its
  // form, not reference counted.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) noexcept override;
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return 1; }
  ULONG STDMETHODCALLTYPE Release() noexcept override { return 1; }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                      DWORD* effect) noexcept override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) noexcept override;
  HRESULT STDMETHODCALLTYPE DragLeave() noexcept override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                 DWORD* effect) noexcept override;

 private:
  // DROPEFFECT_COPY when the drag at `point` would be taken and the source allows a copy.
  DWORD Effect(POINTL point, DWORD allowed) noexcept;

  Form& form_;
  HWND window_ = nullptr;  // not owned: the window registered, until it is revoked
  FileDrag drag_;
};

}  // namespace ui
