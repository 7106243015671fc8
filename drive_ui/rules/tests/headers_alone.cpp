// Compiled with nothing but this layer's links.
#include "drive_ui/rules/closing.h"
