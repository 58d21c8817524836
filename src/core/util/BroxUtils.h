#pragma once
// The shared helper unit: stream building blocks, path and text helpers, shell, file and
// drive helpers. Include this header for all of them, or one of the headers below for a part.

#include "util/BroxPathUtils.h"
#include "util/BroxShellUtils.h"
#include "util/BroxStreamUtils.h"
#include "util/BroxTextUtils.h"
#include "util/Vardo_String.h" // CapitalizeWords, ContainsCyrillic and the other letter-case routines
