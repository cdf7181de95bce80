#pragma once
// The record reader's view for copying (declared with the reader).
#include "toolpath/path_records.h"
