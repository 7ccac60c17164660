#pragma once
// Moved to services/notes/; kept for the vault files until they follow.
#include "services/notes/canonical_serializer.h"
