#pragma once

// The sheet's data lives beside the view that draws it; the window's code names it from here.
#include "views/sheet_view/sheet.h"
