// The kit's interactive sound-card configuration: the set-up program's one call into the dialog.
#pragma once

// The configuration dialog on the terminal, starting from the kit's current configuration (a
// device this build does not have is detected first); on OK the result becomes the kit's
// configuration. 0 if the user cancels or the kit is not started.
int MIDASconfig();
