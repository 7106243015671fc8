// Compiled with nothing but this layer's links.
#include "drive_ui/rules/closing.h"
#include "drive_ui/rules/tests/closing_printing.h"
