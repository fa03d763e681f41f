#pragma once

#include "ui/DialogService.h"

namespace builder {

// The build's message boxes go through the application's one dialog service.
using DialogService = ui::DialogService;

}  // namespace builder
