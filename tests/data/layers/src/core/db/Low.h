#pragma once
// The engines floor reaching up into the books: what the check must refuse.
#include "core/books/High.h"
#include <QString>
