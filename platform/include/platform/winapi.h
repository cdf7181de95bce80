#pragma once
// Everything of the Win32-shaped layer in one include, for code written
// against the Win32 interfaces.
#include "platform/codepage.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/file_dialog.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/sync.h"
#include "platform/ui_driver.h"
#include "platform/win_types.h"
#include "platform/window.h"
