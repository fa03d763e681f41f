#include "ui/Image.h"

namespace ui {
namespace {

DWORD ImageStyle(Image::Kind kind) {
  // The picture fills the control, which keeps its scaled bounds at any DPI.
  return kind == Image::Kind::Bitmap ? SS_BITMAP | SS_REALSIZECONTROL
                                     : SS_ICON | SS_REALSIZECONTROL | SS_CENTERIMAGE;
}

}  // namespace

Image::Image(Control* parent, Rect bounds, int resourceId, Kind kind)
    : Control(parent, bounds, L"STATIC", ImageStyle(kind), 0, {}), kind_(kind) {
  const UINT type = kind == Kind::Bitmap ? IMAGE_BITMAP : IMAGE_ICON;
  // An icon at the size it is shown, so that the system picks or scales it once.
  const int width = kind == Kind::Icon ? Scale(bounds.width) : 0;
  const int height = kind == Kind::Icon ? Scale(bounds.height) : 0;
  picture_ =
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), type, width, height, 0);
  if (picture_) SendMessageW(window_, STM_SETIMAGE, type, reinterpret_cast<LPARAM>(picture_));
}

Image::~Image() {
  if (!picture_) return;
  if (window_)
    SendMessageW(window_, STM_SETIMAGE, kind_ == Kind::Bitmap ? IMAGE_BITMAP : IMAGE_ICON, 0);
  if (kind_ == Kind::Bitmap) {
    DeleteObject(picture_);
  } else {
    DestroyIcon(static_cast<HICON>(picture_));
  }
}

Bevel::Bevel(Control* parent, Rect bounds)
    : Control(parent, bounds, L"STATIC", SS_ETCHEDHORZ, 0, {}) {
  // The etched line sizes itself at creation; it keeps the bounds it was given.
  SetBounds(bounds);
}

}  // namespace ui
