/*
 * Defines the one shared record of notes.
 */
#include "console/notes.h"

// Static, so zeroed at start: both counts equal, nothing noted.
Notes notes;
