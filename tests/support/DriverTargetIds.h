#pragma once

// The control ids of the driver's target window (DriverTarget.cpp), which its tests find the
// controls by.
namespace testsupport::driver_target {

enum Id {
  kClickButton = 101,
  kEdit,
  kCheckBox,
  kAskButton,
  kOpenButton,
  kFileList,
  kProgress,
  kTabs,
  kQuitButton,
  kDisabledButton,
  kBrowseButton,
  kClicksLabel = 201,
  kChangesLabel,
  kCheckLabel,
  kAnswerLabel,
  kOpenLabel,
  kTabLabel,
  kStartLabel,
  kBrowseLabel,
};

}  // namespace testsupport::driver_target
