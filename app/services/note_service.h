#pragma once
// Moved to services/notes/; kept for the vault files until they follow.
#include "services/notes/note_service.h"
