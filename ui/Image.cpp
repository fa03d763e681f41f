#include "ui/Image.h"

namespace ui {

Image::Image(Control* parent, Rect bounds, int resourceId, Kind kind)
    : Control(parent, bounds, L"STATIC",
              (kind == Kind::Icon ? SS_ICON : SS_BITMAP) | SS_REALSIZECONTROL, 0, {}),
      kind_(kind) {
  const UINT type = kind == Kind::Icon ? IMAGE_ICON : IMAGE_BITMAP;
  // An icon in the size it is shown at; a bitmap as it is stored, stretched by the control.
  const int width = kind == Kind::Icon ? Scale(bounds.width) : 0;
  const int height = kind == Kind::Icon ? Scale(bounds.height) : 0;
  picture_ = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resourceId), type, width,
                        height, LR_DEFAULTCOLOR);
  if (window_) Image::WindowCreated();
}

void Image::WindowCreated() {
  if (!picture_) return;
  SendMessageW(window_, STM_SETIMAGE, kind_ == Kind::Icon ? IMAGE_ICON : IMAGE_BITMAP,
               reinterpret_cast<LPARAM>(picture_));
  SetWindowPos(window_, nullptr, 0, 0, Scale(bounds_.width), Scale(bounds_.height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

Image::~Image() {
  if (window_)
    SendMessageW(window_, STM_SETIMAGE, kind_ == Kind::Icon ? IMAGE_ICON : IMAGE_BITMAP, 0);
  if (!picture_) return;
  if (kind_ == Kind::Icon) {
    DestroyIcon(static_cast<HICON>(picture_));
  } else {
    DeleteObject(picture_);
  }
}

Bevel::Bevel(Control* parent, Rect bounds)
    : Control(parent, bounds, L"STATIC", SS_ETCHEDHORZ, 0, {}) {
  if (window_) Bevel::WindowCreated();
}

void Bevel::WindowCreated() {
  // The etched line sizes itself when it is made; it keeps the bounds it was given.
  SetBounds(bounds_);
}

}  // namespace ui
