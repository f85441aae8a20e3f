#pragma once
// A window folder reading the core: allowed.
#include "core/books/High.h"
#include "ui/Other.h"
