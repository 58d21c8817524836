#pragma once
// Every change the plug-in makes to a user's file on disk (a write, a cut, a rename) is one
// step announced here first. The order of steps is chosen so that stopping after any of them
// leaves the old file or the new one whole. Tests use the seam to stop a child process right
// before step N and check the file; in the program nothing is ever set.
//
// Thread rules: the stop point is process-wide; set it only in a test process.

namespace WriteSteps {

// Called before each step; ends the process at once (exit code 77) when the stop point is reached.
void Announce();

// Stop before the N-th step from now on (N >= 1); 0 turns the seam off.
void StopBeforeStep(int N);

} // namespace WriteSteps
