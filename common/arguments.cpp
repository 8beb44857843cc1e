#include "arguments.h"
