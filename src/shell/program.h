#pragma once

// The program's entry point: runs the tutorial on the current virtual machine until the user
// leaves. It takes no arguments and reads no environment; everything it needs is on its drives.
void fore_mentor_main();
