#pragma once
// The books reading the floor below them: allowed.
#include "core/db/Low.h"
